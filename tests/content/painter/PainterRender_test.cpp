// Pages drawn by the painter, written to files and read back by real readers: qpdf checks the
// file, pdftotext places the words, pdftoppm renders pixels, mutool traces colour, opacity and
// transformation.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <regex>

#include "engine/content/images/TPDFImage.h"
#include "tests/content/painter/PainterTestSupport.h"
#include "tests/support/PdfOracles.h"

namespace {

using paintertest::PageDescription;
using paintertest::PainterTest;

// Side of the square test page in points. The readers measure y down from the top, so expectations
// convert with kPage - y.
constexpr double kPage = 300;

// Reads the space-separated numbers at the start of text with from_chars and stops at the first
// thing that is not one. For example, "0 0.5 1" gives {0, 0.5, 1} and "1,5" gives {1}.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> values;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    while (at < end && *at == ' ') ++at;
    double value = 0;
    auto result = std::from_chars(at, end, value);
    if (result.ec != std::errc()) break;
    values.push_back(value);
    at = result.ptr;
  }
  return values;
}

class PainterRenderTest : public PainterTest {
 protected:
  // Registers the opacity state and image name for the stream check. The page maps FCourier to the
  // standard Courier and gives GS50 an opacity of 0.5.
  void SetUp() override {
    PainterTest::SetUp();
    resources.extgstates = {"GS50"};
    resources.xobjects = {"Im1"};
    page.width = page.height = kPage;
    page.fonts["FCourier"] = "Courier";
    page.opacities["GS50"] = 0.5;
  }
  // Writes the painter's stream so far as the page content into the scratch directory. The qpdf
  // check is an EXPECT, so a failing file still reaches the reader under test.
  std::filesystem::path Write(const std::string& name) {
    page.content = painter.GetSource();
    const auto file = dir / name;
    paintertest::WritePage(file, page);
    const auto check = pdforacle::QpdfCheck(file);
    EXPECT_TRUE(check.ok) << check.output;
    return file;
  }
  testenv::ScratchDir dir;
  PageDescription page;
  std::unique_ptr<zenta::TPDFFont> courier = paintertest::Courier();
};

// A word's box as pdftotext reports it, in points, with y growing downward from the page top.
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
};

// Runs pdftotext -bbox to standard output and takes each word element in the order printed; group
// 5 is the text and groups 1 to 4 are the box.
std::vector<Word> Words(const std::filesystem::path& file) {
  const auto run = testenv::RunCommand({"pdftotext", "-bbox", file.string(), "-"});
  std::vector<Word> words;
  const std::regex pattern(
      R"re(<word xMin="([^"]+)" yMin="([^"]+)" xMax="([^"]+)" yMax="([^"]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(run.output.begin(), run.output.end(), pattern), end; it != end; ++it) {
    words.push_back(
        {(*it)[5], Numbers((*it)[1])[0], Numbers((*it)[2])[0], Numbers((*it)[3])[0], Numbers((*it)[4])[0]});
  }
  return words;
}

TEST_F(PainterRenderTest, TextLandsWhereItsWidthAndMetricsSay) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  struct Case {
    const char* text;
    zenta::TPDFAlignment align;
    double x, y, size;
  } cases[] = {{"Left", zenta::TPDFAlignment::paLeft, 20, 250, 20},
               {"Centred", zenta::TPDFAlignment::paCenter, 150, 180, 14},
               {"Right", zenta::TPDFAlignment::paRight, 280, 100, 30}};
  for (const Case& c : cases) {
    painter.SelectFont(courier.get(), c.size);
    painter.TextAlign = c.align;
    painter.DrawWideText(c.x, c.y, std::u16string(c.text, c.text + std::strlen(c.text)));
  }
  const auto words = Words(Write("text.pdf"));
  ASSERT_EQ(words.size(), 3u);
  // Words are matched to cases by index, so the three must come back in drawing order, which here
  // is also top to bottom.
  for (size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    // Every Courier glyph is 600/1000 em wide. Left at size 20 is 4 * 600 * 20 / 1000 = 48 wide;
    // Centred at 14 is 58.8 wide and starts at 150 - 29.4 = 120.6.
    const double width = std::strlen(c.text) * 600 * c.size / 1000;
    const double left = c.align == zenta::TPDFAlignment::paLeft     ? c.x
                        : c.align == zenta::TPDFAlignment::paCenter ? c.x - width / 2
                                                                    : c.x - width;
    EXPECT_EQ(words[i].text, c.text);
    EXPECT_NEAR(words[i].xMin, left, 0.5) << c.text;
    EXPECT_NEAR(words[i].xMax, left + width, 0.5) << c.text;
    // pdftotext boxes a word from the font's ascent to its descent (Courier: 629, -157).
    EXPECT_NEAR(words[i].yMin, kPage - (c.y + 0.629 * c.size), 0.5) << c.text;
    // For Left, yMin = 300 - (250 + 0.629 * 20) = 37.42 and yMax = 300 - (250 - 0.157 * 20) =
    // 53.14.
    EXPECT_NEAR(words[i].yMax, kPage - (c.y - 0.157 * c.size), 0.5) << c.text;
  }
}

