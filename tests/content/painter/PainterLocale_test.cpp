// The painter's numbers do not follow the locale: a page drawn under a locale whose decimal mark is
// a comma is byte for byte the page drawn under "C".
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "engine/content/images/TPDFImage.h"
#include "tests/content/painter/PainterTestSupport.h"

namespace {

// The stream, and the state text after it.
std::pair<std::string, std::string> DrawEverything(zenta::TPDFFont* font) {
  zenta::TPDFImage image("Im1");
  zenta::TPDFPainter painter;
  painter.PDFPrecNum = 4;
  painter.SelectFont(font, 12.5);
  painter.SetTextColor(0.25, 0.5, 0.75);
  painter.SetTextCharSpacing(0.5);
  painter.TextUnderline = zenta::TPDFUnderlineStyle::usSingle;
  painter.DrawRotatedWideText(10.5, 20.25, 33.3, u"Tilted");
  painter.TextAlign = zenta::TPDFAlignment::paCenter;
  painter.DrawWideText(100.125, 50.5, u"Centred");
  painter.SetLineWidth(0.75);
  painter.SetLineDash(1.5, 2.5);
  painter.Arc(50.5, 50.5, 12.25, 10.5, 200.75, true, true, true, false);
  painter.EllipticArc(80.5, 80.5, 20.5, 10.25, 30, 300, false, false, true, false);
  painter.DrawRotatedImage(image, 1.5, 2.5, 30.5, 40.5, 12.5);
  const std::string state = painter.GetState();
  painter.SetState(state);
  painter.Rectangle(0.5, 10.5, 5.5, 5.5, true, true);
  return {painter.GetSource(), state};
}

TEST(PainterLocale, CommaLocaleChangesNoByte) {
  const char* comma = "de_DE.UTF-8";
  auto font = paintertest::Courier();
  const auto plain = DrawEverything(font.get());
  if (std::setlocale(LC_ALL, comma) == nullptr) {
    if (testenv::UnderCI()) FAIL() << "locale missing: " << comma << " (scripts/install-deps.sh makes it)";
    GTEST_SKIP() << "locale not installed: " << comma;
  }
  const std::locale kept = std::locale::global(std::locale(comma));
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  const auto underComma = DrawEverything(font.get());
  std::locale::global(kept);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(underComma, plain);
  EXPECT_TRUE(contentcheck::WellFormedContent(plain.first, {{"FCourier"}, {"Im1"}, {}}));
}

}  // namespace
