#pragma once
// Helpers of the engine API tests: access to the API object's inner state, file names as the
// API takes them, and a cap on file sizes that makes writes fail part-way.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/base/WideText.h"

namespace zenta::apitest {

class TZentaPDFInside : public TZentaPDF {
 public:
  using TZentaPDF::FileListNames;
  using TZentaPDF::FLastErrorCode;
  using TZentaPDF::SelDoc;
};

inline WideString W(const std::filesystem::path& path) { return WideFromPath(path); }

// The names in a folder, hidden ones included.
inline std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// While alive, writes that would make a file larger than Bytes fail (as on a full disk).
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved_;
    capped.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedSignal_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit saved_{};
  sighandler_t savedSignal_{};
};

}  // namespace zenta::apitest
