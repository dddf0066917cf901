// A thin command line over the engine API for tests and benchmarks. Each subcommand calls one
// API operation and prints its result and the last error code:
//   folivane-cli copy SOURCE TARGET
//   folivane-cli testtemp [FOLDER]
//   folivane-cli extract IN PASSWORD OUT RANGES
//   folivane-cli merge FIRST SECOND OUT
//   folivane-cli mergelist OUT [-p PASSWORD] IN...
//                                             (the files joined through a file list; a protected
//                                             input is first decrypted, with the password given
//                                             by the -p before it, else the empty one, into a
//                                             private folder removed after the run; 404 or 405
//                                             when one cannot be decrypted)
//   folivane-cli splitpages IN OUTPATTERN     (one file per page, as the split window makes
//                                             them: "%d" in OUTPATTERN becomes the page number;
//                                             the result is the number of files written; the
//                                             code is the API's for an input whose pages cannot
//                                             be counted: 401 not opened, 409 not read, 412 no
//                                             pages, and 403 for a pattern without "%d")
//   folivane-cli resave IN OUT [PASSWORD]   (loads IN as a whole document and saves it as OUT,
//                                             protected as IN was; 401 for an input that does not
//                                             load, 404 for a password that opens no protected
//                                             input, 403 when writing OUT fails)
//   folivane-cli decrypt IN OUT [PASSWORD]  (a plain copy of a protected file: DecryptFile)
//   folivane-cli encrypt IN OUT STRENGTH USER OWNER [PERMISSIONS]
//                                             (loads IN as a whole document, protects it and
//                                             saves it as OUT. STRENGTH: 0 RC4 40-bit, 1 RC4
//                                             128-bit, 2 AES 128-bit, 3 AES 256-bit. PERMISSIONS,
//                                             those granted, separated by commas: print, copy,
//                                             change, notes, fill, access, assemble, printhigh;
//                                             "all" (when left out) or "none". Codes: 101 another
//                                             strength, 102 an unknown permission, 103 a
//                                             protected input, 401 an input that does not load,
//                                             403 when writing OUT fails)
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
//   folivane-cli delete IN PASSWORD OUT RANGES (loads IN as a whole document, deletes the pages
//                                             RANGES lists, as the split window's remove mode
//                                             does, and saves it as OUT; the result is the
//                                             number of pages deleted. 401 for an input that
//                                             does not load, 410 for a protected one, 412 for
//                                             ranges that name no page, 402 when OUT names IN,
//                                             403 when writing OUT fails)
// Exit status: 0 when the result is not 0 and the error code is 0, 1 otherwise, 2 for a usage
// error. To add a subcommand, add a row to kCommands.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/OutputPathChecks.h"
#include "engine/api/TZentaPDF.h"
#include "engine/api/ZentaPDFErrorCodes.h"
#include "engine/base/AnsiCodePage.h"
#include "engine/base/PageRangeList.h"
#include "engine/base/WideText.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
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
  if (loaded == zenta::TVRXLoadResult::lrWrongPassword) return {0, zenta::zecWrongPassword};
  if (loaded != zenta::TVRXLoadResult::lrOkay) return {0, zenta::zecInputNotLoaded};
  if (!document.SaveToFile(Arguments[1])) return {0, zenta::zecOutputNotWritten};
  return {1, zenta::zecNone};
}

