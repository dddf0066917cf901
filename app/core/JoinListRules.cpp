/*
 * Formats list sizes in binary units and checks a save path before a run: whether it can name an
 * output, and whether its folder takes a new file.
 */
#include "app/core/JoinListRules.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/base/LocaleText.h"

namespace folivane {

std::string FormatFileSize(int64_t Bytes) {
  constexpr double kKilo = 1024, kMega = 1048576, kGiga = 1073741824;
  const double size = static_cast<double>(Bytes);
  // The comparisons are strict, so exactly 1024 reads as bytes, while 1536 reads as 1.5 KB.
  if (size > kGiga) return zenta::FormatFloatA("#.## GB", size / kGiga);
  if (size > kMega) return zenta::FormatFloatA("#.## MB", size / kMega);
  if (size > kKilo) return zenta::FormatFloatA("#.## KB", size / kKilo);
  return zenta::FormatFloatA("#.## bytes", size);
}

bool IsOutputPathValid(const std::string& SavePath, int RowCount) {
  if (RowCount < 1 || SavePath.empty()) return false;
  std::error_code error;
  // An existing path passes, whatever kind of entry it is.
  if (std::filesystem::exists(SavePath, error)) return true;
  // A trailing "/" names the folder itself: its own folder must exist.
  const std::string path =
      SavePath.size() > 1 && SavePath.back() == '/' ? SavePath.substr(0, SavePath.size() - 1) : SavePath;
  const auto slash = path.rfind('/');
  // A bare name with no folder part is refused.
  if (slash == std::string::npos) return false;
  // A slash at position 0 means the parent is the root, so "/out.pdf" checks "/".
  return std::filesystem::is_directory(path.substr(0, slash == 0 ? 1 : slash), error);
}

std::string UnwritableOutputFolder(const std::string& SavePath) {
  std::error_code error;
  std::filesystem::path folder(SavePath);
  if (!std::filesystem::is_directory(folder, error)) folder = folder.parent_path();
  if (folder.empty()) folder = ".";
  // mkstemp replaces the six X's with a fresh name and creates that file exclusively, so the probe
  // cannot replace an existing file.
  std::string probe = (folder / ".folivane-probe-XXXXXX").string();
  const int handle = ::mkstemp(probe.data());
  if (handle < 0) return folder.string();
  ::close(handle);
  ::unlink(probe.c_str());
  return {};
}

}  // namespace folivane
