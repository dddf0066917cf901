/*
 * Gives each process a private folder. ChooseBaseFolder picks a base under XDG_RUNTIME_DIR, else
 * the cache folder, owned by the user with mode 0700. The constructor makes a folder named after
 * the process ID inside it and the destructor deletes it with its contents. RemoveStaleFolders
 * deletes folders whose process is gone.
 */
#include "app/core/RunFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/PrivateFolder.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "run-";

std::string AbsoluteEnvironment(const char* Name) {
  const char* value = std::getenv(Name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// Makes Folder (its parents as needed) owned by the user with mode 0700: 0 when it is a private
// folder of this user now, else the system's error number of why not.
int PrivateFolder(const std::string& Folder) {
  std::error_code error;
  // Errors making the parents are ignored; a failure shows up in the mkdir or lstat that follows.
  fs::create_directories(fs::path(Folder).parent_path(), error);
  if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  // lstat does not follow links, so a symlink in Folder's place fails the directory check with
  // ENOTDIR.
  if (::lstat(Folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (info.st_uid != ::geteuid()) return EPERM;
  // A folder with any group or other permission bit is tightened to 0700; a failing chmod returns
  // its errno.
  return (info.st_mode & 0077) == 0 || ::chmod(Folder.c_str(), 0700) == 0 ? 0 : errno;
}

// The folder all run folders live in; when there is none, Problem says which folder was tried and
// why it cannot be used.
std::string ChooseBaseFolder(std::string& Problem) {
  if (const std::string runtime = AbsoluteEnvironment("XDG_RUNTIME_DIR"); !runtime.empty())
    if (PrivateFolder(runtime + "/Folivane") == 0) return runtime + "/Folivane";
  std::string cache = AbsoluteEnvironment("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::string home = AbsoluteEnvironment("HOME");
    if (home.empty()) {
      Problem =
          "no private folder for the run: neither XDG_RUNTIME_DIR, XDG_CACHE_HOME nor HOME names a folder";
      return {};
    }
    cache = home + "/.cache";
  }
  const std::string folder = cache + "/Folivane";
  if (const int error = PrivateFolder(folder); error != 0) {
    Problem = "no private folder for the run can be made as \"" + folder + "\" (" +
              std::generic_category().message(error) + ")";
    return {};
  }
  return folder;
}

}  // namespace

std::string TRunFolder::BaseFolder() {
  std::string problem;
  // Creates the base folder as a side effect; the reason for a failure is dropped.
  return ChooseBaseFolder(problem);
}

void TRunFolder::RemoveStaleFolders() {
  const std::string base = BaseFolder();
  if (base.empty()) return;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    int pid = 0;
    const char* start = name.data() + std::char_traits<char>::length(kPrefix);
    const auto parsed = std::from_chars(start, name.data() + name.size(), pid);
    if (parsed.ec != std::errc() || pid <= 0) continue;
    // A folder is kept when it is this process's, when kill with signal 0 finds the process, or
    // when that process belongs to another user (EPERM).
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM) continue;
    fs::remove_all(entry.path(), error);
  }
}

TRunFolder::TRunFolder() {
  std::string problem;
  const std::string base = ChooseBaseFolder(problem);
  if (base.empty()) throw std::runtime_error(problem);
  int error = 0;
  // The prefix "run-<pid>-", such as "run-4242-", is what RemoveStaleFolders parses the process ID
  // from.
  FPath = MakePrivateFolder(base + "/" + kPrefix + std::to_string(::getpid()) + "-", error);
  if (FPath.empty())
    throw std::runtime_error("no private folder for the run can be made in \"" + base + "\" (" +
                             std::generic_category().message(error) + ")");
}

TRunFolder::~TRunFolder() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(FPath, error);
}

}  // namespace folivane
