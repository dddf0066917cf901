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
#include "engine/base/WideText.h"
#include "engine/document/TPDFDocument.h"
#include "tools/CliFinish.h"
#include "tools/CliJobs.h"
#include "tools/CliOutcome.h"

namespace folivane_cli {

std::string CodeReason(int32_t Code) {
  switch (Code) {
    case 101:
      return "the encryption strength is not 0, 1, 2 or 3";
    case 102:
      return "a permission is not one the command knows";
    case 103:
      return "the file is protected already";
    case 104:
      return "the protection was refused: RC4 and AES 128-bit take passwords of Windows-1252 characters "
             "only (AES 256-bit takes any)";
    case 401:
      return "the file cannot be opened, or it is not a PDF file the engine loads";
    case 402:
      return "the output names an input, or it cannot be replaced";
    case 403:
      return "the output cannot be written";
    case 404:
      return "the password is missing or wrong";
    case 405:
      return "the file is not protected, or by a protection the engine does not read";
    case 409:
      return "the file is damaged: its header, cross-reference table or page tree cannot be read";
    case 410:
      return "the file is protected";
    case 412:
      return "the page ranges name no page of the file";
    case 601:
      return "a PDF/A document is not encrypted";
    case 900:
      return "an internal error of the engine";
    default:
      return {};
  }
}

}  // namespace folivane_cli

namespace {

using folivane_cli::TArguments;
using folivane_cli::TOutcome;
using zenta::WideFromUtf8;
using zenta::WideString;

// The engine objects a subcommand uses, made when first asked for.
class TTools {
 public:
  zenta::TZentaPDF& Pdf() {
    if (!FPdf) FPdf = std::make_unique<zenta::TZentaPDF>();
    return *FPdf;
  }
  folivane::TPDFLibrary& Library() {
    if (!FLibrary) FLibrary = std::make_unique<folivane::TPDFLibrary>();
    return *FLibrary;
  }

