// PNG, bitmap and TIFF pictures made into image objects and checked by the real readers against
// ImageMagick's decoding of the same files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <charconv>
#include <sstream>

#include "engine/content/images/TPDFImage.h"
#include "tests/content/images/ImageTestPage.h"
#include "tests/content/images/JPEGTestFiles.h"
#include "tests/support/PdfOracles.h"

namespace zenta {
namespace {

using imagetest::kConvert;
using jpegtest::RunTool;

// Checks that PNG, bitmap and TIFF files, made with ImageMagick, tiffcp or by hand, become image
// objects whose pages render like ImageMagick's decoding of the same file. PNGs are drawn over a
// lime page so that their alpha, carried as an smask, shows through. Bitmap and TIFF pages are
// compared with an exact renderer on a plain page. Each format has a table of broken or
// unsupported files, each expecting a short reason, a sentence for the user and an empty arena.
// The TIFF tests also cover page choice through the options argument and the form that draws a
// page of several strips.
#define REQUIRE_PICTURE_TOOLS() \
  do {                          \
    REQUIRE_TOOL(kConvert);     \
    REQUIRE_TOOL("qpdf");       \
    REQUIRE_TOOL("pdfimages");  \
    REQUIRE_TOOL("pdftoppm");   \
    REQUIRE_TOOL("mutool");     \
  } while (0)

// The "type" and "color" columns of pdfimages -list, one pair per image.
std::vector<std::string> ImageKinds(const std::filesystem::path& file) {
  // The two header lines of pdfimages -list are skipped, and each image row is reduced to type,
  // color and bpc, such as smask gray 8 for a PNG's alpha.
  const auto result = testenv::RunCommand({"pdfimages", "-list", file.string()});
  std::istringstream lines(result.output);
  std::vector<std::string> kinds;
  std::string line;
  for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    if (row.size() >= 8) kinds.push_back(row[2] + " " + row[5] + " " + row[7]);
  }
  return kinds;
}

// Makes the picture, builds its image, puts it on a lime page of its size and compares what
// pdftoppm draws with ImageMagick's picture flattened onto lime (read as sRGB: ImageMagick
// otherwise takes grey PNG samples as linear and brightens them on output).
void CheckOnLimePage(const testenv::ScratchDir& dir, const std::string& picture, int width, int height,
                     const std::vector<std::string>& kinds) {
  const std::string bytes = testenv::ReadFile(dir / picture);
  imagetest::ImageDocument doc;
  TPDFImage image(doc.arena, "Im1");
  ASSERT_TRUE(image.NewImageFromString(bytes, 0)) << ImageRefusalText(image.Refusal());
  EXPECT_EQ(image.FWidth, width);
  EXPECT_EQ(image.FHeight, height);
  const auto file = dir / "page.pdf";
  // Lime fills the whole page before the image is drawn, so any sample with less than full alpha
  // lets lime through, matching ImageMagick's picture flattened onto lime.
  imagetest::WritePage(file, doc, width, height,
                       "0 1 0 rg 0 0 " + std::to_string(width) + " " + std::to_string(height) + " re f " +
                           imagetest::FillPage(image, width, height),
                       {&image});
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  EXPECT_EQ(ImageKinds(file), kinds);
  const imagetest::Pnm expected =
      imagetest::ToolPnm({kConvert, (dir / picture).string(), "-colorspace", "sRGB", "-background", "lime",
                          "-flatten", "-depth", "8", "ppm:-"});
  // MuPDF draws the pixels exactly (compositing rounds); poppler blends hard edges a little (a mean
  // up to 4.6 here), where a colour left black or opaque under alpha 0 gives 20 and more.
  EXPECT_TRUE(imagetest::SimilarPictures(imagetest::RenderPageExactly(file), expected, 0.5));
  EXPECT_TRUE(imagetest::SimilarPictures(imagetest::RenderPage(file, false), expected, 6.0));
}

// ImageMagick arguments that add an alpha channel set to i/w, rising from 0 at the left column to
// just under 1 at the right.
const std::vector<std::string> kAlphaRamp = {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"};

// a is taken by value, so the result is the caller's first vector with b appended and the original
// is left as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ImageObjectPNG, TransparencyInASoftMaskOverAColouredPage) {
  REQUIRE_PICTURE_TOOLS();
  // kinds lists every image that pdfimages must find, in order. Alpha or a transparent palette
  // entry adds a second smask entry of the same depth, while the opaque palette, 16-bit RGB and
  // 4-bit grey files add none.
  const struct {
    const char* name;
    std::vector<std::string> make;
    std::vector<std::string> kinds;
  } cases[] = {
      {"RGBA",
       Concat(Concat({kConvert, "-size", "100x50", "gradient:red-blue"}, kAlphaRamp), {"PNG32:@in.png"}),
       {"image rgb 8", "smask gray 8"}},
      {"grey with alpha",
       Concat(Concat({kConvert, "-size", "100x50", "gradient:white-black"}, kAlphaRamp),
              {"-define", "png:color-type=4", "-define", "png:bit-depth=8", "@in.png"}),
       {"image gray 8", "smask gray 8"}},
      {"palette with a transparent entry",
       {kConvert, "-size", "100x50", "xc:red", "-fill", "blue", "-draw", "rectangle 10,10 40,30", "-alpha",
        "set", "-region", "30x20+60+15", "-alpha", "transparent", "+region", "PNG8:@in.png"},
       {"image index 8", "smask gray 8"}},
      {"opaque palette, rows kept with their predictor",
       {kConvert, "-size", "100x50", "gradient:red-blue", "-colors", "16", "PNG8:@in.png"},
       {"image index 8"}},
      {"16-bit RGB, rows kept with their predictor",
       {kConvert, "-size", "100x50", "gradient:red-blue", "-depth", "16", "PNG48:@in.png"},
       {"image rgb 16"}},
      {"16-bit RGBA",
       Concat(Concat({kConvert, "-size", "100x50", "gradient:red-blue"}, kAlphaRamp),
              {"-depth", "16", "PNG64:@in.png"}),
       {"image rgb 16", "smask gray 16"}},
      {"grey, 4 bits",
       {kConvert, "-size", "100x50", "gradient:", "-depth", "4", "PNG:@in.png"},
       {"image gray 4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::ScratchDir dir;
    RunTool(dir, c.make);
    CheckOnLimePage(dir, "in.png", 100, 50, c.kinds);
  }
}

TEST(ImageObjectPNG, RefusedBeforeAnyPixelBuffer) {
  REQUIRE_PICTURE_TOOLS();
  testenv::ScratchDir dir;
  RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "PNG24:@in.png"});
  RunTool(dir,
          {kConvert, "-size", "100x50", "gradient:red-blue", "-interlace", "PNG", "PNG24:@interlaced.png"});
  const std::string png = testenv::ReadFile(dir / "in.png");
  // IHDR's width at 16 and height at 20, its CRC at 29: a header claiming 65536 x 32768 pixels
  // (2^31) gets a fresh CRC so that only its size is wrong.
  std::string huge = png;
  huge.replace(16, 8, std::string("\0\1\0\0\0\0\x80\0", 8));
  // The CRC covers the chunk type and the 13 data bytes (17 bytes from offset 12) and is written
  // big-endian at 29, as PNG stores it.
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
  for (int k = 0; k < 4; ++k) huge[static_cast<size_t>(29 + k)] = static_cast<char>(crc >> (24 - 8 * k));
  // idat is the offset of the IDAT type, and idat-4 is its length field. Cutting there drops the
  // chunk entirely, while idat+30 keeps the chunk header and stops 26 bytes into its data.
  const size_t idat = png.find("IDAT");
  const struct {
    const char* name;
    std::string bytes;
    std::string_view reason;
    std::string_view says;  // of the picture, to the user
  } cases[] = {
      {"2^31 pixels", huge, "too large", "has more pixels than the engine takes"},
      {"interlaced", testenv::ReadFile(dir / "interlaced.png"), "unsupported format",
       "is an interlaced PNG, which the engine does not take"},
      {"image data cut", png.substr(0, idat + 30), "truncated", "is cut short"},
      {"no image data", png.substr(0, idat - 4), "truncated", "is cut short"},
  };
  // Both the short reason and the sentence for the user are checked, and the arena must hold no
  // object after each refusal.
  for (const auto& c : cases) {
    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    EXPECT_FALSE(image.NewImageFromString(c.bytes, 0)) << c.name;
    EXPECT_EQ(ImageRefusalText(image.Refusal()), c.reason) << c.name;
    EXPECT_EQ(image.RefusalText(), c.says) << c.name;
    EXPECT_EQ(doc.arena.ObjectCount(), 0) << c.name;
  }
}

// Lowest byte first: LittleEndian(54, 4) gives the bytes 0x36 0 0 0.
std::string LittleEndian(uint32_t value, int bytes) {
  std::string out;
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>(value >> (8 * k)));
  return out;
}

