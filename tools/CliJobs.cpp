/*
 * Runs the command line's join, split, delete, finish and encrypt jobs on a TPDFLibrary. Each job
 * returns a TOutcome holding a count of done items, an engine code, and the file and reason to
 * report. Each job checks its arguments and the output before any work, classifies the input
 * through InspectFile or FileProtection, then hands off to the windows' own runners (RunJoinJob,
 * RunSplitJob, FinishOutputInto). Those runners' messages are gathered by TMessages, so a failure
 * reports the job's words with the engine's last code or a fallback. Documents the command loads
 * itself are removed from the library once it is done with them.
 */
#include "tools/CliJobs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/DecryptedCopy.h"
#include "app/core/JoinJob.h"
#include "app/core/OutputFinishing.h"
#include "app/core/PageRemoval.h"
#include "app/core/RunFolder.h"
#include "app/core/SplitJob.h"
#include "app/core/UnreadableFile.h"
#include "app/wrapper/TPDFLibrary.h"
#include "app/wrapper/WrapperFontNames.h"
#include "engine/api/ZentaPDFErrorCodes.h"
#include "engine/base/AnsiCodePage.h"
#include "engine/base/AnsiStringRoutines.h"
#include "engine/base/PageRangeList.h"
#include "engine/io/TStringViewStream.h"
#include "tools/CliFinish.h"

