// The API object's documents: the list, the selection, handles, loading, information and saving.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/io/TStringViewStream.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfJson.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using apitest::TZentaPDFInside;
using apitest::W;

// Handle that the tests expect for the first document; later documents are expected at kBase + 1,
// kBase + 2 and so on, in the order they are made.
constexpr int32_t kBase = 0x58000000;

// Follows one API object through selecting, removing and replacing documents, checking which
// handle is selected after each step and that removed handles never come back.
TEST(ZentaPDFDocumentsTest, HandlesOfDocumentsAndWhatRemovingLeaves) {
  TZentaPDF pdf;
  EXPECT_EQ(pdf.DocumentCount(), 1);
  // A new TZentaPDF already holds one document, and it is selected.
  EXPECT_EQ(pdf.SelectedDocument(), kBase);
  EXPECT_EQ(pdf.SelectedDocument(), kBase);  // asking again hands out nothing new
  // NewDocument appends a document and selects it, so the selection moves to the new handle.
  const int32_t second = pdf.NewDocument();
  EXPECT_EQ(second, kBase + 1);
  EXPECT_EQ(pdf.SelectedDocument(), second);
  const int32_t third = pdf.NewDocument();
  EXPECT_EQ(pdf.DocumentCount(), 3);

  struct Case {
    const char* what;
    int32_t handle;
    int32_t result;
  };
  // Only the last case names a document: it is kBase with bits 31 and 29 added, so it selects the
  // first document, while every other handle selects and removes nothing.
  const Case cases[] = {
      {"0", 0, 0},
      {"1", 1, 0},
      {"below the base", kBase - 1, 0},
      {"one past the table", kBase + 3, 0},
      {"bit 31 and bit 29 are not looked at", static_cast<int32_t>(0x80000000u | 0x20000000u | kBase), 1},
  };
  // Every case starts with the third document selected, so a failed SelectDocument must leave
  // third selected and the one success must move the selection to kBase. RemoveDocument is tried
  // only for failing handles, which keeps the count at 3 for every case.
  for (const auto& c : cases) {
    ASSERT_EQ(pdf.SelectDocument(third), 1);
    EXPECT_EQ(pdf.SelectDocument(c.handle), c.result) << c.what;
    EXPECT_EQ(pdf.SelectedDocument(), c.result == 1 ? kBase : third) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(pdf.RemoveDocument(c.handle), 0) << c.what;
    }
    EXPECT_EQ(pdf.DocumentCount(), 3) << c.what;
  }
  ASSERT_EQ(pdf.SelectDocument(kBase), 1);
  // Removing kBase, the selected document at index 0 of three, leaves second at index 0, and
  // second becomes selected.
  ASSERT_EQ(pdf.RemoveDocument(kBase), 1);
  // The selected first document of three was removed: the one after it is selected.
  EXPECT_EQ(pdf.DocumentCount(), 2);
  EXPECT_EQ(pdf.SelectedDocument(), second);
  // Removing the selected document at index 1 selects index 0.
  ASSERT_EQ(pdf.SelectDocument(third), 1);
  // third is now at index 1 of two; once it is removed, second at index 0 is selected.
  ASSERT_EQ(pdf.RemoveDocument(third), 1);
  EXPECT_EQ(pdf.SelectedDocument(), second);
  // Removing the only document leaves one new blank document, selected.
  ASSERT_EQ(pdf.RemoveDocument(second), 1);
  EXPECT_EQ(pdf.DocumentCount(), 1);
  // The blank document gets a new handle, not the one second had.
  const int32_t blank = pdf.SelectedDocument();
  EXPECT_NE(blank, second);
  // Key 6 is the producer, and a fresh document carries the banner there.
  EXPECT_EQ(pdf.GetInformation(6), kZentaPDFBanner);

  // A removed document's handle names nothing, also after new documents (which may be made at the
  // freed addresses): every new document gets a handle of its own.
  for (int i = 0; i < 4; ++i) {
    // Each new document's handle differs from all three removed handles.
    const int32_t made = pdf.NewDocument();
    for (int32_t gone : {kBase, second, third}) EXPECT_NE(made, gone);
  }
  // Removed handles still select nothing and remove nothing, after the new documents were made.
  for (int32_t gone : {kBase, second, third}) {
    EXPECT_EQ(pdf.SelectDocument(gone), 0) << std::hex << gone;
    EXPECT_EQ(pdf.RemoveDocument(gone), 0) << std::hex << gone;
  }
  // 5 documents: the blank one plus the four made in the loop.
  EXPECT_EQ(pdf.DocumentCount(), 5);
}

