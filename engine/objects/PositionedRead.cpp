/*
 * Reads up to Count bytes at Position from any stream. A file stream with an open handle is read
 * with pread, which leaves its position alone; any other stream is seeked and then read, which
 * moves its position.
 */
#include "engine/objects/PositionedRead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/objects/TZentaPDFWideFileStream.h"

namespace zenta {

int64_t ReadStreamAt(TStream& Stream, int64_t Position, void* Buffer, int64_t Count) {
  if (Position < 0 || Count <= 0) return 0;
  auto* file = dynamic_cast<TZentaPDFWideFileStream*>(&Stream);
  if (file == nullptr || file->Handle() < 0) {
    if (Stream.Seek(Position, TSeekOrigin::soBeginning) != Position) return 0;
    return std::max<int64_t>(0, Stream.Read(Buffer, Count));
  }
  constexpr int64_t kMaxTransfer = int64_t{1} << 30;
  char* target = static_cast<char*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n = ::pread(file->Handle(), target + done, static_cast<size_t>(std::min(Count - done, kMaxTransfer)),
                              static_cast<off_t>(Position + done));
    if (n < 0 && errno == EINTR) continue;
    // End of file or a failure ends the loop, and the bytes read so far are returned.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace zenta