// Loads IN, deletes the pages RANGES lists and saves the rest as OUT (written aside, then renamed).
TOutcome DeletePages(TZentaPDF&, TArguments Arguments) {
  const WideString& input = Arguments[0];
  const WideString& output = Arguments[2];
  if (zenta::OutputNamesInput(output, {input})) {
    std::fputs("folivane-cli: the output names the input, which is never overwritten\n", stderr);
    return {0, zenta::zecOutputNotReplaceable};
  }
  zenta::TPDFDocument document;
  zenta::TVRXLoadResult loaded = zenta::TVRXLoadResult::lrError;
  try {
    loaded = document.LoadFromFile(input, Arguments[1]);
  } catch (const std::exception&) {
    return {0, zenta::zecInputNotLoaded};
  }
  if (loaded == zenta::TVRXLoadResult::lrWrongPassword || document.IsEncrypted()) {
    std::fputs("folivane-cli: protected files cannot have pages deleted yet\n", stderr);
    return {0, zenta::zecInputEncrypted};
  }
  if (loaded != zenta::TVRXLoadResult::lrOkay) return {0, zenta::zecInputNotLoaded};
  zenta::TZentaPDFPageList pages;
  const int count = document.PageTree().PageCount();
  zenta::ParsePageRangeList(zenta::AnsiFromWide(Arguments[3]), 1, count, false, false, false, false, true,
                            pages);
  if (pages.empty()) return {0, zenta::zecNoPagesListed};
  const int deleted = document.DeletePageList(pages);
  if (!document.SaveToFile(output)) return {0, zenta::zecOutputNotWritten};
  return {deleted, zenta::zecNone};
}

// The permissions a comma-separated list grants; false for a name it does not know.
bool ParsePermissions(std::string_view List, zenta::TPDFPermissions& Perm,
                      zenta::TPDFExtraPermissions& Extra) {
  using enum zenta::TPDFPermission;
  using enum zenta::TPDFExtraPermission;
  Perm = {};
  Extra = {};
  if (List == "none") return true;
  if (List == "all") List = "print,copy,change,notes,fill,access,assemble,printhigh";
  while (!List.empty()) {
    const size_t comma = List.find(',');
    const std::string_view name = List.substr(0, comma);
    List = comma == std::string_view::npos ? std::string_view() : List.substr(comma + 1);
    if (name == "print")
      Perm.Include(ppCanPrint);
    else if (name == "copy")
      Perm.Include(ppCanCopy);
    else if (name == "change")
      Perm.Include(ppCanChange);
    else if (name == "notes")
      Perm.Include(ppCanAddNotes);
    else if (name == "fill")
      Extra.Include(ppCanFillFields);
    else if (name == "access")
      Extra.Include(ppCanCopyAccess);
    else if (name == "assemble")
      Extra.Include(ppCanAssemble);
    else if (name == "printhigh")
      Extra.Include(ppCanPrintFull);
    else
      return false;
  }
  return true;
}

// Loads IN as a whole document, protects it and saves it as OUT.
TOutcome Encrypt(TZentaPDF&, TArguments Arguments) {
  using enum zenta::TPDFEncryptionStrength;
  const std::string strength = zenta::Utf8FromWide(Arguments[2]);
  static constexpr zenta::TPDFEncryptionStrength kStrengths[] = {esStd, es128Bit, esAES128Bit, esAES256Bit};
  if (strength.size() != 1 || strength[0] < '0' || strength[0] > '3') return {0, zenta::zecEncryptStrength};
  zenta::TPDFPermissions perm;
  zenta::TPDFExtraPermissions extra;
  if (!ParsePermissions(Arguments.size() > 5 ? zenta::Utf8FromWide(Arguments[5]) : "all", perm, extra))
    return {0, zenta::zecEncryptPermissions};
  zenta::TPDFDocument document;
  zenta::TVRXLoadResult loaded = zenta::TVRXLoadResult::lrError;
  try {
    loaded = document.LoadFromFile(Arguments[0], WideString());
  } catch (const std::exception&) {
    return {0, zenta::zecInputNotLoaded};
  }
  if (loaded == zenta::TVRXLoadResult::lrWrongPassword ||
      (loaded == zenta::TVRXLoadResult::lrOkay &&
       document.GetEncrypted() != zenta::TPDFEncrypted::peDecrypted))
    return {0, zenta::zecAlreadyEncrypted};
  if (loaded != zenta::TVRXLoadResult::lrOkay) return {0, zenta::zecInputNotLoaded};
  // Passwords are Windows-1252 bytes, as the API gives them.
  if (!document.Encrypt(zenta::AnsiFromWide(Arguments[4]), zenta::AnsiFromWide(Arguments[3]),
                        kStrengths[strength[0] - '0'], perm, extra))
    return {0, zenta::zecEncryptRefused};
  if (!document.SaveToFile(Arguments[1])) return {0, zenta::zecOutputNotWritten};
  return {1, zenta::zecNone};
}

