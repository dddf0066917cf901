// A thin command line over the engine API for tests and benchmarks. Each subcommand calls one
// API operation and prints its result and the last error code:
//   folivane-cli copy SOURCE TARGET
//   folivane-cli testtemp [FOLDER]
//   folivane-cli extract IN PASSWORD OUT RANGES
//   folivane-cli merge FIRST SECOND OUT
//   folivane-cli mergelist OUT IN...          (the files joined through a file list)
//   folivane-cli splitpages IN OUTPATTERN     (one file per page, as the split window makes
//                                             them: "%d" in OUTPATTERN becomes the page number;
//                                             the result is the number of files written; the
//                                             code is the API's for an input whose pages cannot
//                                             be counted: 401 not opened, 409 not read, 412 no
//                                             pages, and 403 for a pattern without "%d")
//   folivane-cli resave IN OUT [PASSWORD]   (loads IN as a whole document and saves it as OUT;
//                                             401 for an input that does not load, 410 for a
//                                             protected one, which documents cannot open until
//                                             their security handler is attached, 403 when
//                                             writing OUT fails)
//   folivane-cli finish IN OUT [OPTIONS]      (the finishing road of every output: loads IN, sets
//                                             inches and the top-left origin, the information,
//                                             a watermark on every page, encryption, and saves
//                                             OUT aside then renames it; OUT may be IN. Options:
//                                             --title/--subject/--author/--keywords TEXT;
//                                             --text TEXT [--font FACE] [--size PT]
//                                             [--color RRGGBB] [--angle DEG] or --image FILE
//                                             [--width IN --height IN]; --opacity PCT, --left IN,
//                                             --top IN; --encrypt 0-3 [--user PW] [--owner PW]
//                                             [--no-print] [--no-copy]; --password PW for a
//                                             protected IN. The code is the failing step's, -1
//                                             for bad options)
// Exit status: 0 when the result is not 0 and the error code is 0, 1 otherwise, 2 for a usage
// error. To add a subcommand, add a row to kCommands.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/api/ZentaPDFErrorCodes.h"
#include "engine/base/WideText.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/TPDFDocument.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "tools/CliFinish.h"

