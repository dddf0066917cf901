// Deleting pages through the API and saving: kept pages stay as they were, and nothing only the
// deleted pages used is left in the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "engine/document/TPDFDocument.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

using apitest::W;

// Five pages. Pages 2 and 4 share one content stream and its picture; page 3 has its own text
// ("Gone3") and its own picture, whose samples spell GONEPICTURE.
std::string FivePages() {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(
      2, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] /Count 5 /MediaBox [0 0 200 200] >>");
  pdf.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  pdf.Object(4, stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8",
                       std::string(1, '\x40')));
  pdf.Object(5, stream("/Type /XObject /Subtype /Image /Width 11 /Height 1 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8",
                       "GONEPICTURE"));
  const std::string text = "BT /F1 20 Tf 20 150 Td (%s) Tj ET";
  const auto page = [&](int number, int content, const std::string& xobjects) {
    pdf.Object(number, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(content) +
                           " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << " + xobjects + " >> >> >>");
  };
  page(10, 20, "");
  page(11, 21, "/Im 4 0 R");
  page(12, 22, "/Im 5 0 R");
  page(13, 21, "/Im 4 0 R");
  page(14, 23, "");
  pdf.Object(20, stream("", "BT /F1 20 Tf 20 150 Td (Keep1) Tj ET"));
  pdf.Object(21, stream("", "q 100 0 0 100 50 20 cm /Im Do Q BT /F1 20 Tf 20 150 Td (Shared) Tj ET"));
  pdf.Object(22, stream("", "q 110 0 0 10 20 20 cm /Im Do Q BT /F1 20 Tf 20 150 Td (Gone3) Tj ET"));
  pdf.Object(23, stream("", "BT /F1 20 Tf 20 150 Td (Keep5) Tj ET"));
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 24 /Root 1 0 R"));
  return pdf.bytes;
}

TEST(DeletePagesTest, CountsOfTheDeletion) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "five.pdf", FivePages());
  struct Case {
    const char* what;
    int32_t start, count;
    int32_t result;
    int32_t pagesLeft;
  };
  const Case cases[] = {
      {"2-3 of 5", 2, 2, 3, 3},
      {"4 onwards, clipped", 4, 10, 3, 3},
      {"1-5 of 5 keeps the last", 1, 5, 1, 1},
      {"1-9 of 5 keeps the last", 1, 9, 1, 1},
      {"start 0", 0, 1, 0, 5},
      {"start beyond the last", 6, 1, 0, 5},
      {"count 0", 2, 0, 0, 5},
  };
  for (const auto& c : cases) {
    TZentaPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(dir / "five.pdf"), u""), 1);
    EXPECT_EQ(pdf.DeletePages(c.start, c.count), c.result) << c.what;
    EXPECT_EQ(pdf.PageCount(), c.pagesLeft) << c.what;
  }
  TZentaPDF blank;  // one page: 1-1 deletes nothing
  EXPECT_EQ(blank.DeletePages(1, 1), 0);
  EXPECT_EQ(blank.PageCount(), 1);
}

// A deletion is answered with 0 and code 900 when the catalog no longer reaches the pages left,
// whatever cut it off, so that no run saves such a file as a success. The tree held in memory is
// cut off from the catalog behind its back, each way a file can lose its pages.
TEST(DeletePagesTest, ACatalogThatNoLongerReachesThePagesLeftFailsTheDeletion) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "five.pdf", FivePages());
  const struct {
    const char* what;
    std::function<void(TPDFDocument&)> cut;  // nullptr: nothing is cut
  } cases[] = {
      {"nothing cut", nullptr},
      {"the trailer's /Root null",
       [](TPDFDocument& Doc) { Doc.Trailer()->Add("Root", Doc.Structure().NewNull()); }},
      {"the catalog's /Pages gone",
       [](TPDFDocument& Doc) { Doc.GetRootDict()->DeleteEntryByKeyName("Pages"); }},
      {"the catalog's /Pages another tree",
       [](TPDFDocument& Doc) {
         Doc.GetRootDict()->Add("Pages", Doc.Structure().Decode("<< /Type /Pages /Kids [] /Count 0 >>"));
       }},
      {"the catalog's object dropped", [](TPDFDocument& Doc) { Doc.DeleteIndObj(1, 0); }},
  };
  for (const auto& c : cases) {
    apitest::TZentaPDFInside pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(dir / "five.pdf"), u""), 1);
    ASSERT_EQ(pdf.PageCount(), 5);
    if (c.cut) c.cut(pdf.SelDoc());
    EXPECT_EQ(pdf.DeletePages(3, 1), c.cut ? 0 : 4) << c.what;
    EXPECT_EQ(pdf.LastErrorCode(), c.cut ? zecInternalError : zecNone) << c.what;
  }
}

TEST(DeletePagesTest, SavedFileKeepsKeptPagesAndLosesWhatOnlyDeletedPagesUsed) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  const auto source = dir / "five.pdf";
  testenv::WriteFile(source, FivePages());
  struct Case {
    const char* what;
    int32_t start, count;
    std::vector<int> kept;  // source pages, in order
    std::vector<std::string> gone;
  };
  const Case cases[] = {
      {"2-3: page 4 keeps the shared stream and picture", 2, 2, {1, 4, 5}, {"Gone3", "GONEPICTURE"}},
      {"1-5: the last page stays", 1, 5, {5}, {"Keep1", "Shared", "Gone3", "GONEPICTURE"}},
  };
  int round = 0;
  for (const auto& c : cases) {
    const auto out = dir / ("out" + std::to_string(round++) + ".pdf");
    TZentaPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(source), u""), 1);
    ASSERT_NE(pdf.DeletePages(c.start, c.count), 0) << c.what;
    ASSERT_EQ(pdf.SaveToFile(W(out)), 1);
    EXPECT_TRUE(pdforacle::QpdfCheck(out).ok) << pdforacle::QpdfCheck(out).output;
    ASSERT_EQ(pdforacle::PageCount(out), static_cast<int>(c.kept.size())) << c.what;
    for (size_t i = 0; i < c.kept.size(); ++i)
      EXPECT_TRUE(pdforacle::SamePage(source, c.kept[i], out, static_cast<int>(i) + 1))
          << c.what << " page " << i;
    // Nowhere in the file, nor in qpdf's uncompressed rewrite of it.
    const auto qdf = dir / ("qdf" + std::to_string(round) + ".pdf");
    pdforacle::RunExpecting({"qpdf", "--qdf", "--object-streams=disable", out.string(), qdf.string()}, {0});
    for (const std::string& word : c.gone) {
      EXPECT_EQ(testenv::ReadFile(out).find(word), std::string::npos) << c.what << ": " << word;
      EXPECT_EQ(testenv::ReadFile(qdf).find(word), std::string::npos) << c.what << ": " << word;
    }
  }
}

}  // namespace
}  // namespace zenta