// An uncompressed bitmap with a 40-byte header; Rows as stored (each padded to 4 bytes).
std::string MakeBitmap(int32_t width, int32_t height, int bits, const std::string& palette,
                       const std::string& rows) {
  // Pixel data follows the 14-byte file header, the 40-byte info header and the palette: offset 54
  // without a palette, or 54 + 1024 = 1078 with 256 four-byte entries.
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  // The fields are the signature, file size, reserved and data offset, then header size 40, width,
  // height (negative for rows stored top down), 1 plane, bits, compression 0 and data size. They
  // end with 2835 pixels per metre both ways and zero colours used and important. Rows are not
  // padded here.
  return "BM" + LittleEndian(offset + static_cast<uint32_t>(rows.size()), 4) + LittleEndian(0, 4) +
         LittleEndian(offset, 4) + LittleEndian(40, 4) + LittleEndian(static_cast<uint32_t>(width), 4) +
         LittleEndian(static_cast<uint32_t>(height), 4) + LittleEndian(1, 2) +
         LittleEndian(static_cast<uint32_t>(bits), 2) + LittleEndian(0, 4) +
         LittleEndian(static_cast<uint32_t>(rows.size()), 4) + LittleEndian(2835, 4) + LittleEndian(2835, 4) +
         LittleEndian(0, 4) + LittleEndian(0, 4) + palette + rows;
}

