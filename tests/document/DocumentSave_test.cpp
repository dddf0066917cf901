// Saving a document: blank documents, new-object numbering, the written table, files written aside,
// and the load decisions a save would otherwise make visible (text ends at a real table start; a
// newer free entry deletes an object).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using doctest::Obj;
using doctest::Plain;
using doctest::WithCatalog;

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// WithCatalog, the catalog naming Named (references): a save writes only what the trailer reaches.
std::vector<doctest::Entry> CatalogNaming(const std::string& Named, std::vector<doctest::Entry> More) {
  std::vector<doctest::Entry> entries = WithCatalog(std::move(More));
  entries[0] = Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R /Named [" + Named + "] >>"));
  return entries;
}

std::string TableOf(const std::string& file) {
  const size_t xref = file.rfind("\nxref\n");
  const size_t trailer = file.rfind("trailer\n");
  return xref == std::string::npos || trailer == std::string::npos
             ? ""
             : file.substr(xref + 1, trailer - xref - 1);
}

std::string TrailerOf(const std::string& file) {
  const size_t trailer = file.rfind("trailer\n");
  return file.substr(trailer + 8, file.rfind("startxref") - trailer - 8);
}

const std::string kOnePage = doctest::ClassicPdf(
    {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
     Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")),
     Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>")),
     Plain(4, Obj(4, "<< /Length 19 >>\nstream\n0 0 1 rg 10 10 50 50 re f\nendstream"))},
    "/Root 1 0 R");

TEST(DocumentSaveTest, BlankDocumentIsOnePageNumberedOneToFour) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  EXPECT_EQ(doc.GetObjCount(), 4);
  EXPECT_EQ(doc.GetRootDict()->DictType(), "Catalog");
  EXPECT_EQ(doc.GetPagesDict()->DictType(), "Pages");
  EXPECT_EQ(doc.GetRootDict()->IndObjNum(), 3);
  EXPECT_EQ(doc.Trailer()->IntValue("Size", 0), 5);
  testenv::ScratchDir dir;
  ASSERT_TRUE(doc.SaveToFile((dir / "blank.pdf").u16string()));
  const std::string bytes = testenv::ReadFile(dir / "blank.pdf");
  EXPECT_EQ(bytes.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_EQ(TableOf(bytes).substr(0, 32), "xref\n0 5\n0000000000 65535 f \n000");
  const auto check = pdforacle::QpdfCheck(dir / "blank.pdf");
  EXPECT_TRUE(check.ok) << check.output;
  EXPECT_EQ(pdforacle::PopplerPageCount(dir / "blank.pdf"), 1);
  EXPECT_EQ(pdforacle::PageSizes(dir / "blank.pdf"), (std::vector<pdforacle::PageSize>{{612, 792}}));
  // A cleared document is empty and stays usable.
  doc.ClearDocument();
  EXPECT_EQ(doc.GetObjCount(), 0);
  EXPECT_EQ(doc.Trailer()->Count(), 0);
}

