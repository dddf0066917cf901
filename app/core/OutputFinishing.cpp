/*
 * Finishes an output on the library's selected document: document information, a text or picture
 * watermark drawn page by page, then protection. FinishOutputInto loads the file, runs
 * FinishSelectedDocument, saves through SaveSelectedDocument, and removes the document again. The
 * check functions run before a run, so the finishing meets only settings it can use. Each step
 * returns a sentence for the user on failure, empty on success, and kCancelledText when Cancelled
 * answered true.
 */
#include "app/core/OutputFinishing.h"

#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/NumberRounding.h"
#include "engine/base/WideText.h"
#include "engine/io/TStringViewStream.h"

namespace folivane {
namespace {

using zenta::WideFromFileName;
using zenta::WideFromUtf8;

// 96 picture pixels to the inch.
double PixelsToInches(int Pixels) { return Pixels / 96.0; }

// Copies the settings' font into the engine's record; style, charset and colour are narrowed by
// cast to the record's types.
TFontRecord FontRecordOf(const WatermarkFont& Font) {
  TFontRecord record;
  record.Name = WideFromUtf8(Font.name);
  record.Size = Font.size;
  record.Style = static_cast<uint8_t>(Font.style);
  record.Charset = static_cast<uint8_t>(Font.charset);
  record.Color = static_cast<TColorValue>(Font.color);
  return record;
}

// A text watermark needs both the text choice and some text; with empty text, the finishing falls
// back to the picture or to nothing.
bool DrawsText(const SettingsValues& v) { return v.textWatermark && !v.watermarkText.empty(); }

// PlanWatermarkFont decides how the font can be added from both the font record and the text
// itself.
TWatermarkFontPlan PlanTextFont(const SettingsValues& v) {
  return PlanWatermarkFont(FontRecordOf(v.font), WideFromUtf8(v.watermarkText));
}

// Each style bit maps to one underline kind; underline and strike-out together give the double
// line.
TPDFTextUnderline UnderlineOf(int Style) {
  const bool underline = Style & kFontUnderline, strikeOut = Style & kFontStrikeOut;
  if (underline && strikeOut) return TPDFTextUnderline::ptuDouble;
  if (underline) return TPDFTextUnderline::ptuSingle;
  if (strikeOut) return TPDFTextUnderline::ptuStrikeout;
  return TPDFTextUnderline::ptuNone;
}

// Any algorithm other than the three known ones is protected at 40 bits.
TPDFEncryptStrength StrengthOf(int Algorithm) {
  switch (Algorithm) {
    case kAlgorithmAES128:
      return TPDFEncryptStrength::pes128AES;
    case kAlgorithmRC4128:
      return TPDFEncryptStrength::pes128RC4;
    case kAlgorithmAES256:
      return TPDFEncryptStrength::pes256AES;
    default:
      return TPDFEncryptStrength::pes40bit;
  }
}

std::string Quoted(const std::string& File) { return "\"" + File + "\""; }

// Draws the watermark on every page of the selected document; the font or picture is added once,
// and a page object the tree lists more than once is stamped once.
std::string DrawWatermarks(TPDFLibrary& Library, const std::string& File, const FinishSettings& Settings,
                           const std::function<bool()>& Cancelled) {
  const SettingsValues& v = Settings.values;
  const bool text = DrawsText(v);
  // Text wins when both choices are on; the picture also needs its JPEG data.
  const bool picture = !text && v.imageWatermark && !Settings.picture.empty();
  if (!text && !picture) return {};
  const WideString watermark = WideFromUtf8(v.watermarkText);
  int32_t resource = 0;
  double width = 0, height = 0;
  if (text) {
    // A plan made before the run is reused; otherwise the font is planned here for this output.
    const TWatermarkFontPlan plan = Settings.textFont ? *Settings.textFont : PlanTextFont(v);
    // A Type 1 program file takes precedence over TrueType, and a subset embeds only the glyphs of
    // the watermark text. An unusable plan leaves resource at 0, which is reported just below.
    if (plan.usable)
      resource = !plan.type1Program.empty() ? Library.AddType1Font(WideFromFileName(plan.type1Program))
                 : plan.subset              ? Library.AddTrueTypeSubsettedFont(plan.font, watermark)
                                            : Library.AddTrueTypeFont(plan.font, 0);
    if (resource == 0)
      return "The font \"" + v.font.name + "\" cannot be used for the watermark of " + Quoted(File) + ".";
  } else {
    zenta::TStringViewStream stream(Settings.picture);
    resource = Library.AddImageFromStream(stream);
    if (resource == 0 || Library.SelectImage(resource) == 0)
      return "The watermark picture cannot be placed on " + Quoted(File) + ".";
    // At 96 pixels to the inch, a 192-pixel-wide picture is drawn 2 inches wide.
    width = PixelsToInches(Library.ImageWidth());
    height = PixelsToInches(Library.ImageHeight());
  }
  // An opacity of 70 becomes a transparency of 30.
  const int transparency = TransparencyOfOpacity(v.opacity);
  const int32_t pages = Library.PageCount();
  for (int32_t page = 1; page <= pages; ++page) {
    // Cancellation is asked before each page, so it takes effect only between pages.
    if (Cancelled && Cancelled()) return kCancelledText;
    // A page whose first listing comes earlier in the tree was already stamped there, so it is
    // skipped.
    if (const int32_t first = Library.FirstListedPage(page); first > 0 && first < page) continue;
    if (Library.SelectPage(page) != 1)
      return "Page " + std::to_string(page) + " of " + Quoted(File) + " cannot be read.";
    bool drawn = false;
    if (text) {
      // The font is selected again on each page, and a failed selection counts as a failed draw.
      drawn = Library.SelectFont(resource) != 0;
      if (drawn) {
        if (const auto underline = UnderlineOf(v.font.style); underline != TPDFTextUnderline::ptuNone)
          Library.SetTextUnderline(underline);
        Library.SetTextSize(v.font.size);
        Library.SetTextColor(static_cast<TColorValue>(v.font.color));
        Library.SetTransparency(transparency);
        // The offsets are inches from the top-left corner, because FinishSelectedDocument sets
        // those units and that origin.
        drawn = Library.DrawRotatedText(Settings.leftInches, Settings.topInches, NormalizeAngle(v.rotation),
                                        watermark) == 1;
      }
    } else {
      drawn = Library.SelectImage(resource) != 0;
      if (drawn) {
        Library.SetTransparency(transparency);
        drawn = Library.DrawImage(Settings.leftInches, Settings.topInches, width, height) == 1;
      }
    }
    if (!drawn)
      return "The watermark cannot be drawn on page " + std::to_string(page) + " of " + Quoted(File) + ".";
  }
  return {};
}

std::string Protect(TPDFLibrary& Library, const std::string& File, const SettingsValues& v) {
  // Without the password box, nothing is encrypted and the result is empty.
  if (!v.enabledPassword) return {};
  // A password that is not required is passed as empty.
  const WideString user = v.requireOpenPassword ? WideFromUtf8(v.openPassword) : WideString();
  const WideString owner = v.requirePermissionPassword ? WideFromUtf8(v.permissionPassword) : WideString();
  // Print and copy follow the settings; the other six permissions are always granted.
  const int32_t permissions =
      TPDFLibrary::EncodePermissions(v.enabledPrint, v.enabledCopy, true, true, true, true, true, true);
  if (Library.Encrypt(owner, user, StrengthOf(v.algorithm), permissions) != 1)
    return "The protection cannot be applied to " + Quoted(File) + " (code " +
           std::to_string(Library.LastErrorCode()) + ").";
  return {};
}

}  // namespace

// -45 becomes 315; zero and positive angles are returned unchanged.
double NormalizeAngle(double Degrees) { return Degrees < 0 ? Degrees + 360 : Degrees; }

// Opacity 70 gives 30, and opacity 100 gives 0.
int TransparencyOfOpacity(int Opacity) { return static_cast<int>(zenta::RoundHalfEven(100.0 - Opacity)); }

// Only the three switches count, not whether a watermark would actually be drawn.
bool AsksNothing(const FinishSettings& Settings) {
  const SettingsValues& v = Settings.values;
  return !v.addInfo && !v.addWatermark && !v.enabledPassword;
}

std::string PasswordStrengthProblem(std::string_view Purpose, const std::string& Password,
                                    TPDFEncryptStrength Strength, bool OffersAES256) {
  if (TPDFLibrary::StrengthTakesPassword(WideFromUtf8(Password), Strength)) return {};
  // The name is chosen by using the strength's integer value as an index into this table.
  static constexpr const char* kStrengthNames[] = {"40-bit RC4", "128-bit RC4 (ARC-FOUR)", "128-bit AES",
                                                   "256-bit AES"};
  return "The password to " + std::string(Purpose) + " the document holds a character that " +
         kStrengthNames[static_cast<int>(Strength)] +
         " protection cannot store: 40-bit RC4, 128-bit RC4 (ARC-FOUR) and 128-bit AES take only the "
         "characters of the PDF standard's own encoding, PDFDocEncoding (the letters, digits and signs of "
         "Western European languages)" +
         (OffersAES256 ? ", 256-bit AES any character." : ".");
}

// The open password is checked first, and the first problem found is the one returned.
std::string ProtectionPasswordProblem(const SettingsValues& Values, bool OffersAES256) {
  if (!Values.enabledPassword) return {};
  const TPDFEncryptStrength strength = StrengthOf(Values.algorithm);
  if (Values.requireOpenPassword) {
    if (std::string problem = PasswordStrengthProblem("open", Values.openPassword, strength, OffersAES256);
        !problem.empty())
      return problem;
  }
  if (Values.requirePermissionPassword)
    return PasswordStrengthProblem("edit", Values.permissionPassword, strength, OffersAES256);
  return {};
}

// Checks run in order and the first problem wins: the open password, the edit password, their
// characters against the strength, then the watermark's font and picture.
std::string FinishSettingsProblem(const FinishSettings& Settings) {
  const SettingsValues& v = Settings.values;
  if (v.enabledPassword) {
    if (v.requireOpenPassword && (v.openPassword.empty() || v.openPassword != v.repeatOpenPassword))
      return "The password to open the document is empty, or its repeat does not match it.";
    if (v.requirePermissionPassword &&
        (v.permissionPassword.empty() || v.permissionPassword != v.repeatPermissionPassword))
      return "The password to edit the document is empty, or its repeat does not match it.";
    // Called without OffersAES256, so the message lists only the three strengths on offer.
    if (std::string problem = ProtectionPasswordProblem(v); !problem.empty()) return problem;
  }
  if (v.addWatermark) {
    // Only whether the font name is empty is checked here; whether an installed face can draw the
    // text is left to PrepareFinishSettings.
    if (v.textWatermark && !v.watermarkText.empty() && v.font.name.empty())
      return "Please choose a font for the text watermark.";
    if (!v.textWatermark && v.imageWatermark && Settings.picture.empty())
      return "The watermark picture \"" + v.imagePath + "\" cannot be read.";
  }
  return {};
}

std::string PrepareFinishSettings(FinishSettings& Settings) {
  if (std::string problem = FinishSettingsProblem(Settings); !problem.empty()) return problem;
  const SettingsValues& v = Settings.values;
  // No plan is made when the watermark draws no text.
  if (!v.addWatermark || !DrawsText(v)) return {};
  // The plan is stored in Settings before its usability is checked.
  Settings.textFont = PlanTextFont(v);
  if (!Settings.textFont->usable)
    return "No installed font can draw the watermark text \"" + v.watermarkText + "\".";
  return {};
}

std::string FinishSelectedDocument(TPDFLibrary& Library, const std::string& File,
                                   const FinishSettings& Settings, const std::function<bool()>& Cancelled) {
  // Any exception from the library is turned into a message that names the file.
  try {
    // Inches and a top-left origin make the settings' offsets apply as given.
    Library.SetPageMeasurementUnits(TPDFMeasurementUnits::pmuInchs);
    Library.SetOrigin(TPDFOriginCoord::pocTopLeft);
    const SettingsValues& v = Settings.values;
    // The four information fields are set even when they are empty.
    if (v.addInfo) {
      Library.SetTitle(WideFromUtf8(v.title));
      Library.SetSubject(WideFromUtf8(v.subject));
      Library.SetAuthor(WideFromUtf8(v.author));
      Library.SetKeywords(WideFromUtf8(v.keywords));
    }
    if (v.addWatermark) {
      if (std::string problem = DrawWatermarks(Library, File, Settings, Cancelled); !problem.empty())
        return problem;
    }
    // Protection comes last, after the watermark has been drawn.
    return Protect(Library, File, v);
  } catch (const std::exception& error) {
    return "Finishing " + Quoted(File) + " failed: " + error.what();
  }
}

std::string FinishOutputInto(TPDFLibrary& Library, const std::string& File, const std::string& Into,
                             const FinishSettings& Settings, const std::function<bool()>& Cancelled,
                             const std::string& Password) {
  // Read on demand: the save copies the data of the streams it leaves unchanged by ranges.
  if (Library.LoadDocumentFile(WideFromFileName(File), WideFromUtf8(Password)) != 1)
    return "The output " + Quoted(File) + " cannot be opened to finish it.";
  // Kept so that the loaded document can be removed after the save.
  const int32_t document = Library.SelectedDocument();
  // Named as the user knows it: File may be a file written aside, or the source finished into Into.
  std::string problem = FinishSelectedDocument(Library, Into, Settings, Cancelled);
  // Saved also when nothing is asked: every finished output carries the date of its last change
  // and the XMP packet that repeats its information, which the first write does not give it.
  try {
    // Saved only when the finishing reported nothing; a failed or cancelled finishing goes
    // straight to removal.
    if (problem.empty()) problem = SaveSelectedDocument(Library, Into);
  } catch (const std::exception& error) {
    problem = "Finishing " + Quoted(Into) + " failed: " + error.what();
  }
  // The output leaves the engine once saved (or given up).
  Library.RemoveDocument(document);
  return problem;
}

std::string SaveSelectedDocument(TPDFLibrary& Library, const std::string& Into) {
  // A return of 1 means saved; any other return fetches the library's last error reason.
  if (Library.SaveToFile(WideFromFileName(Into)) == 1) return {};
  const std::string reason = Library.LastErrorReason();
  return "The output " + Quoted(Into) + " cannot be saved." + (reason.empty() ? "" : " " + reason + ".");
}

std::string FinishOutputFile(TPDFLibrary& Library, const std::string& File, const FinishSettings& Settings,
                             const std::function<bool()>& Cancelled) {
  // Into is File itself, and the password is empty.
  return FinishOutputInto(Library, File, File, Settings, Cancelled);
}

}  // namespace folivane