// A justified column: every line but the last reaches the right edge, by word spacing on the
// spaces PDF stretches.
TEST_F(PainterRenderTest, JustifiedColumnReachesBothEdges) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  painter.SelectFont(courier.get(), 10);
  painter.TextAlign = zenta::TPDFAlignment::paJustified;
  // A column 150 wide starting at x 40, so every full line must end at 190.
  painter.DrawWrappedWideText(40, 250, 150, u"one two three four five six seven eight nine ten eleven twelve",
                              u"");
  const auto words = Words(Write("column.pdf"));
  ASSERT_GE(words.size(), 12u);
  std::map<int, std::pair<double, double>> lines;  // baseline row -> leftmost, rightmost
  for (const Word& word : words) {
    // Words of one line share a baseline and size, so their rounded yMax groups them. try_emplace
    // seeds a new row with the word's own extent.
    auto [it, fresh] = lines.try_emplace(static_cast<int>(std::lround(word.yMax)), word.xMin, word.xMax);
    it->second.first = std::min(it->second.first, word.xMin);
    it->second.second = std::max(it->second.second, word.xMax);
  }
  ASSERT_GE(lines.size(), 3u);
  // The map runs by ascending yMax, which is top to bottom on the page, so the last entry is the
  // ragged last line.
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    EXPECT_NEAR(it->second.first, 40, 0.5);
    if (std::next(it) != lines.end()) {
      EXPECT_NEAR(it->second.second, 190, 0.5) << it->first;
    } else {
      // The bound is below 189 rather than 190 - 0.5, so a last line stretched to the edge fails.
      EXPECT_LT(it->second.second, 189);
    }
  }
}

