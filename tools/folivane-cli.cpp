// folivane-cli: the program's own steps on the command line, for people, scripts, tests and
// benchmarks. The join, split, delete and finish subcommands run the windows' jobs (app/core) with
// the same rules; the others call one engine operation. Each prints its result and error code on
// standard output ("result N", "LastErrorCode N"); a failure also prints one line on standard
// error naming the file and the reason (for an input that cannot be read, the cause the windows
// give). Exit status: 0 when the result is not 0 and the error code is 0, 1 otherwise, 2 for a
// usage error, which is said in one line before the usage. "folivane-cli --help" lists the
// subcommands with what each does, "folivane-cli SUB --help" its arguments, codes and options.
// To add a subcommand, add a row to kCommands.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/core/UnreadableFile.h"
#include "app/wrapper/TPDFLibrary.h"
#include "engine/api/TZentaPDF.h"
#include "engine/api/ZentaPDFErrorCodes.h"
#include "engine/base/WideText.h"
#include "engine/document/TPDFDocument.h"
#include "tools/CliFinish.h"
#include "tools/CliJobs.h"
#include "tools/CliOutcome.h"

namespace folivane_cli {

// Gives the words PrintFailure falls back on when neither the outcome nor the file's own cause
// supplies a reason. Codes not listed here give an empty string, and the caller then says "it
// failed".
std::string CodeReason(int32_t Code) {
  switch (Code) {
    case zenta::zecEncryptStrength:
      return "the encryption strength is not 0, 1, 2 or 3";
    case zenta::zecEncryptPermissions:
      return "a permission is not one the command knows";
    case zenta::zecAlreadyEncrypted:
      return "the file is protected already";
    case zenta::zecEncryptRefused:
      return "the protection was refused: RC4 and AES 128-bit take passwords of PDFDocEncoding characters "
             "only (AES 256-bit takes any)";
    case zenta::zecInputNotLoaded:
      return "the file cannot be opened, or it is not a PDF file the engine loads";
    case zenta::zecOutputNotReplaceable:
      return "the output names an input, or it cannot be replaced";
    case zenta::zecOutputNotWritten:
      return "the output cannot be written";
    case zenta::zecWrongPassword:
      return "the password is missing or wrong";
    case zenta::zecNotEncrypted:
      return "the file is not protected, or by a protection the engine does not read";
    case zenta::zecInputDamaged:
      return "the file is damaged: its header, cross-reference table or page tree cannot be read";
    case zenta::zecInputEncrypted:
      return "the file is protected";
    case zenta::zecNoPagesListed:
      return "the page ranges name no page of the file";
    case zenta::zecPDFAMode:
      return "a PDF/A document is not encrypted";
    case zenta::zecInternalError:
      return "an internal error of the engine";
    default:
      return {};
  }
}

}  // namespace folivane_cli

namespace {

using folivane_cli::TArguments;
using folivane_cli::TOutcome;
using zenta::WideFromFileName;
using zenta::WideFromUtf8;
using zenta::WideString;

// The engine objects a subcommand uses, made when first asked for.
class TTools {
 public:
  // Builds the engine object on the first call only, so subcommands that work through the library
  // never construct one. main makes a fresh TTools for each run, so the object lives for that
  // single run.
  zenta::TZentaPDF& Pdf() {
    if (!FPdf) FPdf = std::make_unique<zenta::TZentaPDF>();
    return *FPdf;
  }
  // Built on the first call just like Pdf(), and independent of it: a subcommand may use either
  // object, both, or neither.
  folivane::TPDFLibrary& Library() {
    if (!FLibrary) FLibrary = std::make_unique<folivane::TPDFLibrary>();
    return *FLibrary;
  }