TEST(ImageObjectBMP, UncompressedBitmapsAsImageMagickDecodesThem) {
  REQUIRE_PICTURE_TOOLS();
  testenv::ScratchDir dir;
  RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "-fill", "lime", "-draw",
                "rectangle 5,5 40,20", "@src.ppm"});
  // Hand-made: an 8-bit bitmap with the identity grey palette, and a 32-bit one stored top down.
  std::string greyPalette, greyRows, rows32;
  // Entry k is stored as k, k, k, 0 (blue, green, red, reserved), so each index maps to the grey
  // of the same level.
  for (uint32_t k = 0; k < 256; ++k) greyPalette += LittleEndian(k * 0x010101u, 4);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 100; ++x) {
      // x*2+y is at most 99*2+49 = 247, so no sample wraps, and 100-byte rows need no padding.
      greyRows.push_back(static_cast<char>(x * 2 + y));
      rows32 +=
          std::string{static_cast<char>(y * 5), static_cast<char>(x * 2), static_cast<char>(200 - x), '\x7F'};
    }
  }
  testenv::WriteFile(dir / "grey.bmp", MakeBitmap(100, 50, 8, greyPalette, greyRows));
  testenv::WriteFile(dir / "topdown32.bmp", MakeBitmap(100, -50, 32, "", rows32));
  const struct {
    const char* name;
    std::vector<std::string> make;  // empty: a hand-made file
    std::string file;
    std::string kind;
    int32_t compress;
  } cases[] = {
      {"24-bit", {kConvert, "@src.ppm", "BMP3:@in.bmp"}, "in.bmp", "image rgb 8", 0},
      {"8-bit palette",
       {kConvert, "@src.ppm", "-compress", "None", "-type", "Palette", "BMP3:@in.bmp"},
       "in.bmp",
       "image rgb 8",
       1},
      {"4-bit palette",
       {kConvert, "@src.ppm", "-colors", "16", "-type", "Palette", "BMP3:@in.bmp"},
       "in.bmp",
       "image rgb 8",
       0},
      {"1-bit", {kConvert, "@src.ppm", "-monochrome", "BMP3:@in.bmp"}, "in.bmp", "image gray 1", 0},
      {"8-bit identity grey", {}, "grey.bmp", "image gray 8", 0},
      {"32-bit top down", {}, "topdown32.bmp", "image rgb 8", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.make.empty()) RunTool(dir, c.make);
    const std::string bytes = testenv::ReadFile(dir / c.file);
    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    // FCompress is set before NewImageFromString; cases built with 1 and with 0 must both render
    // the same pixels as ImageMagick's decoding.
    image.FCompress = c.compress;
    ASSERT_TRUE(image.NewImageFromString(bytes, 0)) << ImageRefusalText(image.Refusal());
    EXPECT_EQ(image.FImageType, TPDFImageType::itBMP);
    // Only the hand-made files are known to carry 2835 pixels per metre, which is about 72 dpi.
    if (c.make.empty()) {
      EXPECT_EQ(image.FHDPI, 72);  // 2835 pixels per metre
    }
    const auto file = dir / "page.pdf";
    imagetest::WritePage(file, doc, 100, 50, imagetest::FillPage(image, 100, 50), {&image});
    const auto check = pdforacle::QpdfCheck(file);
    EXPECT_TRUE(check.ok) << check.output;
    EXPECT_EQ(ImageKinds(file), std::vector<std::string>{c.kind});
    const imagetest::Pnm expected = imagetest::ToolPnm(
        {kConvert, (dir / c.file).string(), "-colorspace", "sRGB", "-depth", "8", "ppm:-"});
    // No bitmap case expects an smask, so the page needs no lime underlay and only the exact
    // renderer is used.
    EXPECT_TRUE(imagetest::SimilarPictures(imagetest::RenderPageExactly(file), expected, 0.5));
  }
}

