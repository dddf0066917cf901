#pragma once
// What tells one state of an open file from another: the device and file number, the size, and the
// times of the last change of the data and of the file's record, to the nanosecond. Two equal
// identities name the same file with the same contents, as far as the system can tell without
// reading it.
#include <cstdint>

namespace zenta {

class TZentaPDFWideFileStream;

struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNanoseconds = 0;
  int64_t ChangedNanoseconds = 0;

  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file open in Stream; false when the system cannot tell it.
bool FileIdentityOf(const TZentaPDFWideFileStream& Stream, TFileIdentity& Identity);

}  // namespace zenta
