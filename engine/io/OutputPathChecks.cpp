#include "engine/io/OutputPathChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/io/TFileShareRegistry.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

bool ValidName(const WideString& FileName) {
  return !FileName.empty() && FileName.find(u'\0') == WideString::npos;
}

// The absolute name with every link of its existing part resolved before any ".." is applied;
// the lexical form when that fails.
fs::path ResolvedName(const WideString& FileName) {
  std::error_code error;
  const fs::path absolute = fs::absolute(PathFromWide(FileName), error);
  if (error) return PathFromWide(GetFullPathW(FileName));
  fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : resolved;
}

}  // namespace

bool OutputNamesInput(const WideString& OutputFileName, const std::vector<WideString>& InputFileNames) {
  if (!ValidName(OutputFileName)) return false;
  const fs::path output = PathFromWide(OutputFileName);
  struct stat outputInfo {};
  const bool outputExists = ::stat(output.c_str(), &outputInfo) == 0;
  std::optional<fs::path> outputResolved;
  for (const WideString& inputName : InputFileNames) {
    if (!ValidName(inputName)) continue;
    struct stat inputInfo {};
    if (::stat(PathFromWide(inputName).c_str(), &inputInfo) == 0) {
      // Two existing files are the same file exactly when they are one inode; an output that does
      // not exist is no existing input. Names are compared only when the input cannot be looked at.
      if (!outputExists) continue;
      if (inputInfo.st_dev == outputInfo.st_dev && inputInfo.st_ino == outputInfo.st_ino) return true;
      continue;
    }
    if (!outputResolved) outputResolved = ResolvedName(OutputFileName);
    if (ResolvedName(inputName) == *outputResolved) return true;
  }
  return false;
}

bool OutputCanBeReplaced(const WideString& OutputFileName) {
  if (!ValidName(OutputFileName)) return true;  // nothing there; making it fails later
  const fs::path output = PathFromWide(OutputFileName);
  struct stat info {};
  if (::lstat(output.c_str(), &info) != 0) return true;
  if (S_ISDIR(info.st_mode)) return false;
  const fs::path target = PathFromWide(OutputTargetName(OutputFileName));
  if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
  if (TFileShareRegistry::Instance().IsOpen(target)) return false;
  // A file its owner made read-only is not replaced behind their back (a create over it fails
  // as well).
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return false;
  // Replacing a name needs write and search rights on its folder.
  return ::access(target.parent_path().c_str(), W_OK | X_OK) == 0;
}

bool OutputCanBeWritten(const WideString& OutputFileName) {
  if (!ValidName(OutputFileName) || !OutputCanBeReplaced(OutputFileName)) return false;
  struct stat info {};
  if (::lstat(PathFromWide(OutputFileName).c_str(), &info) == 0) return true;
  const fs::path folder = PathFromWide(OutputTargetName(OutputFileName)).parent_path();
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool OutputMayBeWritten(const WideString& OutputFileName, const std::vector<WideString>& InputFileNames) {
  return !OutputNamesInput(OutputFileName, InputFileNames) && OutputCanBeReplaced(OutputFileName);
}

}  // namespace zenta
