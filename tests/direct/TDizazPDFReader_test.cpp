// The direct-access reader on small hand-made files: header forms, the cross-reference chain and
// its repairs, object text extents, stream data, object streams, the cache, the rewrite trailer,
// and hostile numbers, lengths and cycles that must end quickly with nothing large allocated.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFObjectStreamCache.h"
#include "tests/direct/DirectAccessTestFiles.h"

namespace zenta {
namespace {

using testfiles::ObjectStreamBody;
using testfiles::TestPdf;
using testfiles::XRefRow;

struct Opened {
  explicit Opened(std::string bytes)
      : stream(std::make_unique<TMemoryStream>(std::move(bytes))),
        reader(std::make_unique<TDizazPDFReader>(*stream)) {}
  std::unique_ptr<TMemoryStream> stream;
  std::unique_ptr<TDizazPDFReader> reader;
  TDizazPDFReader* operator->() const { return reader.get(); }
};

// A plain file: catalog 1, pages 2, then the given extra objects from number 3 on.
std::string SimpleFile(const std::string& header, const std::vector<std::string>& extra = {}) {
  TestPdf pdf(header);
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  for (size_t i = 0; i < extra.size(); ++i) pdf.Object(static_cast<int32_t>(3 + i), extra[i]);
  pdf.StartXRef(
      pdf.ClassicSection(pdf.InUseRows(), "/Size " + std::to_string(3 + extra.size()) + " /Root 1 0 R"));
  return pdf.bytes;
}

std::string Text(TPDFObject* object) { return object == nullptr ? "(nil)" : object->Output(); }

TEST(TDizazPDFReader, HeaderForms) {
  struct Case {
    std::string header;
    TDizazPDFErrorCode code;
    std::string version;
    int position;
  };
  const std::vector<Case> cases = {
      {"%PDF-1.7\n", TDizazPDFErrorCode::ecNone, "1.7", 1},
      {"garbage!\n%PDF-1.4\n", TDizazPDFErrorCode::ecNone, "1.4", 10},
      {"%PDF-x.y\n", TDizazPDFErrorCode::ecNone, "", 1},  // a letter: accepted, empty version
      {"%!PS-Adobe-3.0 PDF-1.3\n%PDF-1.6\n", TDizazPDFErrorCode::ecNone, "1.3", 24},
      {"%!PS-Adobe-3.0 PDF-1.2\n", TDizazPDFErrorCode::ecNone, "1.2", 0},
      {"%PDF-1.4.1\n%PDF-1.5\n", TDizazPDFErrorCode::ecNone, "1.4", 1},  // as other readers take it
      {std::string(1030, ' ') + "%PDF-1.4\n", TDizazPDFErrorCode::ecNone, "1.4", 1031},  // found further on
      {std::string(1030, ' ') + "%PDF-1.4.1\n", TDizazPDFErrorCode::ecNone, "1.4", 1031},
      {"%PSX\n", TDizazPDFErrorCode::ecNone, "", 0},  // no header: read by its table
  };
  for (const Case& c : cases) {
    Opened file(SimpleFile(c.header));
    EXPECT_EQ(file->ErrorCode(), c.code) << c.header;
    EXPECT_EQ(file->Version(), c.version) << c.header;
    EXPECT_EQ(file->HeaderPosition(), c.position) << c.header;
    EXPECT_EQ(file->TrailerDict() == nullptr, c.code != TDizazPDFErrorCode::ecNone) << c.header;
    if (c.code == TDizazPDFErrorCode::ecNone) {
      EXPECT_NE(Text(file->GetObject(1, nullptr)).find("/Catalog"), std::string::npos) << c.header;
    }
  }
  // Without a header and without anything else to read the file is no PDF.
  for (const std::string& text : {std::string("%PSX\nshowpage\n"), std::string("1 0 obj\n<< >>\n")}) {
    Opened file(text);
    EXPECT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecBadHeader) << text;
  }
}

// Junk saved in front of "%PDF-" with every offset counting from the header: the objects are
// found where the header puts them. Offsets that already count from the file start stay.
TEST(TDizazPDFReader, LeadingJunkBeforeTheHeader) {
  const std::string junk = "leading junk\n\n";
  for (bool offsetsFromHeader : {true, false}) {
    TestPdf pdf(offsetsFromHeader ? "%PDF-1.4\n" : junk + "%PDF-1.4\n");
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Object(3, "<< /Length 3 >>\nstream\nabc\nendstream");
    pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 4 /Root 1 0 R"));
    Opened file(offsetsFromHeader ? junk + pdf.bytes : pdf.bytes);
    ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone) << offsetsFromHeader;
    EXPECT_EQ(file->HeaderPosition(), static_cast<int>(junk.size()) + 1);
    EXPECT_NE(Text(file->GetObject(1, nullptr)).find("/Catalog"), std::string::npos) << offsetsFromHeader;
    EXPECT_EQ(Text(file->GetObject(2, nullptr)).find("/Catalog"), std::string::npos) << offsetsFromHeader;
    auto* stream = PDFCast<TPDFStream>(file->GetObject(3, nullptr));
    ASSERT_NE(stream, nullptr) << offsetsFromHeader;
    EXPECT_EQ(stream->Stream(), "abc");
  }
}