namespace {

using zenta::TZentaPDF;
using zenta::WideString;
using TArguments = std::span<const WideString>;

// What a subcommand prints: its result and an error code.
struct TOutcome {
  int32_t Result;
  int32_t Code;
};

struct TCommand {
  std::string_view Name;
  std::string_view Usage;  // the arguments
  size_t MinArguments;
  size_t MaxArguments;  // kAny for no limit
  // The API operation's result; the code printed is the API's last error code.
  int32_t (*Run)(TZentaPDF& Pdf, TArguments Arguments);
  // For a subcommand that may fail before any API operation runs: the result and the code itself.
  TOutcome (*RunWithCode)(TZentaPDF& Pdf, TArguments Arguments) = nullptr;
};

constexpr size_t kAny = SIZE_MAX;

// The page count as the split counts it: the pages the file's page tree holds. Sets Code to the
// API's code for an input that cannot be opened or read.
int32_t FilePageCount(const WideString& FileName, int32_t& Code) {
  std::unique_ptr<zenta::TZentaPDFWideFileStream> stream;
  try {
    stream = zenta::OpenWideFileStream(FileName, 0x20);
  } catch (const std::exception&) {
    Code = zenta::zecInputNotLoaded;
    return 0;
  }
  try {
    zenta::TDizazPDFReader reader(*stream);
    if (reader.ErrorCode() == zenta::TDizazPDFErrorCode::ecNone) {
      zenta::TDizazPDFDocument view(reader);
      return view.PageCount();
    }
  } catch (const std::exception&) {
  }
  Code = zenta::zecInputDamaged;
  return 0;
}

// ExtractFilePages once per page, up to the first failure. The result counts the files written (0
// after a failure, and for a file without pages); the code is the failure's.
TOutcome SplitPages(TZentaPDF& Pdf, TArguments Arguments) {
  const WideString& pattern = Arguments[1];
  const size_t slot = pattern.find(u"%d");
  if (slot == WideString::npos) return {0, zenta::zecOutputNotWritten};
  int32_t code = zenta::zecNone;
  const int32_t pages = FilePageCount(Arguments[0], code);
  if (code != zenta::zecNone) return {0, code};
  if (pages < 1) return {0, zenta::zecNoPagesListed};
  int32_t written = 0;
  for (int32_t page = 1; page <= pages; ++page) {
    const WideString number = zenta::WideFromUtf8(std::to_string(page));
    WideString output = pattern;
    output.replace(slot, 2, number);
    if (Pdf.ExtractFilePages(Arguments[0], u"", output, number) != 1 || Pdf.LastErrorCode() != 0)
      return {0, Pdf.LastErrorCode()};
    ++written;
  }
  return {written, zenta::zecNone};
}

// Loads IN as a whole document and saves it as OUT.
TOutcome Resave(TZentaPDF&, TArguments Arguments) {
  zenta::TPDFDocument document;
  zenta::TVRXLoadResult loaded = zenta::TVRXLoadResult::lrError;
  try {
    loaded = document.LoadFromFile(Arguments[0], Arguments.size() > 2 ? Arguments[2] : WideString());
  } catch (const std::exception&) {
    return {0, zenta::zecInputNotLoaded};
  }
  if (loaded == zenta::TVRXLoadResult::lrWrongPassword) {
    std::fputs("folivane-cli: protected files are not resaved yet\n", stderr);
    return {0, zenta::zecInputEncrypted};
  }
  if (loaded != zenta::TVRXLoadResult::lrOkay) return {0, zenta::zecInputNotLoaded};
  if (!document.SaveToFile(Arguments[1])) return {0, zenta::zecOutputNotWritten};
  return {1, zenta::zecNone};
}

const TCommand kCommands[] = {
    {"copy", "SOURCE TARGET", 2, 2,
     [](TZentaPDF& pdf, TArguments a) -> int32_t { return pdf.CopyFileChecked(a[0], a[1]) ? 1 : 0; }},
    {"testtemp", "[FOLDER]", 0, 1,
     [](TZentaPDF& pdf, TArguments a) -> int32_t {
       if (!a.empty()) pdf.SetTempPath(a[0]);
       return pdf.TestTempPath();
     }},
    {"extract", "IN PASSWORD OUT RANGES", 4, 4,
     [](TZentaPDF& pdf, TArguments a) -> int32_t { return pdf.ExtractFilePages(a[0], a[1], a[2], a[3]); }},
    {"merge", "FIRST SECOND OUT", 3, 3,
     [](TZentaPDF& pdf, TArguments a) -> int32_t { return pdf.MergeFiles(a[0], a[1], a[2]); }},
    {"mergelist", "OUT IN...", 1, kAny,
     [](TZentaPDF& pdf, TArguments a) -> int32_t {
       const WideString list = u"folivane-cli";
       for (const WideString& file : a.subspan(1)) pdf.AddToFileList(list, file);
       return pdf.MergeFileList(list, a[0]);
     }},
    {"splitpages", "IN OUTPATTERN", 2, 2, nullptr, SplitPages},
    {"resave", "IN OUT [PASSWORD]", 2, 3, nullptr, Resave},
    {"finish", "IN OUT [OPTIONS]", 2, kAny, nullptr,
     [](TZentaPDF& pdf, TArguments a) -> TOutcome {
       const folivane_cli::TFinishOutcome outcome = folivane_cli::Finish(pdf, a);
       return {outcome.Result, outcome.Code};
     }},
};

int Usage() {
  std::fputs("usage:\n", stderr);
  for (const TCommand& command : kCommands)
    std::fprintf(stderr, "  folivane-cli %.*s %.*s\n", static_cast<int>(command.Name.size()),
                 command.Name.data(), static_cast<int>(command.Usage.size()), command.Usage.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  const TCommand* command = nullptr;
  for (const TCommand& candidate : kCommands) {
    if (candidate.Name == name) command = &candidate;
  }
  const size_t count = static_cast<size_t>(argc - 2);
  if (command == nullptr || count < command->MinArguments || count > command->MaxArguments) return Usage();
  std::vector<WideString> arguments;
  for (int i = 2; i < argc; ++i) arguments.push_back(zenta::WideFromUtf8(argv[i]));
  try {
    TZentaPDF pdf;
    const TOutcome outcome = command->RunWithCode != nullptr
                                 ? command->RunWithCode(pdf, arguments)
                                 : TOutcome{command->Run(pdf, arguments), pdf.LastErrorCode()};
    const int32_t result = outcome.Result;
    const int32_t code = outcome.Code;
    std::printf("result %d\nLastErrorCode %d\n", static_cast<int>(result), static_cast<int>(code));
    return result != 0 && code == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "folivane-cli: %s\n", error.what());
    return 1;
  }
}
