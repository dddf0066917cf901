// JPEG pictures made into image objects, put on a page and read back by the real readers: the
// dictionary they see, the bytes pdfimages gives back, and the pixels pdftoppm draws.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/content/images/TPDFImage.h"
#include "engine/io/TStream.h"
#include "tests/content/images/ImageTestPage.h"
#include "tests/content/images/JPEGTestFiles.h"
#include "tests/support/PdfOracles.h"

namespace zenta {
namespace {

using imagetest::kConvert;
using jpegtest::RunTool;

#define REQUIRE_IMAGE_OBJECT_TOOLS() \
  do {                               \
    REQUIRE_TOOL("cjpeg");           \
    REQUIRE_TOOL("djpeg");           \
    REQUIRE_TOOL("jpegtran");        \
    REQUIRE_TOOL(kConvert);          \
    REQUIRE_TOOL("exiftool");        \
    REQUIRE_TOOL("qpdf");            \
    REQUIRE_TOOL("pdfimages");       \
    REQUIRE_TOOL("pdftoppm");        \
  } while (0)

// One row of pdfimages -list: page num type width height color comp bpc enc interp object ID ...
std::vector<std::vector<std::string>> ImageList(const std::filesystem::path& file) {
  const auto result = testenv::RunCommand({"pdfimages", "-list", file.string()});
  std::istringstream lines(result.output);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    if (row.size() >= 9) rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> ExifTool(std::vector<std::string> args) {
  std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("@in.jpg");
  return argv;
}

const std::vector<std::string> kBaseline = {"cjpeg", "-outfile", "@in.jpg", "@in.ppm"};

struct JpegCase {
  std::string name;
  std::vector<std::vector<std::string>> steps;
  std::string color;  // as pdfimages names it
  int components;
  bool decode;
  int32_t dpiUnits, hdpi, vdpi;
};

std::vector<JpegCase> JpegCases() {
  return {
      {"baseline RGB", {kBaseline}, "rgb", 3, false, 1, 1, 1},
      {"grey", {{"cjpeg", "-grayscale", "-outfile", "@in.jpg", "@in.ppm"}}, "gray", 1, false, 1, 1, 1},
      {"CMYK with APP14", {{kConvert, "@in.ppm", "-colorspace", "CMYK", "@in.jpg"}}, "cmyk", 4, true, 0, 0, 0},
      {"progressive", {{"cjpeg", "-progressive", "-outfile", "@in.jpg", "@in.ppm"}}, "rgb", 3, false, 1, 1, 1},
      {"restart markers", {{"cjpeg", "-restart", "1", "-outfile", "@in.jpg", "@in.ppm"}}, "rgb", 3, false, 1, 1, 1},
      {"JFIF 300 dpi",
       {kBaseline, ExifTool({"-JFIF:ResolutionUnit=inches", "-JFIF:XResolution=300", "-JFIF:YResolution=300"})},
       "rgb", 3, false, 2, 300, 300},
      {"JFIF units 0, Exif 72 dpi",
       {kBaseline, ExifTool({"-EXIF:XResolution=72", "-EXIF:YResolution=72", "-EXIF:ResolutionUnit=inches"})},
       "rgb", 3, false, 2, 72, 72},
      {"Exif without JFIF", {kBaseline, ExifTool({"-JFIF:all=", "-EXIF:XResolution=72", "-EXIF:YResolution=72"})},
       "rgb", 3, false, 0, 0, 0},
  };
}

// The picture as its own tools decode it, at its pixel size.
imagetest::Pnm Decoded(const std::filesystem::path& jpeg, int components) {
  if (components == 4) return imagetest::ToolPnm({kConvert, jpeg.string(), "-colorspace", "sRGB", "ppm:-"});
  return imagetest::ToolPnm({"djpeg", "-pnm", jpeg.string()});
}

TEST(ImageObjectJPEG, PicturesOnAPageAsTheReadersSeeThem) {
  REQUIRE_IMAGE_OBJECT_TOOLS();
  for (const JpegCase& c : JpegCases()) {
    SCOPED_TRACE(c.name);
    testenv::ScratchDir dir;
    RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "-fill", "lime", "-draw",
                  "rectangle 5,5 40,20", "@in.ppm"});
    for (const auto& step : c.steps) RunTool(dir, step);
    const std::string bytes = testenv::ReadFile(dir / "in.jpg");

    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    image.FNeedData = true;
    TMemoryStream in(bytes);
    ASSERT_TRUE(image.NewImageFromStream(in, 0)) << ImageRefusalText(image.Refusal());
    EXPECT_EQ(image.FImageType, TPDFImageType::itJPEG);
    EXPECT_EQ(image.FImageData, bytes);
    EXPECT_EQ(image.FWidth, 100);
    EXPECT_EQ(image.FHeight, 50);
    EXPECT_EQ(image.FDPIUnits, c.dpiUnits);
    EXPECT_EQ(image.FHDPI, c.hdpi);
    EXPECT_EQ(image.FVDPI, c.vdpi);
    EXPECT_EQ(image.GetMaskType(), c.components == 1 ? TPDFMaskType::mtSoftMask : TPDFMaskType::mtUnknown);
    ASSERT_EQ(doc.objects.size(), 1u);
    EXPECT_EQ(image.FImageDictionary->Output().find("/Decode") != std::string::npos, c.decode);

    const auto file = dir / "page.pdf";
    imagetest::WritePage(file, doc, 100, 50, imagetest::FillPage(image, 100, 50), {&image});
    const auto check = pdforacle::QpdfCheck(file);
    EXPECT_TRUE(check.ok) << check.output;
    const auto rows = ImageList(file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], "100");
    EXPECT_EQ(rows[0][4], "50");
    EXPECT_EQ(rows[0][5], c.color);
    EXPECT_EQ(rows[0][6], std::to_string(c.components));
    EXPECT_EQ(rows[0][7], "8");
    EXPECT_EQ(rows[0][8], "jpeg");
    RunTool(dir, {"pdfimages", "-j", "@page.pdf", "@out"});
    EXPECT_EQ(testenv::ReadFile(dir / "out-000.jpg"), bytes);

    // Poppler and ImageMagick turn CMYK into RGB by different formulas (a mean difference near 36
    // here); the same samples read inverted differ by more than 90.
    const double tolerance = c.components == 4 ? 50.0 : 3.0;
    const imagetest::Pnm rendered = imagetest::RenderPage(file, c.components == 1);
    EXPECT_TRUE(imagetest::SimilarPictures(rendered, Decoded(dir / "in.jpg", c.components), tolerance));
  }
}

}  // namespace
}  // namespace zenta