TEST(ImageObjectBMP, RefusedBeforeAnyPixelBuffer) {
  REQUIRE_PICTURE_TOOLS();
  testenv::ScratchDir dir;
  RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "-compress", "RLE", "-type", "Palette",
                "BMP3:@rle.bmp"});
  // 15000 bytes: 50 rows of 100 three-byte pixels, each row 300 bytes and so already a multiple of
  // 4.
  const std::string rows(100 * 3 * 50, '\x40');
  // rows cut claims 51 rows, which is 15300 bytes against the 15000 given. The 2^31-pixel header
  // comes with the same small rows and must be refused for its size, not as short data.
  const struct {
    const char* name;
    std::string bytes;
    std::string_view reason;
    std::string_view says;  // of the picture, to the user
  } cases[] = {
      {"2^31 pixels", MakeBitmap(65536, 32768, 24, "", rows), "too large",
       "has more pixels than the engine takes"},
      {"rows cut", MakeBitmap(100, 51, 24, "", rows), "truncated", "is cut short"},
      {"run-length compressed", testenv::ReadFile(dir / "rle.bmp"), "unsupported format",
       "is a run-length compressed BMP, which the engine does not take"},
      {"16 bits a pixel", MakeBitmap(100, 50, 16, "", rows), "unsupported format",
       "is a 16-bit BMP, which the engine does not take"},
  };
  for (const auto& c : cases) {
    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    EXPECT_FALSE(image.NewImageFromString(c.bytes, 0)) << c.name;
    EXPECT_EQ(ImageRefusalText(image.Refusal()), c.reason) << c.name;
    EXPECT_EQ(image.RefusalText(), c.says) << c.name;
    EXPECT_EQ(doc.arena.ObjectCount(), 0) << c.name;
  }
}

// What tiffinfo says of the file's first page: its compression scheme and photometric value.
std::string TiffInfo(const std::filesystem::path& file) {
  // Only the first line holding each key is kept, so a file with several directories is summed up
  // by its first. The result reads as the compression line, then the photometric line, each
  // followed by a semicolon.
  const auto result = testenv::RunCommand({"tiffinfo", file.string()});
  std::string summary;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    for (const char* key : {"Compression Scheme: ", "Photometric Interpretation: "}) {
      const size_t at = line.find(key);
      if (at != std::string::npos && summary.find(key) == std::string::npos)
        summary += line.substr(at) + "; ";
    }
  }
  return summary;
}