// Cross-reference data that cannot be read, or that leads to no page tree, is rebuilt by the
// repair scan: the objects are read where their headers stand, the last copy of a number wins, the
// objects of object streams are found through the streams' headers, and the trailer is the last
// "trailer" dictionary, else the last cross-reference stream's dictionary, else one naming the
// last catalog when the file ends with a whole object. A file the scan cannot make sense of
// either is a bad trailer.
TEST(TDizazPDFReader, DamagedCrossReferenceDataIsRebuiltByTheScan) {
  const std::string good = SimpleFile("%PDF-1.4\n", {"(three)"});
  const size_t xref = good.find("xref\n");

  TestPdf update;  // an update whose /Prev leads nowhere: its copy of object 3 is the newest
  update.bytes = good;
  update.Object(3, "(new three)");
  update.StartXRef(update.ClassicSection({{3, update.offsets[3], 0, 'n'}}, "/Size 4 /Root 1 0 R /Prev 4"));

  TestPdf missed;  // a table that reads well but points every number at another object
  missed.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  missed.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  missed.Object(3, "(three)");
  missed.StartXRef(missed.ClassicSection({{0, 0, 65535, 'f'},
                                          {1, missed.offsets[2], 0, 'n'},
                                          {2, missed.offsets[3], 0, 'n'},
                                          {3, missed.offsets[1], 0, 'n'}},
                                         "/Size 4 /Root 1 0 R"));

  TestPdf compressed("%PDF-1.5\n");  // object streams and a cross-reference stream only
  compressed.Object(5, ObjectStreamBody({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                         {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                         {3, "(old three)"}}));
  compressed.Object(6, ObjectStreamBody({{3, "(three)"}}));
  compressed.XRefStream(7, {{0, 0, 65535, 'f'}, {1, 5, 0, 'c'}}, "/Size 8 /Root 1 0 R");
  compressed.Raw("startxref\n99999\n%%EOF\n");

  TestPdf bare;  // no table, no trailer: the last catalog
  bare.Object(1, "<< /Type /Catalog /Pages 2 0 R /Old true >>");
  bare.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  bare.Object(3, "(three)");
  bare.Object(4, "<< /Type /Catalog /Pages 2 0 R >>");

  TestPdf noCatalog;
  noCatalog.Object(1, "<< /Type /Pages /Kids [] /Count 0 >>");
  noCatalog.Object(3, "(three)");

  struct Case {
    std::string name;
    std::string bytes;
    std::string three;  // object 3 after opening; empty: the file is refused
    std::string root;   // the trailer's /Root
    bool repaired = true;
  };
  const std::vector<Case> cases = {
      {"no startxref", good.substr(0, good.find("startxref")), "(three)", "1 0 R"},
      {"no table at startxref", good.substr(0, xref) + "startxref\n" + std::to_string(xref) + "\n%%EOF",
       "(three)", "1 0 R"},
      {"/Prev leads nowhere", update.bytes, "(new three)", "1 0 R"},
      {"offsets miss the objects", missed.bytes, "(three)", "1 0 R"},
      // Junk before the header, every offset counting from it: read as written, from the header on.
      {"29 bytes before the header", std::string(28, '#') + "\n" + good, "(three)", "1 0 R", false},
      {"3000 bytes before the header", std::string(3000, '#').replace(800, 1, "\n") + "\n" + good, "(three)",
       "1 0 R", false},
      {"object streams only", compressed.bytes, "(three)", "1 0 R"},
      {"no trailer at all", bare.bytes, "(three)", "4 0 R"},
      {"cut inside the last object", bare.bytes.substr(0, bare.bytes.size() - 12), "", ""},
      {"no catalog anywhere", noCatalog.bytes, "", ""},
      {"no objects", "%PDF-1.4\nnothing here\n", "", ""},
  };
  for (const Case& c : cases) {
    Opened file(c.bytes);
    if (c.three.empty()) {
      EXPECT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecBadTrailer) << c.name;
      EXPECT_EQ(file->TrailerDict(), nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone) << c.name;
    EXPECT_EQ(file->Repaired(), c.repaired) << c.name;
    EXPECT_EQ(Text(file->GetObject(3, nullptr)), c.three) << c.name;
    ASSERT_NE(file->TrailerDict(), nullptr) << c.name;
    EXPECT_EQ(Text(file->TrailerDict()->FindValueByKeyName("Root", false)), c.root) << c.name;
    TPDFDictionary* catalog = file->FindDict("Root");
    ASSERT_NE(catalog, nullptr) << c.name;
    EXPECT_EQ(catalog->DictType(), "Catalog") << c.name;
    EXPECT_EQ(catalog->FindIndexByKeyName("Old"), -1) << c.name;
    // The document loader reads the same objects from the file.
    TPDFDocument document;
    ASSERT_EQ(document.LoadFromString(c.bytes, u""), TVRXLoadResult::lrOkay) << c.name;
    EXPECT_EQ(Text(document.Trailer()->FindValueByKeyName("Root", false)), c.root) << c.name;
    for (int i = 0; i < document.GetObjCount(); ++i) {
      TPDFIndObj* loaded = document.IndObj(i);
      EXPECT_EQ(Text(file->GetObject(loaded->ObjNum(), nullptr)), Text(loaded->Obj()))
          << c.name << ", " << loaded->ObjNum();
    }
    // The rewrite trailer names the largest number found.
    file->FixTrailer();
    EXPECT_EQ(file->TrailerDict()->IntValue("Size", 0), file->ObjectCount() + 1) << c.name;
    EXPECT_GE(file->ObjectCount(), 3) << c.name;
  }
  // Data that reads well is not rebuilt.
  Opened intact(good);
  EXPECT_FALSE(intact->Repaired());
}

// "xref" / "1 n" whose first entry is the free head: the table belongs one number lower.
TEST(TDizazPDFReader, ShiftedTableIsRepaired) {
  TestPdf pdf;
  const int64_t one = pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const int64_t two = pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 /Marker (two) >>");
  const int64_t at =
      pdf.ClassicSection({{1, 0, 65535, 'f'}, {2, one, 0, 'n'}, {3, two, 0, 'n'}}, "/Size 3 /Root 1 0 R");
  pdf.StartXRef(at);
  Opened file(pdf.bytes);
  ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(file->ObjectCount(), 3);
  EXPECT_EQ(file->GetObjectPosition(1), one);
  EXPECT_EQ(file->GetObjectPosition(2), two);
  EXPECT_NE(Text(file->GetObject(1, nullptr)).find("/Catalog"), std::string::npos);
  EXPECT_NE(Text(file->GetObject(2, nullptr)).find("(two)"), std::string::npos);
  // The last place keeps its entry, which points at object 2's header: it reads as missing.
  EXPECT_EQ(file->GetObject(3, nullptr), nullptr);

  // Without "1 0 obj" at entry 2's offset the table is taken as written.
  TestPdf plain;
  plain.Object(5, "(five)");
  plain.Object(1, "<< /Type /Catalog >>");
  plain.StartXRef(plain.ClassicSection({{1, 0, 65535, 'f'}, {2, plain.offsets[5], 0, 'n'}}, "/Size 3"));
  Opened unshifted(plain.bytes);
  EXPECT_EQ(unshifted->GetObject(1, nullptr), nullptr);
}

TEST(TDizazPDFReader, IncrementalUpdatesNewestWins) {
  TestPdf pdf;
  for (int n = 1; n <= 7; ++n) pdf.Object(n, "(old " + std::to_string(n) + ")");
  const int64_t first = pdf.ClassicSection(pdf.InUseRows(), "/Size 8 /Root 1 0 R /Info 6 0 R");
  pdf.Raw("startxref\n" + std::to_string(first) + "\n%%EOF\n");
  const int64_t three = pdf.Object(3, "(new 3)");
  const int64_t second = pdf.ClassicSection({{0, 0, 65535, 'f'}, {3, three, 0, 'n'}, {7, 0, 1, 'f'}},
                                            "/Size 8 /Prev " + std::to_string(first));
  pdf.StartXRef(second);
  Opened file(pdf.bytes);
  ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(Text(file->GetObject(3, nullptr)), "(new 3)");
  EXPECT_EQ(file->GetObject(7, nullptr), nullptr);  // freed by the update
  EXPECT_EQ(Text(file->GetObject(6, nullptr)), "(old 6)");
  EXPECT_EQ(file->PreviousTrailers().size(), 2u);
  EXPECT_EQ(file->TrailerDict(), file->PreviousTrailers().front());
  EXPECT_EQ(file->UsedObjectNumbers(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

  // /Info and /Root come from the older trailer; the rewrite keys go.
  file->FixTrailer();
  TPDFDictionary* trailer = file->TrailerDict();
  EXPECT_EQ(Text(trailer->FindValueByKeyName("Info", false)), "6 0 R");
  EXPECT_EQ(Text(trailer->FindValueByKeyName("Root", false)), "1 0 R");
  EXPECT_EQ(trailer->FindIndexByKeyName("Prev"), -1);
  EXPECT_EQ(trailer->IntValue("Size", 0), 8);
}

TEST(TDizazPDFReader, ObjectHeadersAndExtents) {
  TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog >>");
  const int64_t wrong = pdf.Object(9, "(I am nine)");
  pdf.Object(3, "<< /A 1 >>");
  // The last object runs to the end of the file, over the table and trailer, and still parses.
  pdf.Object(4, "<< /Length 5 >>\nstream\nHELLO\nendstream");
  // Object 5's text runs on over an object missing from the table: that one's stream is not 5's.
  pdf.Object(5, "<< /B 2 >>");
  pdf.Object(6, "<< /Length 4 >>\nstream\nDATA\nendstream");
  std::vector<XRefRow> rows = {{0, 0, 65535, 'f'},          {1, pdf.offsets[1], 0, 'n'},
                               {2, wrong, 0, 'n'},          {3, pdf.offsets[3], 0, 'n'},
                               {4, pdf.offsets[4], 0, 'n'}, {5, pdf.offsets[5], 0, 'n'}};
  pdf.StartXRef(pdf.ClassicSection(rows, "/Size 6 /Root 1 0 R"));
  Opened file(pdf.bytes);
  ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(file->GetObjectSource(2), "");  // its header names 9
  EXPECT_EQ(file->GetObject(2, nullptr), nullptr);
  EXPECT_EQ(file->GetObjectSource(3), "\n<< /A 1 >>\nendobj\n");
  auto* last = PDFCast<TPDFStream>(file->GetObject(4, nullptr));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Stream(), "HELLO");
  EXPECT_EQ(last->IndObjNum(), 4);
  auto* runOn = PDFCast<TPDFDictionary>(file->GetObject(5, nullptr));
  ASSERT_NE(runOn, nullptr);
  EXPECT_EQ(runOn->IntValue("B", 0), 2);
  for (int32_t outside : {0, -1, 6, 2147483647}) {
    EXPECT_EQ(file->GetObjectSource(outside), "") << outside;
    EXPECT_EQ(file->GetObjectPosition(outside), -1) << outside;
  }
}

// Stream data: the stated /Length when it ends at "endstream", otherwise up to the line end before
// the first "endstream"; the stream keeps the real length as /Length.
TEST(TDizazPDFReader, StreamExtents) {
  struct Case {
    std::string dictionary;
    std::string afterKeyword;  // between "stream" and the data
    std::string data;
    std::string beforeEnd;  // between the data and "endstream"
    bool isStream;
  };
  const std::string twelve = "ABCDEFGHIJKL";
  const std::vector<Case> cases = {
      {"<< /Length 12 >>", "\n", twelve, "\n", true},
      {"<< /Length 10 >>", "\n", twelve, "\n", true},         // too short
      {"<< /Length 16 >>", "\n", twelve, "\n", true},         // too long: ends inside the keyword
      {"<< /Length 900 >>", "\n", twelve, "\n", true},        // past the text
      {"<< /Length 12 >>", "  \r\n", twelve, "\n", true},     // blanks then CR LF
      {"<< /Length 12 >>", "\r", twelve, "\r", true},         // a lone CR
      {"<< /Length 12 >>", "\n", twelve, "  \r\n\n ", true},  // white space before the keyword
      {"<< /Length 12.4 >>", "\n", twelve, "\n", true},
      {"<< /Length -3 >>", "\n", twelve, "\n", true},
      {"<< /Length /Twelve >>", "\n", twelve, "\n", true},  // not a number
      {"<< >>", "\n", twelve, "\n", true},                  // no /Length at all
      {"<< /Length 8 0 R >>", "\n", twelve, "\n", true},    // indirect, 12
      {"<< /Length 9 0 R >>", "\n", twelve, "\n", true},    // indirect, too short (7)
      {"<< /Length 5 0 R >>", "\n", twelve, "\n", true},    // refers to its own stream
      {"<< /Length 12 >>", "\n", "", "", true},             // empty data (stated 12 is wrong)
      {"<< /Length 0 >>", "\n", "", "", true},
      {"<< /Length 12 >>", "x\n", twelve, "\n", false},  // no line end after the keyword
  };
  for (const Case& c : cases) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog >>");
    pdf.Object(5, c.dictionary + "\nstream" + c.afterKeyword + c.data + c.beforeEnd + "endstream");
    pdf.Object(8, "12");
    pdf.Object(9, "7");
    pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 10 /Root 1 0 R"));
    Opened file(pdf.bytes);
    TPDFObject* object = file->GetObject(5, nullptr);
    const std::string label = c.dictionary + " [" + c.afterKeyword + "] [" + c.beforeEnd + "]";
    auto* stream = PDFCast<TPDFStream>(object);
    ASSERT_EQ(stream != nullptr, c.isStream) << label;
    if (stream == nullptr) continue;
    EXPECT_EQ(stream->Stream(), c.data) << label;
    EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), static_cast<int>(c.data.size())) << label;
    // A fresh parse into another arena finds the same data.
    TPDFStructure arena;
    auto* again = PDFCast<TPDFStream>(file->GetObject(5, &arena));
    ASSERT_NE(again, nullptr) << label;
    EXPECT_EQ(again->Stream(), c.data) << label;
    EXPECT_EQ(again->Owner(), &arena);

    const std::string source = file->GetObjectSource(5);
    size_t start = 0;
    size_t length = 0;
    ASSERT_TRUE(file->IsStream(source, start, length)) << label;
    EXPECT_EQ(source.substr(start, length), c.data) << label;
  }
}

