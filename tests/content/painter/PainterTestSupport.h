#pragma once
// Shared pieces of the painter tests: two fonts, a fixture whose every stream passes the content
// checker, and a one-page file written around a painter's stream for the real readers.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/painter/TPDFPainter.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/ContentStreamChecker.h"
#include "tests/support/TestEnvironment.h"

namespace paintertest {

// The arena of the test fonts; they register no objects, so one arena serves every test.
inline zenta::TPDFStructure& FontArena() {
  static zenta::TPDFStructure arena;
  return arena;
}

// An empty font of that resource name.
inline std::unique_ptr<zenta::TPDFFont> NewFont(const std::string& name) {
  return std::make_unique<zenta::TPDFFont>(FontArena(), name);
}

// Widths[i] is the width of code first + i.
inline void SetWidths(zenta::TPDFFont& font, int first, std::vector<int> widths) {
  font.FirstChar = first;
  font.LastChar = first + static_cast<int>(widths.size()) - 1;
  font.Widths = std::move(widths);
}

// Maps the character to the one-byte code in the font's encoding map.
inline void MapCharacter(zenta::TPDFFont& font, char16_t unit, uint8_t code) {
  font.EncodingCMap().AddMapping(2, unit, {code});
}

// Printable ASCII, each code its own character, every glyph Width wide.
inline void MapAscii(zenta::TPDFFont& font, int width) {
  for (int code = 32; code <= 126; ++code)
    MapCharacter(font, static_cast<char16_t>(code), static_cast<uint8_t>(code));
  SetWidths(font, 32, std::vector<int>(95, width));
}

// A small fixed-width font: 500 wide, ascent 700, descent -200, box -100 -200 900 800.
inline std::unique_ptr<zenta::TPDFFont> FixedFont(const std::string& name = "F1") {
  auto font = NewFont(name);
  font->FFontType = zenta::TPDFFontType::ftStandard;
  MapAscii(*font, 500);
  font->FAscent = 700;
  font->FDescent = -200;
  font->FBound = {-100, 800, 900, -200};
  return font;
}

// The standard Courier as the viewers know it: 600 wide throughout, its metrics row.
inline std::unique_ptr<zenta::TPDFFont> Courier(const std::string& name = "FCourier") {
  auto font = NewFont(name);
  font->FFontName = "Courier";
  font->FFontType = zenta::TPDFFontType::ftStandard;
  MapAscii(*font, 600);
  font->FAscent = 629;
  font->FDescent = -157;
  font->FBound = {-28, 805, 628, -250};
  return font;
}

// Every stream a test leaves in `painter` is checked when the test ends; the names the test uses
// go into `resources`.
class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    painter.PDFPrecNum = 4;
    resources.fonts = {"F1", "FCourier"};
  }
  void TearDown() override {
    if (checkStream) {
      EXPECT_TRUE(contentcheck::WellFormedContent(painter.GetSource(), resources));
    }
  }
  // The stream written since the last Clear, without the line feed GetSource may add.
  std::string Written() { return painter.GetSource(); }

  zenta::TPDFPainter painter;
  contentcheck::Resources resources;
  bool checkStream = true;
};

struct PageImage {
  std::string jpeg;
  int width = 0;
  int height = 0;
};

// One page of width x height points whose content is `content`, with the standard fonts, JPEG
// images and opacity states named; written by the engine's file writer.
struct PageDescription {
  double width = 300;
  double height = 300;
  std::string content;
  std::map<std::string, std::string> fonts;  // resource name -> base font
  std::map<std::string, PageImage> images;   // resource name -> JPEG
  std::map<std::string, double> opacities;   // resource name -> /ca and /CA
};

inline void WritePage(const std::filesystem::path& file, const PageDescription& page) {
  zenta::TMemoryStream out;
  zenta::TDizazPDFWriter writer(out);
  writer.New("1.4");
  std::string fontDict, imageDict, stateDict;
  int next = 5;
  std::vector<std::pair<int, std::string>> extra;
  for (const auto& [name, base] : page.fonts) {
    extra.push_back(
        {next, "<< /Type /Font /Subtype /Type1 /BaseFont /" + base + " /Encoding /WinAnsiEncoding >>"});
    fontDict += "/" + name + " " + std::to_string(next++) + " 0 R ";
  }
  for (const auto& [name, image] : page.images) {
    extra.push_back({next, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                               " /Height " + std::to_string(image.height) +
                               " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                               std::to_string(image.jpeg.size()) + " >>\nstream\n" + image.jpeg +
                               "\nendstream"});
    imageDict += "/" + name + " " + std::to_string(next++) + " 0 R ";
  }
  for (const auto& [name, alpha] : page.opacities) {
    const std::string a = zenta::FormatPDFNumber(alpha, 4);
    extra.push_back({next, "<< /Type /ExtGState /ca " + a + " /CA " + a + " >>"});
    stateDict += "/" + name + " " + std::to_string(next++) + " 0 R ";
  }
  writer.AddObject(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, 0,
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + zenta::FormatPDFNumber(page.width, 4) +
                       " " + zenta::FormatPDFNumber(page.height, 4) + "] /Resources << /Font << " + fontDict +
                       ">> /XObject << " + imageDict + ">> /ExtGState << " + stateDict +
                       ">> >> /Contents 4 0 R >>");
  writer.AddObject(
      4, 0,
      "<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" + page.content + "\nendstream");
  for (const auto& [number, text] : extra) writer.AddObject(number, 0, text);
  zenta::TPDFStructure arena;
  auto* trailer = zenta::PDFCast<zenta::TPDFDictionary>(arena.Decode("<< /Root 1 0 R >>"));
  writer.AddTrailer(trailer, 0);
  testenv::WriteFile(file, out.DataString());
}

// An RGB render at 72 dpi (one pixel per point): rows top to bottom.
struct ColorRaster {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // The pixel under the point (x, y) of a page `pageHeight` points high (origin bottom-left).
  std::array<int, 3> At(double x, double y, double pageHeight) const {
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(pageHeight - y);
    const size_t at =
        (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

// pdftoppm at 72 dpi in colour; an empty raster when the render failed.
inline ColorRaster RenderColor(const std::filesystem::path& file) {
  const std::filesystem::path prefix = file.parent_path() / (file.stem().string() + "-rgb");
  testenv::RunCommand({"pdftoppm", "-r", "72", "-singlefile", file.string(), prefix.string()});
  const std::string ppm = testenv::ReadFile(prefix.string() + ".ppm");
  ColorRaster raster;
  // "P6\n<w> <h>\n255\n" then the bytes.
  size_t pos = 0;
  std::vector<int> header;
  while (header.size() < 3 && pos < ppm.size()) {
    while (pos < ppm.size() && !std::isdigit(static_cast<unsigned char>(ppm[pos]))) ++pos;
    if (pos == 1) {  // the digit of "P6"
      ++pos;
      continue;
    }
    int value = 0;
    while (pos < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[pos])))
      value = value * 10 + (ppm[pos++] - '0');
    header.push_back(value);
  }
  if (header.size() < 3) return raster;
  ++pos;
  raster.width = header[0];
  raster.height = header[1];
  raster.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(pos), ppm.end());
  if (raster.rgb.size() < static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height) * 3)
    raster = {};
  return raster;
}

}  // namespace paintertest