TEST(ImageObjectTIFF, PagesAsStoredAgainstImageMagick) {
  REQUIRE_PICTURE_TOOLS();
  REQUIRE_TOOL("tiffcp");
  REQUIRE_TOOL("tiffinfo");
  testenv::ScratchDir dir;
  // Uncompressed 8-bit RGB without alpha is the base; the grey, bilevel, fax and palette sources
  // are derived from it.
  RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "-fill", "lime", "-draw",
                "rectangle 5,5 40,20", "-alpha", "off", "-compress", "None", "-depth", "8", "TIFF:@rgb.tif"});
  RunTool(dir, {kConvert, "@rgb.tif", "-colorspace", "Gray", "-compress", "None", "TIFF:@grey.tif"});
  RunTool(dir,
          {kConvert, "@rgb.tif", "-monochrome", "-depth", "1", "-compress", "None", "TIFF:@bilevel.tif"});
  // ImageMagick writes fax pages white-is-zero, tiffcp keeps the photometric value it finds.
  RunTool(dir, {kConvert, "@rgb.tif", "-monochrome", "-compress", "Group4", "TIFF:@white.tif"});
  RunTool(dir, {kConvert, "@rgb.tif", "-colors", "16", "-type", "Palette", "-compress", "None",
                "TIFF:@palette.tif"});
  // The tiffcp options choose the scheme: lzw:2 adds the horizontal predictor and g3:2d uses
  // two-dimensional coding. -r sets rows per strip (7 rows give 8 strips for 50 rows), and -t -w
  // 32 -l 32 makes 4 by 2 tiles. JPEG rows allow a mean of 3.0.
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> tiffcp;
    std::string compression;  // as tiffinfo names it
    double tolerance;
  } cases[] = {
      {"none", "rgb.tif", {"-c", "none"}, "None", 0.5},
      {"LZW with predictor", "rgb.tif", {"-c", "lzw:2"}, "LZW", 0.5},
      {"Deflate", "grey.tif", {"-c", "zip"}, "AdobeDeflate", 0.5},
      {"PackBits", "rgb.tif", {"-c", "packbits", "-r", "7"}, "PackBits", 0.5},
      {"palette", "palette.tif", {"-c", "lzw"}, "LZW", 0.5},
      {"G3", "bilevel.tif", {"-c", "g3"}, "CCITT Group 3", 0.5},
      {"G3 2-D", "bilevel.tif", {"-c", "g3:2d"}, "CCITT Group 3", 0.5},
      {"G4", "bilevel.tif", {"-c", "g4"}, "CCITT Group 4", 0.5},
      {"G4, white is zero", "white.tif", {"-c", "g4"}, "CCITT Group 4", 0.5},
      {"G3, white is zero", "white.tif", {"-c", "g3"}, "CCITT Group 3", 0.5},
      {"JPEG", "rgb.tif", {"-c", "jpeg", "-r", "64"}, "JPEG", 3.0},
      {"JPEG, several strips", "rgb.tif", {"-c", "jpeg", "-r", "16"}, "JPEG", 3.0},
      {"several strips", "rgb.tif", {"-c", "lzw", "-r", "7"}, "LZW", 0.5},
      {"tiles", "rgb.tif", {"-c", "zip", "-t", "-w", "32", "-l", "32"}, "AdobeDeflate", 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"tiffcp"};
    argv.insert(argv.end(), c.tiffcp.begin(), c.tiffcp.end());
    argv.insert(argv.end(), {"@" + c.source, "@out.tif"});
    // The old output is removed so that the scheme check below cannot pass on the previous case's
    // file.
    std::filesystem::remove(dir / "out.tif");
    RunTool(dir, argv);
    EXPECT_NE(TiffInfo(dir / "out.tif").find("Compression Scheme: " + c.compression), std::string::npos)
        << TiffInfo(dir / "out.tif");

    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    ASSERT_TRUE(image.NewImageFromString(testenv::ReadFile(dir / "out.tif"), 0))
        << ImageRefusalText(image.Refusal()) << " " << TiffInfo(dir / "out.tif");
    EXPECT_EQ(image.FImageType, TPDFImageType::itTIFF);
    EXPECT_EQ(image.FWidth, 100);
    EXPECT_EQ(image.FHeight, 50);
    const auto file = dir / "page.pdf";
    imagetest::WritePage(file, doc, 100, 50, imagetest::FillPage(image, 100, 50), {&image});
    const auto check = pdforacle::QpdfCheck(file);
    EXPECT_TRUE(check.ok) << check.output;
    // The expected pixels come from ImageMagick reading the same out.tif, so the comparison covers
    // decompression and the photometric value, not the source picture.
    const imagetest::Pnm expected = imagetest::ToolPnm(
        {kConvert, (dir / "out.tif").string(), "-colorspace", "sRGB", "-depth", "8", "ppm:-"});
    EXPECT_TRUE(imagetest::SimilarPictures(imagetest::RenderPageExactly(file), expected, c.tolerance))
        << TiffInfo(dir / "out.tif");
  }
}

