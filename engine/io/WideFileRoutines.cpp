#include "engine/io/WideFileRoutines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TFileShareRegistry.h"
#include "engine/io/TZentaPDFWideFileStream.h"

namespace zenta {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// A name with a NUL would be cut short by the system and name another file.
bool PathFromName(const WideString& FileName, std::filesystem::path& Path) {
  if (FileName.empty() || FileName.find(u'\0') != WideString::npos) return false;
  Path = PathFromWide(FileName);
  return true;
}

void CloseQuietly(int Handle) {
  const int saved = errno;
  ::close(Handle);
  errno = saved;
}

int OpenRetrying(const std::filesystem::path& Path, int Flags, mode_t Mode = 0666) {
  int handle;
  do {
    handle = ::open(Path.c_str(), Flags | kOpenFlags, Mode);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

// True when Path still leads to the file described by Opened.
bool NameLeadsTo(const std::filesystem::path& Path, const struct stat& Opened) {
  struct stat named {};
  return ::stat(Path.c_str(), &named) == 0 && named.st_dev == Opened.st_dev && named.st_ino == Opened.st_ino;
}

// Opens Path and records it with Access and Share. Folders, pipes and sockets are refused: the
// engine seeks in every file, and opening a pipe could wait forever. With O_EXCL the file is made
// here (with Mode), and removed again when it cannot be set up, unless another open has it on
// record by then (that open now owns the name).
int OpenShared(const std::filesystem::path& Path, int Flags, unsigned Access, unsigned Share, bool Truncate,
               mode_t Mode = 0666) {
  const bool made = (Flags & O_EXCL) != 0;
  // The record is what keeps the name from being deleted or replaced, and only from when it is
  // made: a name taken away between the open and the record is opened again, so that the handle
  // never holds a file that nobody can reach any more (an output written into nothing).
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int handle = OpenRetrying(Path, Flags, Mode);
    if (handle < 0) return -1;
    const auto abandon = [&](int error) {
      CloseQuietly(handle);
      if (made) TFileShareRegistry::Instance().UnlinkUnlessOpen(Path);
      errno = error;
      return -1;
    };
    struct stat info {};
    if (::fstat(handle, &info) != 0) return abandon(errno);
    if (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return abandon(EACCES);
    const int statusFlags = ::fcntl(handle, F_GETFL);
    if (statusFlags < 0 || ::fcntl(handle, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) return abandon(errno);
    if (!TFileShareRegistry::Instance().Register(handle, info, Access, Share)) return abandon(EBUSY);
    if (!NameLeadsTo(Path, info)) {
      FileCloseW(handle);
      errno = EBUSY;
      continue;
    }
    // Emptied only once no other open objects to it.
    if (Truncate && S_ISREG(info.st_mode)) {
      int result;
      do {
        result = ::ftruncate(handle, 0);
      } while (result != 0 && errno == EINTR);
      if (result != 0) {
        FileCloseW(handle);
        return -1;
      }
    }
    return handle;
  }
  return -1;
}

}  // namespace

std::unique_ptr<TZentaPDFWideFileStream> OpenWideFileStream(const WideString& FileName, uint16_t Mode) {
  return std::make_unique<TZentaPDFWideFileStream>(FileName, Mode);
}

std::unique_ptr<TZentaPDFWideFileStream> CreateNewWideFileStream(const WideString& FileName) {
  return std::make_unique<TZentaPDFWideFileStream>(FileName, TCreateNewFile{});
}

int FileOpenW(const WideString& FileName, uint32_t Mode) {
  static constexpr int kAccessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  static constexpr unsigned kAccessBits[] = {fsbRead, fsbWrite, fsbRead | fsbWrite};
  static constexpr unsigned kShareBits[] = {0, 0, fsbRead, fsbWrite, fsbRead | fsbWrite};
  const unsigned access = Mode & 3;
  const unsigned share = (Mode & 0xF0) >> 4;
  if (access > 2 || share > 4) return -1;
  std::filesystem::path path;
  if (!PathFromName(FileName, path)) return -1;
  return OpenShared(path, kAccessFlags[access], kAccessBits[access], kShareBits[share], false);
}

int FileCreateW(const WideString& FileName) {
  std::filesystem::path path;
  if (!PathFromName(FileName, path)) return -1;
  return OpenShared(path, O_RDWR | O_CREAT, fsbRead | fsbWrite, 0, true);
}

int FileCreateW(const WideString& FileName, uint32_t /*Rights*/) { return FileCreateW(FileName); }

int FileCreateNewW(const WideString& FileName) {
  std::filesystem::path path;
  if (!PathFromName(FileName, path)) return -1;
  return OpenShared(path, O_RDWR | O_CREAT | O_EXCL, fsbRead | fsbWrite, 0, false, S_IRUSR | S_IWUSR);
}

mode_t NewFileMode() {
  // Read once: umask(2) reads the mask only by setting it, which other threads would see.
  static const mode_t mode = [] {
    constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;
    const int handle = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (handle < 0) return kPrivate;
    std::string status(4096, '\0');
    const ssize_t got = ::read(handle, status.data(), status.size());
    ::close(handle);
    status.resize(got > 0 ? static_cast<size_t>(got) : 0);
    const size_t line = status.find("\nUmask:");
    if (line == std::string::npos) return kPrivate;
    size_t at = line + 7;
    while (at < status.size() && (status[at] == '\t' || status[at] == ' ')) ++at;
    unsigned mask = 0;
    const auto parsed = std::from_chars(status.data() + at, status.data() + status.size(), mask, 8);
    if (parsed.ec != std::errc()) return kPrivate;
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool FileCloseW(int Handle) {
  if (Handle < 0) return false;
  TFileShareRegistry::Instance().Unregister(Handle);
  // The handle is released even when close reports EINTR; retrying could close another file.
  return ::close(Handle) == 0 || errno == EINTR;
}

bool CanOpenFile(const WideString& FileName, uint32_t Mode) {
  if ((Mode & 0xFFFF) < 0xFF00) {
    const int handle = FileOpenW(FileName, Mode);
    return handle >= 0 && (FileCloseW(handle), true);
  }
  std::filesystem::path path;
  if (!PathFromName(FileName, path)) return false;
  // A file made only for the test is removed again; an existing one is never emptied.
  const int created = OpenRetrying(path, O_RDWR | O_CREAT | O_EXCL);
  if (created >= 0) {
    ::close(created);
    TFileShareRegistry::Instance().UnlinkUnlessOpen(path);
    return true;
  }
  if (errno != EEXIST) return false;
  // Without O_CREAT, so that a dangling link does not make its target.
  const int handle = OpenShared(path, O_RDWR, fsbRead | fsbWrite, 0, false);
  return handle >= 0 && (FileCloseW(handle), true);
}

bool WideFileExists(const WideString& FileName) {
  std::filesystem::path path;
  struct stat info {};
  return PathFromName(FileName, path) && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool WideDirectoryExists(const WideString& Path) {
  std::filesystem::path path;
  struct stat info {};
  return PathFromName(Path, path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteWideFile(const WideString& FileName) {
  std::filesystem::path path;
  return PathFromName(FileName, path) && TFileShareRegistry::Instance().UnlinkUnlessOpen(path);
}

WideString GetTempDirectory() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  WideString result = error ? WideString() : WideFromPath(folder);
  if (result.empty() || result.back() != u'/') result += u'/';
  return result;
}

WideString GetFullPathW(const WideString& FileName) {
  std::filesystem::path path;
  if (!PathFromName(FileName, path)) return WideString();
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) return WideString();
  return WideFromPath(full.lexically_normal());
}

}  // namespace zenta