// Checks that the second document gets the same creator and producer banner and version "1.4", and
// that its dates are its own and not shared with the first document.
TEST(ZentaPDFDocumentsTest, NewDocumentsShareTheBannerAndHaveTheirOwnDates) {
  TZentaPDF pdf;
  // The first document's creation date is saved here, so it can be compared after the second
  // document's date is changed.
  const WideString firstCreated = pdf.GetInformation(7);
  pdf.NewDocument();
  EXPECT_EQ(pdf.GetInformation(5), kZentaPDFBanner);
  EXPECT_EQ(pdf.GetInformation(6), kZentaPDFBanner);
  EXPECT_EQ(pdf.GetInformation(0), u"1.4");
  // Dates are "D:" and fourteen digits and a zone; the values are each document's own.
  for (int key : {7, 8}) {
    // Converted to UTF-8 so the length and the "D:" prefix can be checked byte by byte.
    const std::string date = Utf8FromWide(pdf.GetInformation(key));
    // 17 is 2 for "D:", 14 digits and at least one character of zone.
    ASSERT_GE(date.size(), 17u) << key;
    EXPECT_EQ(date.substr(0, 2), "D:");
  }
  // This changes only the selected second document, so reading key 7 from the first document
  // afterwards must give the value saved at the start.
  ASSERT_EQ(pdf.SetInformation(7, u"D:20000101000000Z"), 1);
  ASSERT_EQ(pdf.SelectDocument(kBase), 1);
  EXPECT_EQ(pdf.GetInformation(7), firstCreated);
}

// Table of keys 0 to 8 and two bad keys: the result, error code and read-back value of
// SetInformation, with each case seeing the state the cases before it left.
TEST(ZentaPDFDocumentsTest, InformationKeysAndTheirCodes) {
  TZentaPDFInside pdf;
  struct Case {
    const char* what;
    int32_t key;
    WideString value;
    int32_t result;
    int32_t code;
    WideString readBack;
  };
  const Case cases[] = {
      {"version 1.7", 0, u"1.7", 1, 0, u"1.7"},
      {"version 1.8 is refused, the old one stays", 0, u"1.8", 0, 0, u"1.7"},
      {"version 1.0", 0, u"1.0", 1, 0, u"1.0"},
      {"version text other than 1.x", 0, u"2.0", 0, 0, u"1.0"},
      {"author in Latin", 1, u"Zoë Müller", 1, 0, u"Zoë Müller"},
      {"title beyond Latin", 2, u"Отчёт 報告 €", 1, 0, u"Отчёт 報告 €"},
      {"subject empty", 3, u"", 1, 0, u""},
      {"keywords", 4, u"a, b", 1, 0, u"a, b"},
      {"creator", 5, u"me", 1, 0, u"me"},
      {"producer", 6, u"it", 1, 0, u"it"},
      {"creation date", 7, u"D:20200101120000Z", 1, 0, u"D:20200101120000Z"},
      {"modification date", 8, u"D:20210101120000Z", 1, 0, u"D:20210101120000Z"},
      {"key 9", 9, u"x", 0, 202, u""},
      {"key -1", -1, u"x", 0, 202, u""},
  };
  for (const auto& c : cases) {
    // Setting the code to 999 first shows that SetInformation replaces it even when it succeeds.
    pdf.FLastErrorCode = 999;
    EXPECT_EQ(pdf.SetInformation(c.key, c.value), c.result) << c.what;
    // Only keys outside 0..8 set code 202; a refused version gives result 0 with code 0, and the
    // old version is read back.
    EXPECT_EQ(pdf.LastErrorCode(), c.code) << c.what;
    EXPECT_EQ(pdf.GetInformation(c.key), c.readBack) << c.what;
    // GetInformation sets the code back to 0, also right after a 202.
    EXPECT_EQ(pdf.LastErrorCode(), 0) << c.what;
  }
}