// Little-endian TIFF data of one page: 8-bit grey, Height rows in strips of RowsPerStrip, the
// given strips (their bytes after the IFD).
std::string MakeGreyTIFF(uint32_t width, uint32_t height, uint32_t rowsPerStrip, uint32_t samples,
                         const std::vector<std::string>& strips) {
  // Nine 12-byte entries follow the 8-byte header and the 2-byte count, then a 4-byte
  // next-directory offset of 0: ifdEnd = 8 + 2 + 108 + 4 = 122.
  const uint32_t entries = 9;
  const uint32_t ifdEnd = 8 + 2 + 12 * entries + 4;
  const uint32_t arrays = ifdEnd;  // strip offsets, then byte counts
  // With one strip, its offset and byte count fit in the entries and data starts at 122. With n
  // strips, two arrays of n four-byte values come first, so data starts at 122 + 8n (178 for seven
  // strips).
  const uint32_t dataStart = strips.size() == 1 ? ifdEnd : arrays + 8 * static_cast<uint32_t>(strips.size());
  std::string offsets, counts, data;
  for (const std::string& strip : strips) {
    offsets += LittleEndian(dataStart + static_cast<uint32_t>(data.size()), 4);
    counts += LittleEndian(static_cast<uint32_t>(strip.size()), 4);
    data += strip;
  }
  const auto count = static_cast<uint32_t>(strips.size());
  // A directory entry: tag and type as 2 bytes each, then the value count and the value, or the
  // offset of the values, as 4 bytes each.
  auto entry = [](uint32_t tag, uint32_t type, uint32_t n, uint32_t value) {
    return LittleEndian(tag, 2) + LittleEndian(type, 2) + LittleEndian(n, 4) + LittleEndian(value, 4);
  };
  // Tags are in ascending order: 256 width, 257 height, 258 bits per sample 8, 259 compression 1
  // (none) and 262 photometric 1 (black is zero). Then come 273 strip offsets, 277 samples per
  // pixel, 278 rows per strip and 279 byte counts. Type 3 is SHORT and type 4 is LONG.
  return std::string("II*\0", 4) + LittleEndian(8, 4) + LittleEndian(entries, 2) + entry(256, 4, 1, width) +
         entry(257, 4, 1, height) + entry(258, 3, 1, 8) + entry(259, 3, 1, 1) + entry(262, 3, 1, 1) +
         entry(273, 4, count, count == 1 ? dataStart : arrays) + entry(277, 3, 1, samples) +
         entry(278, 4, 1, rowsPerStrip) +
         entry(279, 4, count, count == 1 ? static_cast<uint32_t>(strips[0].size()) : arrays + 4 * count) +
         LittleEndian(0, 4) + (count == 1 ? "" : offsets + counts) + data;
}

