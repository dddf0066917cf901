// Picture detection and the PNG and bitmap header readers, over files ImageMagick writes and
// headers that claim more than any data holds.
#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/content/images/BMPHeaderReader.h"
#include "engine/content/images/ImageTypeDetection.h"
#include "engine/content/images/PNGHeaderReader.h"
#include "tests/content/images/JPEGTestFiles.h"

namespace zenta {
namespace {

using jpegtest::RunTool;

// Four bytes, most significant first, as PNG stores lengths, dimensions and CRCs; 13 gives 00 00
// 00 0D.
std::string BigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
// The low Width bytes of V, least significant first, as bitmap and metafile fields are stored;
// 2835 at width 4 gives 13 0B 00 00.
std::string LittleEndian(uint32_t v, int width) {
  std::string out;
  for (int k = 0; k < width; ++k) out += static_cast<char>(v >> (8 * k));
  return out;
}

// A PNG signature and IHDR chunk (with its CRC) and nothing more.
std::string PNGHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace) {
  // Chunk type plus 13 data bytes (width, height, depth, colour type, compression 0, filter 0,
  // interlace): 17 bytes, all of which the CRC covers, while the length field does not.
  const std::string body =
      "IHDR" + BigEndian32(width) + BigEndian32(height) +
      std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0, static_cast<char>(interlace)};
  const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), 17));
  // Signature (8), length 13 (4), body (17) and CRC (4) make 33 bytes, so a 30-byte cut ends
  // inside the CRC.
  return std::string("\x89PNG\r\n\x1A\n", 8) + BigEndian32(13) + body + BigEndian32(crc);
}

// A bitmap file header and 40-byte info header, then Pixels bytes.
std::string BMPFile(int32_t width, int32_t height, uint16_t bits, uint32_t compression, size_t pixels) {
  // Four bytes per palette entry and 2^bits entries up to 8 bits: an 8-bit file gets 1024 bytes, a
  // 24-bit one none.
  const uint32_t palette = bits <= 8 ? 4u << bits : 0;
  // 14-byte file header plus 40-byte info header plus palette; a 24-bit file's pixels start at 54.
  const uint32_t offset = 14 + 40 + palette;
  // Signature, file size, two zero reserved words, pixel offset, info size 40, width, height
  // (negative for top-down rows), one plane, bit count, compression, image size 0, two resolution
  // fields, zero colour counts, then zeroed palette and pixel bytes.
  return "BM" + LittleEndian(static_cast<uint32_t>(offset + pixels), 4) + LittleEndian(0, 4) +
         LittleEndian(offset, 4) + LittleEndian(40, 4) + LittleEndian(static_cast<uint32_t>(width), 4) +
         LittleEndian(static_cast<uint32_t>(height), 4) + LittleEndian(1, 2) + LittleEndian(bits, 2) +
         LittleEndian(compression, 4) + LittleEndian(0, 4) + LittleEndian(2835, 4) + LittleEndian(11811, 4) +
         LittleEndian(0, 4) + LittleEndian(0, 4) + std::string(palette + pixels, '\0');
}

// Each format convert writes from one 12x8 gradient must be recognised by its bytes alone; the PPM
// source itself is not a recognised type.
TEST(ImageHeadersTest, DetectionOfToolMadeFiles) {
  REQUIRE_TOOL("convert");
  testenv::ScratchDir dir;
  RunTool(dir, {"convert", "-size", "12x8", "gradient:red-blue", "-depth", "8", "@in.ppm"});
  const std::pair<std::string, TPDFImageType> files[] = {
      {"a.jpg", TPDFImageType::itJPEG},     {"a.png", TPDFImageType::itPNG},
      {"BMP3:a.bmp", TPDFImageType::itBMP}, {"a.gif", TPDFImageType::itGIF},
      {"a.tiff", TPDFImageType::itTIFF},    {"a.ppm", TPDFImageType::itUnknown},
  };
  for (const auto& [target, type] : files) {
    // The part up to ':' stays in front of the name: "a.jpg" has no ':' so npos + 1 gives an empty
    // prefix, while "BMP3:a.bmp" keeps "BMP3:" and names the file "a.bmp".
    RunTool(dir, {"convert", "@in.ppm",
                  target.substr(0, target.find(':') + 1) + "@" + target.substr(target.find(':') + 1)});
    EXPECT_EQ(DetectImageType(testenv::ReadFile(dir / target.substr(target.find(':') + 1))), type) << target;
  }
  // Metafile headers: a placeable WMF header with its checksum, an EMF header.
  std::string wmf = LittleEndian(0x9AC6CDD7u, 4) + std::string(16, '\x11');
  // The placeable header's checksum is the XOR of its first ten little-endian 16-bit words,
  // appended as the eleventh; flipping its low bit below must make detection fail.
  uint32_t checksum = 0;
  for (size_t k = 0; k < 20; k += 2)
    checksum ^= static_cast<uint8_t>(wmf[k]) | static_cast<uint8_t>(wmf[k + 1]) << 8;
  EXPECT_EQ(DetectImageType(wmf + LittleEndian(checksum, 2)), TPDFImageType::itWMF);
  EXPECT_EQ(DetectImageType(wmf + LittleEndian(checksum ^ 1, 2)), TPDFImageType::itUnknown);
  // Record type 1, then the " EMF" signature at byte offset 40.
  EXPECT_EQ(DetectImageType(LittleEndian(1, 4) + std::string(36, '\0') + " EMF"), TPDFImageType::itEMF);
  EXPECT_EQ(DetectImageType("BM\0\0\0\0\1\0\0\0"), TPDFImageType::itUnknown);  // reserved words not 0
  // A lone byte and empty input are too short to match any signature.
  EXPECT_EQ(DetectImageType("\xFF"), TPDFImageType::itUnknown);
  EXPECT_EQ(DetectImageType(""), TPDFImageType::itUnknown);
}