 private:
  // Stays null until Pdf() is first asked for.
  std::unique_ptr<zenta::TZentaPDF> FPdf;
  // Stays null until Library() is first asked for.
  std::unique_ptr<folivane::TPDFLibrary> FLibrary;
};

// A code a subcommand gives, and what it means there.
struct TCodeNote {
  // The value printed before Meaning in the "Codes:" line of a subcommand's help.
  int32_t Code;
  std::string_view Meaning;
};

// One row of kCommands. main finds a row by Name and checks the argument count against
// MinArguments and MaxArguments. It then calls Run, and uses Output and the outcome to word a
// failure. Help prints Usage, Help, Codes and, when ListsOptions is set, the finishing options.
struct TCommand {
  std::string_view Name;
  std::string_view Usage;  // the arguments
  std::string_view Help;   // what it does
  // The count excludes the program name and the subcommand itself. For example, "folivane-cli
  // extract a p b 1-3" gives 4 arguments, which fits extract's 4..4.
  size_t MinArguments;
  size_t MaxArguments;  // kAny for no limit
  TOutcome (*Run)(TTools& Tools, TArguments Arguments);
  bool ListsOptions = false;              // the help is followed by the finishing options
  // An index into the subcommand's own arguments. SIZE_MAX never passes PrintFailure's "Output <
  // Arguments.size()" test, so it means no argument is named. Extract sets 2, which names OUT.
  size_t Output = SIZE_MAX;               // the argument naming the output, for a failure to write it; none
  // Used only for the help text; nothing checks that a run returns one of these codes.
  std::span<const TCodeNote> Codes = {};  // the codes its help names
};

// Because it is SIZE_MAX, main's "arguments.size() > MaxArguments" test can never be true.
constexpr size_t kAny = SIZE_MAX;

// Short names for the engine codes that several tables and subcommands repeat.
constexpr int32_t kInputNotLoaded = zenta::zecInputNotLoaded, kWrongPassword = zenta::zecWrongPassword,
                  kInputDamaged = zenta::zecInputDamaged, kInputEncrypted = zenta::zecInputEncrypted,
                  kOutputNotWritten = zenta::zecOutputNotWritten;

// These tables are printed by Help in their listed order, one " CODE MEANING" part each. They play
// no part in choosing what a failure prints.
constexpr TCodeNote kCopyCodes[] = {{kInputNotLoaded, "SOURCE cannot be opened"}};
constexpr TCodeNote kMergeCodes[] = {
    {kInputNotLoaded, "an input cannot be opened"},
    {kInputDamaged, "an input cannot be read"},
    {kInputEncrypted, "an input is protected"},
    {zenta::zecOutputNotReplaceable, "OUT names an input or cannot be replaced"},
    {kOutputNotWritten, "OUT cannot be written"}};
constexpr TCodeNote kSplitCodes[] = {
    {kInputNotLoaded, "IN cannot be opened"},
    {kInputDamaged, "IN cannot be read"},
    {kWrongPassword, "the password is missing or wrong"},
    {zenta::zecNoPagesListed, "IN has no pages"},
    {zenta::zecOutputNotReplaceable, "a piece's name is a folder or in use"},
    {kOutputNotWritten, "OUTPATTERN holds no \"%d\", or a piece cannot be written"}};
constexpr TCodeNote kResaveCodes[] = {{kInputNotLoaded, "IN does not load"},
                                      {kWrongPassword, "the password opens no protected IN"},
                                      {kOutputNotWritten, "OUT cannot be written"}};
constexpr TCodeNote kFinishCodes[] = {{folivane_cli::kRefused, "an option the windows cannot take"},
                                      {zenta::zecEncryptRefused, "a password the strength does not take"}};
constexpr TCodeNote kDeleteCodes[] = {
    {kInputNotLoaded, "IN cannot be opened"},
    {kInputDamaged, "IN cannot be read"},
    {kWrongPassword, "the password is missing or wrong"},
    {zenta::zecNoPagesListed, "RANGES names no page"},
    {zenta::zecOutputNotReplaceable, "OUT names IN"},
    {kOutputNotWritten, "OUT cannot be written"},
    {folivane_cli::kRefused,
     "a range whose first page is after its last, or every page listed (a file keeps "
     "at least one page)"}};
constexpr TCodeNote kEncryptCodes[] = {{zenta::zecEncryptStrength, "another strength"},
                                       {zenta::zecEncryptPermissions, "an unknown permission"},
                                       {zenta::zecAlreadyEncrypted, "a protected IN"},
                                       {zenta::zecEncryptRefused, "a password the strength does not take"},
                                       {kInputNotLoaded, "IN does not load"},
                                       {kOutputNotWritten, "OUT cannot be written"}};

// An engine operation's result with the engine's last code.
TOutcome EngineResult(zenta::TZentaPDF& Pdf, int32_t Result) { return {Result, Pdf.LastErrorCode()}; }

// Loads IN as a whole document and saves it as OUT, protected as IN was.
TOutcome Resave(TTools&, TArguments Arguments) {
  // Resave reads the whole document and saves it again; it does not go through the engine's
  // file-level operations.
  zenta::TPDFDocument document;
  zenta::TVRXLoadResult loaded = zenta::TVRXLoadResult::lrError;
  try {
    // The password is the optional third argument. Without it an empty WideString is passed.
    loaded = document.LoadFromFile(WideFromFileName(Arguments[0]),
                                   Arguments.size() > 2 ? WideFromUtf8(Arguments[2]) : WideString());
  } catch (const std::exception&) {
    // A load that throws is reported the same way as a file the system cannot open.
    return {0, kInputNotLoaded};
  }
  // A wrong password is checked first, so it keeps its own code instead of being folded into the
  // next test.
  if (loaded == zenta::TVRXLoadResult::lrWrongPassword) return {0, kWrongPassword};
  // Any other result that is not lrOkay, a damaged file included, is reported as kInputNotLoaded.
  if (loaded != zenta::TVRXLoadResult::lrOkay) return {0, kInputNotLoaded};
  // Resave has no Output index, so the file is named here; otherwise PrintFailure would name IN.
  if (!document.SaveToFile(WideFromFileName(Arguments[1]))) return {0, kOutputNotWritten, Arguments[1], {}};
  return {1, 0};
}

// The row order is the order of the usage and help listings. The lookup in main takes the last row
// whose name matches, so a repeated name would select the later row.
const TCommand kCommands[] = {
    {"copy", "SOURCE TARGET", "Copies SOURCE to TARGET through a file written aside.", 2, 2,
     [](TTools& t, TArguments a) -> TOutcome {
       // When the engine's copy returns a nonzero result, the outcome is passed on unchanged.
       TOutcome outcome =
           EngineResult(t.Pdf(), t.Pdf().CopyFileChecked(WideFromFileName(a[0]), WideFromFileName(a[1])));
       if (outcome.Result != 0) return outcome;
       // Any file is copied, so only the system's refusal of SOURCE is its cause; else TARGET's.
       if (folivane_cli::InputCode(a[0]) == kInputNotLoaded)
         return {0, kInputNotLoaded, a[0], folivane::UnreadableReason(a[0])};
       // In every other failing case the engine's code is kept, and TARGET is named instead.
       outcome.File = a[1];
       outcome.Reason = "the copy cannot be written there";
       return outcome;
     },
     false, SIZE_MAX, kCopyCodes},
    {"testtemp", "[FOLDER]", "Probes the temporary folder (or FOLDER): 1 when a file can be made there.", 0,
     1,
     [](TTools& t, TArguments a) -> TOutcome {
       // Without FOLDER the engine's current temporary path is probed.
       if (!a.empty()) t.Pdf().SetTempPath(WideFromFileName(a[0]));
       TOutcome outcome = EngineResult(t.Pdf(), t.Pdf().TestTempPath());
       if (outcome.Result == 0) {
         // The folder is read back from the engine, so a failure names the folder actually probed
         // even when no argument was given.
         const std::string folder = zenta::FileNameFromWide(t.Pdf().TempPath());
         std::error_code error;
         // The error_code overload does not throw. The system's message is appended only when the
         // path is not a folder and the check itself reported an error.
         const bool there = std::filesystem::is_directory(folder, error);
         // Result is forced to 0 and the engine's code is kept, so main treats this as a failure.
         outcome = {0, outcome.Code, folder,
                    "no file can be made in the temporary folder" +
                        (!there && error ? " (" + error.message() + ")" : "")};
       }
       return outcome;
     }},
    {"extract", "IN PASSWORD OUT RANGES",
     "Writes the pages RANGES lists of IN into OUT. RANGES: \"1-3,7,9-5\", in that order; a\n"
     "protected IN opens with PASSWORD and OUT keeps its protection.",
     4, 4,
     [](TTools& t, TArguments a) -> TOutcome {
       // Arguments arrive in usage order IN PASSWORD OUT RANGES. The row's Output of 2 lets an
       // output failure name OUT.
       return EngineResult(t.Pdf(), t.Pdf().ExtractFilePages(WideFromFileName(a[0]), WideFromUtf8(a[1]),
                                                             WideFromFileName(a[2]), WideFromUtf8(a[3])));
     },
     false, 2},
    {"merge", "FIRST SECOND OUT",
     "Joins SECOND after FIRST into OUT at file level. Protected files are refused.", 3, 3,
     [](TTools& t, TArguments a) -> TOutcome {
       // The engine reports a single code for both inputs, so the lambda below picks which input
       // to name.
       TOutcome outcome = EngineResult(
           t.Pdf(),
           t.Pdf().MergeFiles(WideFromFileName(a[0]), WideFromFileName(a[1]), WideFromFileName(a[2])));
       // Either input may be the one the engine could not read, or the protected one.
       const auto second = [&] {
         // For a protection refusal, SECOND is named only when FIRST is plain.
         if (outcome.Code == kInputEncrypted)
           return folivane::TPDFLibrary::FileProtection(WideFromFileName(a[0])) ==
                  folivane::TFileProtection::Plain;
         // Otherwise SECOND is named only when FIRST reads and SECOND does not. If both are
         // unreadable, FIRST is named.
         return folivane_cli::InputCode(a[0]) == 0 && folivane_cli::InputCode(a[1]) != 0;
       };
       // Only input codes set File. Output codes leave it empty, so PrintFailure names argument 2,
       // which is OUT.
       if (outcome.Code == kInputNotLoaded || outcome.Code == kInputDamaged ||
           outcome.Code == kInputEncrypted)
         outcome.File = second() ? a[1] : a[0];
       return outcome;
     },
     false, 2, kMergeCodes},
    {"mergelist", "OUT [-p PASSWORD] IN...",
     "Joins the files in order into OUT, as the main window's join does. A protected IN is joined\n"
     "through a plain copy made with the password of the -p before it (else the empty one) in a\n"
     "private folder gone after the run. The result is the number of files joined.",
     1, kAny, [](TTools& t, TArguments a) { return folivane_cli::JoinFiles(t.Library(), a); }},
    {"splitpages", "IN OUTPATTERN [PASSWORD]",
     "Splits IN into one file per page, as the split window's split every 1 page does. \"%d\" in\n"
     "OUTPATTERN becomes the page number; a protected IN opens with PASSWORD and every piece keeps\n"
     "its protection. The pieces are put in place together once all are written: the result is\n"
     "the number of files written, and a failure replaces no file (0).",
     2, 3, [](TTools& t, TArguments a) { return folivane_cli::SplitPages(t.Library(), a); }, false, SIZE_MAX,
     kSplitCodes},
    {"resave", "IN OUT [PASSWORD]", "Loads IN as a whole document and saves it as OUT, protected as IN was.",
     2, 3, Resave, false, SIZE_MAX, kResaveCodes},
    {"finish", "IN OUT [OPTIONS]",
     "Finishes IN into OUT as the windows finish every output. Information, a watermark on every\n"
     "page and protection, as the options ask; OUT is written aside and renamed into place, and may\n"
     "be IN. Options the windows cannot take are refused; otherwise the code is the failing step's.",
     2, kAny, [](TTools& t, TArguments a) { return folivane_cli::FinishFile(t.Library(), a); }, true,
     SIZE_MAX, kFinishCodes},
    {"delete", "IN PASSWORD OUT RANGES",
     "Writes IN without the pages RANGES lists as OUT, as the split window's delete mode does.\n"
     "RANGES: \"1,3-5\"; a protected IN opens with PASSWORD and OUT keeps its protection. The\n"
     "result is the number of pages deleted.",
     4, 4, [](TTools& t, TArguments a) { return folivane_cli::DeletePages(t.Library(), a); }, false, SIZE_MAX,
     kDeleteCodes},
    {"decrypt", "IN OUT [PASSWORD]", "Writes a plain copy of the protected IN as OUT.", 2, 3,
     [](TTools& t, TArguments a) -> TOutcome {
       // Arguments are IN OUT [PASSWORD]; the row's Output of 1 names OUT on an output failure.
       folivane::TPDFLibrary& library = t.Library();
       const int32_t result = library.DecryptFile(WideFromFileName(a[0]), WideFromFileName(a[1]),
                                                  a.size() > 2 ? WideFromUtf8(a[2]) : WideString());
       return {result, library.LastErrorCode()};
     },
     false, 1},
    {"encrypt", "IN OUT STRENGTH USER OWNER [PERMISSIONS]",
     "Protects IN and saves it as OUT. STRENGTH: 0 RC4 40-bit, 1 RC4 128-bit, 2 AES 128-bit, 3 AES\n"
     "256-bit. RC4 and AES 128-bit take passwords of PDFDocEncoding characters only; AES 256-bit\n"
     "takes any, stored as UTF-8. PERMISSIONS, those granted, separated by commas: print, copy,\n"
     "change, notes, fill, access, assemble, printhigh; \"all\" (when left out) or \"none\".",
     5, 6, [](TTools& t, TArguments a) { return folivane_cli::EncryptFile(t.Library(), a); }, false, SIZE_MAX,
     kEncryptCodes},
};

// Name and Usage are string_views with no guaranteed terminator, so they are printed with explicit
// lengths.
void PrintUsageLine(std::FILE* To, const TCommand& Command) {
  std::fprintf(To, "  folivane-cli %.*s %.*s\n", static_cast<int>(Command.Name.size()), Command.Name.data(),
               static_cast<int>(Command.Usage.size()), Command.Usage.data());
}

// The first sentence of a command's help: what it does.
std::string_view Summary(const TCommand& Command) {
  // The sentence ends at the earlier of ". " and ".\n". For extract this is "Writes the pages
  // RANGES lists of IN into OUT.". Copy's help has neither, so it is returned whole.
  size_t end = Command.Help.find(". ");
  const size_t line = Command.Help.find(".\n");
  if (line < end) end = line;
  // Adding 1 to end keeps the full stop in the summary.
  return end == std::string_view::npos ? Command.Help : Command.Help.substr(0, end + 1);
}

// A usage error: Problem, then the usage on standard error.
int Usage(const std::string& Problem) {
  // An empty Problem covers a run with no subcommand: only the usage is printed.
  if (!Problem.empty()) std::fprintf(stderr, "folivane-cli: %s\n", Problem.c_str());
  std::fputs("usage (folivane-cli SUBCOMMAND --help tells more):\n", stderr);
  for (const TCommand& command : kCommands) PrintUsageLine(stderr, command);
  // Exit status 2 marks a usage error, as opposed to the 1 of a failed run.
  return 2;
}

// A null Command lists every subcommand. Otherwise the one subcommand's usage, full help, codes
// and options are printed.
int Help(const TCommand* Command) {
  if (Command == nullptr) {
    std::fputs(
        "folivane-cli: the program's joins, splits and finishing on the command line.\n"
        "Each subcommand prints \"result N\" and \"LastErrorCode N\"; a failure also prints a line\n"
        "on standard error naming the file and the cause. Exit status 0 on success, 1 on failure,\n"
        "2 for a usage error.\n\n",
        stdout);
    for (const TCommand& command : kCommands) {
      PrintUsageLine(stdout, command);
      std::string summary(Summary(command));
      // A summary may cross a line break of the help, so the break is flattened to keep the
      // listing one line per subcommand.
      std::replace(summary.begin(), summary.end(), '\n', ' ');
      std::printf("      %s\n", summary.c_str());
    }
    return 0;
  }
  PrintUsageLine(stdout, *Command);
  std::printf("%.*s\n", static_cast<int>(Command->Help.size()), Command->Help.data());
  // The codes, a line of at most about 100 characters at a time.
  std::string line = "Codes:";
  for (size_t i = 0; i < Command->Codes.size(); ++i) {
    const TCodeNote& note = Command->Codes[i];
    const std::string part = " " + std::to_string(note.Code) + " " + std::string(note.Meaning) +
                             (i + 1 < Command->Codes.size() ? "," : ".");
    if (line.size() + part.size() > 100) {
      std::printf("%s\n", line.c_str());
      line.clear();
    }
    line += line.empty() ? part.substr(1) : part;
  }
  // A subcommand with no codes prints no "Codes:" line at all.
  if (!Command->Codes.empty()) std::printf("%s\n", line.c_str());
  // Only the finish row sets ListsOptions.
  if (Command->ListsOptions) std::printf("Options:\n%s", folivane_cli::kFinishOptionsHelp);
  return 0;
}

// Both spellings are accepted in either position: as the subcommand, or as the sole argument after
// it.
bool IsHelp(std::string_view Argument) { return Argument == "--help" || Argument == "-h"; }

// The line for a failure: the file concerned and the cause. An input the engine could not read
// (or open with the password given) is looked at for the cause.
void PrintFailure(const TCommand& Command, const std::vector<std::string>& Arguments,
                  const TOutcome& Outcome) {
  // A File set by the subcommand wins. When the reason names the file itself, File is used even if
  // empty, so the name is not printed twice. Otherwise the first argument is used, and nothing
  // when there are no arguments.
  std::string file =
      !Outcome.File.empty() || Outcome.ReasonNamesFile || Arguments.empty() ? Outcome.File : Arguments[0];
  // An output that could not be written is named, not the first input.
  if (Outcome.File.empty() && !Outcome.ReasonNamesFile &&
      (Outcome.Code == zenta::zecOutputNotReplaceable || Outcome.Code == zenta::zecOutputNotWritten) &&
      Command.Output < Arguments.size())
    file = Arguments[Command.Output];
  std::string reason = Outcome.Reason;
  // Only the codes for an input that could not be read or opened look at the file for a cause.
  // Output codes go straight to CodeReason.
  if (reason.empty() && !file.empty() &&
      (Outcome.Code == kInputNotLoaded || Outcome.Code == kWrongPassword || Outcome.Code == kInputDamaged))
    reason = folivane::UnreadableReason(file, Outcome.Code);
  if (reason.empty()) reason = folivane_cli::CodeReason(Outcome.Code);
  // This last fallback ensures every failure line carries some reason.
  if (reason.empty()) reason = "it failed";
  // Name comes from a string literal in kCommands, so %s reads it to its end.
  if (file.empty())
    std::fprintf(stderr, "folivane-cli %s: %s\n", Command.Name.data(), reason.c_str());
  else
    std::fprintf(stderr, "folivane-cli %s: \"%s\": %s\n", Command.Name.data(), file.c_str(), reason.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // With no subcommand, only the usage is printed, with exit status 2.
  if (argc < 2) return Usage({});
  const std::string_view name = argv[1];
  if (IsHelp(name)) return Help(nullptr);
  const TCommand* command = nullptr;
  for (const TCommand& candidate : kCommands) {
    // There is no break, so a repeated name resolves to the later row.
    if (candidate.Name == name) command = &candidate;
  }
  if (command == nullptr) return Usage("unknown subcommand \"" + std::string(name) + "\"");
  // The subcommand's own arguments: everything after argv[1].
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  // Help is given only when "--help" is the sole argument. "extract --help x" is counted as two
  // arguments and refused as a usage error.
  if (arguments.size() == 1 && IsHelp(arguments[0])) return Help(command);
  // A count outside MinArguments..MaxArguments is a usage error and exits with status 2 before any
  // work is done.
  if (arguments.size() < command->MinArguments || arguments.size() > command->MaxArguments)
    return Usage(std::string(command->Name) + " takes " + std::string(command->Usage));
  // Exceptions from building the engine objects or from Run end the run with exit status 1,
  // printing no result lines.
  try {
    TTools tools;
    const TOutcome outcome = command->Run(tools, arguments);
    // A run succeeds only when Result is not 0 and Code is 0. For example, {3, 0} succeeds, while
    // {1, 5} and {0, 0} both fail.
    const bool failed = outcome.Result == 0 || outcome.Code != 0;
    if (failed) PrintFailure(*command, arguments, outcome);
    // The result and code are printed for scripts even after a failure line.
    std::printf("result %d\nLastErrorCode %d\n", static_cast<int>(outcome.Result),
                static_cast<int>(outcome.Code));
    return failed ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "folivane-cli %s: %s\n", command->Name.data(), error.what());
    return 1;
  }
}