// The watermark's way: colour, an opacity state and a turned text, at several angles.
TEST_F(PainterRenderTest, RotatedTextCarriesColourOpacityAndTransform) {
  REQUIRE_TOOL("mutool");
  REQUIRE_TOOL("qpdf");
  const double angles[] = {0, 30, 90, 180, -45};
  painter.SelectFont(courier.get(), 24);
  painter.SetTextColor(0, 0.5, 1);
  painter.SetGS("GS50");
  for (double angle : angles) painter.DrawRotatedWideText(150, 150, angle, u"Mark");
  const auto trace = testenv::RunCommand({"mutool", "trace", Write("turned.pdf").string()});
  // Captures colour, alpha and transform of each fill_text element, expecting one per drawn angle;
  // GS50's opacity appears as alpha.
  const std::regex pattern(
      R"re(<fill_text colorspace="DeviceRGB" color="([^"]+)" alpha="([^"]+)"[^>]* transform="([^"]+)">)re");
  std::vector<std::smatch> texts;
  for (std::sregex_iterator it(trace.output.begin(), trace.output.end(), pattern), end; it != end; ++it) {
    texts.push_back(*it);
  }
  ASSERT_EQ(texts.size(), std::size(angles)) << trace.output;
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(Numbers(texts[i][1]), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(Numbers(texts[i][2]), std::vector<double>{0.5});
    // The turn [cos, sin, -sin, cos, 150, 150] followed by the flip [1 0 0 -1 0 300] negates
    // entries two and four and maps 150 to 300 - 150. At 90 degrees that gives [0, -1, -1, 0, 150,
    // 150].
    const double a = angles[i] * M_PI / 180;
    // The page's flip applied to the turn about (150, 150).
    const std::vector<double> expected = {std::cos(a),  -std::sin(a), -std::sin(a),
                                          -std::cos(a), 150,          kPage - 150};
    const auto got = Numbers(texts[i][3]);
    ASSERT_EQ(got.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[k], expected[k], 1e-6) << angles[i] << " entry " << k;
  }
}

TEST_F(PainterRenderTest, HalfOpaqueRedOverWhite) {
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("qpdf");
  painter.SetGS("GS50");
  painter.SetFillColor(1, 0, 0);
  painter.HideLineProperties();
  painter.SetFillColor(1, 0, 0);
  // The y given is the top, so the square spans x and y 100 to 200. Red at half opacity over white
  // renders as about (255, 128, 128); the points 10 left and 5 above stay white.
  painter.Rectangle(100, 200, 100, 100, true, false);
  const auto raster = paintertest::RenderColor(Write("alpha.pdf"));
  ASSERT_GT(raster.width, 0);
  const auto inside = raster.At(150, 150, kPage);
  EXPECT_EQ(inside[0], 255);
  EXPECT_NEAR(inside[1], 128, 2);
  EXPECT_NEAR(inside[2], 128, 2);
  EXPECT_EQ(raster.At(90, 150, kPage), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(raster.At(150, 205, kPage), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(PainterRenderTest, ShapesAndLinesAtTheirCoordinates) {
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("qpdf");
  painter.SetFillColor(0, 0, 0);
  // Circle of radius 20 at (50, 250). The point (66, 266) is 22.6 from the centre, so it is
  // outside the circle yet inside its bounding square.
  painter.Circle(50, 250, 20, true, false);
  painter.Arc(150, 250, 30, 0, 90, true, true, false, false);  // the top-right quarter
  painter.SetLineWidth(6);
  painter.SetLineDash(10, 10);
  // With dashes of 10 on and 10 off from x 20, ink covers 20 to 30 and 40 to 50, with a gap from
  // 30 to 40. Width 6 spans y 147 to 153, so y 155 is clear.
  painter.DrawLine(20, 150, 120, 150);
  painter.SetLineDash(0, 0);
  painter.SelectFont(courier.get(), 20);
  painter.TextUnderline = zenta::TPDFUnderlineStyle::usSingle;
  painter.SetUnderlineWidth(2);
  // At size 20 the underline sits 2.5 below baseline 100 and, being 2 wide, covers 96.5 to 98.5.
  // The strike-out sits 6 above baseline 50.
  painter.DrawWideText(150, 100, u"     ");  // blanks: only the line shows
  painter.TextUnderline = zenta::TPDFUnderlineStyle::usStrikeout;
  painter.DrawWideText(150, 50, u"     ");
  const auto raster = paintertest::RenderColor(Write("shapes.pdf"));
  ASSERT_GT(raster.width, 0);
  auto dark = [&](double x, double y) { return raster.At(x, y, kPage)[0] < 64; };
  auto white = [&](double x, double y) { return raster.At(x, y, kPage)[0] > 240; };
  EXPECT_TRUE(dark(50, 250));
  EXPECT_TRUE(dark(50, 268));
  EXPECT_TRUE(white(66, 266));  // outside the circle, inside its square
  // The pie runs clockwise from 0 degrees at the top to 90 at the right. (165, 265) is 21.2 from
  // (150, 250) and inside it; the other two points lie in the neighbouring quarters.
  EXPECT_TRUE(dark(165, 265));
  EXPECT_TRUE(white(135, 265));
  EXPECT_TRUE(white(165, 235));
  EXPECT_TRUE(dark(25, 150));   // first dash
  EXPECT_TRUE(white(35, 150));  // first gap
  EXPECT_TRUE(dark(45, 150));
  EXPECT_TRUE(white(25, 155));
  EXPECT_TRUE(dark(180, 97.5));  // underline: 1/8 of the size below the baseline
  EXPECT_TRUE(white(180, 101));
  EXPECT_TRUE(dark(180, 56));  // strike-out: 0.3 of the size above the baseline
  EXPECT_TRUE(white(180, 50));
}

TEST_F(PainterRenderTest, JpegFillsItsRectangle) {
  REQUIRE_TOOL("gs");
  REQUIRE_TOOL("pdfimages");
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("qpdf");
  const auto jpegFile = dir / "blue.jpg";
  // Ghostscript writes a 40 by 20 pixel JPEG at 72 dpi, filled solid blue.
  const auto made =
      testenv::RunCommand({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=jpeg", "-g40x20", "-r72",
                           "-o", jpegFile.string(), "-c", "0 0 1 setrgbcolor 0 0 40 20 rectfill showpage"});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  // The page embeds those bytes as Im1, with the image's pixel width and height.
  page.images["Im1"] = {testenv::ReadFile(jpegFile), 40, 20};
  zenta::TPDFImage image("Im1");
  image.FImageType = zenta::TPDFImageType::itJPEG;
  // Covers x 100 to 180 and y 160 to 200. The checks below probe 2 points beyond each edge, and
  // JPEG loss is why blue is tested by thresholds.
  painter.DrawImage(image, 100, 200, 80, 40);
  const auto file = Write("jpeg.pdf");
  const auto list = testenv::RunCommand({"pdfimages", "-list", file.string()});
  EXPECT_NE(list.output.find("jpeg"), std::string::npos) << list.output;
  const auto raster = paintertest::RenderColor(file);
  ASSERT_GT(raster.width, 0);
  const auto inside = raster.At(140, 180, kPage);
  EXPECT_LT(inside[0], 40);
  EXPECT_GT(inside[2], 200);
  for (auto [x, y] : {std::pair{98.0, 180.0}, {182.0, 180.0}, {140.0, 202.0}, {140.0, 158.0}}) {
    EXPECT_EQ(raster.At(x, y, kPage), (std::array<int, 3>{255, 255, 255})) << x << "," << y;
  }
}

}  // namespace
