/*
 * Turns blend modes, page modes, page layouts and standard-font identifiers into their PDF names
 * and back, using fixed name tables indexed by the enum's value. NameAt gives an empty view for
 * any index outside a table, and each caller chooses its own fallback: Normal for blend modes,
 * empty names otherwise. Reading a name back searches the table and falls back to the first value.
 */
#include "engine/document/TPDFDocumentResources.h"

#include <array>

#include "engine/content/fonts/FontDataTables.h"

namespace zenta {
namespace {

// The order must match TPDFBlendMode exactly, because the enum's value is used as the index.
constexpr std::array<std::string_view, 16> kBlendModeNames = {
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken", "Lighten",    "ColorDodge", "ColorBurn",
    "HardLight", "SoftLight", "Difference", "Exclusion", "Hue",    "Saturation", "Color",      "Luminosity"};

constexpr std::array<std::string_view, 6> kPageModeNames = {"UseNone",    "UseOutlines", "UseThumbs",
                                                            "FullScreen", "UseOC",       "UseAttachments"};

// Slot 0 is plNone, which has no catalog name, so it is left empty.
constexpr std::array<std::string_view, 7> kPageLayoutNames = {
    "", "SinglePage", "OneColumn", "TwoColumnLeft", "TwoColumnRight", "TwoPageLeft", "TwoPageRight"};

constexpr std::array<std::string_view, 14> kStandardFontFormNames = {"Cour", "CoBo", "CoBO", "CoOb", "Helv",
                                                                     "HeBo", "HeBO", "HeOb", "Time", "TiBo",
                                                                     "TiIt", "TiBI", "Symb", "ZaDb"};

template <size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& Names, int Index) {
  // A negative index or one at or past N gives an empty view, for example 16 in the blend-mode
  // table.
  return Index >= 0 && static_cast<size_t>(Index) < N ? Names[static_cast<size_t>(Index)]
                                                      : std::string_view();
}

}  // namespace

std::string_view BlendModeName(TPDFBlendMode BlendMode) {
  const std::string_view name = NameAt(kBlendModeNames, static_cast<int>(BlendMode));
  // An empty name only comes from an out-of-range value, and such a value falls back to "Normal".
  return name.empty() ? kBlendModeNames[0] : name;
}

std::string_view PageModeName(TPDFPageMode Mode) { return NameAt(kPageModeNames, static_cast<int>(Mode)); }

std::string_view PageLayoutName(TPDFPageLayout Layout) {
  return NameAt(kPageLayoutNames, static_cast<int>(Layout));
}

TPDFPageMode PageModeOfName(std::string_view Name) {
  for (size_t i = 0; i < kPageModeNames.size(); ++i)
    if (kPageModeNames[i] == Name) return static_cast<TPDFPageMode>(i);
  return TPDFPageMode::pmUseNone;
}

TPDFPageLayout PageLayoutOfName(std::string_view Name) {
  for (size_t i = 1; i < kPageLayoutNames.size(); ++i)
    if (kPageLayoutNames[i] == Name) return static_cast<TPDFPageLayout>(i);
  return TPDFPageLayout::plNone;
}

std::string_view StandardFontBaseName(int StdFont) {
  // The metrics lookup is asked for StdFont + 1, and a missing row gives an empty name.
  const TStandardFontMetrics* row = StandardFontMetrics(StdFont + 1);
  return row != nullptr ? row->BaseFont : std::string_view();
}

std::string_view StandardFontFormName(int StdFont) { return NameAt(kStandardFontFormNames, StdFont); }

}  // namespace zenta
