#pragma once
// Finishing an output file: its document information, a text or picture watermark on every page
// and its protection, as the window's settings say, then saved over itself. The settings are a
// snapshot taken when the run starts; the worker reads nothing else.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/SettingsValues.h"
#include "app/wrapper/WatermarkFontPlan.h"
#include "app/wrapper/WrapperTypes.h"

namespace folivane {

class TPDFLibrary;

struct FinishSettings {
  SettingsValues values;
  double leftInches = 0;  // the watermark's offsets from the page's top-left corner
  double topInches = 0;
  std::string picture;  // the watermark picture as JPEG data
  // How the text watermark's font is added, decided before the run; planned per output when not.
  std::optional<TWatermarkFontPlan> textFont;
};

// Why Password cannot protect at Strength, in a sentence that says which characters each
// strength on offer takes (256-bit AES only where OffersAES256: no window offers it); empty when
// it can (TPDFLibrary::StrengthTakesPassword). Purpose: "open" for the password to open the
// document, "edit" for the one to edit it.
std::string PasswordStrengthProblem(std::string_view Purpose, const std::string& Password,
                                    TPDFEncryptStrength Strength, bool OffersAES256 = false);
// PasswordStrengthProblem for each password the settings protect with; empty when they protect
// with none.
std::string ProtectionPasswordProblem(const SettingsValues& Values, bool OffersAES256 = false);

// Why the settings cannot finish outputs, in a sentence for the user; empty when they can. Checked
// before a run: a checked password box whose password is empty or whose repeat differs, or holds
// a character the strength cannot store, a text watermark whose font cannot be found, a picture
// watermark without a picture.
std::string FinishSettingsProblem(const FinishSettings& Settings);
// FinishSettingsProblem, then the text watermark's font planned into Settings: a text no
// installed face can draw is a problem too.
std::string PrepareFinishSettings(FinishSettings& Settings);

// A negative angle plus 360.
double NormalizeAngle(double Degrees);
// Percent of opacity as the engine's transparency (100 - opacity, rounded half to even).
int TransparencyOfOpacity(int Opacity);

// Finishes File through Library. Empty on success, else what went wrong for the user; the file
// is then as the finishing found it or as the save left it, and the caller discards it.
// Cancelled is asked between pages; a cancelled finishing answers "cancelled".
std::string FinishOutputFile(TPDFLibrary& Library, const std::string& File, const FinishSettings& Settings,
                             const std::function<bool()>& Cancelled);
// The same, with the finished file saved as Into, File left as it was: written aside and renamed
// over Into, waiting for the disk only where it replaces a file. A failure leaves Into as it was.
// A protected File opens with Password and, unless the settings protect it anew, keeps its own
// protection.
std::string FinishOutputInto(TPDFLibrary& Library, const std::string& File, const std::string& Into,
                             const FinishSettings& Settings, const std::function<bool()>& Cancelled,
                             const std::string& Password = {});

// Settings ask nothing of the finishing: no information, watermark or protection.
bool AsksNothing(const FinishSettings& Settings);

// The finishing steps alone (information, watermark, protection) on the library's selected
// document, which the caller then saves; File names the output in the messages. Empty on success.
std::string FinishSelectedDocument(TPDFLibrary& Library, const std::string& File,
                                   const FinishSettings& Settings, const std::function<bool()>& Cancelled);

// Saves the library's selected document as Into: empty when saved, else the words for the user,
// with the system's reason where it gave one (a full disk).
std::string SaveSelectedDocument(TPDFLibrary& Library, const std::string& Into);

inline constexpr const char* kCancelledText = "cancelled";

}  // namespace folivane