 private:
  std::unique_ptr<zenta::TZentaPDF> FPdf;
  std::unique_ptr<folivane::TPDFLibrary> FLibrary;
};

struct TCommand {
  std::string_view Name;
  std::string_view Usage;  // the arguments
  std::string_view Help;   // what it does, its codes and options
  size_t MinArguments;
  size_t MaxArguments;  // kAny for no limit
  TOutcome (*Run)(TTools& Tools, TArguments Arguments);
  bool ListsOptions = false;  // Help is followed by the finishing options
  size_t Output = SIZE_MAX;   // the argument naming the output, for a failure to write it; none
};

constexpr size_t kAny = SIZE_MAX;

constexpr int32_t kInputNotLoaded = zenta::zecInputNotLoaded, kWrongPassword = zenta::zecWrongPassword,
                  kInputDamaged = zenta::zecInputDamaged, kInputEncrypted = zenta::zecInputEncrypted;

// An engine operation's result with the engine's last code.
TOutcome EngineResult(zenta::TZentaPDF& Pdf, int32_t Result) { return {Result, Pdf.LastErrorCode()}; }

// Loads IN as a whole document and saves it as OUT, protected as IN was.
TOutcome Resave(TTools&, TArguments Arguments) {
  zenta::TPDFDocument document;
  zenta::TVRXLoadResult loaded = zenta::TVRXLoadResult::lrError;
  try {
    loaded = document.LoadFromFile(WideFromUtf8(Arguments[0]),
                                   Arguments.size() > 2 ? WideFromUtf8(Arguments[2]) : WideString());
  } catch (const std::exception&) {
    return {0, 401};
  }
  if (loaded == zenta::TVRXLoadResult::lrWrongPassword) return {0, 404};
  if (loaded != zenta::TVRXLoadResult::lrOkay) return {0, 401};
  if (!document.SaveToFile(WideFromUtf8(Arguments[1]))) return {0, 403, Arguments[1], {}};
  return {1, 0};
}

const TCommand kCommands[] = {
    {"copy", "SOURCE TARGET", "Copies SOURCE to TARGET through a file written aside.", 2, 2,
     [](TTools& t, TArguments a) -> TOutcome {
       TOutcome outcome =
           EngineResult(t.Pdf(), t.Pdf().CopyFileChecked(WideFromUtf8(a[0]), WideFromUtf8(a[1])));
       if (outcome.Result != 0) return outcome;
       // Any file is copied, so only the system's refusal of SOURCE is its cause.
       if (folivane_cli::InputCode(a[0]) != kInputNotLoaded) {
         outcome.Reason = "the file was not copied";
         return outcome;
       }
       return {0, kInputNotLoaded, a[0], folivane::UnreadableReason(a[0])};
     }},
    {"testtemp", "[FOLDER]", "Probes the temporary folder (or FOLDER): 1 when a file can be made there.", 0,
     1,
     [](TTools& t, TArguments a) -> TOutcome {
       if (!a.empty()) t.Pdf().SetTempPath(WideFromUtf8(a[0]));
       TOutcome outcome = EngineResult(t.Pdf(), t.Pdf().TestTempPath());
       if (outcome.Result == 0) {
         const std::string folder = zenta::Utf8FromWide(t.Pdf().TempPath());
         std::error_code error;
         const bool there = std::filesystem::is_directory(folder, error);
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
       return EngineResult(t.Pdf(), t.Pdf().ExtractFilePages(WideFromUtf8(a[0]), WideFromUtf8(a[1]),
                                                             WideFromUtf8(a[2]), WideFromUtf8(a[3])));
     },
     false, 2},
    {"merge", "FIRST SECOND OUT",
     "Joins SECOND after FIRST into OUT at file level. Protected files are refused (code 410).", 3, 3,
     [](TTools& t, TArguments a) -> TOutcome {
       TOutcome outcome = EngineResult(
           t.Pdf(), t.Pdf().MergeFiles(WideFromUtf8(a[0]), WideFromUtf8(a[1]), WideFromUtf8(a[2])));
       // Either input may be the one the engine could not read, or the protected one.
       const auto second = [&] {
         if (outcome.Code == kInputEncrypted)
           return folivane::TPDFLibrary::FileProtection(WideFromUtf8(a[0])) ==
                  folivane::TFileProtection::Plain;
         return folivane_cli::InputCode(a[0]) == 0 && folivane_cli::InputCode(a[1]) != 0;
       };
       if (outcome.Code == kInputNotLoaded || outcome.Code == kInputDamaged ||
           outcome.Code == kInputEncrypted)
         outcome.File = second() ? a[1] : a[0];
       return outcome;
     },
     false, 2},
    {"mergelist", "OUT [-p PASSWORD] IN...",
     "Joins the files in order into OUT, as the main window's join does. A protected IN is joined\n"
     "through a plain copy made with the password of the -p before it (else the empty one) in a\n"
     "private folder gone after the run. The result is the number of files joined.",
     1, kAny, [](TTools& t, TArguments a) { return folivane_cli::JoinFiles(t.Library(), a); }},
    {"splitpages", "IN OUTPATTERN [PASSWORD]",
     "Splits IN into one file per page, as the split window's split every 1 page does. \"%d\" in\n"
     "OUTPATTERN becomes the page number; a protected IN opens with PASSWORD and every piece keeps\n"
     "its protection. The result is the number of files written (0 after a failure; the files\n"
     "written before it stay). Codes: 401 IN cannot be opened, 409 IN cannot be read, 404 the\n"
     "password is missing or wrong, 412 IN has no pages, 403 OUTPATTERN holds no \"%d\".",
     2, 3, [](TTools& t, TArguments a) { return folivane_cli::SplitPages(t.Library(), a); }},
    {"resave", "IN OUT [PASSWORD]",
     "Loads IN as a whole document and saves it as OUT, protected as IN was. Codes: 401 IN does not\n"
     "load, 404 the password opens no protected IN, 403 OUT cannot be written.",
     2, 3, Resave},
    {"finish", "IN OUT [OPTIONS]",
     "Finishes IN into OUT as the windows finish every output. Information, a watermark on every\n"
     "page and protection, as the options ask; OUT is written aside and renamed into place, and may\n"
     "be IN. Options the windows cannot take are refused (code -1); otherwise the code is the\n"
     "failing step's.",
     2, kAny, [](TTools& t, TArguments a) { return folivane_cli::FinishFile(t.Library(), a); }, true},
    {"delete", "IN PASSWORD OUT RANGES",
     "Writes IN without the pages RANGES lists as OUT, as the split window's delete mode does.\n"
     "RANGES: \"1,3-5\"; a protected IN opens with PASSWORD and OUT keeps its protection. The\n"
     "result is the number of pages deleted. Codes: 401 IN cannot be opened, 409 IN cannot be\n"
     "read, 404 the password is missing or wrong, 412 RANGES names no page, 402 OUT names IN,\n"
     "403 OUT cannot be written, -1 a range whose first page is after its last, or every page\n"
     "listed (a file keeps at least one page).",
     4, 4, [](TTools& t, TArguments a) { return folivane_cli::DeletePages(t.Library(), a); }},
    {"decrypt", "IN OUT [PASSWORD]", "Writes a plain copy of the protected IN as OUT.", 2, 3,
     [](TTools& t, TArguments a) -> TOutcome {
       folivane::TPDFLibrary& library = t.Library();
       const int32_t result = library.DecryptFile(WideFromUtf8(a[0]), WideFromUtf8(a[1]),
                                                  a.size() > 2 ? WideFromUtf8(a[2]) : WideString());
       return {result, library.LastErrorCode()};
     },
     false, 1},
    {"encrypt", "IN OUT STRENGTH USER OWNER [PERMISSIONS]",
     "Protects IN and saves it as OUT. STRENGTH: 0 RC4 40-bit, 1 RC4 128-bit, 2 AES 128-bit, 3 AES\n"
     "256-bit. RC4 and AES 128-bit take passwords of Windows-1252 characters only (code 104\n"
     "otherwise); AES 256-bit takes any, stored as UTF-8. PERMISSIONS, those granted, separated by\n"
     "commas: print, copy, change, notes, fill, access, assemble, printhigh; \"all\" (when left out)\n"
     "or \"none\". Codes: 101 another strength, 102 an unknown permission, 103 a protected IN, 401\n"
     "IN does not load, 403 OUT cannot be written.",
     5, 6, [](TTools& t, TArguments a) { return folivane_cli::EncryptFile(t.Library(), a); }},
};

void PrintUsageLine(std::FILE* To, const TCommand& Command) {
  std::fprintf(To, "  folivane-cli %.*s %.*s\n", static_cast<int>(Command.Name.size()), Command.Name.data(),
               static_cast<int>(Command.Usage.size()), Command.Usage.data());
}

// The first sentence of a command's help: what it does.
std::string_view Summary(const TCommand& Command) {
  size_t end = Command.Help.find(". ");
  const size_t line = Command.Help.find(".\n");
  if (line < end) end = line;
  return end == std::string_view::npos ? Command.Help : Command.Help.substr(0, end + 1);
}

// A usage error: Problem, then the usage on standard error.
int Usage(const std::string& Problem) {
  if (!Problem.empty()) std::fprintf(stderr, "folivane-cli: %s\n", Problem.c_str());
  std::fputs("usage (folivane-cli SUBCOMMAND --help tells more):\n", stderr);
  for (const TCommand& command : kCommands) PrintUsageLine(stderr, command);
  return 2;
}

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
      std::replace(summary.begin(), summary.end(), '\n', ' ');
      std::printf("      %s\n", summary.c_str());
    }
    return 0;
  }
  PrintUsageLine(stdout, *Command);
  std::printf("%.*s\n", static_cast<int>(Command->Help.size()), Command->Help.data());
  if (Command->ListsOptions) std::printf("Options:\n%s", folivane_cli::kFinishOptionsHelp);
  return 0;
}