TEST(DocumentSaveTest, NewObjectsNumberOnFromTheLargestNumberEverHeld) {
  // Object 41 deleted by an update: the next object is 42 all the same, and /Size 43.
  std::string file =
      doctest::ClassicPdf(CatalogNaming("41 0 R", {Plain(41, Obj(41, "(gone)"))}), "/Root 1 0 R");
  const std::string first = file.substr(file.rfind("startxref") + 10);
  const size_t xref = file.size();
  file +=
      "xref\n0 1\n0000000000 65535 f \n41 1\n0000000000 00001 f \ntrailer\n<< /Size 42 /Root 1 0 R /Prev " +
      std::to_string(std::stoul(first)) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(doc.FindObj(41), nullptr);  // the newer free entry hides the older object
  TPDFIndRef* ref = doc.NewEmptyDictRef();
  EXPECT_EQ(ref->ObjNum, 42);
  EXPECT_EQ(doc.NewObjRef(doc.Structure().NewNumeric(7))->ObjNum, 43);
  EXPECT_EQ(doc.Trailer()->IntValue("Size", 0), 44);
  // The arena's event numbers objects the same way.
  int32_t number = 0;
  int32_t generation = -1;
  ASSERT_TRUE(doc.Structure().FireNewIndObj(nullptr, doc.Structure().NewNull(), number, generation));
  EXPECT_EQ(number, 44);
  EXPECT_EQ(generation, 0);
  EXPECT_NE(doc.FindObj(44), nullptr);
  doc.GetRootDict()->Add("Last", doc.Structure().NewIndirectRef(44, 0));
  // The file numbers what it writes afresh: the catalog, the page tree and object 44; the deleted
  // 41 that the catalog still names is a free entry within /Size.
  const std::string saved = doc.SaveToString();
  EXPECT_NE(TrailerOf(saved).find("/Size 5"), std::string::npos) << TrailerOf(saved);
  EXPECT_NE(saved.find("/Named[4 0 R]"), std::string::npos) << saved;
  EXPECT_TRUE(TableOf(saved).ends_with("0000000000 00001 f \n")) << TableOf(saved);
  EXPECT_NE(saved.find("/Last 3 0 R"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\n3 0 obj\nnull\nendobj\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("(gone)"), std::string::npos);
}

TEST(DocumentSaveTest, ObjectTextEndsWhereTheTableReallyBegins) {
  // startxref 1 to 10 bytes short of the table: the content stream still reads as a stream, and
  // the saved page keeps its content.
  for (int shortBy = 1; shortBy <= 10; ++shortBy) {
    std::string file = kOnePage;
    const size_t at = file.rfind("startxref\n") + 10;
    const size_t xref = std::stoul(file.substr(at));
    file = file.substr(0, at) + std::to_string(xref - static_cast<size_t>(shortBy)) + "\n%%EOF\n";
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay) << shortBy;
    auto* content = PDFCast<TPDFStream>(doc.FindObj(4)->Obj());
    ASSERT_NE(content, nullptr) << shortBy;
    EXPECT_EQ(content->GetDecodedStream(), "0 0 1 rg 10 10 50 50 re f") << shortBy;
    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromString(doc.SaveToString(), u""), TVRXLoadResult::lrOkay);
    EXPECT_FALSE(reloaded.Repaired());
    EXPECT_NE(PDFCast<TPDFStream>(reloaded.FindObj(4)->Obj()), nullptr) << shortBy;
  }
}

// The file numbers what it writes 1..N in the order written: one subsection from 0 without free
// entries, whatever numbers the document held, and every reference follows.
TEST(DocumentSaveTest, OneSubsectionOfTheObjectsWritten) {
  // One object in the billions, added by an update: it costs one entry, not a billion.
  std::string far = doctest::ClassicPdf(CatalogNaming("1000000000 0 R", {}), "/Root 1 0 R");
  const std::string previous = far.substr(far.rfind("startxref") + 10);
  const size_t farAt = far.size();
  far += Obj(1000000000, "(far)");
  const size_t farXRef = far.size();
  far += "xref\n1000000000 1\n" + doctest::Padded(static_cast<int64_t>(farAt), 10) +
         " 00000 n \ntrailer\n<< /Size 1000000001 /Root 1 0 R /Prev " + std::to_string(std::stoul(previous)) +
         " >>\nstartxref\n" + std::to_string(farXRef) + "\n%%EOF\n";
  struct Case {
    std::string file;
    std::string named;  // what the catalog's /Named array holds once saved
  };
  const Case cases[] = {
      {doctest::ClassicPdf(CatalogNaming("3 0 R", {Plain(3, Obj(3, "(three)"))}), "/Root 1 0 R"), "(three)"},
      // A gap: 3 and 4 are not in the file.
      {doctest::ClassicPdf(CatalogNaming("5 0 R", {Plain(5, Obj(5, "5"))}), "/Root 1 0 R"), "5"},
      {far, "(far)"},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(c.file, u""), TVRXLoadResult::lrOkay);
    const std::string saved = doc.SaveToString();
    const std::string table = TableOf(saved);
    EXPECT_EQ(table.substr(0, 9), "xref\n0 4\n") << table;
    EXPECT_EQ(table.size(), std::string("xref\n0 4\n").size() + 4 * 20) << table;
    EXPECT_EQ(table.find(" f \n", 30), std::string::npos) << table;  // entry 0 the only free one
    EXPECT_NE(TrailerOf(saved).find("/Size 4"), std::string::npos) << TrailerOf(saved);
    EXPECT_LT(saved.size(), 2000u);
    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromString(saved, u""), TVRXLoadResult::lrOkay);
    EXPECT_FALSE(reloaded.Repaired());
    EXPECT_EQ(reloaded.GetObjCount(), doc.GetObjCount());
    auto* named = PDFCast<TPDFArray>(reloaded.GetRootDict()->FindValueByKeyName("Named", true));
    ASSERT_NE(named, nullptr);
    TPDFObject* item = named->GetItem(0);
    auto* reference = PDFCast<TPDFIndRef>(item);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(reloaded.FindObj(reference->ObjNum), nullptr);
    EXPECT_EQ(reloaded.FindObj(reference->ObjNum)->Obj()->Output(),
              reloaded.Structure().Decode(c.named)->Output());
  }
}

