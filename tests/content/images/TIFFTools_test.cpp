// TIFF files written by libtiff's tiffcp in its usual variants, read by our reader and compared
// with what tiffinfo reports of the same file: size, depth, compression, resolution and every
// strip or tile. The strips of a JPEG page must each be a picture djpeg decodes.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "engine/base/EngineExceptions.h"
#include "engine/content/images/TPDFTIFF.h"
#include "tests/content/images/JPEGTestFiles.h"

namespace zenta {
namespace {

using jpegtest::RunTool;

// Holds what tiffinfo -s prints for one file: its labelled fields by name, and each strip or tile
// as its offset and byte count, in the order they are printed.
struct TiffInfo {
  std::map<std::string, std::string> fields;          // "Image Width" -> "40", ...
  std::vector<std::pair<uint64_t, uint64_t>> strips;  // offset, byte count
};

// Runs tiffinfo -s on the file and parses the output line by line. A line that reads as a strip
// entry is not searched for fields. A failing run is reported through EXPECT_EQ, but parsing still
// goes on with whatever was printed.
TiffInfo ReadTiffInfo(const std::filesystem::path& file) {
  const auto result = testenv::RunCommand({"tiffinfo", "-s", file.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  TiffInfo info;
  // Matches a name of letters, spaces and slashes, then ": " and a value. The value stops lazily
  // where the next "Name: " on the same line begins, or at the line's end, so "Image Width: 40
  // Image Length: 30" gives two fields.
  const std::regex field(R"(([A-Za-z/ ]+): ([^ ].*?)(?= [A-Z][a-z]+ ?[A-Za-z/]*: |$))");
  // Matches an indented "N: [offset, count]" line, which is how tiffinfo -s lists each strip or
  // tile.
  const std::regex strip(R"(^\s+\d+: \[\s*(\d+),\s*(\d+)\])");
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, strip)) {
      info.strips.emplace_back(std::stoull(m[1]), std::stoull(m[2]));
      continue;
    }
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator();
         ++it) {
      std::string name = (*it)[1];
      // A name may pick up leading spaces from the indent or from the gap after the previous
      // value. Trimming them lets keys such as "Image Width" match.
      name.erase(0, name.find_first_not_of(' '));
      // A name seen again on a later line overwrites the earlier value.
      info.fields[name] = (*it)[2];
    }
  }
  return info;
}

// Maps tiffinfo's compression scheme name to the reader's kind. Any name not in the table gives
// ttUnknown.
TTIFFCompression CompressionNamed(const std::string& scheme) {
  static const std::map<std::string, TTIFFCompression> kinds = {
      {"None", TTIFFCompression::ttNone},
      {"LZW", TTIFFCompression::ttComp},
      {"AdobeDeflate", TTIFFCompression::ttDeflate},
      {"PackBits", TTIFFCompression::ttPackbits},
      {"JPEG", TTIFFCompression::ttJPEG},
      {"CCITT Group 4", TTIFFCompression::ttCCITT4},
      {"CCITT Group 3", TTIFFCompression::ttCCITT31d},
  };
  const auto it = kinds.find(scheme);
  return it == kinds.end() ? TTIFFCompression::ttUnknown : it->second;
}