bool IsHelp(std::string_view Argument) { return Argument == "--help" || Argument == "-h"; }

// The line for a failure: the file concerned and the cause. An input the engine could not read
// (or open with the password given) is looked at for the cause.
void PrintFailure(const TCommand& Command, const std::vector<std::string>& Arguments,
                  const TOutcome& Outcome) {
  std::string file =
      !Outcome.File.empty() || Outcome.ReasonNamesFile || Arguments.empty() ? Outcome.File : Arguments[0];
  // An output that could not be written is named, not the first input.
  if (Outcome.File.empty() && !Outcome.ReasonNamesFile &&
      (Outcome.Code == zenta::zecOutputNotReplaceable || Outcome.Code == zenta::zecOutputNotWritten) &&
      Command.Output < Arguments.size())
    file = Arguments[Command.Output];
  std::string reason = Outcome.Reason;
  if (reason.empty() && !file.empty() &&
      (Outcome.Code == kInputNotLoaded || Outcome.Code == kWrongPassword || Outcome.Code == kInputDamaged))
    reason = folivane::UnreadableReason(file, Outcome.Code);
  if (reason.empty()) reason = folivane_cli::CodeReason(Outcome.Code);
  if (reason.empty()) reason = "it failed";
  if (file.empty())
    std::fprintf(stderr, "folivane-cli %s: %s\n", Command.Name.data(), reason.c_str());
  else
    std::fprintf(stderr, "folivane-cli %s: \"%s\": %s\n", Command.Name.data(), file.c_str(), reason.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage({});
  const std::string_view name = argv[1];
  if (IsHelp(name)) return Help(nullptr);
  const TCommand* command = nullptr;
  for (const TCommand& candidate : kCommands) {
    if (candidate.Name == name) command = &candidate;
  }
  if (command == nullptr) return Usage("unknown subcommand \"" + std::string(name) + "\"");
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (arguments.size() == 1 && IsHelp(arguments[0])) return Help(command);
  if (arguments.size() < command->MinArguments || arguments.size() > command->MaxArguments)
    return Usage(std::string(command->Name) + " takes " + std::string(command->Usage));
  try {
    TTools tools;
    const TOutcome outcome = command->Run(tools, arguments);
    const bool failed = outcome.Result == 0 || outcome.Code != 0;
    if (failed) PrintFailure(*command, arguments, outcome);
    std::printf("result %d\nLastErrorCode %d\n", static_cast<int>(outcome.Result),
                static_cast<int>(outcome.Code));
    return failed ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "folivane-cli %s: %s\n", command->Name.data(), error.what());
    return 1;
  }
}
