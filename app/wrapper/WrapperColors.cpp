/*
 * Turns the colour values the profiles store into 0x00BBGGRR and into 0..1 components, and names
 * into values. A value whose top byte is one of the two flags is a system colour: its low three
 * bytes index kSystemColors, and kSystemColorNames shares that index, so SystemColorByName yields
 * values ColorToRGB can resolve. ColorComponents goes through ColorToRGB, so none, default and
 * system colours resolve the same way in both.
 */
#include "app/wrapper/WrapperColors.h"

namespace folivane {
namespace {

constexpr TColorValue kSystemColorFlag = 0x80000000;
// Each flag is compared with the whole top byte, so 0x81000000 is neither form and ColorToRGB
// keeps only its low three bytes.
constexpr TColorValue kSystemColorFlagNewer = 0xFF000000;

// Red goes in the low byte: RGB(0, 120, 215) is 0x00D77800.
constexpr TColorValue RGB(uint32_t Red, uint32_t Green, uint32_t Blue) {
  return Red | Green << 8 | Blue << 16;
}

// The default system colours by index: scroll bar, desktop, active caption, inactive caption,
// menu, window, window frame, menu text, window text, caption text, active border, inactive
// border, application workspace, highlight, highlighted text, button face, button shadow, grey
// text, button text, inactive caption text, button highlight, 3-D dark shadow, 3-D light, tooltip
// text, tooltip background, (unused), hot-tracked item, active and inactive caption gradients,
// menu highlight, menu bar.
constexpr TColorValue kSystemColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};

// The names of the same colours, in the same order ("" where the index has none).
constexpr std::string_view kSystemColorNames[] = {"clScrollBar",
                                                  "clBackground",
                                                  "clActiveCaption",
                                                  "clInactiveCaption",
                                                  "clMenu",
                                                  "clWindow",
                                                  "clWindowFrame",
                                                  "clMenuText",
                                                  "clWindowText",
                                                  "clCaptionText",
                                                  "clActiveBorder",
                                                  "clInactiveBorder",
                                                  "clAppWorkSpace",
                                                  "clHighlight",
                                                  "clHighlightText",
                                                  "clBtnFace",
                                                  "clBtnShadow",
                                                  "clGrayText",
                                                  "clBtnText",
                                                  "clInactiveCaptionText",
                                                  "clBtnHighlight",
                                                  "cl3DDkShadow",
                                                  "cl3DLight",
                                                  "clInfoText",
                                                  "clInfoBk",
                                                  "",
                                                  "clHotLight",
                                                  "clGradientActiveCaption",
                                                  "clGradientInactiveCaption",
                                                  "clMenuHighlight",
                                                  "clMenuBar"};
// Keeps both tables on the same index, so adding an entry to only one of them stops the build.
static_assert(std::size(kSystemColorNames) == std::size(kSystemColors));

// Only the top byte decides: kColorNone (top byte 0x1F) and kColorDefault (0x20) are not system
// colours, and kColorWindowText (0x80000008) is.
bool HasSystemFlag(TColorValue Color) {
  const TColorValue flag = Color & 0xFF000000;
  return flag == kSystemColorFlag || flag == kSystemColorFlagNewer;
}

// Only ASCII A to Z are folded; every other byte must match exactly.
bool SameNameIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(A[i]) != lower(B[i])) return false;
  }
  return true;
}

}  // namespace

TColorValue ColorToRGB(TColorValue Color) {
  // Needed before the masking below: without it kColorNone would come out as 0x00FFFFFF, white,
  // instead of black.
  if (Color == kColorNone || Color == kColorDefault) return 0;
  if (HasSystemFlag(Color)) {
    const TColorValue index = Color & 0x00FFFFFF;
    // The table has 31 entries, so 0x80000008 and 0xFF000008 both give entry 8, black, while
    // 0x8000001F (index 31) gives 0.
    return index < std::size(kSystemColors) ? kSystemColors[index] : 0;
  }
  return Color & 0x00FFFFFF;
}

bool IsSystemColor(TColorValue Color) {
  // Index 25, the unused entry with no name, still counts as a system colour here.
  return HasSystemFlag(Color) && (Color & 0x00FFFFFF) < std::size(kSystemColors);
}

std::optional<TColorValue> SystemColorByName(std::string_view Name) {
  // Without this check an empty name would match the "" at index 25 and return 0x80000019.
  if (Name.empty()) return std::nullopt;
  for (size_t i = 0; i < std::size(kSystemColorNames); ++i)
    if (SameNameIgnoringCase(Name, kSystemColorNames[i]))
      return kSystemColorFlag + static_cast<TColorValue>(i);
  return std::nullopt;
}

std::array<double, 3> ColorComponents(TColorValue Color) {
  const TColorValue rgb = ColorToRGB(Color);
  // Takes the bytes from the low end, red first: 0x00D77800 gives 0, 120/255 and 215/255.
  return {static_cast<double>(rgb & 0xFF) / 255.0, static_cast<double>((rgb >> 8) & 0xFF) / 255.0,
          static_cast<double>((rgb >> 16) & 0xFF) / 255.0};
}

}  // namespace folivane