// Argument i sets bit i of the low byte only when it is exactly 1, and bits 16 and up hold that
// byte XOR 0xCD. With every argument 1 the byte is 0xFF, 0xFF ^ 0xCD = 0x32, and 0x32 << 16 + 255
// = 3277055. With every argument 0 the result is 0xCD << 16 = 13434880.
TEST(ZentaPDFDocumentsTest, EncodePermissionsKeepsItsValues) {
  struct Case {
    std::vector<int32_t> args;
    int32_t expected;
  };
  const Case cases[] = {
      {{1, 1, 1, 1, 1, 1, 1, 1}, 3277055},
      {{0, 0, 0, 0, 0, 0, 0, 0}, 13434880},
      {{1, 0, 0, 0, 0, 0, 0, 0}, 1 + ((1 ^ 0xCD) << 16)},
      {{2, -1, 0, 0, 0, 0, 0, 1}, 128 + ((128 ^ 0xCD) << 16)},  // only exactly 1 allows
      {{1, 1, 0, 0, 1, 1, 1, 1}, 0xF3 + ((0xF3 ^ 0xCD) << 16)},
  };
  for (const auto& c : cases) {
    const auto& a = c.args;
    EXPECT_EQ(TZentaPDF::EncodePermissions(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]), c.expected);
  }
}

// Fixture that writes, in a scratch folder, a three-page PDF titled "Load" and an AES-128 copy of
// it encrypted by qpdf with user password "user" and owner password "owner".
class ZentaPDFLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("qpdf");
    REQUIRE_TOOL("python3");
    pdffixture::PdfOptions options;
    options.name = "Load";
    options.pages = 3;
    pdffixture::WritePdf(options, dir_ / "plain.pdf");
    // The qpdf run must exit with status 0, or the fixture fails.
    pdforacle::RunExpecting({"qpdf", "--encrypt", "user", "owner", "128", "--use-aes=y", "--",
                             (dir_ / "plain.pdf").string(), (dir_ / "locked.pdf").string()},
                            {0});
  }
  testenv::ScratchDir dir_;
};

// A failed load must add no document and keep the selection. The error codes are 404 for a wrong
// or missing password and 401 for files that are missing, are folders or are not PDFs.
TEST_F(ZentaPDFLoadTest, LoadCodesAndTheDocumentList) {
  TZentaPDFInside pdf;
  testenv::WriteFile(dir_ / "junk.pdf", "not a PDF at all");
  struct Case {
    const char* what;
    std::filesystem::path file;
    WideString password;
    int32_t result;
    int32_t code;
  };
  const Case cases[] = {
      {"plain file", dir_ / "plain.pdf", u"", 1, 0},
      {"protected file without its password", dir_ / "locked.pdf", u"", 0, 404},
      // A missing file after a 404 reports itself, not the stale code.
      {"missing file", dir_ / "missing.pdf", u"", 0, 401},
      {"after 404 again", dir_ / "locked.pdf", u"wrong", 0, 404},
      {"a folder", dir_.Path(), u"", 0, 401},
      {"junk", dir_ / "junk.pdf", u"", 0, 401},
  };
  // A running count: each result is 1 or 0, so it adds one document on success only.
  int documents = pdf.DocumentCount();
  for (const auto& c : cases) {
    const int32_t selected = pdf.SelectedDocument();
    EXPECT_EQ(pdf.LoadFromFile(W(c.file), c.password), c.result) << c.what;
    EXPECT_EQ(pdf.LastErrorCode(), c.code) << c.what;
    documents += c.result;
    EXPECT_EQ(pdf.DocumentCount(), documents) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(pdf.SelectedDocument(), selected) << c.what;
    }
  }
}

// Checks that LoadFromStream clears an old code, appends the document after the initial one and
// selects it.
TEST_F(ZentaPDFLoadTest, LoadFromStreamStartsWithCodeZeroAndSelectsTheDocument) {
  TZentaPDFInside pdf;
  const std::string bytes = testenv::ReadFile(dir_ / "plain.pdf");
  TStringViewStream stream(bytes);
  // A stale 404 is set before the load, so the 0 afterwards shows the load cleared it.
  pdf.FLastErrorCode = 404;
  ASSERT_EQ(pdf.LoadFromStream(stream, u""), 1);
  EXPECT_EQ(pdf.LastErrorCode(), 0);
  EXPECT_EQ(pdf.DocumentCount(), 2);
  // The loaded document is second in the list, after the initial blank one.
  EXPECT_EQ(pdf.SelectedDocument(), kBase + 1);
  // Key 2 is the title, and the fixture wrote its name, "Load", there.
  EXPECT_EQ(pdf.GetInformation(2), u"Load");
}

