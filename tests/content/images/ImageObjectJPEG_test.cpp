// JPEG pictures made into image objects, put on a page and read back by the real readers: the
// dictionary they see, the bytes pdfimages gives back, and the pixels pdftoppm draws.
#include <gtest/gtest.h>

#include <functional>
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

// Checks that JPEG files made by the command-line tools become image objects that report the
// file's size, colour, resolution and orientation. It then checks that the readers find the same
// picture once it is written onto a page. Each test makes its files in a scratch directory and
// hands the bytes to TPDFImage. qpdf, pdfimages and a renderer then judge the page that holds the
// image. Refused files must leave no object behind. The last test attaches an image to an object
// that a lookup hook resolves, rather than making a new one. Tests that run tools first check for
// every tool named in this macro.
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
  // pdfimages -list prints two header lines before one line per image. Those are skipped, and
  // lines with fewer than nine fields are dropped, so row[3] to row[8] hold width, height, color,
  // comp, bpc and enc.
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

// Edits in.jpg in place with the given tag assignments placed before the file name;
// -overwrite_original leaves no backup copy beside it.
std::vector<std::string> ExifTool(std::vector<std::string> args) {
  std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("@in.jpg");
  return argv;
}

const std::vector<std::string> kBaseline = {"cjpeg", "-outfile", "@in.jpg", "@in.ppm"};

// One picture to test. The steps run in order after in.ppm exists, the edit (if any) changes the
// resulting bytes, and the remaining fields are what the engine and pdfimages must report.
struct JpegCase {
  std::string name;
  std::vector<std::vector<std::string>> steps;
  std::string color;  // as pdfimages names it
  int components;
  // Whether /Decode must appear in the image dictionary; only the CMYK row with an Adobe APP14
  // segment expects it.
  bool decode;
  int32_t dpiUnits, hdpi, vdpi;
  std::function<void(std::string&)> edit = nullptr;  // a byte edit after the tools
};

// The resolution rows expect the JFIF density when JFIF gives units, the Exif values (72, units 2)
// when the JFIF units are 0, and zeros when only Exif is present. The fill-byte row inserts three
// 0xFF bytes before the SOF0 marker, which a JPEG reader must skip as padding.
std::vector<JpegCase> JpegCases() {
  return {
      {"baseline RGB", {kBaseline}, "rgb", 3, false, 1, 1, 1},
      {"grey", {{"cjpeg", "-grayscale", "-outfile", "@in.jpg", "@in.ppm"}}, "gray", 1, false, 1, 1, 1},
      {"CMYK with APP14",
       {{kConvert, "@in.ppm", "-colorspace", "CMYK", "@in.jpg"}},
       "cmyk",
       4,
       true,
       0,
       0,
       0},
      {"progressive",
       {{"cjpeg", "-progressive", "-outfile", "@in.jpg", "@in.ppm"}},
       "rgb",
       3,
       false,
       1,
       1,
       1},
      {"FF fill bytes before a marker",
       {kBaseline},
       "rgb",
       3,
       false,
       1,
       1,
       1,
       [](std::string& bytes) { bytes.insert(jpegtest::MarkerOffset(bytes, 0xC0), "\xFF\xFF\xFF"); }},
      {"restart markers",
       {{"cjpeg", "-restart", "1", "-outfile", "@in.jpg", "@in.ppm"}},
       "rgb",
       3,
       false,
       1,
       1,
       1},
      {"JFIF 300 dpi",
       {kBaseline,
        ExifTool({"-JFIF:ResolutionUnit=inches", "-JFIF:XResolution=300", "-JFIF:YResolution=300"})},
       "rgb",
       3,
       false,
       2,
       300,
       300},
      {"JFIF units 0, Exif 72 dpi",
       {kBaseline, ExifTool({"-EXIF:XResolution=72", "-EXIF:YResolution=72", "-EXIF:ResolutionUnit=inches"})},
       "rgb",
       3,
       false,
       2,
       72,
       72},
      {"Exif without JFIF",
       {kBaseline, ExifTool({"-JFIF:all=", "-EXIF:XResolution=72", "-EXIF:YResolution=72"})},
       "rgb",
       3,
       false,
       0,
       0,
       0},
  };
}

