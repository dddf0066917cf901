// Image and XObject placements.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/content/images/TPDFImage.h"
#include "tests/content/painter/PainterTestSupport.h"

namespace {

using paintertest::PainterTest;
using zenta::TPDFImage;
using zenta::TPDFImageType;
using zenta::TPDFPainter;

// One placement case: the drawing step runs on a cleared painter set to four decimals, and
// expected is the whole stream it must leave.
struct ImageCase {
  const char* name;
  std::function<void(TPDFPainter&)> draw;
  std::string expected;
};

class PainterImageTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    // Every name a case below sends to Do is listed, so the well-formedness check in the loop can
    // accept each placement.
    resources.xobjects = {"Im1", "Emf", "Mask", "Page", "Form", "PS"};
    // A JPEG image with an RGB image dictionary; the second case shows that a pending fill colour
    // is not written for it.
    jpeg.FImageType = TPDFImageType::itJPEG;
    jpeg.FImageDictionary = zenta::PDFCast<zenta::TPDFDictionary>(
        arena.Decode("<< /Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    emf.FImageType = TPDFImageType::itEMF;
    // A stencil mask paints in the current fill colour, so its cases expect rg before Do.
    mask.FImageDictionary =
        zenta::PDFCast<zenta::TPDFDictionary>(arena.Decode("<< /ImageMask true /Decode [1 0] >>"));
  }
  zenta::TPDFStructure arena;
  TPDFImage jpeg{"Im1"};
  TPDFImage emf{"Emf"};
  TPDFImage mask{"Mask"};
};

TEST_F(PainterImageTest, PlacementsGolden) {
  // Scaling 600 by 800 into 300 by 400 gives 0.5, written as 5 then 0.1. The offsets 10, 20 shrink
  // to 5, 10, so the origin is (10 - 5, 500 - 400 - 10) = (5, 90).
  zenta::TPDFCapturedPage page;
  page.XObjectName = "Page";
  page.OriginalWidth = 600;
  page.OriginalHeight = 800;
  page.XOffset = 10;
  page.YOffset = 20;
  // Same placement with zero original width, used by the case that must draw nothing.
  zenta::TPDFCapturedPage empty = page;
  empty.OriginalWidth = 0;
  // Worked example for the first case: a 200 by 100 image whose top is at 700 gets its lower edge
  // at 700 - 100 = 600, hence 200 0 0 100 50 600 cm.
  const ImageCase cases[] = {
      {"JPEG into its rectangle", [&](TPDFPainter& p) { p.DrawImage(jpeg, 50, 700, 200, 100); },
       "q\n200 0 0 100 50 600 cm\n/Im1 Do\nQ\n"},
      {"JPEG writes no colour",
       [&](TPDFPainter& p) {
         p.SetFillColor(1, 0, 0);
         p.DrawImage(jpeg, 0, 10, 10, 10);
       },
       "q\n10 0 0 10 0 0 cm\n/Im1 Do\nQ\n"},
      {"EMF keeps its aspect",
       [&](TPDFPainter& p) {
         // A 300 by 100 box holds a 100 by 100 square at its bottom, at y 400 - 100 = 300. A 100
         // by 300 box puts the square at 400 - 300 = 100.
         p.DrawImage(emf, 5, 400, 300, 100);
         p.DrawImage(emf, 5, 400, 100, 300);
       },
       "q\n100 0 0 100 5 300 cm\n/Emf Do\nQ\nq\n100 0 0 100 5 100 cm\n/Emf Do\nQ\n"},
      {"stencil mask paints the pending fill, twice",
       [&](TPDFPainter& p) {
         p.SetFillColor(0, 1, 0);
         // Each mask Do sits in its own q ... Q, and Q restores the fill colour, so the second
         // placement writes 0 1 0 rg again.
         p.DrawImage(mask, 0, 10, 10, 10);
         p.DrawImage(mask, 0, 10, 10, 10);
       },
       "q\n0 1 0 rg\n10 0 0 10 0 0 cm\n/Mask Do\nQ\nq\n0 1 0 rg\n10 0 0 10 0 0 cm\n/Mask Do\nQ\n"},
      {"rotated by zero", [&](TPDFPainter& p) { p.DrawRotatedImage(jpeg, 5, 6, 70, 80, 0); },
       "q\n1 0 0 1  5 6 cm\n70 0 0 80 0 0 cm\n/Im1 Do\nQ\n"},
      {"sheared", [&](TPDFPainter& p) { p.DrawShearedImage(mask, 1, 50, 10, 20, 0.5, 0.25); },
       "q\n1 -0.5 -0.25 1 1 30 cm\n10 0 0 20 0 0 cm\n/Mask Do\nQ\n"},
      {"matrix", [&](TPDFPainter& p) { p.DrawImageMatrix(jpeg, 1, 2, 3, 4, 5, 6); },
       "q\n1 2 3 4 5 6 cm\n/Im1 Do\nQ\n"},
      {"captured page", [&](TPDFPainter& p) { p.DrawXObject(page, 10, 500, 300, 400); },
       "q\n5 0 0 5 5 90 cm\n0.1 0 0 0.1 0 0 cm\n/Page Do\nQ\n"},
      {"named form turned",
       [&](TPDFPainter& p) { p.DrawXObjectAngle("Form", 10, 20, 50, 100, 100, 100, 90); },
       "q\n0 1 -1 0  10 20 cm\n5 0 0 10 0 0 cm\n0.1 0 0 0.1 0 0 cm\n/Form Do\nQ\n"},
      {"PostScript", [&](TPDFPainter& p) { p.DrawPSXObject("PS"); }, "/PS Do\n"},
      {"zero original size and NaN draw nothing",
       [&](TPDFPainter& p) {
         p.DrawXObject(empty, 10, 500, 300, 400);
         p.DrawXObjectAngle("Form", 10, 20, 50, 100, 0, 100, 90);
         p.DrawImage(jpeg, std::nan(""), 1, 1, 1);
         p.DrawRotatedImage(jpeg, 1, 1, 1, 1, INFINITY);
       },
       "\n"},
  };
  for (const ImageCase& c : cases) {
    painter.Clear();
    painter.PDFPrecNum = 4;
    c.draw(painter);
    EXPECT_EQ(Written(), c.expected) << c.name;
    EXPECT_TRUE(contentcheck::WellFormedContent(Written(), resources)) << c.name;
  }
}

}  // namespace
