// folivane-cli finish on page trees readers take one way: a page whose own /Resources names
// nothing inherits its node's, and a page object the tree lists many times is one page to stamp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace {

namespace fs = std::filesystem;

// The picture: 101 x 101 green pixels painted at (50, 50) of a 200 x 200 page.
constexpr int kSide = 101;
constexpr int kAt = 50;

// One page object, listed Listings times by the root, whose /Resources entry is PageResources
// (none when empty); the root holds the resources the page paints with: the picture and the font
// of its text "Hello". UnderTwoNodes: the root lists two nodes instead, each listing the page once
// and holding resources of its own with those names.
std::string InheritingFile(const std::string& PageResources, int Listings, bool UnderTwoNodes = false) {
  testpdf::TestPdf pdf;
  const std::string resources = "/Resources << /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> >>";
  std::string kids;
  for (int i = 0; i < Listings; ++i) kids += "3 0 R ";
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  if (UnderTwoNodes) {
    pdf.Object(2, "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
    for (int node : {7, 8})
      pdf.Object(node, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 " + resources + " >>");
  } else {
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Listings) +
                      " /MediaBox [0 0 200 200] " + resources + " >>");
  }
  pdf.Object(3, std::string("<< /Type /Page /Parent ") + (UnderTwoNodes ? "7" : "2") + " 0 R " +
                    (PageResources.empty() ? std::string() : "/Resources " + PageResources) +
                    " /Contents 4 0 R >>");
  const std::string side = std::to_string(kSide), at = std::to_string(kAt);
  const std::string content = "q " + side + " 0 0 " + side + " " + at + " " + at +
                              " cm /Im1 Do Q BT /F1 12 Tf 10 180 Td (Hello) Tj ET";
  pdf.Object(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  std::string pixels;
  for (int i = 0; i < kSide * kSide; ++i) pixels += std::string("\x00\xFF\x00", 3);
  pdf.Object(5, "<< /Type /XObject /Subtype /Image /Width " + side + " /Height " + side +
                    " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + std::to_string(pixels.size()) +
                    " >>\nstream\n" + pixels + "\nendstream");
  pdf.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(),
                                   std::string("/Size ") + (UnderTwoNodes ? "9" : "7") + " /Root 1 0 R"));
  return pdf.bytes;
}

// Pixels of the picture's square (rendered at 72 dpi) that show its green, as grey.
int PicturePixels(const pdforacle::Raster& Page) {
  const int green =
      Page.gray[static_cast<size_t>((Page.height - kAt - kSide / 2) * Page.width + kAt + kSide / 2)];
  int count = 0;
  for (int y = Page.height - kAt - kSide; y < Page.height - kAt; ++y)
    for (int x = kAt; x < kAt + kSide; ++x)
      if (std::abs(Page.gray[static_cast<size_t>(y * Page.width + x)] - green) <= 2) ++count;
  return green < 200 ? count : 0;  // white: no picture
}

class FinishPageTreesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_CLI();
    for (const char* tool : {"pdftoppm", "pdftotext", "pdfimages", "qpdf", "mutool"}) REQUIRE_TOOL(tool);
  }
  testenv::ScratchDir dir_;
};

// The watermark's font and transparency are added where the page finds its resources: a null of
// the page's own, or a reference to an object the file does not hold, leads to the root's, and
// the picture and the text the page paints with them stay.
TEST_F(FinishPageTreesTest, APageWhoseResourcesNameNothingKeepsWhatItInherits) {
  for (const char* own : {"", "null", "99 0 R"}) {
    SCOPED_TRACE(own);
    const fs::path in = dir_ / "in.pdf";
    const fs::path out = dir_ / "out.pdf";
    testenv::WriteFile(in, InheritingFile(own, 1));
    const int before = PicturePixels(pdforacle::RenderPage(in, 1, 72));
    ASSERT_GT(before, kSide * kSide * 9 / 10);
    // The watermark goes below the picture.
    const auto run = clirun::Run({"finish", in.string(), out.string(), "--text", "STAMPED", "--size", "10",
                                  "--left", "0.1", "--top", "2.6"});
    ASSERT_EQ(run.exitCode, 0) << run.said;
    EXPECT_TRUE(pdforacle::QpdfCheck(out).ok) << pdforacle::QpdfCheck(out).output;
    EXPECT_EQ(PicturePixels(pdforacle::RenderPage(out, 1, 72)), before);
    EXPECT_EQ(pdforacle::PicturesPerPage(out), std::vector<int>{1});
    const std::string text = pdforacle::PageText(out, 1);
    EXPECT_NE(text.find("Hello"), std::string::npos) << text;
    EXPECT_NE(text.find("STAMPED"), std::string::npos) << text;
  }
}

// One page object listed a thousand times, or under two nodes, carries one watermark, as
// translucent as on a page listed once, on every one of its pages.
TEST_F(FinishPageTreesTest, APageObjectListedManyTimesIsStampedOnce) {
  const std::vector<std::string> stamp = {"--text", "STAMPED", "--size", "30",    "--opacity",
                                          "40",     "--left",  "0.2",    "--top", "1.5"};
  const auto finish = [&](const std::string& name, int listings, bool underTwoNodes = false) {
    const fs::path in = dir_ / (name + ".pdf");
    const fs::path out = dir_ / (name + "-out.pdf");
    testenv::WriteFile(in, InheritingFile("", listings, underTwoNodes));
    std::vector<std::string> arguments{"finish", in.string(), out.string()};
    arguments.insert(arguments.end(), stamp.begin(), stamp.end());
    const auto run = clirun::Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.said;
    return out;
  };
  const fs::path once = finish("once", 1);
  const fs::path many = finish("many", 1000);
  const fs::path twoNodes = finish("two-nodes", 1, true);
  ASSERT_EQ(pdforacle::PageCount(many), 1000);
  // What MuPDF draws on a page (poppler refuses a tree that lists more pages than the file has
  // objects): every text with its opacity.
  const auto drawn = [](const fs::path& file, int page) {
    const std::string trace =
        pdforacle::RunExpecting({"mutool", "trace", file.string(), std::to_string(page)}, {0}).out;
    const size_t from = trace.find('>', trace.find("<page ")) + 1;
    return trace.substr(from, trace.find("</page>") - from);
  };
  const auto textsIn = [](const std::string& drawing) {
    size_t count = 0;
    for (size_t at = drawing.find("<fill_text"); at != std::string::npos;
         at = drawing.find("<fill_text", at + 1))
      ++count;
    return count;
  };
  const std::string stamped = drawn(once, 1);
  // The page's own text and one watermark, translucent.
  EXPECT_EQ(textsIn(stamped), 2u) << stamped;
  EXPECT_NE(stamped.find("alpha=\".4\""), std::string::npos) << stamped;
  for (const auto& [file, page] : {std::pair{many, 1}, std::pair{many, 500}, std::pair{many, 1000},
                                   std::pair{twoNodes, 1}, std::pair{twoNodes, 2}}) {
    SCOPED_TRACE(file.filename().string() + " page " + std::to_string(page));
    const std::string drawing = drawn(file, page);
    EXPECT_EQ(textsIn(drawing), textsIn(stamped));
    EXPECT_TRUE(drawing == stamped) << drawing.substr(0, 2000);
  }
  // A page listed under two nodes finds the watermark's font in what it inherits at both places.
  for (int page : {1, 2})
    EXPECT_NE(pdforacle::PageText(twoNodes, page).find("STAMPED"), std::string::npos) << page;
}

}  // namespace