TEST(DocumentSaveTest, ObjectsNothingParsedAreNotKeptBySaving) {
  // A save of an unread file parses its objects aside: the document's arena does not grow by a
  // copy of the file, and what the save writes is what a save of parsed objects writes.
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(kOnePage, u""), TVRXLoadResult::lrOkay);
  // The load read the catalog and the page tree root; the page and its content are unread.
  std::vector<int> unreadNumbers;
  for (int i = 0; i < doc.GetObjCount(); ++i)
    if (!doc.IndObj(i)->Decoded()) unreadNumbers.push_back(doc.IndObj(i)->ObjNum());
  EXPECT_EQ(unreadNumbers, (std::vector<int>{3, 4}));
  const int arenaObjects = doc.Structure().ObjectCount();
  const std::string unread = doc.SaveToString();
  EXPECT_EQ(doc.Structure().ObjectCount(), arenaObjects);
  for (int number : unreadNumbers) EXPECT_FALSE(doc.FindObj(number)->Decoded()) << number;
  for (int i = 0; i < doc.GetObjCount(); ++i) doc.IndObj(i)->Obj();
  EXPECT_EQ(doc.SaveToString(), unread);
}

TEST(DocumentSaveTest, WhatASaveReachesIsWhatTheParsedObjectsName) {
  // Object 3 is unread when the first save runs: the save follows the references its parsed value
  // holds, not others its text shows, so parsing it first changes nothing written.
  struct Case {
    std::string three;  // the text after "3 0 obj"
    bool fourWritten;   // object 4, (four), reached through 3
  };
  const Case cases[] = {
      {"<< /A 4 0 R >>", true},
      {"<< /A 5 0 R >> 4 0 R", false},  // after the value, before endobj
      {"<< /A [4 0 R] /B (x 5 0 R) >>", true},
      {"<< /Length 4 0 R >>\nstream\nabc\nendstream", false},  // a stream's length goes in place
      {"<< /Length 4 0 R >>", true},                           // a dictionary's is a reference like any other
      {"<< /A 4 0 R /B \x82\xe9 5 0 R >>", true},
      {"<< /R29 5 0 R->> 4 0 R", false},
  };
  for (const Case& c : cases) {
    const std::string file = doctest::ClassicPdf(
        CatalogNaming("3 0 R",
                      {Plain(3, Obj(3, c.three)), Plain(4, Obj(4, "(four)")), Plain(5, Obj(5, "5"))}),
        "/Root 1 0 R");
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
    ASSERT_FALSE(doc.FindObj(3)->Decoded());
    const std::string unread = doc.SaveToString();
    for (int i = 0; i < doc.GetObjCount(); ++i) doc.IndObj(i)->Obj();
    EXPECT_EQ(doc.SaveToString(), unread) << c.three;
    EXPECT_EQ(unread.find("(four)") != std::string::npos, c.fourWritten) << c.three;
  }
}

