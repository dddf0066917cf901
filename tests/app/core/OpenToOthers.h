#pragma once
// What a run lays open in an output folder: the files another user could read (the file, and every
// folder down to it from the output folder, grant group or others their bits) that hold no
// /Encrypt. A protected source's pages must never be among them, at any moment of a run.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace folivane::staged {

inline std::vector<std::string> OpenToOthers(const std::filesystem::path& Folder) {
  std::vector<std::string> open;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder, error)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if ((info.st_mode & 011) != 0)
        for (std::string& file : OpenToOthers(entry.path())) open.push_back(std::move(file));
    } else if (S_ISREG(info.st_mode) && (info.st_mode & 044) != 0 &&
               testenv::ReadFile(entry.path()).find("/Encrypt") == std::string::npos) {
      open.push_back(entry.path().string());
    }
  }
  return open;
}

}  // namespace folivane::staged
