// The direct-access reader and the document loader fed the same bytes: one table of header,
// stream-end, object-stream, shifted-table and repair cases, each a small generated file, read
// both ways. Both must open it, read the same objects, and read the objects named as qpdf and
// poppler read them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/FrontEndAgreement.h"

namespace zenta {
namespace {

using testfiles::ObjectStreamBody;
using testfiles::Pad;
using testfiles::TestPdf;
using testfiles::XRefRow;

// An empty page tree: each generated file is a whole document with no pages.
const std::string kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string kPages = "<< /Type /Pages /Kids [] /Count 0 >>";

// Catalog 1, pages 2, then Extra from number 3 on, with a classic table.
std::string Plain(const std::vector<std::string>& Extra, const std::string& Header = "%PDF-1.4\n") {
  TestPdf pdf(Header);
  pdf.Object(1, kCatalog);
  pdf.Object(2, kPages);
  // Extra entries take numbers from 3 on, and /Size counts them: two extras give objects 1 to 4
  // and /Size 5.
  for (size_t i = 0; i < Extra.size(); ++i) pdf.Object(static_cast<int32_t>(3 + i), Extra[i]);
  pdf.StartXRef(
      pdf.ClassicSection(pdf.InUseRows(), "/Size " + std::to_string(3 + Extra.size()) + " /Root 1 0 R"));
  return pdf.bytes;
}

// A table whose subsections are "0 1" and "2 3": every number one too high.
std::string SubsectionsOneOff() {
  TestPdf pdf;
  pdf.Object(1, kCatalog);
  pdf.Object(2, kPages);
  pdf.Object(3, "(three)");
  const int64_t at = pdf.Size();
  // The subsection "2 3" claims numbers 2 to 4, yet its rows hold the offsets of objects 1 to 3,
  // so every row sits one number too high.
  pdf.Raw("xref\n0 1\n0000000000 65535 f \n2 3\n");
  // Offsets are padded to the ten digits a classic table row needs.
  for (int32_t number = 1; number <= 3; ++number) pdf.Raw(Pad(pdf.offsets[number], 10) + " 00000 n \n");
  pdf.Raw("trailer\n<< /Size 4 /Root 1 0 R >>\n");
  pdf.StartXRef(at);
  return pdf.bytes;
}

// A table "xref" / "1 4" whose first entry is the free head.
std::string FreeHeadAsEntryOne() {
  TestPdf pdf;
  pdf.Object(1, kCatalog);
  pdf.Object(2, kPages);
  pdf.Object(3, "(three)");
  // Rows read number, offset, generation, kind; the subsection starts at 1 with the free head, so
  // objects 1 to 3 sit in entries 2 to 4.
  pdf.StartXRef(pdf.ClassicSection({{1, 0, 65535, 'f'},
                                    {2, pdf.offsets[1], 0, 'n'},
                                    {3, pdf.offsets[2], 0, 'n'},
                                    {4, pdf.offsets[3], 0, 'n'}},
                                   "/Size 5 /Root 1 0 R"));
  return pdf.bytes;
}

// An object stream whose header reads "5 /X 6 0": a corrupt header, of which nothing is read.
std::string ObjectStreamWithAName() {
  TestPdf pdf("%PDF-1.5\n");
  pdf.Object(1, kCatalog);
  pdf.Object(2, kPages);
  // The header should hold number and offset pairs; the name /X stands where an offset belongs.
  const std::string header = "5 /X 6 0 ";
  const std::string data = "(six)\n";
  // /First is the header's length, so the data begin right after it; /Length covers header and
  // data together.
  pdf.Object(7, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
                    std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data +
                    "\nendstream");
  // The 'c' rows put objects 5 and 6 in stream 7 at indexes 0 and 1; the table itself becomes
  // object 8, a cross-reference stream.
  pdf.StartXRef(pdf.XRefStream(8,
                               {{0, 0, 65535, 'f'},
                                {1, pdf.offsets[1], 0, 'n'},
                                {2, pdf.offsets[2], 0, 'n'},
                                {5, 7, 0, 'c'},
                                {6, 7, 1, 'c'},
                                {7, pdf.offsets[7], 0, 'n'}},
                               "/Size 9 /Root 1 0 R"));
  return pdf.bytes;
}

// Object 2's entry points three bytes early, at the "obj" of the "endobj" before its header.
std::string OffsetBeforeTheHeader() {
  std::string bytes = Plain({"(three)"});
  const auto at = static_cast<int64_t>(bytes.find("2 0 obj"));
  // The row holding object 2's offset is found by its padded text and its ten digits replaced by
  // an offset three lower: 100 becomes 0000000097.
  const size_t row = bytes.find(Pad(at, 10) + " 00000 n");
  bytes.replace(row, 10, Pad(at - 3, 10));
  return bytes;
}

// An update that frees object 4 and replaces object 3.
std::string UpdateWithAFreeEntry() {
  TestPdf pdf;
  pdf.Object(1, kCatalog);
  pdf.Object(2, kPages);
  pdf.Object(3, "(old)");
  pdf.Object(4, "(four)");
  const int64_t first = pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R");
  pdf.StartXRef(first);
  pdf.Object(3, "(new)");
  // The newer section, linked back by /Prev, gives object 3 a new offset and marks 4 free with
  // generation 1, so 3 reads "(new)" and 4 reads as nothing.
  pdf.StartXRef(pdf.ClassicSection({{0, 0, 65535, 'f'}, {3, pdf.offsets[3], 0, 'n'}, {4, 0, 1, 'f'}},
                                   "/Size 5 /Root 1 0 R /Prev " + std::to_string(first)));
  return pdf.bytes;
}

TEST(FrontEndAgreement, BothFrontEndsReadTheSameObjects) {
  const std::string good = Plain({"(three)", "<< /Length 3 >>\nstream\nabc\nendstream"});
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::pair<int32_t, std::string>> expect;  // number, text found in it ("(none)": nothing)
    int repaired = 0;                                     // 1: both repaired, 0: neither, -1: either
  };
  // For the length cases the expectations keep /Length 12 when only white space runs to endstream,
  // but give the length of the data found when the declared one is too long or too short (2 and
  // 6).
  const std::vector<Case> cases = {
      {"declared length, then white space runs to endstream",
       Plain({"<< /Length 12 >>\nstream\n0 0 m 99 9 l  \r\n\n endstream"}),
       {{3, "/Length 12"}}},
      {"declared length past the text, endstream inside the data",
       Plain({"<< /Length 900 >>\nstream\nAB\nendstream\nCD\nendstream"}),
       {{3, "/Length 2"}}},
      {"declared length too short",
       Plain({"<< /Length 2 >>\nstream\nABCDEF\nendstream"}),
       {{3, "/Length 6"}}},
      {"length by reference", Plain({"<< /Length 4 0 R >>\nstream\nABCD\nendstream", "4"}), {{3, "ABCD"}}},
      {"object-stream header with a name",
       ObjectStreamWithAName(),
       {{5, "(none)"}, {6, "(none)"}, {1, "/Catalog"}}},
      {"a version with two dots, then a second header",
       Plain({"(three)"}, "%PDF-1.4.1\n%PDF-1.5\n"),
       {{3, "(three)"}}},
      {"no header line", Plain({"(three)"}, "%comment\n"), {{3, "(three)"}}},
      {"junk before the header, offsets from the header",
       std::string(2000, '#') + "\n" + good,
       {{3, "(three)"}, {4, "abc"}}},
      {"subsections numbered one off", SubsectionsOneOff(), {{1, "/Catalog"}, {3, "(three)"}}},
      {"free head as entry one", FreeHeadAsEntryOne(), {{1, "/Catalog"}, {3, "(three)"}}},
      {"an offset before the object's header", OffsetBeforeTheHeader(), {{2, "/Pages"}, {3, "(three)"}}},
      {"a newer free entry deletes the object", UpdateWithAFreeEntry(), {{3, "(new)"}, {4, "(none)"}}},
      {"startxref leads nowhere",
       good.substr(0, good.rfind("startxref")) + "startxref\n7\n%%EOF\n",
       {{3, "(three)"}, {4, "abc"}},
       1},
      {"no table at all", good.substr(0, good.find("xref\n")), {{3, "(three)"}, {4, "abc"}}, 1},
  };
  for (const Case& c : cases) {
    const frontends::TComparison both = frontends::CompareFrontEnds(c.bytes);
    ASSERT_TRUE(both.ReaderOpened) << c.name;
    ASSERT_TRUE(both.LoaderOpened) << c.name;
    // More than one compared object shows each front end read more than the catalog.
    EXPECT_GT(both.Compared, 1) << c.name;
    for (const frontends::TDisagreement& d : both.Disagreements)
      ADD_FAILURE() << c.name << ": object " << d.Number << " reads " << d.Reader << " and " << d.Loader;
    // A repaired value of -1 leaves the repair flags unchecked.
    if (c.repaired >= 0) {
      EXPECT_EQ(both.ReaderRepaired, c.repaired == 1) << c.name;
      EXPECT_EQ(both.LoaderRepaired, c.repaired == 1) << c.name;
    }
    for (const auto& [number, text] : c.expect) {
      const auto found = std::find_if(both.Objects.begin(), both.Objects.end(),
                                      [&](const frontends::TDisagreement& o) { return o.Number == number; });
      // An object neither front end read is shown as "(none)", which is what the cases expecting
      // nothing look for.
      const std::string reader = found == both.Objects.end() ? "(none)" : found->Reader;
      const std::string loader = found == both.Objects.end() ? "(none)" : found->Loader;
      EXPECT_NE(reader.find(text), std::string::npos)
          << c.name << ": reader's object " << number << " " << reader;
      EXPECT_NE(loader.find(text), std::string::npos)
          << c.name << ": loader's object " << number << " " << loader;
    }
  }
}

}  // namespace
}  // namespace zenta