namespace folivane_cli {
namespace {

using folivane::TFileProtection;
using folivane::TPDFLibrary;
using zenta::WideFromFileName;
using zenta::WideFromUtf8;

// The engine's codes the command line reports itself.
constexpr int32_t kEncryptStrength = zenta::zecEncryptStrength,
                  kEncryptPermissions = zenta::zecEncryptPermissions,
                  kAlreadyEncrypted = zenta::zecAlreadyEncrypted, kEncryptRefused = zenta::zecEncryptRefused;
// These codes are named once here so that each return below reads as the failure it reports.
constexpr int32_t kInputNotLoaded = zenta::zecInputNotLoaded,
                  kOutputNotReplaceable = zenta::zecOutputNotReplaceable,
                  kOutputNotWritten = zenta::zecOutputNotWritten;
constexpr int32_t kWrongPassword = zenta::zecWrongPassword, kNotEncrypted = zenta::zecNotEncrypted,
                  kInputDamaged = zenta::zecInputDamaged;
constexpr int32_t kNoPagesListed = zenta::zecNoPagesListed;

// The jobs' messages: the last one is the reason of a failure.
struct TMessages {
  // Each message overwrites the one before, so only the latest survives.
  std::string Last;
  // The hook captures this. Each job keeps its TMessages as a local that outlives the run it is
  // passed to.
  folivane::JobHooks Hooks() {
    folivane::JobHooks hooks;
    hooks.message = [this](const std::string&, const std::string& Text) { Last = Text; };
    return hooks;
  }
};

// The naming context maps a page range's text to an output path. Join and delete pass a function
// that always returns OUT.
folivane::NamingContext GivenName(std::function<std::string(const std::string& Range)> Name) {
  folivane::NamingContext naming;
  naming.givenName = std::move(Name);
  return naming;
}

// A failed job: the engine's last code (Fallback when the engine reported none), and the job's
// message, which names the file and the cause (else the code's words).
TOutcome JobFailed(TPDFLibrary& Library, int32_t Fallback, const TMessages& Messages) {
  // A reported code of 0 means the engine set none, and then Fallback is used. When the job left a
  // message, that message is the reason and ReasonNamesFile is set; otherwise the code's own words
  // are used.
  const int32_t reported = Library.LastErrorCode();
  const int32_t code = reported != 0 ? reported : Fallback;
  TOutcome outcome{0, code, {}, Messages.Last.empty() ? CodeReason(code) : Messages.Last};
  outcome.ReasonNamesFile = !Messages.Last.empty();
  return outcome;
}

// The pages RANGES lists ("1,3-5"), ascending, each once; a range whose first page is after its
// last is refused, as the split window refuses it.
bool ListedPages(const std::string& Ranges, int Pages, std::vector<int>& Listed) {
  // A pre-pass walks the comma-separated parts only to find reversed ranges. For example, "5-3"
  // returns false. A dash at either end ("-3", "3-") is not checked here. Because the loop runs
  // while start <= size, the last part (and an empty Ranges) is still visited, and start = size +
  // 1 ends it.
  size_t start = 0;
  while (start <= Ranges.size()) {
    const size_t comma = std::min(Ranges.find(',', start), Ranges.size());
    const std::string part = Ranges.substr(start, comma - start);
    const size_t dash = part.find('-');
    if (dash != std::string::npos && dash > 0 && dash + 1 < part.size()) {
      const long from = std::atol(part.substr(0, dash).c_str()),
                 to = std::atol(part.substr(dash + 1).c_str());
      if (from > to) return false;
    }
    start = comma + 1;
  }
  // The parse is limited to pages 1 to Pages. unique then removes only neighbouring repeats, so
  // each page appears once only if the list is in order.
  zenta::ParsePageRangeList(zenta::AnsiFromWide(WideFromUtf8(Ranges)), 1, Pages, false, false, false, false,
                            true, Listed);
  Listed.erase(std::unique(Listed.begin(), Listed.end()), Listed.end());
  return true;
}

// Ascending pages as runs, last first: each run is removed before the pages under it move.
std::vector<folivane::PageRange> RunsLastFirst(const std::vector<int>& Pages) {
  // Consecutive pages merge into one run. For example, pages 2, 3, 4, 7 become {2,4} and {7,7},
  // reversed to {7,7} then {2,4}. Removing page 7 first leaves pages 2 to 4 where they were.
  std::vector<folivane::PageRange> runs;
  for (const int page : Pages) {
    if (!runs.empty() && runs.back().to + 1 == page)
      runs.back().to = page;
    else
      runs.push_back({page, page});
  }
  std::reverse(runs.begin(), runs.end());
  return runs;
}

// The permissions a comma-separated list grants, as EncodePermissions takes them.
bool ParsePermissions(std::string_view List, int32_t& Permissions) {
  // The order of kNames matches EncodePermissions' arguments, so the index of a found name selects
  // its flag.
  static constexpr std::string_view kNames[] = {"print", "copy",   "change",   "notes",
                                                "fill",  "access", "assemble", "printhigh"};
  bool granted[8] = {};
  // "all" grants all eight and "none" grants none. An empty list also grants none. Any other list
  // must name only known permissions; repeats are harmless and a trailing comma is ignored. An
  // empty item in the middle or at the start, such as "print,,copy", is refused.
  if (List == "all") std::fill(std::begin(granted), std::end(granted), true);
  if (List != "all" && List != "none") {
    while (!List.empty()) {
      const size_t comma = List.find(',');
      const std::string_view name = List.substr(0, comma);
      List = comma == std::string_view::npos ? std::string_view() : List.substr(comma + 1);
      const auto found = std::find(std::begin(kNames), std::end(kNames), name);
      if (found == std::end(kNames)) return false;
      granted[found - std::begin(kNames)] = true;
    }
  }
  Permissions = TPDFLibrary::EncodePermissions(granted[0], granted[1], granted[2], granted[3], granted[4],
                                               granted[5], granted[6], granted[7]);
  return true;
}

// The family is compared case-insensitively with each installed family in turn.
bool FontInstalled(const std::string& Family) {
  const std::string wanted = zenta::LowerCaseA(Family);
  for (const zenta::WideString& installed : folivane::InstalledFontFamilies())
    if (zenta::LowerCaseA(zenta::Utf8FromWide(installed)) == wanted) return true;
  return false;
}

// The picture's size in inches as the finishing draws it (pixels at 96 to the inch); false when
// the engine does not take the picture, with Refusal saying why ("is an interlaced PNG, ...").
bool PictureInches(TPDFLibrary& Library, const std::string& Picture, double& Width, double& Height,
                   std::string& Refusal) {
  zenta::TStringViewStream stream(Picture);
  // A return of 0 from either AddImageFromStream or SelectImage means the engine refused the
  // picture. The engine's reason is used when it gives one.
  const int32_t image = Library.AddImageFromStream(stream);
  if (image == 0 || Library.SelectImage(image) == 0) {
    Refusal = Library.LastErrorReason();
    if (Refusal.empty()) Refusal = "is not a JPEG, PNG, BMP or TIFF picture";
    return false;
  }
  // Pixels are turned into inches at 96 to the inch. For example, 192 × 96 pixels give 2.0 × 1.0
  // inches.
  Width = Library.ImageWidth() / 96.0;
  Height = Library.ImageHeight() / 96.0;
  return true;
}

}  // namespace

// Returns 0 for a readable input whose protection is known. Missing or unopenable files give
// kInputNotLoaded. Empty, non-PDF or damaged files give kInputDamaged. A readable file of unknown
// protection gives kNotEncrypted.
int32_t InputCode(const std::string& File) {
  const folivane::TFileInspection inspection = TPDFLibrary::InspectFile(WideFromFileName(File));
  switch (inspection.Condition) {
    case folivane::TFileCondition::Missing:
    case folivane::TFileCondition::NotOpenable:
      return kInputNotLoaded;
    case folivane::TFileCondition::Empty:
    case folivane::TFileCondition::NotPdf:
    case folivane::TFileCondition::Damaged:
      return kInputDamaged;
    case folivane::TFileCondition::Readable:
      break;
  }
  return inspection.Protection == TFileProtection::Unknown ? kNotEncrypted : 0;
}

// A usable input yields {1, 0}. Otherwise the outcome carries the code, the file and
// UnreadableReason's words.
TOutcome UnreadableInput(const std::string& File) {
  const int32_t code = InputCode(File);
  if (code == 0) return {1, 0};
  return {0, code, File, folivane::UnreadableReason(File)};
}

// Arguments are OUT followed by inputs, where "-p PW FILE" gives FILE its password. For example,
// "out.pdf -p s b.pdf c.pdf" makes rows (b.pdf, "s") and (c.pdf, "").
TOutcome JoinFiles(TPDFLibrary& Library, TArguments Arguments) {
  const std::string& out = Arguments[0];
  std::vector<folivane::JoinRow> rows;
  for (size_t i = 1; i < Arguments.size(); ++i) {
    if (Arguments[i] == "-p") {
      // The check fails when either the password or the file after -p is missing.
      if (i + 2 >= Arguments.size())
        return {0, kInputNotLoaded, out, "-p needs a password and a file after it"};
      rows.push_back({Arguments[i + 2], Arguments[i + 1]});
      i += 2;
    } else {
      rows.push_back({Arguments[i], {}});
    }
  }
  if (rows.empty()) return Refused(out, "no file to join");
  std::vector<std::string> paths;
  for (const folivane::JoinRow& row : rows) paths.push_back(row.path);
  // The output is checked against all inputs before any work, so an input is never overwritten.
  switch (folivane::CheckOutput(out, paths)) {
    case folivane::OutputCheck::NamesInput:
      return {0, kOutputNotReplaceable, out,
              "the output is one of the files to join, which are never overwritten"};
    case folivane::OutputCheck::CannotBeWritten:
      return {0, kOutputNotWritten, out, {}};
    case folivane::OutputCheck::Fine:
      break;
  }
  TMessages messages;
  if (folivane::RunJoinJob(Library, rows, GivenName([&](const std::string&) { return out; }), {},
                           messages.Hooks()) != folivane::JobOutcome::Done) {
    // The job names the file and the cause; an input that cannot be read gives the code.
    int32_t fallback = kOutputNotWritten;
    // The first input that InspectFile finds unusable supplies the fallback code. JobFailed still
    // prefers any code the engine reported.
    for (const folivane::JoinRow& row : rows)
      if (const int32_t code = InputCode(row.path); code != 0) {
        fallback = code;
        break;
      }
    return JobFailed(Library, fallback, messages);
  }
  return {static_cast<int32_t>(rows.size()), 0};
}

TOutcome SplitPages(TPDFLibrary& Library, TArguments Arguments) {
  const std::string& in = Arguments[0];
  const std::string& pattern = Arguments[1];
  // Only the first "%d" is replaced, and with the first page of the range. For example, the range
  // "7-7" with the pattern "p%d.pdf" gives "p7.pdf".
  const size_t slot = pattern.find("%d");
  if (slot == std::string::npos)
    return {0, kOutputNotWritten, pattern, "the output pattern holds no \"%d\" for the page number"};
  if (TOutcome refused = UnreadableInput(in); refused.Code != 0) return refused;
  folivane::SplitRequest request;
  request.source = in;
  // The password is an optional third argument. Every page goes to its own file.
  request.password = Arguments.size() > 2 ? Arguments[2] : std::string();
  request.mode = folivane::SplitMode::Every;
  request.everyPages = 1;
  const auto name = [&](const std::string& Range) {
    std::string output = pattern;
    return output.replace(slot, 2, Range.substr(0, Range.find('-')));
  };
  // Only page 1's name is checked for writability before the run.
  if (folivane::CheckOutput(name("1-1"), {in}) == folivane::OutputCheck::CannotBeWritten)
    return {0, kOutputNotWritten, name("1-1"), {}};
  TMessages messages;
  std::vector<std::string> outputs;
  if (folivane::RunSplitJob(Library, request, GivenName(name), {}, messages.Hooks(), &outputs) !=
      folivane::JobOutcome::Done)
    return JobFailed(Library, kOutputNotWritten, messages);
  // The count is the number of files the split wrote.
  return {static_cast<int32_t>(outputs.size()), 0};
}

// Arguments are IN, PASSWORD, OUT and RANGES.
TOutcome DeletePages(TPDFLibrary& Library, TArguments Arguments) {
  const std::string& in = Arguments[0];
  const std::string& out = Arguments[2];
  const std::string& password = Arguments[1];
  switch (folivane::CheckOutput(out, {in})) {
    case folivane::OutputCheck::NamesInput:
      return {0, kOutputNotReplaceable, out, "the output names the input, which is never overwritten"};
    case folivane::OutputCheck::CannotBeWritten:
      return {0, kOutputNotWritten, out, {}};
    case folivane::OutputCheck::Fine:
      break;
  }
  if (TOutcome refused = UnreadableInput(in); refused.Code != 0) return refused;
  // A protected IN opens with its password and OUT keeps its protection, as the split window's
  // delete mode keeps it.
  if (const int32_t loaded = Library.LoadDocumentFile(WideFromFileName(in), WideFromUtf8(password));
      loaded != 1)
    return {0, loaded, in, folivane::UnreadableReason(in, loaded)};
  const int pages = Library.PageCount();
  Library.RemoveDocument(Library.SelectedDocument());
  std::vector<int> listed;
  if (!ListedPages(Arguments[3], pages, listed))
    return Refused(in, "Page number is not valid, please check!");
  // Valid ranges that leave nothing listed are reported with kNoPagesListed.
  if (listed.empty()) return {0, kNoPagesListed, in, {}};
  folivane::SplitRequest request;
  request.source = in;
  request.password = password;
  request.mode = folivane::SplitMode::Remove;
  request.ranges = RunsLastFirst(listed);
  // RemovalProblem's text names the file, so the outcome carries no file of its own.
  if (std::string problem = folivane::RemovalProblem(in, request.ranges, pages); !problem.empty()) {
    TOutcome refused = Refused({}, problem);
    refused.ReasonNamesFile = true;
    return refused;
  }
  TMessages messages;
  if (folivane::RunSplitJob(Library, request, GivenName([&](const std::string&) { return out; }), {},
                            messages.Hooks()) != folivane::JobOutcome::Done)
    return JobFailed(Library, kOutputNotWritten, messages);
  // The count is the number of pages removed.
  return {static_cast<int32_t>(listed.size()), 0};
}

TOutcome FinishFile(TPDFLibrary& Library, TArguments Arguments) {
  const std::string& in = Arguments[0];
  const std::string& out = Arguments[1];
  TFinishRequest request;
  // The order matters: options, password strength, font, picture, then PrepareFinishSettings. All
  // of these refuse before the input's protection is examined or any file is written.
  if (std::string problem = ParseFinishOptions(Arguments.subspan(2), request); !problem.empty())
    return Refused(in, problem);
  folivane::FinishSettings& settings = request.Settings;
  const folivane::SettingsValues& v = settings.values;
  // Before any work, with the code of the engine's refusal and the windows' words.
  if (std::string problem = folivane::ProtectionPasswordProblem(v, true); !problem.empty())
    return {0, kEncryptRefused, in, problem};
  if (v.textWatermark && !FontInstalled(v.font.name))
    return Refused(in, "The font \"" + v.font.name + "\" cannot be used for watermarks.");
  if (v.imageWatermark) {
    double width = 0, height = 0;
    if (std::string refusal; !PictureInches(Library, settings.picture, width, height, refusal))
      return Refused(in, "the picture \"" + v.imagePath + "\" " + refusal);
    // Only positive asked sizes are compared, and each must match the picture's inches within
    // 1e-9.
    if ((request.Width > 0 && std::abs(request.Width - width) > 1e-9) ||
        (request.Height > 0 && std::abs(request.Height - height) > 1e-9))
      return Refused(in, "--width and --height must be the picture's size at 96 pixels to the inch");
  }
  if (std::string problem = folivane::PrepareFinishSettings(settings); !problem.empty())
    return Refused(in, problem);

  // A protected input keeps its protection, finished with its password; only when new
  // protection is asked for is it finished from its plain copy, which that protection replaces.
  std::unique_ptr<folivane::TRunFolder> folder;
  std::string source = in;
  std::string password;
  // An input of unknown protection goes to UnreadableInput, which gives kNotEncrypted for a
  // readable file. A protected input without --encrypt is finished with its password and keeps its
  // protection.
  switch (TPDFLibrary::FileProtection(WideFromFileName(in))) {
    case TFileProtection::Unreadable:
    case TFileProtection::Unknown:
      return UnreadableInput(in);
    case TFileProtection::Protected: {
      if (!v.enabledPassword) {
        password = request.Password;
        break;
      }
      folder = std::make_unique<folivane::TRunFolder>();
      const folivane::DecryptResult plain =
          folivane::DecryptToFolder(Library, in, request.Password, folder->Path());
      if (plain.outcome == folivane::DecryptOutcome::WrongPassword)
        return {0, kWrongPassword, in, folivane::UnreadableReason(in, kWrongPassword)};
      if (plain.outcome != folivane::DecryptOutcome::Decrypted) {
        TOutcome outcome{
            0,
            plain.outcome == folivane::DecryptOutcome::CopyNotWritten ? kOutputNotWritten : kInputNotLoaded,
            {},
            folivane::DecryptProblemText(plain.outcome, in)};
        outcome.ReasonNamesFile = true;
        return outcome;
      }
      source = plain.copy;
      break;
    }
    case TFileProtection::Plain:
      break;
  }
  // Written aside and renamed over OUT once finished; IN is only read.
  const std::string problem = folivane::FinishOutputInto(Library, source, out, settings, {}, password);
  if (!problem.empty()) {
    // A failed save (kOutputNotWritten) reports the finishing's own message and no file. Any other
    // code reports IN with the code's words, unless CodeReason gives no words.
    const int32_t code = Library.LastErrorCode();
    // A failed save's message names the output and the system's reason; the code's words do not.
    const std::string words = code == kOutputNotWritten ? std::string() : CodeReason(code);
    TOutcome outcome{0, code, in, words.empty() ? problem : words};
    outcome.ReasonNamesFile = words.empty();  // the finishing's message names the file
    if (outcome.ReasonNamesFile) outcome.File.clear();
    return outcome;
  }
  return {1, 0};
}

// Arguments are IN, OUT, STRENGTH, OPEN PASSWORD, EDIT PASSWORD and optional PERMISSIONS, which
// default to "all".
TOutcome EncryptFile(TPDFLibrary& Library, TArguments Arguments) {
  const std::string& in = Arguments[0];
  const std::string& strength = Arguments[2];
  // The strength must be a single digit from '0' to '3', which is cast straight to
  // TPDFEncryptStrength.
  if (strength.size() != 1 || strength[0] < '0' || strength[0] > '3') return {0, kEncryptStrength, in, {}};
  int32_t permissions = 0;
  if (!ParsePermissions(Arguments.size() > 5 ? Arguments[5] : "all", permissions))
    return {0, kEncryptPermissions, in,
            "permissions are print, copy, change, notes, fill, access, assemble, "
            "printhigh, \"all\" or \"none\""};
  const auto chosen = static_cast<folivane::TPDFEncryptStrength>(strength[0] - '0');
  // Both passwords are checked against the chosen strength before IN is opened.
  for (const auto& [purpose, password] : {std::pair{"open", Arguments[3]}, std::pair{"edit", Arguments[4]}})
    if (std::string problem = folivane::PasswordStrengthProblem(purpose, password, chosen, true);
        !problem.empty())
      return {0, kEncryptRefused, in, problem};
  switch (TPDFLibrary::FileProtection(WideFromFileName(in))) {
    case TFileProtection::Unreadable:
      return UnreadableInput(in);
    case TFileProtection::Protected:
    // A file of unknown protection is treated as already encrypted, as a protected one is.
    case TFileProtection::Unknown:
      return {0, kAlreadyEncrypted, in, {}};
    case TFileProtection::Plain:
      break;
  }
  if (const int32_t loaded = Library.LoadDocumentFile(WideFromFileName(in), {}); loaded != 1)
    return {0, loaded, in, folivane::UnreadableReason(in, loaded)};
  const int32_t document = Library.SelectedDocument();
  TOutcome outcome{1, 0};
  // Encrypt takes the edit password before the open password. Failures are stored in outcome
  // rather than returned, so the loaded document is removed on every path.
  if (Library.Encrypt(WideFromUtf8(Arguments[4]), WideFromUtf8(Arguments[3]), chosen, permissions) != 1)
    outcome = {0, Library.LastErrorCode(), in, {}};
  else if (Library.SaveToFile(WideFromFileName(Arguments[1])) != 1)
    outcome = {0, kOutputNotWritten, Arguments[1], {}};
  Library.RemoveDocument(document);
  return outcome;
}

}  // namespace folivane_cli