TEST(TIFFToolsTest, TiffcpVariantsReadAsTiffinfoShowsThem) {
  REQUIRE_TOOL("convert");
  REQUIRE_TOOL("tiffcp");
  REQUIRE_TOOL("tiffinfo");
  REQUIRE_TOOL("djpeg");
  testenv::ScratchDir dir;
  // Makes three sources: a 40 by 30 RGB gradient at 150 per inch, a bilevel copy of it, and a
  // greyscale gradient whose resolution is given in pixels per centimetre.
  RunTool(dir, {"convert", "-size", "40x30", "gradient:red-blue", "-depth", "8", "-units", "PixelsPerInch",
                "-density", "150", "@rgb.tiff"});
  RunTool(dir, {"convert", "@rgb.tiff", "-monochrome", "-depth", "1", "-type", "bilevel", "@bw.tiff"});
  RunTool(dir, {"convert", "-size", "40x30", "gradient:", "-depth", "8", "-units", "PixelsPerCentimeter",
                "-density", "59", "@grey.tiff"});
  // Describes one tiffcp run: the output name, the source to copy, tiffcp's options, and the
  // resolution the reader must report on both axes.
  struct Variant {
    std::string name, source;
    std::vector<std::string> options;
    int32_t dpi;
  };
  // The -r values set rows per strip, so 30 rows with -r 16 give two strips. -t with -w and -l
  // asks for 16 by 16 tiles instead.
  const std::vector<Variant> variants = {
      {"none", "rgb", {"-c", "none"}, 150},
      {"lzw", "rgb", {"-c", "lzw:2"}, 150},
      {"deflate", "rgb", {"-c", "zip", "-r", "4"}, 150},
      {"packbits", "rgb", {"-c", "packbits"}, 150},
      {"jpeg", "rgb", {"-c", "jpeg", "-r", "16"}, 150},
      {"strips", "rgb", {"-r", "7"}, 150},
      {"tiles", "rgb", {"-t", "-w", "16", "-l", "16"}, 150},
      {"big-endian", "rgb", {"-B", "-r", "9"}, 150},
      {"g3", "bw", {"-c", "g3:2d"}, 150},
      {"g4", "bw", {"-c", "g4"}, 150},
      {"centimetres", "grey", {"-c", "none"}, 150},  // 59 per cm is 149.86 per inch
  };
  // SCOPED_TRACE labels every failure in this pass with the variant's name.
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    std::vector<std::string> argv = {"tiffcp"};
    argv.insert(argv.end(), v.options.begin(), v.options.end());
    argv.push_back("@" + v.source + ".tiff");
    argv.push_back("@" + v.name + ".out.tiff");
    RunTool(dir, argv);
    const std::filesystem::path file = dir / (v.name + ".out.tiff");
    const std::string bytes = testenv::ReadFile(file);
    // tiffinfo's view of the same file is the oracle that each reader value is compared against.
    const TiffInfo oracle = ReadTiffInfo(file);

    TPDFTIFF tiff;
    // -1 asks for every page; each file written here has one.
    tiff.LoadFromString(bytes, -1);
    ASSERT_TRUE(tiff.ValidTIFF());
    ASSERT_EQ(tiff.PageCount(), 1);
    // Expected false for every variant, the JPEG one included.
    EXPECT_FALSE(tiff.HasJPEGTags());
    TTIFFPage page;
    ASSERT_TRUE(tiff.GetPage(1, page));
    EXPECT_EQ(std::to_string(page.Width), oracle.fields.at("Image Width"));
    EXPECT_EQ(std::to_string(page.Height), oracle.fields.at("Image Length"));
    EXPECT_EQ(std::to_string(page.BitsPerSample), oracle.fields.at("Bits/Sample"));
    EXPECT_EQ(std::to_string(page.SamplesPerPixel), oracle.fields.at("Samples/Pixel"));
    TTIFFCompression expected = CompressionNamed(oracle.fields.at("Compression Scheme"));
    // The table maps "CCITT Group 3" to the 1-D kind, but the g3:2d options ask for 2-D coding,
    // which the reader reports as ttCCITT32d.
    if (v.name == "g3") expected = TTIFFCompression::ttCCITT32d;  // its options say 2-D
    EXPECT_EQ(page.Compression, expected);
    // The centimetre source also expects 150, because 59 per cm is 149.86 per inch and the reader
    // rounds it to 150.
    EXPECT_EQ(page.XRes, v.dpi);
    EXPECT_EQ(page.YRes, v.dpi);
    // A page counts as tiled exactly when tiffinfo printed a Tile Width field.
    EXPECT_EQ(page.StripsAreTiles, oracle.fields.count("Tile Width") == 1);
    if (page.StripsAreTiles) {
      EXPECT_EQ(std::to_string(page.ColumnsPerTile), oracle.fields.at("Tile Width"));
    } else {
      EXPECT_EQ(std::to_string(page.RowsPerStrip), oracle.fields.at("Rows/Strip"));
    }

    // The strip lists must line up one to one, in the order tiffinfo prints them.
    ASSERT_EQ(page.Strips.size(), oracle.strips.size());
    for (size_t k = 0; k < page.Strips.size(); ++k) {
      const auto [offset, count] = oracle.strips[k];
      if (page.Compression != TTIFFCompression::ttJPEG) {
        // A strip that is not JPEG is the file's bytes at the listed offset and count, unchanged.
        EXPECT_EQ(page.Strips[k], bytes.substr(offset, count)) << "strip " << k;
        continue;
      }
      // The tables go in front of each strip's own data, which ends the same.
      EXPECT_TRUE(page.Strips[k].ends_with(bytes.substr(offset + 2, count - 2))) << "strip " << k;
      // Each JPEG strip is written to its own file and decoded by djpeg, which checks that it
      // stands alone as a picture.
      const std::string name = v.name + std::to_string(k) + ".jpg";
      testenv::WriteFile(dir / name, page.Strips[k]);
      const auto decoded = testenv::RunCommand({"djpeg", "-pnm", (dir / name).string()});
      ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
      // The last strip holds only the rows left. With 16 rows per strip and 30 rows, strip 0 has
      // min(16, 30) = 16 rows and strip 1 has min(16, 14) = 14.
      const int32_t rows =
          std::min(page.RowsPerStrip, page.Height - static_cast<int32_t>(k) * page.RowsPerStrip);
      // For colour, djpeg -pnm writes a binary PPM whose header gives width 40, the strip's rows
      // and a maximum of 255.
      EXPECT_TRUE(decoded.output.starts_with("P6\n40 " + std::to_string(rows) + "\n255\n")) << "strip " << k;
    }
  }
}