TEST(DocumentSaveTest, ObjectsReadOnlyForTheSaveAreWrittenAsParsedObjectsAre) {
  // A save parses each unread object once, in its walk over what the trailer reaches, and writes
  // what that parse gave: objects of object streams (two the table gives a wrong index, one of
  // them listed twice by its stream), and objects reached after the text kept for writing passed
  // its budget (a 17 MB string first) are written as a save of parsed objects writes them.
  const std::string big(17 << 20, 'b');
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"object stream",
       doctest::XRefStreamPdf(CatalogNaming("3 0 R 4 0 R 5 0 R",
                                            {Plain(6, doctest::ObjStm(6, {{3, "<< /Next 4 0 R /T (three) >>"},
                                                                          {4, "[ (four) 5 0 R ]"},
                                                                          {5, "(five)"},
                                                                          {5, "(five again)"}})),
                                             doctest::Compressed(3, 6, 0), doctest::Compressed(4, 6, 2),
                                             doctest::Compressed(5, 6, 0)}),
                              "/Root 1 0 R", 7),
       {"(three)", "(four)", "(five)"}},
      {"past the budget",
       doctest::ClassicPdf(
           CatalogNaming("3 0 R", {Plain(3, Obj(3, "[ 4 0 R (" + big + ") ]")),
                                   Plain(4, Obj(4, "<< /Next 5 0 R /T (four) >>")),
                                   Plain(5, Obj(5, "[ (five) 6 0 R ]")), Plain(6, Obj(6, "(six)"))}),
           "/Root 1 0 R"),
       {"(four)", "(five)", "(six)"}},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(c.file, u""), TVRXLoadResult::lrOkay) << c.name;
    ASSERT_FALSE(doc.FindObj(3)->Decoded()) << c.name;
    const std::string unread = doc.SaveToString();
    for (const std::string& text : c.written)
      EXPECT_NE(unread.find(text), std::string::npos) << c.name << text;
    for (int i = 0; i < doc.GetObjCount(); ++i) doc.IndObj(i)->Obj();
    EXPECT_TRUE(doc.SaveToString() == unread) << c.name;
    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromString(unread, u""), TVRXLoadResult::lrOkay) << c.name;
    EXPECT_FALSE(reloaded.Repaired()) << c.name;
  }
}

TEST(DocumentSaveTest, ObjectNumberedTwoBillionStaysBounded) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(doctest::ClassicPdf(WithCatalog({}), "/Root 1 0 R") +
                                   Obj(2000000000, "(far)") + "trailer\n<< /Root 1 0 R >>\n",
                               u""),
            TVRXLoadResult::lrOkay);
  const std::string saved = doc.SaveToString();
  ASSERT_FALSE(saved.empty());
  EXPECT_LT(saved.size(), 4000u);
  TPDFDocument reloaded;
  EXPECT_EQ(reloaded.LoadFromString(saved, u""), TVRXLoadResult::lrOkay);
}

TEST(DocumentSaveTest, SaveOverTheLoadedFileAndFailedSavesLeaveItAsItWas) {
  testenv::ScratchDir dir;
  const fs::path file = dir / "doc.pdf";
  testenv::WriteFile(file, kOnePage);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay);
  doc.SetRawInfo("Title", "Saved over");
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  TPDFDocument reloaded;
  ASSERT_EQ(reloaded.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(reloaded.GetRawInfo("Title"), "Saved over");
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"doc.pdf"}));

  const std::string before = testenv::ReadFile(file);
  // A folder as the target.
  fs::create_directory(dir / "folder.pdf");
  EXPECT_FALSE(doc.SaveToFile((dir / "folder.pdf").u16string()));
  EXPECT_TRUE(fs::is_directory(dir / "folder.pdf"));
  // A file-size limit that stops the write partway, in a child so the limit stays there.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(doc.SaveToFile(file.u16string()) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(testenv::ReadFile(file), before);
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"doc.pdf", "folder.pdf"}));
}

TEST(DocumentSaveTest, DeletedObjectsStayDeletedAndStreamsOfTheTableAreLeftOut) {
  // A cross-reference stream file whose objects sit in an object stream.
  const std::string file = doctest::XRefStreamPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")), doctest::Compressed(2, 5, 0),
       doctest::Compressed(3, 5, 1),
       Plain(5, doctest::ObjStm(
                    5, {{2, "<< /Type /Pages /Kids [ ] /Count 0 /Note 3 0 R >>"}, {3, "(in a stream)"}}))},
      "/Root 1 0 R", 6);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  const std::string saved = doc.SaveToString();
  EXPECT_EQ(saved.find("/ObjStm"), std::string::npos);
  EXPECT_EQ(saved.find("/XRef"), std::string::npos);
  EXPECT_NE(saved.find(" 0 obj\n(in a stream)"), std::string::npos);
  TPDFDocument reloaded;
  ASSERT_EQ(reloaded.LoadFromString(saved, u""), TVRXLoadResult::lrOkay);
  EXPECT_FALSE(reloaded.Repaired());
  // The catalog, the page tree and its note: the object stream and the table's stream are gone.
  EXPECT_EQ(reloaded.GetObjCount(), 3);
  auto* pages = PDFCast<TPDFDictionary>(reloaded.GetRootDict()->FindValueByKeyName("Pages", true));
  ASSERT_NE(pages, nullptr);
  auto* note = PDFCast<TPDFString>(pages->FindValueByKeyName("Note", true));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->AsString(), "in a stream");
}

