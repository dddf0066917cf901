#include "engine/io/TStringViewStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/base/EngineExceptions.h"

namespace zenta {

int64_t TStringViewStream::Read(void* Buffer, int64_t Count) {
  const auto size = static_cast<int64_t>(FData.size());
  if (Count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TStringViewStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = FPosition;
  if (Origin == TSeekOrigin::soEnd) base = static_cast<int64_t>(FData.size());
  // A position before the start is refused (the stream stays where it was); one past the end is
  // allowed and clamped only where the sum would overflow.
  if (Offset < 0 && Offset < -base) return FPosition;
  FPosition = Offset > std::numeric_limits<int64_t>::max() - base ? std::numeric_limits<int64_t>::max()
                                                                  : base + Offset;
  return FPosition;
}

void TStringViewStream::SetSize(int64_t NewSize) { throw EWriteError("Stream is read-only"); }

}  // namespace zenta