// The PNG reader's IHDR fields are compared with what identify reports as the file's original
// values.
TEST(ImageHeadersTest, PNGHeadersOfToolMadeFiles) {
  REQUIRE_TOOL("convert");
  REQUIRE_TOOL("identify");
  testenv::ScratchDir dir;
  RunTool(dir, {"convert", "-size", "12x8", "gradient:red-blue", "-depth", "8", "@in.ppm"});
  // A prefix before ':' in Name (png32, png48) forces convert's PNG variant; the file is written
  // and read under the part after it.
  struct Case {
    std::string name;
    std::vector<std::string> options;
    TImageRefusal refusal;
  };
  const Case cases[] = {
      {"png32:rgba.png",
       {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"},
       TImageRefusal::irNone},
      {"grey-alpha.png",
       {"-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"},
       TImageRefusal::irNone},
      {"palette.png", {"-type", "palette"}, TImageRefusal::irNone},
      {"png48:deep.png", {"-depth", "16"}, TImageRefusal::irNone},
      {"dpi.png", {"-units", "PixelsPerInch", "-density", "300"}, TImageRefusal::irNone},
      {"interlaced.png", {"-interlace", "PNG"}, TImageRefusal::irUnsupportedFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.name.substr(c.name.find(':') + 1);
    std::vector<std::string> argv = {"convert", "@in.ppm"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(c.name.substr(0, c.name.find(':') + 1) + "@" + file);
    RunTool(dir, argv);
    const TPNGHeaderInfo info = ReadPNGInfo(testenv::ReadFile(dir / file));
    // The interlaced file is refused, yet its header fields are still compared below.
    EXPECT_EQ(info.Refusal, c.refusal);
    const auto oracle = testenv::RunCommand(
        {"identify", "-format",
         "%w %h %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] %[png:IHDR.interlace_method] %x",
         (dir / file).string()});
    std::ostringstream ours;
    ours << info.Width << ' ' << info.Height << ' ' << info.BitDepth << ' ' << info.ColorType << ' '
         << (info.Interlaced ? "1 (Adam7 method)" : "0 (Not interlaced)");
    // Compared as a prefix, so identify's trailing resolution field is left out; XDPI is checked
    // on its own next.
    EXPECT_TRUE(oracle.output.starts_with(ours.str())) << oracle.output << " / " << ours.str();
    EXPECT_EQ(info.XDPI, file == "dpi.png" ? 300 : 0);
    if (info.Refusal == TImageRefusal::irNone) {
      // Only accepted files: palette entries are present exactly when the colour type is 3
      // (indexed).
      EXPECT_EQ(info.PaletteEntries > 0, info.ColorType == 3);
    }
  }
}

TEST(ImageHeadersTest, BMPHeadersOfToolMadeFiles) {
  REQUIRE_TOOL("convert");
  testenv::ScratchDir dir;
  // 20 rows of 20 colours: more than a 4-bit palette holds.
  RunTool(dir, {"convert", "-size", "13x20", "gradient:red-blue", "-depth", "8", "@in.ppm"});
  // Each set of convert options is paired with the bit count the written bitmap must declare.
  const std::pair<std::vector<std::string>, int32_t> cases[] = {
      {{"-type", "truecolor"}, 24}, {{"-type", "palette"}, 8}, {{"-monochrome"}, 1}};
  for (const auto& [options, bits] : cases) {
    std::vector<std::string> argv = {"convert", "@in.ppm",       "-compress", "none",
                                     "-units",  "PixelsPerInch", "-density",  "96"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("BMP3:@out.bmp");
    RunTool(dir, argv);
    const TBMPHeaderInfo info = ReadBMPInfo(testenv::ReadFile(dir / "out.bmp"));
    EXPECT_EQ(info.Refusal, TImageRefusal::irNone) << bits;
    EXPECT_EQ(info.Width, 13);
    EXPECT_EQ(info.Height, 20);
    EXPECT_EQ(info.BitCount, bits);
    // Rows are padded to four-byte multiples: 13 pixels at 24 bits is 312 bits, (312 + 31) / 32 *
    // 4 = 40 bytes; at 8 bits 16; at 1 bit 4.
    EXPECT_EQ(info.RowBytes, (13u * static_cast<uint32_t>(bits) + 31) / 32 * 4);
    EXPECT_EQ(info.XDPI, 96);
  }
}

TEST(ImageHeadersTest, HeadersClaimingTooMuch) {
  struct PNGCase {
    std::string name, bytes;
    TImageRefusal refusal;
  };
  // 640x480, 8-bit, colour type 6; the cases below alter this header one field at a time.
  const std::string sound = PNGHeader(640, 480, 8, 6, 0);
  std::string badCrc = sound;
  badCrc.back() ^= 1;
  // 65536 x 32768 is 2^31 pixels and is too large, while a single dimension of 2^31 is damaged
  // outright, as are zero rows and depth 16 with a palette.
  const PNGCase pngs[] = {
      {"2^31 pixels", PNGHeader(65536, 32768, 8, 6, 0), TImageRefusal::irTooLarge},
      {"2^31 columns", PNGHeader(0x80000000u, 1, 8, 0, 0), TImageRefusal::irDamaged},
      {"no rows", PNGHeader(10, 0, 8, 0, 0), TImageRefusal::irDamaged},
      {"depth 16 palette", PNGHeader(10, 10, 16, 3, 0), TImageRefusal::irDamaged},
      {"bad CRC", badCrc, TImageRefusal::irDamaged},
      {"cut", sound.substr(0, 30), TImageRefusal::irTruncated},
      {"sound", sound, TImageRefusal::irNone},
      // A chunk after the header claiming 4 GB: the walk ends at the data's end.
      {"huge chunk", sound + BigEndian32(0xFFFFFFF0u) + "pHYs" + "1234", TImageRefusal::irNone},
  };
  for (const PNGCase& c : pngs) EXPECT_EQ(ReadPNGInfo(c.bytes).Refusal, c.refusal) << c.name;

  struct BMPCase {
    std::string name, bytes;
    TImageRefusal refusal;
  };
  // 24-bit rows of 10 pixels take 30 bytes padded to 32, so 32 * 9 bytes leaves one row short;
  // 32-bit rows take 40 bytes, hence 400; INT32_MIN rows put 2^31 pixels top-down.
  const BMPCase bmps[] = {
      {"2^31 pixels", BMPFile(65536, 32768, 24, 0, 0), TImageRefusal::irTooLarge},
      {"top-down 2^31 rows", BMPFile(1, INT32_MIN, 24, 0, 0), TImageRefusal::irTooLarge},
      {"negative width", BMPFile(-5, 5, 24, 0, 100), TImageRefusal::irDamaged},
      {"rows missing", BMPFile(10, 10, 24, 0, 32 * 9), TImageRefusal::irTruncated},
      {"RLE8", BMPFile(10, 10, 8, 1, 200), TImageRefusal::irUnsupportedFormat},
      {"16-bit", BMPFile(10, 10, 16, 0, 200), TImageRefusal::irUnsupportedFormat},
      {"cut header", BMPFile(10, 10, 24, 0, 320).substr(0, 30), TImageRefusal::irTruncated},
      {"sound", BMPFile(10, 10, 24, 0, 32 * 10), TImageRefusal::irNone},
      {"sound top-down 32-bit", BMPFile(10, -10, 32, 0, 400), TImageRefusal::irNone},
  };
  for (const BMPCase& c : bmps) EXPECT_EQ(ReadBMPInfo(c.bytes).Refusal, c.refusal) << c.name;
  // A negative height is reported as rows stored top-down.
  EXPECT_TRUE(ReadBMPInfo(BMPFile(10, -10, 32, 0, 400)).TopDown);
}

}  // namespace
}  // namespace zenta