// Whether a stream is dropped is told by its type alone: an object that a damaged table names as
// the stream of a compressed object, but which is none, is written like any other.
TEST(DocumentSaveTest, AnObjectNamedAsAnObjectStreamIsKeptWhenItIsNone) {
  const std::string file = doctest::XRefStreamPdf(
      CatalogNaming("3 0 R 4 0 R", {Plain(3, Obj(3, "(real three)")), doctest::Compressed(4, 3, 0)}),
      "/Root 1 0 R", 6);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  ASSERT_NE(doc.FindObj(4), nullptr);
  ASSERT_TRUE(doc.FindObj(4)->Compact());
  ASSERT_EQ(doc.FindObj(4)->ObjStrNum(), 3);
  const std::string saved = doc.SaveToString();
  TPDFDocument reloaded;
  ASSERT_EQ(reloaded.LoadFromString(saved, u""), TVRXLoadResult::lrOkay);
  EXPECT_FALSE(reloaded.Repaired());
  // /Named [3 0 R 4 0 R]: the real object 3, and object 4, which its stream could not give, null.
  auto* named = PDFCast<TPDFArray>(reloaded.GetRootDict()->FindValueByKeyName("Named", false));
  ASSERT_NE(named, nullptr);
  ASSERT_EQ(named->Count(), 2);
  const auto written = [&](int Index) -> std::string {
    auto* reference = PDFCast<TPDFIndRef>(named->GetItem(Index));
    TPDFIndObj* indirect = reference == nullptr ? nullptr : reloaded.FindObj(reference->ObjNum);
    return indirect == nullptr || indirect->Obj() == nullptr ? "(none)" : indirect->Obj()->Output();
  };
  EXPECT_EQ(written(0), "(real three)") << saved;
  EXPECT_EQ(written(1), "null") << saved;
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// Streams the engine makes are written compressed when that makes them smaller; the source's
// streams are written as stored and the metadata packet stays plain.
TEST(DocumentSaveTest, OwnStreamsAreCompressedSourceStreamsAndMetadataStayAsStored) {
  REQUIRE_TOOL("qpdf");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(kOnePage, u""), TVRXLoadResult::lrOkay);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "0 0 1 rg 10 10 50 50 re f\n";
  const int32_t large = doc.NewObjRef(doc.Structure().NewStream(text, false))->ObjNum;
  const int32_t small = doc.NewObjRef(doc.Structure().NewStream("q\n", false))->ObjNum;
  doc.GetRootDict()->Add("Large", doc.Structure().NewIndirectRef(large, 0));
  doc.GetRootDict()->Add("Small", doc.Structure().NewIndirectRef(small, 0));
  doc.SetInfo("Title", u"Packed");
  testenv::ScratchDir dir;
  ASSERT_TRUE(doc.SaveToFile((dir / "saved.pdf").u16string()));
  const auto check = pdforacle::QpdfCheck(dir / "saved.pdf");
  EXPECT_TRUE(check.ok) << check.output;
  const std::string saved = testenv::ReadFile(dir / "saved.pdf");
  EXPECT_LT(saved.size(), kOnePage.size() + text.size() / 4 + 4000);
  const auto object = [&](int32_t Number) {
    return testenv::RunCommand(
               {"qpdf", "--show-object=" + std::to_string(Number), (dir / "saved.pdf").string()})
        .output;
  };
  const auto data = [&](int32_t Number) {
    return testenv::RunCommand({"qpdf", "--show-object=" + std::to_string(Number), "--filtered-stream-data",
                                (dir / "saved.pdf").string()})
        .output;
  };
  EXPECT_NE(object(large).find("/FlateDecode"), std::string::npos);
  EXPECT_EQ(data(large), text);
  EXPECT_EQ(object(small).find("/Filter"), std::string::npos);
  EXPECT_EQ(object(4).find("/Filter"), std::string::npos);  // stored without a filter, written so
  EXPECT_NE(saved.find("0 0 1 rg 10 10 50 50 re f\nendstream"), std::string::npos);
  const size_t metadata = saved.find("/Type/Metadata");
  ASSERT_NE(metadata, std::string::npos);
  EXPECT_EQ(saved.substr(metadata, saved.find("stream", metadata) - metadata).find("/Filter"),
            std::string::npos);
  EXPECT_NE(saved.find("<?xpacket begin="), std::string::npos);
}

}  // namespace
}  // namespace zenta