// A loaded document has page 1 selected, and selecting changes nothing: saved without drawing,
// page 1 keeps its content streams; drawn on without choosing a page, page 1 gets the drawing.
TEST_F(ZentaPDFLoadTest, ALoadedDocumentSelectsPageOneAndLeavesItAsItIsUntilDrawnOn) {
  const auto plain = dir_ / "plain.pdf";
  // qpdf's account of page 1: its content streams, each by its data (the file written numbers its
  // objects afresh).
  const auto pageOne = [](const std::filesystem::path& file) {
    // Only the text before "page 2:" belongs to page 1.
    const std::string shown = pdforacle::RunExpecting({"qpdf", "--show-pages", file.string()}, {0}).out;
    const std::string page = shown.substr(0, shown.find("page 2:"));
    std::string contents;
    // Each content stream is listed under "content:" on a line starting with a newline and four
    // spaces; skipping those five characters reaches the object number, which runs up to the next
    // space.
    for (size_t at = page.find("content:");
         at != std::string::npos && (at = page.find("\n    ", at)) != std::string::npos;) {
      at += 5;
      const std::string number = page.substr(at, page.find(' ', at) - at);
      // Each stream's decoded data is compared, not its number, because the saved file numbers its
      // objects differently.
      contents += "content: " +
                  pdforacle::RunExpecting(
                      {"qpdf", "--show-object=" + number, "--filtered-stream-data", file.string()}, {0})
                      .out +
                  "\n";
    }
    return contents;
  };
  {
    TZentaPDFInside pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(plain), u""), 1);
    // Loading selects page 1 without touching its content.
    EXPECT_EQ(pdf.SelDoc().PageTree().Page(), 1);
    EXPECT_EQ(pdf.SelDoc().PageCount(), 3);
    EXPECT_EQ(pdf.PageCount(), 3);
    ASSERT_EQ(pdf.SaveToFile(W(dir_ / "saved.pdf")), 1);
  }
  EXPECT_TRUE(pdforacle::QpdfCheck(dir_ / "saved.pdf").ok);
  // Makes sure page 1 has at least one content stream, so the comparison below means something.
  EXPECT_NE(pageOne(plain).find("content: "), std::string::npos) << pageOne(plain);
  EXPECT_EQ(pageOne(dir_ / "saved.pdf"), pageOne(plain));
  EXPECT_EQ(pdforacle::PageTexts(dir_ / "saved.pdf"), pdforacle::PageTexts(plain));
  {
    TZentaPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(plain), u""), 1);
    // No page was selected by the caller, so the text goes onto page 1, the one loading selected.
    ASSERT_EQ(pdf.DrawRotatedText(100, 100, 0, u"Drawn after loading"), 1);
    ASSERT_EQ(pdf.SaveToFile(W(dir_ / "drawn.pdf")), 1);
  }
  EXPECT_TRUE(pdforacle::QpdfCheck(dir_ / "drawn.pdf").ok);
  const std::vector<std::string> texts = pdforacle::PageTexts(dir_ / "drawn.pdf");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("Drawn after loading"), std::string::npos) << texts[0];
  // Page 2 must not get the text.
  EXPECT_EQ(texts[1].find("Drawn after loading"), std::string::npos) << texts[1];
}

// Saving over the file the document came from keeps a modification date the caller set. Saving
// again without one stamps a new date.
TEST_F(ZentaPDFLoadTest, SavingOverItsOwnFileKeepsAGivenModDateAndSetsOneOtherwise) {
  const auto file = dir_ / "plain.pdf";
  {
    TZentaPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(file), u""), 1);
    // The title holds a character outside Latin-1, so the saved title must survive in a wider
    // encoding.
    ASSERT_EQ(pdf.SetInformation(2, u"Nouveau titre ✓"), 1);
    ASSERT_EQ(pdf.SetInformation(8, u"D:20010203040506Z"), 1);
    ASSERT_EQ(pdf.SaveToFile(W(file)), 1);
    EXPECT_EQ(pdf.LastErrorCode(), 0);
  }
  EXPECT_TRUE(pdforacle::QpdfCheck(file).ok) << pdforacle::QpdfCheck(file).output;
  EXPECT_EQ(pdforacle::PageCount(file), 3);
  TZentaPDF reader;
  ASSERT_EQ(reader.LoadFromFile(W(file), u""), 1);
  EXPECT_EQ(reader.GetInformation(2), u"Nouveau titre ✓");
  EXPECT_EQ(reader.GetInformation(8), u"D:20010203040506Z");
  // Without a date of the caller's, saving stamps the time of the save.
  ASSERT_EQ(reader.SaveToFile(W(dir_ / "again.pdf")), 1);
  ASSERT_EQ(reader.LoadFromFile(W(dir_ / "again.pdf"), u""), 1);
  EXPECT_NE(reader.GetInformation(8), u"D:20010203040506Z");
  // "D:20" is taken to mean a year in the 2000s, which tells a fresh stamp from the 2001 date, not
  // just any change.
  EXPECT_EQ(reader.GetInformation(8).substr(0, 4), u"D:20");
}

