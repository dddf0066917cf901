#include "engine/io/TZentaPDFWideFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/base/EngineExceptions.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {
namespace {

static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

// Larger transfers are split; the system moves at most about 2 GB per call anyway.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

// Repeats Step(done, size) (one read or write of up to size bytes after the first done) until
// Count bytes moved, the end of the file, or a failure; interrupted calls are repeated.
template <typename Step>
int64_t TransferAll(int64_t Count, Step step) {
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n = step(done, static_cast<size_t>(std::min(Count - done, kMaxTransfer)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file, a full disk or another failure
    done += n;
  }
  return done;
}

}  // namespace

TZentaPDFWideFileStream::TZentaPDFWideFileStream(const WideString& FileName, uint16_t Mode) {
  FHandle = (Mode & 0xFF00) == 0xFF00 ? FileCreateW(FileName) : FileOpenW(FileName, Mode);
  if (FHandle == -1) throw EFCreateError("Error");
}

TZentaPDFWideFileStream::TZentaPDFWideFileStream(const WideString& FileName, uint32_t /*Rights*/,
                                                 uint16_t Mode)
    : TZentaPDFWideFileStream(FileName, Mode) {}

TZentaPDFWideFileStream::TZentaPDFWideFileStream(const WideString& FileName, TCreateNewFile) {
  FHandle = FileCreateNewW(FileName);
  if (FHandle == -1) throw EFCreateError("Error");
}

TZentaPDFWideFileStream::TZentaPDFWideFileStream(const WideString& FileName, TReadAside) {
  // A name with a NUL would be cut short by the system and name another file; a pipe would block
  // the open without O_NONBLOCK, and it could not be read by positions anyway.
  if (!FileName.empty() && FileName.find(u'\0') == WideString::npos) {
    do {
      FHandle = ::open(PathFromWide(FileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (FHandle < 0 && errno == EINTR);
  }
  struct stat info {};
  if (FHandle >= 0 && (::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(FHandle);
    FHandle = -1;
  }
  if (FHandle == -1) throw EFCreateError("Error");
}

TZentaPDFWideFileStream::~TZentaPDFWideFileStream() {
  if (FHandle != -1) FileCloseW(FHandle);
}

int64_t TZentaPDFWideFileStream::Read(void* Buffer, int64_t Count) {
  char* target = static_cast<char*>(Buffer);
  return TransferAll(Count, [&](int64_t done, size_t size) { return ::read(FHandle, target + done, size); });
}

int64_t TZentaPDFWideFileStream::ReadAt(int64_t Position, void* Buffer, int64_t Count) {
  if (Position < 0) return 0;
  char* target = static_cast<char*>(Buffer);
  return TransferAll(Count, [&](int64_t done, size_t size) {
    return ::pread(FHandle, target + done, size, static_cast<off_t>(Position + done));
  });
}

int64_t TZentaPDFWideFileStream::Write(const void* Buffer, int64_t Count) {
  const char* source = static_cast<const char*>(Buffer);
  errno = 0;
  const int64_t done =
      TransferAll(Count, [&](int64_t moved, size_t size) { return ::write(FHandle, source + moved, size); });
  // A write that moves nothing without an error (it should not happen to a file) is an I/O error.
  if (done < Count) FWriteError = errno != 0 ? errno : EIO;
  return done;
}

int64_t TZentaPDFWideFileStream::CopyRangeFrom(const TZentaPDFWideFileStream& Source, int64_t Position,
                                               int64_t Count) {
  if (Position < 0 || FHandle < 0 || Source.FHandle < 0) return 0;
  loff_t from = Position;
  int64_t done = 0;
  while (done < Count) {
    const ssize_t moved =
        ::copy_file_range(Source.FHandle, &from, FHandle, nullptr, static_cast<size_t>(Count - done), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    done += moved;
  }
  return done;
}

int64_t TZentaPDFWideFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  return ::lseek(FHandle, Offset, whence);
}

int64_t TZentaPDFWideFileStream::GetSize() {
  struct stat info {};
  if (::fstat(FHandle, &info) == 0 && S_ISREG(info.st_mode)) return info.st_size;
  return TStream::GetSize();
}

void TZentaPDFWideFileStream::FlushToDisk() {
  int result;
  do {
    result = ::fsync(FHandle);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    throw EWriteError(std::generic_category().message(error), error);
  }
}

void TZentaPDFWideFileStream::WriteOutData() {
  int result;
  do {
    result = ::sync_file_range(
        FHandle, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    throw EWriteError(std::generic_category().message(error), error);
  }
}

void TZentaPDFWideFileStream::StartWritingOutData() {
  int result;
  do {
    result = ::sync_file_range(FHandle, 0, 0, SYNC_FILE_RANGE_WRITE);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    throw EWriteError(std::generic_category().message(error), error);
  }
}

bool TZentaPDFWideFileStream::RenameOrderedAfterData() const {
  constexpr int64_t kExtMagic = 0xEF53;
  constexpr int64_t kXfsMagic = 0x58465342;
  constexpr int64_t kTmpfsMagic = 0x01021994;
  struct statfs info {};
  if (::fstatfs(FHandle, &info) != 0) return false;
  const auto type = static_cast<int64_t>(info.f_type);
  return type == kExtMagic || type == kXfsMagic || type == kTmpfsMagic;
}

void TZentaPDFWideFileStream::SetSize(int64_t NewSize) {
  int result;
  do {
    result = ::ftruncate(FHandle, NewSize);
  } while (result != 0 && errno == EINTR);
  if (result != 0) throw EOSError(std::generic_category().message(errno));
  if (GetPosition() > NewSize) SetPosition(NewSize);
}

}  // namespace zenta