// A private folder (mode 0700) removed with everything in it when the run ends.
class TPrivateFolder {
 public:
  explicit TPrivateFolder(const std::string& Parent) {
    std::string pattern = Parent + "folivane-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) FPath = pattern;
  }
  ~TPrivateFolder() {
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// The file has an /Encrypt entry (of a handler the engine reads or not).
bool IsProtectedFile(const WideString& FileName) {
  try {
    const auto stream = zenta::OpenWideFileStream(FileName, 0x20);
    zenta::TDizazPDFReader reader(*stream);
    if (reader.ErrorCode() != zenta::TDizazPDFErrorCode::ecNone) return false;
    return zenta::TDizazPDFInfo(reader, "", false).Encrypted() != zenta::TDizazPDFEncrypted::spDecrypted;
  } catch (const std::exception&) {
    return false;  // the join reports what it cannot open
  }
}

// The join of a list whose protected inputs are decrypted first, each with its password.
TOutcome MergeList(TZentaPDF& Pdf, TArguments Arguments) {
  std::vector<std::pair<WideString, WideString>> inputs;  // file, password
  for (size_t i = 1; i < Arguments.size(); ++i) {
    if (Arguments[i] == u"-p") {
      if (i + 2 >= Arguments.size()) return {0, zenta::zecInputNotLoaded};
      inputs.emplace_back(Arguments[i + 2], Arguments[i + 1]);
      i += 2;
    } else {
      inputs.emplace_back(Arguments[i], WideString());
    }
  }
  std::unique_ptr<TPrivateFolder> folder;
  const WideString list = u"folivane-cli";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const auto& [file, password] = inputs[i];
    if (!IsProtectedFile(file)) {
      Pdf.AddToFileList(list, file);
      continue;
    }
    if (folder == nullptr) folder = std::make_unique<TPrivateFolder>(zenta::Utf8FromWide(Pdf.TempPath()));
    if (folder->Path().empty()) return {0, zenta::zecOutputNotWritten};
    const WideString plain =
        zenta::WideFromUtf8((folder->Path() / (std::to_string(i + 1) + ".pdf")).string());
    if (Pdf.DecryptFile(file, plain, password) != 1 || Pdf.LastErrorCode() != zenta::zecNone)
      return {0, Pdf.LastErrorCode()};
    Pdf.AddToFileList(list, plain);
  }
  const int32_t joined = Pdf.MergeFileList(list, Arguments[0]);
  return {joined, Pdf.LastErrorCode()};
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
    {"mergelist", "OUT [-p PASSWORD] IN...", 1, kAny, nullptr, MergeList},
    {"splitpages", "IN OUTPATTERN", 2, 2, nullptr, SplitPages},
    {"resave", "IN OUT [PASSWORD]", 2, 3, nullptr, Resave},
    {"finish", "IN OUT [OPTIONS]", 2, kAny, nullptr,
     [](TZentaPDF& pdf, TArguments a) -> TOutcome {
       const folivane_cli::TFinishOutcome outcome = folivane_cli::Finish(pdf, a);
       return {outcome.Result, outcome.Code};
     }},
    {"delete", "IN PASSWORD OUT RANGES", 4, 4, nullptr, DeletePages},
    {"decrypt", "IN OUT [PASSWORD]", 2, 3,
     [](TZentaPDF& pdf, TArguments a) -> int32_t {
       return pdf.DecryptFile(a[0], a[1], a.size() > 2 ? a[2] : WideString());
     }},
    {"encrypt", "IN OUT STRENGTH USER OWNER [PERMISSIONS]", 5, 6, nullptr, Encrypt},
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