// A hybrid-style layout with a cross-reference stream: compressed objects, and the ways an
// object stream can fail.
TEST(TDizazPDFReader, CompressedObjects) {
  TestPdf pdf("%PDF-1.5\n");
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(10,
             ObjectStreamBody({{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {3, "(three)"}, {4, "[4 4]"}}));
  pdf.Object(11, ObjectStreamBody({{5, "(five)"}}, "NotObjStm"));
  pdf.Object(12, ObjectStreamBody({{6, "(six)"}, {7, "(seven)"}}, "ObjStm", 1));  // /N too small for index 1
  // 13 and 14 each claim to be stored inside the other.
  std::vector<XRefRow> rows = {{0, 0, 65535, 'f'},
                               {1, pdf.offsets[1], 0, 'n'},
                               {2, 10, 0, 'c'},
                               {3, 10, 1, 'c'},
                               {4, 10, 1, 'c'},
                               {5, 11, 0, 'c'},
                               {6, 12, 0, 'c'},
                               {7, 12, 1, 'c'},
                               {8, 13, 0, 'c'},
                               {9, 99, 0, 'c'},
                               {10, pdf.offsets[10], 0, 'n'},
                               {11, pdf.offsets[11], 0, 'n'},
                               {12, pdf.offsets[12], 0, 'n'},
                               {13, 14, 0, 'c'},
                               {14, 13, 0, 'c'},
                               {16, 10, 2, 'c'}};
  const int64_t at = pdf.XRefStream(15, rows, "/Size 17 /Root 1 0 R");
  pdf.StartXRef(at);
  Opened file(pdf.bytes);
  ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(Text(file->GetObject(3, nullptr)), "(three)");
  EXPECT_NE(Text(file->GetObject(2, nullptr)).find("/Pages"), std::string::npos);
  EXPECT_TRUE(file->IsCompact(3));
  EXPECT_EQ(file->GetGenNum(3), 0);
  EXPECT_EQ(file->GetObjectPosition(3), -1);
  // Index 1 names object 3: object 4 is taken where the stream lists it, object 16 is not there.
  auto* four = PDFCast<TPDFArray>(file->GetObject(4, nullptr));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->Count(), 2);
  EXPECT_EQ(file->GetObject(16, nullptr), nullptr);
  EXPECT_EQ(file->GetObject(5, nullptr), nullptr);  // wrong /Type
  EXPECT_EQ(Text(file->GetObject(6, nullptr)), "(six)");
  EXPECT_EQ(file->GetObject(7, nullptr), nullptr);  // /N too small
  EXPECT_EQ(file->GetObject(8, nullptr), nullptr);  // object stream cycle
  EXPECT_EQ(file->GetObject(9, nullptr), nullptr);  // object stream that does not exist
  TPDFStructure arena;
  EXPECT_EQ(Text(file->GetObject(3, &arena)), "(three)");

  // The newest trailer is the cross-reference stream's dictionary: FixTrailer strips it.
  file->FixTrailer();
  TPDFDictionary* trailer = file->TrailerDict();
  for (const char* key : {"Type", "W", "Index", "Filter", "Length", "DecodeParms", "Prev", "XRefStm"})
    EXPECT_EQ(trailer->FindIndexByKeyName(key), -1) << key;
  EXPECT_EQ(trailer->IntValue("Size", 0), 17);
  EXPECT_EQ(Text(trailer->FindValueByKeyName("Root", false)), "1 0 R");
}

