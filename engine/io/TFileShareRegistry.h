#pragma once
// Windows-style file sharing for the engine's own opens. Every file the engine opens through its
// file routines is recorded here (per process, by device and inode) with the access it was opened
// for and the sharing it grants; an open that the existing ones do not share, or that would not
// share with them, is refused, and a file cannot be deleted while it is open. This keeps an
// output from being created over an input that is still being read, as on Windows.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace zenta {

// Bits of an open's access and of the sharing it grants to other opens.
enum TFileShareBits : unsigned { fsbRead = 1, fsbWrite = 2 };

class TFileShareRegistry {
 public:
  static TFileShareRegistry& Instance();

  // Records the open file Handle with its access and sharing. False, with nothing recorded, when
  // the file cannot be identified or an open of the same file conflicts with it.
  bool Register(int Handle, unsigned Access, unsigned Share);
  // As above for a handle whose fstat the caller has made already (Info).
  bool Register(int Handle, const struct stat& Info, unsigned Access, unsigned Share);
  // Forgets Handle; call it before the handle is closed.
  void Unregister(int Handle);
  // Removes the name Path unless it is a folder or its file is open here. True when removed.
  bool UnlinkUnlessOpen(const std::filesystem::path& Path);
  // True when the file Path leads to (links followed) is open here.
  bool IsOpen(const std::filesystem::path& Path);
  // Renames From over To unless To is a folder or the file of either is open here; as with a
  // delete, no open grants that. True when renamed; else false with errno set (EISDIR, EBUSY for
  // an open file, or the system's). Under the lock, so no open slips in between.
  bool RenameUnlessOpen(const std::filesystem::path& From, const std::filesystem::path& To);
  // False when RenameUnlessOpen would refuse To now: a folder, or a file open here. Taken tells
  // whether anything is at To (a link counts).
  bool CanRenameOver(const std::filesystem::path& To, bool& Taken);

 private:
  struct TOpenFile {
    dev_t Device;
    ino_t Inode;
    unsigned Access;
    unsigned Share;
  };

  bool IsOpenLocked(dev_t Device, ino_t Inode) const;
  bool RefusesRenameOverLocked(const std::filesystem::path& To, bool& Taken) const;

  std::mutex FLock;
  std::unordered_map<int, TOpenFile> FOpens;  // by handle
};

}  // namespace zenta