// The picture as its own tools decode it, at its pixel size.
imagetest::Pnm Decoded(const std::filesystem::path& jpeg, int components) {
  // CMYK goes through ImageMagick's conversion to sRGB so that it compares with the RGB rendering;
  // one- and three-component files are decoded by djpeg.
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
    // The edit runs after all tool steps, so the bytes read next, the kept image data and
    // pdfimages' output all refer to the edited file.
    if (c.edit) {
      std::string edited = testenv::ReadFile(dir / "in.jpg");
      c.edit(edited);
      testenv::WriteFile(dir / "in.jpg", edited);
    }
    const std::string bytes = testenv::ReadFile(dir / "in.jpg");

    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    // FNeedData makes the image keep the whole file in FImageData, which is compared byte for byte
    // below; without it FImageData stays empty.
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
    // An upright JPEG adds exactly one object to the document; a turned one adds a form as well,
    // as the next test shows.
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
    // pdfimages -j writes the DCT stream back out as out-000.jpg, so equality with the file shows
    // the bytes went into the PDF unchanged.
    RunTool(dir, {"pdfimages", "-j", "@page.pdf", "@out"});
    EXPECT_EQ(testenv::ReadFile(dir / "out-000.jpg"), bytes);

    // Poppler and ImageMagick turn CMYK into RGB by different formulas (a mean difference near 36
    // here); the same samples read inverted differ by more than 90.
    const double tolerance = c.components == 4 ? 50.0 : 3.0;
    const imagetest::Pnm rendered = imagetest::RenderPage(file, c.components == 1);
    EXPECT_TRUE(imagetest::SimilarPictures(rendered, Decoded(dir / "in.jpg", c.components), tolerance));
  }
}

TEST(ImageObjectJPEG, TurnedPicturesAreDrawnUpright) {
  REQUIRE_IMAGE_OBJECT_TOOLS();
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    testenv::ScratchDir dir;
    RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "-fill", "lime", "-draw",
                  "rectangle 5,5 40,20", "@in.ppm"});
    RunTool(dir, kBaseline);
    // The # suffix makes exiftool write the number itself rather than look it up as a printed
    // orientation name.
    RunTool(dir, ExifTool({"-EXIF:Orientation#=" + std::to_string(orientation)}));
    const std::string bytes = testenv::ReadFile(dir / "in.jpg");

    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    ASSERT_TRUE(image.NewImageFromString(bytes, 0)) << ImageRefusalText(image.Refusal());
    EXPECT_TRUE(image.FImageData.empty());  // kept only when asked for
    // Orientations 5 to 8 swap the axes, so the image reports 50 by 100 and the page is made that
    // size.
    const bool turned = orientation >= 5;
    EXPECT_EQ(image.FWidth, turned ? 50 : 100);
    EXPECT_EQ(image.FHeight, turned ? 100 : 50);
    // Any orientation other than 1 adds a form that draws the untouched JPEG turned, and
    // FImageDictionary is then the form's dictionary, hence Subtype Form.
    EXPECT_EQ(doc.objects.size(), orientation == 1 ? 1u : 2u);
    EXPECT_EQ(image.FImageDictionary->StringValue("Subtype"), orientation == 1 ? "Image" : "Form");

    const auto file = dir / "page.pdf";
    imagetest::WritePage(file, doc, image.FWidth, image.FHeight,
                         imagetest::FillPage(image, image.FWidth, image.FHeight), {&image});
    const auto check = pdforacle::QpdfCheck(file);
    EXPECT_TRUE(check.ok) << check.output;
    RunTool(dir, {"pdfimages", "-j", "@page.pdf", "@out"});
    EXPECT_EQ(testenv::ReadFile(dir / "out-000.jpg"), bytes);
    const imagetest::Pnm upright =
        imagetest::ToolPnm({kConvert, (dir / "in.jpg").string(), "-auto-orient", "ppm:-"});
    // Poppler places a flipped picture up to a row off (a mean near 4); a picture turned the wrong
    // way moves the green block or reverses the gradient (a mean of 39 or more).
    EXPECT_TRUE(imagetest::SimilarPictures(imagetest::RenderPage(file, false), upright, 6.0));
  }
}

