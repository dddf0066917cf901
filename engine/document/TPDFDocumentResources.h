#pragma once
// The kinds a document's resource registries and catalog settings deal in: graphics states for
// transparency and blend modes, tiling patterns, optional-content groups for printing, page modes
// and layouts, and the name tables that go with them.
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

class TPDFIndRef;

// Resource-name prefixes; each is followed by NewRandomTag.
inline constexpr std::string_view kFontResourcePrefix = "ZentaPDFF";
inline constexpr std::string_view kImageResourcePrefix = "ZentaPDFIm";
inline constexpr std::string_view kGraphicsStateResourcePrefix = "ZentaPDFGS";
inline constexpr std::string_view kTilingPatternResourcePrefix = "ZentaPDFTilingPattern";

// One graphics state per opacity percentage (0..100) in a document.
struct TPDFTransparencyGS {
  int Transparency = 0;
  std::string GSName;
  TPDFIndRef* GS = nullptr;
};

enum class TPDFBlendMode {
  bmNormal,
  bmMultiply,
  bmScreen,
  bmOverlay,
  bmDarken,
  bmLighten,
  bmColorDodge,
  bmColorBurn,
  bmHardLight,
  bmSoftLight,
  bmDifference,
  bmExclusion,
  bmHue,
  bmSaturation,
  bmColor,
  bmLuminosity
};
// The PDF name of a blend mode; a value outside the list gives "Normal".
std::string_view BlendModeName(TPDFBlendMode BlendMode);

struct TPDFBlendModeGS {
  TPDFBlendMode BlendMode = TPDFBlendMode::bmNormal;
  std::string GSName;
  TPDFIndRef* GS = nullptr;
};

// A form XObject turned into a tiling pattern: the caller's name for it, and the resource name and
// reference of the pattern object (nil when the form had no rectangular /BBox).
struct TPDFTilingPattern {
  std::string TilingPatternName;
  std::string CSName;
  TPDFIndRef* CS = nullptr;
};

struct TPDFPrintOCG {
  TPDFIndRef* OCGRef = nullptr;
  bool Printable = false;
};

enum class TPDFPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen, pmUseOC, pmUseAttachments };
enum class TPDFPageLayout {
  plNone,
  plSinglePage,
  plOneColumn,
  plTwoColumnLeft,
  plTwoColumnRight,
  plTwoPageLeft,
  plTwoPageRight
};
// The catalog names of the modes and layouts; plNone has none (empty).
std::string_view PageModeName(TPDFPageMode Mode);
std::string_view PageLayoutName(TPDFPageLayout Layout);
// The name read back: any other or an empty name gives pmUseNone, plNone.
TPDFPageMode PageModeOfName(std::string_view Name);
TPDFPageLayout PageLayoutOfName(std::string_view Name);

// Standard fonts by identifier 0..13 (TPDFStdFont order): the base font name, and the short name
// form fields know them by ("Helv"); empty outside 0..13.
std::string_view StandardFontBaseName(int StdFont);
std::string_view StandardFontFormName(int StdFont);

}  // namespace zenta