// A later reader of the same unchanged file takes the object streams an earlier one decoded and
// decodes none again; once it decrypts, it decodes into streams of its own and leaves the shared
// ones as they were.
TEST(TDizazPDFReader, ObjectStreamsAreSharedWithALaterReaderOfTheSameFile) {
  TestPdf pdf("%PDF-1.5\n");
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(10, ObjectStreamBody({{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {3, "(three)"}}));
  pdf.Object(11, ObjectStreamBody({{4, "(four)"}}));
  const std::vector<XRefRow> rows = {{0, 0, 65535, 'f'},
                                     {1, pdf.offsets[1], 0, 'n'},
                                     {2, 10, 0, 'c'},
                                     {3, 10, 1, 'c'},
                                     {4, 11, 0, 'c'},
                                     {10, pdf.offsets[10], 0, 'n'},
                                     {11, pdf.offsets[11], 0, 'n'}};
  pdf.StartXRef(pdf.XRefStream(12, rows, "/Size 13 /Root 1 0 R"));
  Opened first(pdf.bytes);
  ASSERT_EQ(first->ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(Text(first->GetObject(3, nullptr)), "(three)");
  const std::shared_ptr<TPDFObjectStreamCache> shared = first->ObjectStreams();
  ASSERT_EQ(shared->Count(), 1u);

  TMemoryStream again(pdf.bytes);
  TDizazPDFReader later(again, first->State(), first->Blocks(), shared);
  ASSERT_EQ(later.ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(later.ObjectStreams(), shared);
  EXPECT_NE(Text(later.GetObject(2, nullptr)).find("/Pages"), std::string::npos);
  EXPECT_EQ(shared->Count(), 1u);  // stream 10 came decoded
  EXPECT_EQ(Text(later.GetObject(4, nullptr)), "(four)");
  EXPECT_EQ(shared->Count(), 2u);

  later.SetObjectDecryption([](TPDFObject&, int32_t, int32_t) {});
  EXPECT_NE(later.ObjectStreams(), shared);
  EXPECT_EQ(Text(later.GetObject(3, nullptr)), "(three)");
  EXPECT_EQ(later.ObjectStreams()->Count(), 1u);
  EXPECT_EQ(shared->Count(), 2u);
}

// An object stream whose header lists its offsets out of order, and one offset twice: each object
// runs to the next larger offset, and the pair repeating an offset gets nothing (a header that
// repeated one offset many times would otherwise hand out the same large text again and again).
TEST(TDizazPDFReader, ObjectStreamHeaderOutOfOrder) {
  TestPdf pdf("%PDF-1.5\n");
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  const std::string header = "5 6 4 0 6 0 ";
  const std::string data = "(four) (five)";
  pdf.Object(3, "<< /Type /ObjStm /N 3 /First " + std::to_string(header.size()) + " /Length " +
                    std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data +
                    "\nendstream");
  const int64_t at = pdf.XRefStream(7,
                                    {{0, 0, 65535, 'f'},
                                     {1, pdf.offsets[1], 0, 'n'},
                                     {2, pdf.offsets[2], 0, 'n'},
                                     {3, pdf.offsets[3], 0, 'n'},
                                     {4, 3, 1, 'c'},
                                     {5, 3, 0, 'c'},
                                     {6, 3, 2, 'c'}},
                                    "/Size 8 /Root 1 0 R");
  pdf.StartXRef(at);
  Opened file(pdf.bytes);
  ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(Text(file->GetObject(4, nullptr)), "(four)");
  EXPECT_EQ(Text(file->GetObject(5, nullptr)), "(five)");
  EXPECT_EQ(file->GetObject(6, nullptr), nullptr);
}

// A hybrid file: the classic table lists the compressed objects as free, its /XRefStm stream has
// them in the object stream. They must be read, not lost.
TEST(TDizazPDFReader, HybridFileReadsCompressedObjects) {
  TestPdf pdf("%PDF-1.5\n");
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(5, ObjectStreamBody({{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {3, "(hidden three)"}}));
  const int64_t stream = pdf.XRefStream(6, {{2, 5, 0, 'c'}, {3, 5, 1, 'c'}}, "/Size 7");
  const int64_t table = pdf.ClassicSection({{0, 0, 65535, 'f'},
                                            {1, pdf.offsets[1], 0, 'n'},
                                            {2, 0, 0, 'f'},
                                            {3, 0, 0, 'f'},
                                            {4, 0, 0, 'f'},
                                            {5, pdf.offsets[5], 0, 'n'},
                                            {6, stream, 0, 'n'}},
                                           "/Size 7 /Root 1 0 R /XRefStm " + std::to_string(stream));
  pdf.StartXRef(table);
  Opened file(pdf.bytes);
  ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone);
  EXPECT_EQ(Text(file->GetObject(3, nullptr)), "(hidden three)");
  EXPECT_TRUE(file->IsCompact(2));
  EXPECT_EQ(file->UsedObjectNumbers(), (std::vector<int32_t>{1, 2, 3, 5, 6}));
}

// References to numbers past the table name nothing, and read as null whichever way an object is
// read: whole, by its head alone (a stream longer than a first read), or in the trailer.
TEST(TDizazPDFReader, ReferencesPastTheTableReadAsNull) {
  TestPdf pdf("%PDF-1.4\n");
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.Object(3, "<< /A [5 0 R 1 0 R] >>");
  const std::string data(5000, 'x');
  pdf.Object(4, "<< /Length 5000 /Ref 6 0 R >>\nstream\n" + data + "\nendstream");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R /Extra 5 0 R"));
  Opened file(pdf.bytes);
  auto* holder = PDFCast<TPDFDictionary>(file->GetCachedObject(3));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(Text(holder->FindValueByKeyName("A", false)), "[ null 1 0 R ]");
  TPDFStructure arena;
  std::optional<TPDFStoredRange> stored;
  auto* head = PDFCast<TPDFStream>(file->GetObjectHead(4, arena, stored));
  ASSERT_NE(head, nullptr);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(Text(head->Dictionary()->FindValueByKeyName("Ref", false)), "null");
  EXPECT_EQ(Text(file->TrailerDict()->FindValueByKeyName("Extra", false)), "null");
}

TEST(TDizazPDFReader, CacheKeepsTheLastHundredObjects) {
  std::vector<std::string> extra;
  for (int n = 3; n <= 110; ++n) extra.push_back("[" + std::to_string(n) + " 1 R]");
  Opened file(SimpleFile("%PDF-1.4\n", extra));
  TPDFObject* first = file->GetCachedObject(3);
  ASSERT_NE(first, nullptr);
  for (int n = 4; n <= 102; ++n) file->GetCachedObject(n);  // 100 distinct objects so far
  EXPECT_EQ(file->GetCachedObject(3), first);               // a hit does not reorder
  file->GetCachedObject(103);                               // the 101st drops the first
  TPDFObject* again = file->GetCachedObject(3);
  EXPECT_NE(again, first);
  EXPECT_EQ(first->Output(), again->Output());  // the dropped object stays usable
  EXPECT_EQ(file->GetCachedObject(104), file->GetCachedObject(104));
  EXPECT_EQ(file->GetCachedObject(500), nullptr);

  // A changed-object table answers first, on every path through the cache.
  TPDFObject* replacement = file->ReaderStructure().NewString("changed");
  file->OnFindChangedObject = [&](int32_t number) { return number == 5 ? replacement : nullptr; };
  EXPECT_EQ(file->GetCachedObject(5), replacement);
  EXPECT_EQ(file->GetObject(5, nullptr), replacement);
  auto* reference = file->ReaderStructure().NewIndirectRef(5, 0);
  EXPECT_EQ(reference->Obj(), replacement);
}

TEST(TDizazPDFReader, FixTrailerIdentifiers) {
  const std::string pair = "[<00112233445566778899AABBCCDDEEFF> <FFEEDDCCBBAA99887766554433221100>]";
  struct Case {
    std::string idEntry;
    bool fires;
    std::string idObject;  // object 2, when given
  };
  const std::vector<Case> cases = {
      {"", true, ""},
      {"/ID " + pair, false, ""},
      {"/ID [(only one)]", false, ""},
      // Given by reference, the pair is written into the trailer: a rewrite need not carry object 2.
      {"/ID 2 0 R", false, pair},
  };
  for (const Case& c : cases) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog >>");
    if (!c.idObject.empty()) pdf.Object(2, c.idObject);
    pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 3 /Root 1 0 R " + c.idEntry));
    Opened file(pdf.bytes);
    int fired = 0;
    file->OnIDChange = [&](TDizazPDFReader& sender) {
      EXPECT_EQ(&sender, file.reader.get());
      ++fired;
    };
    const std::string before = Text(file->TrailerDict()->FindValueByKeyName("ID", false));
    file->FixTrailer();
    EXPECT_EQ(fired, c.fires ? 1 : 0) << c.idEntry;
    auto* ids = PDFCast<TPDFArray>(file->TrailerDict()->FindValueByKeyName("ID", false));
    ASSERT_NE(ids, nullptr);
    if (c.idEntry.empty() || ids->Count() >= 2) {
      auto* first = PDFCast<TPDFString>(ids->GetItem(0));
      auto* second = PDFCast<TPDFString>(ids->GetItem(1));
      ASSERT_TRUE(first != nullptr && second != nullptr);
      EXPECT_EQ(second->AsString().size(), 16u);
      EXPECT_EQ(second->StringMode, TPDFStringMode::smHex);
      if (c.idEntry.empty()) {
        EXPECT_EQ(first->AsString(), second->AsString());
      } else {
        EXPECT_EQ(first->AsString(),
                  std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16));
        EXPECT_NE(second->AsString(),
                  std::string("\xFF\xEE\xDD\xCC\xBB\xAA\x99\x88\x77\x66\x55\x44\x33\x22\x11\x00", 16));
        const std::string renewed = second->AsString();
        file->FixTrailer();  // a second call renews it again
        EXPECT_NE(PDFCast<TPDFString>(ids->GetItem(1))->AsString(), renewed);
      }
    } else {
      EXPECT_EQ(ids->Output(), before);  // another shape stays as it was
    }
  }
}

// Hostile numbers allocate nothing in proportion to their value and end quickly.
TEST(TDizazPDFReader, HostileNumbersAndCounts) {
  {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog >>");
    const int64_t big = pdf.Object(1073741823, "(largest)");
    const int64_t huge = pdf.Object(2147483646, "(too large)");
    pdf.StartXRef(pdf.ClassicSection({{0, 0, 65535, 'f'},
                                      {1, pdf.offsets[1], 0, 'n'},
                                      {1073741823, big, 0, 'n'},
                                      {2147483646, huge, 0, 'n'}},
                                     "/Size 2147483647 /Root 1 0 R"));
    Opened file(pdf.bytes);
    ASSERT_EQ(file->ErrorCode(), TDizazPDFErrorCode::ecNone);
    EXPECT_EQ(file->ObjectCount(), TDizazPDFReader::kMaxObjectNumber);
    EXPECT_EQ(Text(file->GetObject(1073741823, nullptr)), "(largest)");
    EXPECT_EQ(file->GetObject(2147483646, nullptr), nullptr);
    EXPECT_EQ(file->UsedObjectNumbers(), (std::vector<int32_t>{1, 1073741823}));
    file->FixTrailer();
    EXPECT_EQ(Text(file->TrailerDict()->FindValueByKeyName("Size", false)), "1073741824");
  }
  {
    // Each stream's /Length names the next stream, thousands deep: the chain is cut, every stream
    // still finds its data by its "endstream".
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog >>");
    for (int n = 2; n < 5000; ++n)
      pdf.Object(n, "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\nxyz\nendstream");
    pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5000 /Root 1 0 R"));
    Opened file(pdf.bytes);
    auto* first = PDFCast<TPDFStream>(file->GetObject(2, nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Stream(), "xyz");
  }
  {
    // A cross-reference stream that claims two billion entries in /Index and /Size.
    TestPdf pdf("%PDF-1.5\n");
    pdf.Object(1, "<< /Type /Catalog >>");
    const std::string data(7 * 3, '\0');
    const int64_t at = static_cast<int64_t>(pdf.bytes.size());
    pdf.Object(2,
               "<< /Type /XRef /Size 2147483647 /W [1 4 2] /Index [0 2147483647 5 2147483647] /Length 21"
               " /Root 1 0 R >>\nstream\n" +
                   data + "\nendstream");
    pdf.StartXRef(at);
    Opened file(pdf.bytes);
    EXPECT_LE(file->ObjectCount(), 3);
    EXPECT_TRUE(file->UsedObjectNumbers().empty());
  }
}

}  // namespace
}  // namespace zenta
