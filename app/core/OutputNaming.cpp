/*
 * Chooses the output file names of joins and splits from the save path and the same-name mode, and
 * makes names unique by numbering them. A given-name callback overrides everything else. Otherwise
 * an existing file, a folder or the default folder decides where a time-stamped or source-derived
 * name goes, and ExistingTarget settles a name that is already taken. An empty result means there
 * is no output to write, which RunJoinJob treats as Stopped.
 */
#include "app/core/OutputNaming.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "app/core/SettingsValues.h"

namespace folivane {
namespace {

bool Exists(const std::string& Name) {
  std::error_code error;
  // symlink_status makes a link count as present even when what it leads to is not.
  return std::filesystem::exists(std::filesystem::symlink_status(Name, error));
}

bool IsFolder(const std::string& Name) {
  std::error_code error;
  // is_directory follows links, so a link to a folder counts as a folder.
  return !Name.empty() && std::filesystem::is_directory(Name, error);
}

bool IsFile(const std::string& Name) { return !Name.empty() && Exists(Name) && !IsFolder(Name); }

std::string WithSlash(std::string Folder) {
  if (!Folder.empty() && Folder.back() != '/') Folder += '/';
  return Folder;
}

std::string FolderOf(const std::string& Name) {
  const auto slash = Name.rfind('/');
  // The folder keeps its trailing slash, and a bare name has an empty folder.
  return slash == std::string::npos ? std::string() : Name.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& Name) {
  const auto slash = Name.rfind('/');
  return slash == std::string::npos ? Name : Name.substr(slash + 1);
}

std::string TimeStampIn(const NamingContext& Context, const std::string& Folder) {
  const std::string name = WithSlash(Folder) + TimeStampFileName(Context.now());
  return MakeUniqueFileName(name);
}

// An existing Candidate under the same-name mode.
std::string ExistingTarget(const NamingContext& Context, const std::string& Candidate,
                           const std::string& UniqueName) {
  switch (Context.sameNameMode) {
    case kSameNameOverwrite:
      return Candidate;
    case kSameNameUnique:
      return UniqueName;
    case kSameNameConfirm:
      // Confirm with no callback, or a refusal, gives empty; so does any unknown mode.
      return Context.confirmOverwrite && Context.confirmOverwrite(Candidate) ? Candidate : std::string();
    default:
      return {};
  }
}

}  // namespace

std::string TimeStampFileName(const std::tm& When) {
  const auto digits = [](int Value, size_t Width) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, Value).ptr;
    std::string text(buffer, end);
    // Zero-padded to Width: month index 2 becomes 3 and is written "03".
    return text.size() < Width ? std::string(Width - text.size(), '0') + text : text;
  };
  return digits(When.tm_year + 1900, 4) + digits(When.tm_mon + 1, 2) + digits(When.tm_mday, 2) +
         digits(When.tm_hour, 2) + digits(When.tm_min, 2) + digits(When.tm_sec, 2) + ".pdf";
}

std::string InsertBeforeExtension(const std::string& FileName, const std::string& Text) {
  // Four characters, not bytes: a UTF-8 sequence is never cut.
  size_t position = FileName.size();
  // Four characters back is where ".pdf" starts, so "report.pdf" with "_1" gives "report_1.pdf"; a
  // name shorter than four characters gets Text in front.
  for (int characters = 0; characters < 4 && position > 0; ++characters) {
    --position;
    while (position > 0 && (static_cast<unsigned char>(FileName[position]) & 0xC0) == 0x80) --position;
  }
  return FileName.substr(0, position) + Text + FileName.substr(position);
}

std::string MakeUniqueFileName(const std::string& Name) {
  std::string candidate = Name;
  const std::string folder = FolderOf(Name), file = FileNameOf(Name);
  // Each candidate numbers the original name rather than the previous candidate: "a.pdf", then
  // "a_1.pdf", then "a_2.pdf", until one is free.
  for (unsigned long n = 1; Exists(candidate); ++n)
    candidate = folder + InsertBeforeExtension(file, "_" + std::to_string(n));
  return candidate;
}

std::string JoinOutputFileName(const NamingContext& Context) {
  // A given name wins and is asked for with an empty range.
  if (Context.givenName) return Context.givenName({});
  const std::string& path = Context.savePath;
  // An existing file becomes the target under the mode; the unique alternative is a time-stamped
  // name in that file's folder.
  if (IsFile(path)) return ExistingTarget(Context, path, TimeStampIn(Context, FolderOf(path)));
  if (IsFolder(path)) return TimeStampIn(Context, path);
  // A save path that is neither a file nor a folder writes into the default folder.
  return TimeStampIn(Context, Context.defaultOutputFolder);
}

std::string SplitEveryOutputFileName(const NamingContext& Context, const std::string& Source,
                                     const std::string& Range) {
  if (Context.givenName) return Context.givenName(Range);
  // A split whose save path is not a folder has no output name.
  if (!IsFolder(Context.savePath)) return {};
  const std::string candidate =
      WithSlash(Context.savePath) + InsertBeforeExtension(FileNameOf(Source), "_" + Range);
  if (!Exists(candidate)) return candidate;
  return ExistingTarget(Context, candidate, MakeUniqueFileName(candidate));
}

std::string DefaultOutputFolder(const std::string& DocumentsFolder) {
  // A subfolder of DocumentsFolder, returned with its trailing slash.
  return WithSlash(DocumentsFolder) + "Folivane/";
}

}  // namespace folivane