// The decoded data of every stream of File by its reference, the streams of the file's own
// structure (object and cross-reference streams) left out.
std::map<std::string, std::string> StreamData(const std::filesystem::path& File) {
  // Objects are read through qpdf's JSON output, with stream data inline.
  const testjson::Json objects = qpdfjson::QpdfObjects(File, "inline");
  std::map<std::string, std::string> data;
  for (const auto& [key, value] : objects.members) {
    const testjson::Json* stream = value.Find("stream");
    if (stream == nullptr) continue;
    const testjson::Json* dict = stream->Find("dict");
    const testjson::Json* type = dict != nullptr ? dict->Find("/Type") : nullptr;
    // Object and cross-reference streams are left out, because their contents depend on how the
    // file is laid out, not on the document.
    if (type != nullptr && (type->text == "/ObjStm" || type->text == "/XRef")) continue;
    const testjson::Json* bytes = stream->Find("data");
    // A stream without data is recorded as an empty string.
    data[key] = bytes != nullptr ? bytes->text : "";
  }
  return data;
}

// Runs twice: on a compressed fixture with outlines, and on a copy of it packed into object
// streams.
TEST_F(ZentaPDFLoadTest, SavingOverTheLoadedFileKeepsEveryStream) {
  pdffixture::WritePdf({.name = "Over", .pages = 4, .outlines = 2, .compress = true},
                       dir_ / "compressed.pdf");
  pdffixture::MakeVariant(dir_ / "compressed.pdf", pdffixture::Variant::ObjectStreams, dir_ / "packed.pdf");
  for (const char* name : {"compressed.pdf", "packed.pdf"}) {
    SCOPED_TRACE(name);
    const auto file = dir_ / name;
    const auto streams = StreamData(file);
    const auto texts = pdforacle::PageTexts(file);
    // The fixture must yield at least four content streams, or the check below would prove little.
    ASSERT_GE(streams.size(), 4u);
    TZentaPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(file), u""), 1);
    // The document reads its file as it needs it; the second save copies stream data from the
    // file the first one replaced.
    ASSERT_EQ(pdf.SaveToFile(W(file)), 1);
    ASSERT_EQ(pdf.SaveToFile(W(file)), 1);
    EXPECT_TRUE(pdforacle::QpdfCheck(file).ok) << pdforacle::QpdfCheck(file).output;
    EXPECT_EQ(pdforacle::PageTexts(file), texts);
    // Every stream is there (numbered afresh), as often as before.
    std::multiset<std::string> after;
    for (const auto& [reference, bytes] : StreamData(file)) after.insert(bytes);
    // Each stream's data must still be present after the two saves.
    for (const auto& [reference, data] : streams) EXPECT_GE(after.count(data), 1u) << reference;
    std::multiset<std::string> before;
    for (const auto& [reference, data] : streams) before.insert(data);
    // Data that occurred n times before must occur at least n times after, so duplicate streams
    // are not merged away.
    for (const std::string& data : before) EXPECT_GE(after.count(data), before.count(data));
    // The four files are plain, locked, compressed and packed; any temporary file left by the
    // saves would raise the count.
    EXPECT_EQ(apitest::FolderNames(dir_.Path()).size(), 4u);  // nothing left aside
  }
}

// A save that fails partway must leave the existing target unchanged and leave no temporary file
// behind.
TEST_F(ZentaPDFLoadTest, AFailedSaveLeavesTheTargetAsItWas) {
  const auto target = dir_ / "target.pdf";
  testenv::WriteFile(target, "keep me");
  TZentaPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(W(dir_ / "plain.pdf"), u""), 1);
  {
    // The cap holds only inside this block and makes a 1000-byte limit apply during the save, so
    // the save fails.
    apitest::FileSizeCap cap(1000);
    EXPECT_EQ(pdf.SaveToFile(W(target)), 0);
  }
  EXPECT_EQ(testenv::ReadFile(target), "keep me");
  EXPECT_EQ(apitest::FolderNames(dir_.Path()),
            (std::set<std::string>{"plain.pdf", "locked.pdf", "target.pdf"}));
}

}  // namespace
}  // namespace zenta