// tiffcp joins three files into one file of three pages, where page k is 10k by 5k. The reader
// loads it from disk and must give each page its own size.
TEST(TIFFToolsTest, PagesOfAMultiPageFile) {
  REQUIRE_TOOL("convert");
  REQUIRE_TOOL("tiffcp");
  testenv::ScratchDir dir;
  for (int k = 1; k <= 3; ++k) {
    RunTool(dir, {"convert", "-size", std::to_string(10 * k) + "x" + std::to_string(5 * k),
                  "gradient:", "-depth", "8", "@p" + std::to_string(k) + ".tiff"});
  }
  RunTool(dir, {"tiffcp", "@p1.tiff", "@p2.tiff", "@p3.tiff", "@all.tiff"});
  TPDFTIFF tiff;
  tiff.LoadFromFile(WideFromPath(dir / "all.tiff"));
  ASSERT_EQ(tiff.PageCount(), 3);
  for (int32_t k = 1; k <= 3; ++k) {
    TTIFFPage page;
    ASSERT_TRUE(tiff.GetPage(k, page));
    EXPECT_EQ(page.Width, 10 * k);
    EXPECT_EQ(page.Height, 5 * k);
  }
  // A file that cannot be opened raises EFCreateError.
  EXPECT_THROW(tiff.LoadFromFile(WideFromPath(dir / "missing.tiff")), EFCreateError);
  // The wanted page is zero-based, as PagesOfTheChain shows, so 1 loads only the second page. That
  // page then stands alone as page 1 and is 20 wide.
  tiff.LoadFromString(testenv::ReadFile(dir / "all.tiff"), 1);
  TTIFFPage second;
  ASSERT_EQ(tiff.PageCount(), 1);
  tiff.GetPage(1, second);
  EXPECT_EQ(second.Width, 20);
}

}  // namespace
}  // namespace zenta
