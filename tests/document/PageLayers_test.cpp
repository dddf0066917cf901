// Engine layers against what pages leave behind: drawings land where they are drawn whatever
// state the page's own content leaves open, a layer moved first changes no pixel of the page
// outside its drawing, and registering resources keeps what a page inherits. Checked on renders
// by pdftoppm and mutool and on pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

std::string StreamBody(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One 200 x 200 page with Content; Resources on the root node.
std::string OnePage(const std::string& content, const std::string& rootResources = "") {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] " + rootResources + " >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  pdf.Object(4, StreamBody("", content));
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R"));
  return pdf.bytes;
}

// The grey level at (x, y) in PDF units of a 200 x 200 page rendered at 72 dpi.
int Grey(const pdforacle::Raster& raster, int x, int y) {
  return raster.gray[static_cast<size_t>((raster.height - 1 - y) * raster.width + x)];
}

// mutool draw's grey render of page 1 at 72 dpi.
pdforacle::Raster MutoolRender(const fs::path& file, const fs::path& folder) {
  const fs::path pgm = folder / "mutool.pgm";
  const auto run = testenv::RunCommand(
      {"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", pgm.string(), file.string(), "1"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string bytes = testenv::ReadFile(pgm);
  pdforacle::Raster raster;
  // "P5" width height 255, one whitespace byte, then the pixels.
  size_t at = 2;
  int fields[3] = {0, 0, 0};
  for (int& field : fields) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
      field = field * 10 + (bytes[at++] - '0');
  }
  raster.width = fields[0];
  raster.height = fields[1];
  raster.gray.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), bytes.end());
  EXPECT_EQ(raster.gray.size(), static_cast<size_t>(raster.width * raster.height));
  return raster;
}

std::vector<pdforacle::Raster> Renders(const fs::path& file, const fs::path& folder) {
  return {pdforacle::RenderPage(file, 1, 72), MutoolRender(file, folder)};
}

TEST(PageLayers, DrawingLandsWhereItIsDrawnAfterAnOpenScaledClippedPage) {
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("mutool");
  testenv::ScratchDir dir;
  const fs::path output = dir / "layer.pdf";
  TPDFDocument doc;
  // Grey square, then left open: a save, a doubling cm and a clip to the lower-left corner.
  ASSERT_EQ(doc.LoadFromString(OnePage("0.5 g 0 0 20 20 re f q 2 0 0 2 0 0 cm 0 0 25 25 re W n"), u""),
            TVRXLoadResult::lrOkay);
  TPDFPageTree& tree = doc.PageTree();
  tree.SetPage(1);
  ASSERT_TRUE(tree.CanDraw());
  tree.Painter().SetFillColor(0, 0, 0);
  tree.Painter().Rectangle(120, 180, 40, 40, true, false);
  ASSERT_TRUE(doc.SaveToFile(output.u16string()));
  for (const pdforacle::Raster& raster : Renders(output, dir.Path())) {
    ASSERT_EQ(raster.width, 200);
    EXPECT_LT(Grey(raster, 140, 160), 40);       // the new rectangle, at its place and unclipped
    EXPECT_GT(Grey(raster, 110, 160), 200);      // beside it, white
    EXPECT_GT(Grey(raster, 60, 60), 200);        // where the doubled rectangle would fall, white
    EXPECT_NEAR(Grey(raster, 10, 10), 128, 20);  // the page's own square
  }
}

TEST(PageLayers, LayerMovedFirstChangesNothingOutsideItsDrawing) {
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("mutool");
  testenv::ScratchDir dir;
  const fs::path source = dir / "source.pdf";
  const fs::path output = dir / "moved.pdf";
  testenv::WriteFile(source, OnePage("0 g 0 0 200 100 re f 0.5 g 20 120 40 40 re f"));
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
  TPDFPageTree& tree = doc.PageTree();
  tree.SetPage(1);
  TPDFDictionary* state = doc.Structure().NewDictionary();
  state->Add("Type", doc.Structure().NewName("ExtGState"));
  state->Add("ca", doc.Structure().NewNumeric(0.3));
  state->Add("CA", doc.Structure().NewNumeric(0.3));
  tree.UseGS("Half", doc.NewObjRef(state));
  tree.Painter().SetGS("Half");
  tree.Painter().Scale(0.5);
  tree.Painter().SetFillColor(0, 0, 0);
  tree.Painter().Rectangle(300, 380, 40, 40, true, false);  // 150..170 x 170..190 on the page
  ASSERT_TRUE(tree.MoveLayer(tree.LayerCount(), 1));
  ASSERT_TRUE(doc.SaveToFile(output.u16string()));
  EXPECT_TRUE(pdforacle::QpdfCheck(output).ok);
  const std::vector<pdforacle::Raster> before = Renders(source, dir.Path());
  const std::vector<pdforacle::Raster> after = Renders(output, dir.Path());
  for (size_t r = 0; r < before.size(); ++r) {
    ASSERT_EQ(after[r].width, 200);
    int changed = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool drawing = x >= 148 && x <= 172 && y >= 168 && y <= 192;
        if (!drawing && Grey(before[r], x, y) != Grey(after[r], x, y)) ++changed;
      }
    EXPECT_EQ(changed, 0) << "renderer " << r;
    EXPECT_NEAR(Grey(after[r], 160, 180), 255 * 0.7, 25) << "renderer " << r;  // 30% black
  }
}

TEST(PageLayers, PageInheritingResourcesFromItsGrandparentKeepsItsText) {
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  const fs::path output = dir / "marked.pdf";
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2,
             "<< /Type /Pages /Kids [5 0 R] /Count 1 /MediaBox [0 0 300 200] "
             "/Resources << /Font << /F1 6 0 R >> >> >>");
  pdf.Object(5, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 5 0 R /Contents 4 0 R >>");
  pdf.Object(4, StreamBody("", "BT /F1 24 Tf 20 100 Td (Inherited words) Tj ET"));
  pdf.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 7 /Root 1 0 R"));
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(pdf.bytes, u""), TVRXLoadResult::lrOkay);
  TPDFPageTree& tree = doc.PageTree();
  tree.SetPage(1);
  TPDFDictionary* state = doc.Structure().NewDictionary();
  state->Add("ca", doc.Structure().NewNumeric(0.5));
  tree.UseGS("Mark", doc.NewObjRef(state));
  tree.Painter().SetGS("Mark");
  tree.Painter().SetFillColor(1, 0, 0);
  tree.Painter().Rectangle(10, 190, 280, 180, true, false);
  ASSERT_TRUE(doc.SaveToFile(output.u16string()));
  EXPECT_EQ(pdforacle::PageText(output, 1), "Inherited words");
  EXPECT_EQ(pdforacle::PopplerComplaints(output), "");
}

}  // namespace
}  // namespace zenta
