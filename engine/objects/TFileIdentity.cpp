/*
 * Fills a file identity from the fstat status of a stream's open handle: device, inode, size, and
 * modification and change times in nanoseconds.
 */
#include "engine/objects/TFileIdentity.h"

#include <sys/stat.h>

#include "engine/objects/TZentaPDFWideFileStream.h"

namespace zenta {
namespace {

// Total nanoseconds since the epoch; for example 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& Time) { return int64_t{Time.tv_sec} * 1000000000 + Time.tv_nsec; }

}  // namespace

bool FileIdentityOf(const TZentaPDFWideFileStream& Stream, TFileIdentity& Identity) {
  struct stat status {};
  // A negative handle or a failed fstat returns false and leaves Identity untouched.
  if (Stream.Handle() < 0 || ::fstat(Stream.Handle(), &status) != 0) return false;
  Identity.Device = static_cast<uint64_t>(status.st_dev);
  Identity.Inode = static_cast<uint64_t>(status.st_ino);
  Identity.Size = static_cast<int64_t>(status.st_size);
  Identity.ModifiedNanoseconds = Nanoseconds(status.st_mtim);
  Identity.ChangedNanoseconds = Nanoseconds(status.st_ctim);
  return true;
}

}  // namespace zenta
