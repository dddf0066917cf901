// Offset units and the preview's measures.
#include <gtest/gtest.h>

#include "app/core/OffsetUnits.h"
#include "app/core/PreviewGeometry.h"
#include "app/core/SettingsValues.h"

namespace folivane {
namespace {

// Offsets convert at 25.39 mm to the inch. So 25.39 mm and 2.539 cm each give 1 inch, and inches
// pass through unchanged. OffsetMaximum gives a page measure in the chosen unit; for example, the
// 8.27-inch width becomes 8.27 × 25.39 in millimetres.
TEST(OffsetUnits, ConversionsUse2539MillimetresToTheInch) {
  EXPECT_DOUBLE_EQ(OffsetToInches(25.39, kUnitMillimeters), 1);
  EXPECT_DOUBLE_EQ(OffsetToInches(2.539, kUnitCentimeters), 1);
  EXPECT_DOUBLE_EQ(OffsetToInches(1.5, kUnitInches), 1.5);
  EXPECT_DOUBLE_EQ(OffsetFromInches(1, kUnitMillimeters), 25.39);
  EXPECT_DOUBLE_EQ(OffsetFromInches(1, kUnitCentimeters), 2.539);
  EXPECT_DOUBLE_EQ(OffsetMaximum(kPageWidthInches, kUnitMillimeters), 8.27 * 25.39);
  EXPECT_DOUBLE_EQ(OffsetMaximum(kPageHeightInches, kUnitInches), 11.69);
  // A unit that matches none of the constants, here -1, converts like inches: 7 comes back as 7.
  EXPECT_DOUBLE_EQ(OffsetToInches(7, -1), 7);
}

TEST(PreviewGeometry, OffsetsInSketchPixels) {
  const struct {
    int unit;
    double left, top;
    int defaultY, x, y;
  } cases[] = {
      {kUnitInches, 0, 0, 11, 0, 11},            // the top edge: one text height down
      {kUnitInches, 8.27, 11.69, 11, 199, 268},  // the far edges
      {kUnitInches, 1, 2, 0, 24, 46},            // 24.06 and 45.85
      {kUnitMillimeters, 25.39, 50.78, 0, 24, 46},
      {kUnitCentimeters, 2.539, 5.078, 0, 24, 46},
      {kUnitInches, 0.02, 0.001, 7, 0, 7},  // y rounds to 0
  };
  for (const auto& c : cases) {
    const PreviewPoint p = OffsetToPreviewPixels(c.unit, c.left, c.top, c.defaultY);
    EXPECT_EQ(p.x, c.x) << c.unit << " " << c.left;
    EXPECT_EQ(p.y, c.y) << c.unit << " " << c.top;
  }
  EXPECT_DOUBLE_EQ(PreviewScale(), 268 / 1122.24);
}

// The font keeps its name and character set (238), while its size returns to 8 and its other
// fields to 0. The other settings return to their defaults. The second argument can replace
// savePath: "/" does, and the missing folder does not.
TEST(SettingsValues, ResetKeepsTheFontNameAndCharacterSet) {
  SettingsValues current;
  current.savePath = "/kept";
  current.font = {"Liberation Sans", 40, 0xFF, 238, kFontBold};
  current.addWatermark = true;
  current.algorithm = kAlgorithmAES128;
  const SettingsValues reset = ResetSettings(current, "/no/such/folder/");
  EXPECT_EQ(reset.savePath, "/kept");
  EXPECT_EQ(reset.font, (WatermarkFont{"Liberation Sans", 8, 0, 238, 0}));
  EXPECT_EQ(reset.sameNameMode, kSameNameOverwrite);
  EXPECT_TRUE(reset.openFolderWhenDone);
  EXPECT_FALSE(reset.addWatermark);
  EXPECT_EQ(reset.algorithm, -1);
  EXPECT_EQ(reset.offsetUnits, kUnitInches);
  EXPECT_EQ(ResetSettings(current, "/").savePath, "/");
}

}  // namespace
}  // namespace folivane
