#include "engine/io/TFileShareRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zenta {
namespace {

// The new open needs what an existing one shares, and must share what the existing one uses.
bool Conflicts(unsigned NewAccess, unsigned NewShare, unsigned OldAccess, unsigned OldShare) {
  return (NewAccess & ~OldShare & (fsbRead | fsbWrite)) != 0 ||
         (OldAccess & ~NewShare & (fsbRead | fsbWrite)) != 0;
}

}  // namespace

TFileShareRegistry& TFileShareRegistry::Instance() {
  static TFileShareRegistry registry;
  return registry;
}

bool TFileShareRegistry::Register(int Handle, unsigned Access, unsigned Share) {
  struct stat info {};
  if (Handle < 0 || ::fstat(Handle, &info) != 0) return false;
  return Register(Handle, info, Access, Share);
}

bool TFileShareRegistry::Register(int Handle, const struct stat& Info, unsigned Access, unsigned Share) {
  if (Handle < 0) return false;
  std::lock_guard<std::mutex> guard(FLock);
  // An entry under the same handle number belongs to a handle closed behind our back: drop it.
  FOpens.erase(Handle);
  for (const auto& [handle, open] : FOpens) {
    if (open.Device == Info.st_dev && open.Inode == Info.st_ino &&
        Conflicts(Access, Share, open.Access, open.Share))
      return false;
  }
  FOpens.emplace(Handle, TOpenFile{Info.st_dev, Info.st_ino, Access, Share});
  return true;
}

void TFileShareRegistry::Unregister(int Handle) {
  std::lock_guard<std::mutex> guard(FLock);
  FOpens.erase(Handle);
}

bool TFileShareRegistry::IsOpenLocked(dev_t Device, ino_t Inode) const {
  for (const auto& [handle, open] : FOpens) {
    if (open.Device == Device && open.Inode == Inode) return true;
  }
  return false;
}

bool TFileShareRegistry::UnlinkUnlessOpen(const std::filesystem::path& Path) {
  std::lock_guard<std::mutex> guard(FLock);
  struct stat info {};
  if (::lstat(Path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // No open here grants delete sharing.
  if (IsOpenLocked(info.st_dev, info.st_ino)) return false;
  return ::unlink(Path.c_str()) == 0;
}

bool TFileShareRegistry::IsOpen(const std::filesystem::path& Path) {
  std::lock_guard<std::mutex> guard(FLock);
  struct stat info {};
  return ::stat(Path.c_str(), &info) == 0 && IsOpenLocked(info.st_dev, info.st_ino);
}

bool TFileShareRegistry::RefusesRenameOverLocked(const std::filesystem::path& To, bool& Taken) const {
  struct stat info {};
  Taken = ::lstat(To.c_str(), &info) == 0;
  if (!Taken) return false;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return true;
  }
  // The name itself and, for a link, the file it leads to.
  const bool open =
      IsOpenLocked(info.st_dev, info.st_ino) ||
      (S_ISLNK(info.st_mode) && ::stat(To.c_str(), &info) == 0 && IsOpenLocked(info.st_dev, info.st_ino));
  if (open) errno = EBUSY;
  return open;
}

bool TFileShareRegistry::RenameUnlessOpen(const std::filesystem::path& From,
                                          const std::filesystem::path& To) {
  std::lock_guard<std::mutex> guard(FLock);
  if (bool taken = false; RefusesRenameOverLocked(To, taken)) return false;
  // A file moved away while open here would leave its reader on a name it no longer has.
  if (struct stat info{}; ::lstat(From.c_str(), &info) == 0 && IsOpenLocked(info.st_dev, info.st_ino)) {
    errno = EBUSY;
    return false;
  }
  return ::rename(From.c_str(), To.c_str()) == 0;
}

bool TFileShareRegistry::CanRenameOver(const std::filesystem::path& To, bool& Taken) {
  std::lock_guard<std::mutex> guard(FLock);
  return !RefusesRenameOverLocked(To, Taken);
}

}  // namespace zenta
