#pragma once
// The settings of one main window, as its settings pages hold them: output path and same-name
// mode, document information, watermark and security. Profiles read and write them, the output
// naming and the finishing of outputs read them. No Qt here: the pages copy their controls into
// this record and back.
#include <array>
#include <string>
#include <string_view>

namespace folivane {

// The same-name modes, in the order of their combo-box items; -1 when none is chosen.
inline constexpr int kSameNameOverwrite = 0;
inline constexpr int kSameNameUnique = 1;
inline constexpr int kSameNameConfirm = 2;
inline constexpr std::array<std::string_view, 3> kSameNameModeTexts = {
    "Overwrite existing file without confirmation", "Use default filename and save to default folder",
    "Confirmation"};

// Units of the watermark offsets, in the order of their combo-box items; -1 when none is chosen.
inline constexpr int kUnitInches = 0;
inline constexpr int kUnitCentimeters = 1;
inline constexpr int kUnitMillimeters = 2;
inline constexpr std::array<std::string_view, 3> kUnitLongNames = {"Inchs", "Centimeters", "Millimeters"};
inline constexpr std::array<std::string_view, 3> kUnitShortNames = {"Inch", "cm", "mm"};

// Font style bits as profiles store them.
inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;
inline constexpr int kFontUnderline = 4;
inline constexpr int kFontStrikeOut = 8;

// The encryption strength buttons; -1 when none is checked.
inline constexpr int kAlgorithm40Bit = 0;
inline constexpr int kAlgorithmAES128 = 1;
inline constexpr int kAlgorithmRC4128 = 2;
// 256-bit AES: no button offers it; the command line's finish asks for it.
inline constexpr int kAlgorithmAES256 = 3;

// The watermark font of the sample label. The colour is a Windows colour value: 0x00BBGGRR.
struct WatermarkFont {
  std::string name = "DejaVu Sans";
  int size = 8;
  int color = 0;
  int charset = 1;  // the default character set
  int style = 0;
  bool operator==(const WatermarkFont&) const = default;
};

struct SettingsValues {
  // General page.
  std::string savePath;
  int sameNameMode = -1;
  bool openFolderWhenDone = false;
  bool addInfo = false;
  std::string title, subject, author, keywords;
  // Watermark page.
  bool addWatermark = false;
  bool textWatermark = false;
  bool imageWatermark = false;
  std::string watermarkText;
  WatermarkFont font;
  std::string imagePath;
  int opacity = 100;  // percent, 0 to 100
  int rotation = 0;   // degrees, -180 to 180
  int offsetUnits = -1;
  double offsetLeft = 0;  // in offsetUnits
  double offsetTop = 0;
  // Security page.
  bool enabledPassword = false;
  bool requireOpenPassword = false;
  std::string openPassword, repeatOpenPassword;
  bool requirePermissionPassword = false;
  std::string permissionPassword, repeatPermissionPassword;
  bool enabledCopy = false;
  bool enabledPrint = false;
  int algorithm = -1;

  bool operator==(const SettingsValues&) const = default;
};

// The ranges of the spin edits.
inline constexpr int kOpacityMin = 0, kOpacityMax = 100;
inline constexpr int kRotationMin = -180, kRotationMax = 180;
inline constexpr int kFontSizeMin = 1, kFontSizeMax = 1638;

// The watermark preview's page: A4 in inches.
inline constexpr double kPageWidthInches = 8.27;
inline constexpr double kPageHeightInches = 11.69;

// The defaults of a new profile, applied over Current: the save path becomes DefaultOutputFolder
// when that folder exists (else it stays), the font keeps its name and character set.
SettingsValues ResetSettings(const SettingsValues& Current, const std::string& DefaultOutputFolder);

}  // namespace folivane