TEST(ImageObjectTIFF, PageChoiceAndRefusals) {
  REQUIRE_PICTURE_TOOLS();
  REQUIRE_TOOL("tiffcp");
  testenv::ScratchDir dir;
  RunTool(dir, {kConvert, "-size", "100x50", "gradient:red-blue", "-alpha", "off", "-depth", "8", "-compress",
                "None", "TIFF:@rgb.tif"});
  RunTool(dir, {kConvert, "@rgb.tif", "-colorspace", "Gray", "TIFF:@grey.tif"});
  // two.tif holds the grey page first and the RGB page second.
  RunTool(dir, {"tiffcp", "@grey.tif", "@rgb.tif", "@two.tif"});
  RunTool(dir, {kConvert, "@rgb.tif", "-alpha", "set", "-compress", "None", "TIFF:@rgba.tif"});
  RunTool(dir, {kConvert, "@rgb.tif", "-depth", "16", "-compress", "None", "TIFF:@deep.tif"});
  const std::string two = testenv::ReadFile(dir / "two.tif");
  // As expected here, options 0 and 1 both give the grey first page, and 2 gives the RGB page, as
  // does 9, past the last page.
  for (const auto& [options, colorSpace] :
       {std::pair{0, "DeviceGray"}, {1, "DeviceGray"}, {2, "DeviceRGB"}, {9, "DeviceRGB"}}) {
    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    ASSERT_TRUE(image.NewImageFromString(two, options)) << ImageRefusalText(image.Refusal());
    // The grey page is one strip; the RGB page several, drawn by a form.
    const auto* first = PDFCast<TPDFStream>(doc.objects.front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Dictionary()->StringValue("ColorSpace"), colorSpace) << options;
  }

  // 5000 bytes, one whole 100x50 page of 8-bit grey: what a single uncompressed strip needs.
  const std::string rows(100 * 50, '\x80');
  // In the strips-missing row, 10 rows per strip need 5 strips for 50 rows but only 2 are given,
  // and the cut strip holds 4999 of 5000 bytes. The metafile row starts with record type 1 and has
  // the text EMF at byte 40.
  const struct {
    const char* name;
    std::string bytes;
    int32_t options;
    std::string_view reason;
    std::string_view says;  // of the picture, to the user
  } cases[] = {
      {"a page made whole by hand is taken", MakeGreyTIFF(100, 50, 50, 1, {rows}), 0, "", ""},
      {"rasterising", two, -1, "unsupported format",
       "is a TIFF page to rasterise, which the engine does not take"},
      {"alpha as an extra sample", testenv::ReadFile(dir / "rgba.tif"), 0, "unsupported format",
       "is a TIFF with extra samples (such as alpha), which the engine does not take"},
      {"16 bits a sample", testenv::ReadFile(dir / "deep.tif"), 0, "unsupported format",
       "is a 16-bit TIFF, which the engine does not take"},
      {"2^31 pixels", MakeGreyTIFF(65536, 32768, 32768, 1, {rows}), 0, "too large",
       "has more pixels than the engine takes"},
      {"strips missing", MakeGreyTIFF(100, 50, 10, 1, {rows.substr(0, 1000), rows.substr(0, 1000)}), 0,
       "truncated", "is cut short"},
      {"uncompressed strip cut", MakeGreyTIFF(100, 50, 50, 1, {rows.substr(0, 4999)}), 0, "truncated",
       "is cut short"},
      {"two samples of grey", MakeGreyTIFF(100, 50, 50, 2, {rows + rows}), 0, "unsupported format",
       "is a TIFF with extra samples (such as alpha), which the engine does not take"},
      {"no IFD", std::string("II*\0\0\0\0\0", 8), 0, "damaged", "is damaged"},
      {"enhanced metafile", LittleEndian(1, 4) + std::string(36, '\0') + " EMF", 0, "unsupported format",
       "is a metafile, which the engine does not take"},
  };
  // An empty reason marks the one case that must succeed, so the result is compared with
  // reason.empty() and the object count is checked only for refusals.
  for (const auto& c : cases) {
    imagetest::ImageDocument doc;
    TPDFImage image(doc.arena, "Im1");
    EXPECT_EQ(image.NewImageFromString(c.bytes, c.options), c.reason.empty()) << c.name;
    EXPECT_EQ(ImageRefusalText(image.Refusal()), c.reason) << c.name;
    EXPECT_EQ(image.RefusalText(), c.says) << c.name;
    if (!c.reason.empty()) {
      EXPECT_EQ(doc.arena.ObjectCount(), 0) << c.name;
    }
  }
}

// A wide page of several strips: its form is scaled to the unit square exactly enough that the
// page fills the rectangle it is placed in (to a thousandth of a pixel).
TEST(ImageObjectTIFF, FormOfStripsFillsTheUnitSquare) {
  // With one row per strip, the 3000 x 7 page gives seven strip images and a form. The form's
  // Matrix must shrink the 3000 x 7 BBox to the unit square, so entry 0 times 3000 and entry 3
  // times 7 must each come back to 1.
  const std::string row(3000, '\x40');
  imagetest::ImageDocument doc;
  TPDFImage image(doc.arena, "Im1");
  ASSERT_TRUE(image.NewImageFromString(MakeGreyTIFF(3000, 7, 1, 1, std::vector<std::string>(7, row)), 0))
      << ImageRefusalText(image.Refusal());
  ASSERT_EQ(image.FImageDictionary->StringValue("Subtype"), "Form");
  EXPECT_EQ(image.FImageDictionary->StringValue("BBox"), "[ 0 0 3000 7 ]");
  const auto* matrix = PDFCast<TPDFArray>(image.FImageDictionary->FindValueByKeyName("Matrix", false));
  ASSERT_NE(matrix, nullptr);
  ASSERT_EQ(matrix->Count(), 6);
  // As written into the file: the text of each number read back.
  auto written = [&](int index) {
    const std::string text = matrix->GetItem(index)->Output();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  };
  EXPECT_NEAR(written(0) * 3000, 1.0, 1e-6);
  EXPECT_NEAR(written(3) * 7, 1.0, 1e-6);
  EXPECT_EQ(doc.objects.size(), 8u);  // seven strips and the form
}

}  // namespace
}  // namespace zenta
