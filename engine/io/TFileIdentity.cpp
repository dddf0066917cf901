#include "engine/io/TFileIdentity.h"

#include <sys/stat.h>

#include "engine/io/TZentaPDFWideFileStream.h"

namespace zenta {
namespace {

// Wraps around modulo 2^64 past the year 2262 (a file may carry any date): the value only has to
// tell two states of one file apart.
int64_t Nanoseconds(const timespec& Time) {
  return static_cast<int64_t>(static_cast<uint64_t>(Time.tv_sec) * 1000000000u +
                              static_cast<uint64_t>(Time.tv_nsec));
}

}  // namespace

bool FileIdentityOf(const TZentaPDFWideFileStream& Stream, TFileIdentity& Identity) {
  struct stat status {};
  if (Stream.Handle() < 0 || ::fstat(Stream.Handle(), &status) != 0) return false;
  Identity.Device = static_cast<uint64_t>(status.st_dev);
  Identity.Inode = static_cast<uint64_t>(status.st_ino);
  Identity.Size = static_cast<int64_t>(status.st_size);
  Identity.ModifiedNanoseconds = Nanoseconds(status.st_mtim);
  Identity.ChangedNanoseconds = Nanoseconds(status.st_ctim);
  return true;
}

}  // namespace zenta