// Damaged or unsupported pictures: each refused with its reason, and nothing made in the arena.
TEST(ImageObjectJPEG, RefusedPicturesLeaveNoObject) {
  REQUIRE_IMAGE_OBJECT_TOOLS();
  testenv::ScratchDir dir;
  RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "@in.ppm"});
  RunTool(dir, kBaseline);
  RunTool(dir, {"jpegtran", "-arithmetic", "-outfile", "@arith.jpg", "@in.jpg"});
  const std::string b = testenv::ReadFile(dir / "in.jpg");
  // MarkerOffset gives the 0xFF of SOF0, so in the JPEG frame header sof+1 is the marker code,
  // sof+4 the precision, sof+5 to sof+8 height and width, and sof+9 the component count, as the
  // patches below use.
  const size_t sof = jpegtest::MarkerOffset(b, 0xC0);
  const size_t sos = b.find("\xFF\xDA");
  ASSERT_NE(sof, std::string::npos);
  ASSERT_NE(sos, std::string::npos);
  // Returns a copy of the baseline with with.size() bytes overwritten at at; the length never
  // changes.
  auto patched = [&](size_t at, std::string_view with) {
    std::string bytes = b;
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  // In the no SOS row the file is cut at the scan marker and closed with EOI, so it ends properly
  // but has no scan. The frame-header row stops at sof+7, just before the width field.
  const struct {
    const char* name;
    std::string bytes;
    std::string_view reason;
  } cases[] = {
      {"lossless SOF3", patched(sof + 1, "\xC3"), "unsupported JPEG frame"},
      {"12-bit", patched(sof + 4, "\x0C"), "unsupported JPEG frame"},
      {"arithmetic SOF9", testenv::ReadFile(dir / "arith.jpg"), "unsupported JPEG frame"},
      {"2 components", patched(sof + 9, "\x02"), "unsupported JPEG frame"},
      {"no SOS", b.substr(0, sos) + "\xFF\xD9", "damaged"},
      {"truncated after SOI", b.substr(0, 2), "truncated"},
      {"truncated inside APP0", b.substr(0, 10), "truncated"},
      {"truncated inside the frame header", b.substr(0, sof + 7), "truncated"},
      {"65535 x 65535", patched(sof + 5, "\xFF\xFF\xFF\xFF"), "too large"},
      {"no known picture", "%PDF-1.4 is no picture", "not a picture"},
      {"GIF", "GIF89a\x01\0\x01\0", "unsupported format"},
  };
  for (const auto& c : cases) {
    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    image.FNeedData = true;
    TMemoryStream in(c.bytes);
    EXPECT_FALSE(image.NewImageFromStream(in, 0)) << c.name;
    EXPECT_EQ(ImageRefusalText(image.Refusal()), c.reason) << c.name;
    // A refusal must leave no arena object, no document entry, no reference and no kept bytes,
    // even though FNeedData was set.
    EXPECT_EQ(doc.arena.ObjectCount(), 0) << c.name;
    EXPECT_TRUE(doc.objects.empty()) << c.name;
    EXPECT_EQ(image.FIndRef, nullptr) << c.name;
    EXPECT_TRUE(image.FImageData.empty()) << c.name;
  }
  // A sound picture without a document to number its objects.
  TPDFStructure bare;
  // The arena here is a bare TPDFStructure with no document, so even a sound file is refused with
  // no document and creates nothing.
  TPDFImage orphan(bare, "Im1");
  EXPECT_FALSE(orphan.NewImageFromString(b, 0));
  EXPECT_EQ(ImageRefusalText(orphan.Refusal()), "no document");
  EXPECT_EQ(bare.ObjectCount(), 0);
  EXPECT_FALSE(TPDFImage("named only").NewImageFromString(b, 0));
}

// A CMYK picture without Adobe's segment holds its samples as they are: no /Decode.
TEST(ImageObjectJPEG, CMYKWithoutAdobeSegmentIsNotInverted) {
  REQUIRE_IMAGE_OBJECT_TOOLS();
  testenv::ScratchDir dir;
  RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "@in.ppm"});
  RunTool(dir, {kConvert, "@in.ppm", "-colorspace", "CMYK", "@in.jpg"});
  std::string bytes = testenv::ReadFile(dir / "in.jpg");
  // The CMYK file from convert is required to carry APP14. Renaming that marker keeps its length
  // and payload but hides the Adobe segment that the first test's CMYK row relies on for /Decode.
  const size_t app14 = jpegtest::MarkerOffset(bytes, 0xEE);
  ASSERT_NE(app14, std::string::npos);
  bytes[app14 + 1] = '\xED';  // APP13: no longer Adobe's
  imagetest::ImageDocument doc;
  TPDFImage image(doc.arena, "Im1");
  ASSERT_TRUE(image.NewImageFromString(bytes, 0));
  EXPECT_EQ(image.FColorSpace, "DeviceCMYK");
  EXPECT_EQ(image.FImageDictionary->FindIndexByKeyName("Decode"), -1);
}

TEST(ImageObjectJPEG, NameOptionalContentAndImagesOfALoadedFile) {
  imagetest::ImageDocument doc;
  // A grey image stream stands in as object 12 of a loaded file; the lookup hook returns it for
  // number 12 and a plain number for any other.
  TPDFStream* stream = doc.arena.NewStreamWithDict(
      "", PDFCast<TPDFDictionary>(doc.arena.Decode("<< /Subtype /Image /ColorSpace /DeviceGray >>")));
  doc.arena.OnIndObjLookup = [&](TPDFIndRef&, int32_t objNum, int32_t, TPDFObject*& obj) {
    obj = objNum == 12 ? static_cast<TPDFObject*>(stream) : doc.arena.NewNumeric(1);
  };
  TPDFImage loaded(doc.arena, "ZentaPDFIm1");
  // Populate attaches to the existing object instead of making one: the dictionary is the stream's
  // own and the reference prints as 12 0 R.
  loaded.Populate(12, 0, 640, 480);
  EXPECT_EQ(loaded.FImageDictionary, stream->Dictionary());
  EXPECT_EQ(loaded.FIndRef->Output(), "12 0 R");
  EXPECT_EQ(loaded.FWidth, 640);
  EXPECT_EQ(loaded.GetMaskType(), TPDFMaskType::mtSoftMask);
  loaded.SetOCG(*doc.arena.NewIndirectRef(30, 0));
  // StringValue gives an empty text for /OC because its value is an indirect reference, which
  // FindValueByKeyName returns unchanged.
  EXPECT_EQ(loaded.FImageDictionary->StringValue("OC"), "");
  EXPECT_EQ(loaded.FImageDictionary->FindValueByKeyName("OC", false)->Output(), "30 0 R");
  loaded.SetName("Renamed");
  EXPECT_EQ(loaded.FName, "Renamed");

  TPDFImage notAStream(doc.arena, "ZentaPDFIm2");
  // Object 13 resolves to a number, not a stream; Populate still leaves a non-null, empty
  // dictionary, and neither image adds to the document's object list.
  notAStream.Populate(13, 0, 1, 1);
  ASSERT_NE(notAStream.FImageDictionary, nullptr);
  EXPECT_EQ(notAStream.FImageDictionary->Count(), 0);
  EXPECT_TRUE(doc.objects.empty());
}

}  // namespace
}  // namespace zenta
