/*
 * Builds the non-virtual helpers of TStream on its virtual Read, Write and Seek, and an in-memory
 * stream over a std::string whose position may lie past the end.
 */
#include "engine/io/TStream.h"

#include <algorithm>
#include <cstring>

#include "engine/base/EngineExceptions.h"

namespace zenta {

int64_t TStream::GetSize() {
  // The size is taken by seeking to the end and back, which restores the position; TMemoryStream
  // overrides this with its string's length.
  int64_t position = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count > 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error", LastWriteError());
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // Count 0 rewinds Source and copies all of it; an empty Source then copies nothing.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.GetSize();
  }
  constexpr int64_t kChunk = 1 << 16;
  // ReadBuffer and WriteBuffer raise on a short move, so a partial copy ends in an exception
  // rather than a smaller result.
  std::string buffer(static_cast<size_t>(std::min(Count, kChunk)), '\0');
  int64_t left = Count;
  while (left > 0) {
    int64_t n = std::min(left, kChunk);
    Source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return Count;
}

std::string TStream::ReadRemaining() {
  std::string result;
  int64_t left = GetSize() - GetPosition();
  if (left <= 0) return result;
  result.resize(static_cast<size_t>(left));
  int64_t got = Read(result.data(), left);
  // A short read trims the string to what arrived, and a negative result gives an empty string.
  result.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return result;
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  int64_t size = static_cast<int64_t>(FData.size());
  if (Count <= 0 || FPosition >= size) return 0;
  int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  // Example: position 10 over 4 bytes, writing 2: the data grows to 12 and bytes 4 to 9 become
  // zero.
  size_t end = static_cast<size_t>(FPosition + Count);
  if (end > FData.size()) FData.resize(end);
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition += Count;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                 : Origin == TSeekOrigin::soCurrent ? FPosition
                                                    : static_cast<int64_t>(FData.size());
  // A target below 0 becomes 0; one past the end is kept, and Read there returns 0.
  FPosition = std::max<int64_t>(0, base + Offset);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(0, NewSize)));
  // Shrinking below the position pulls it back to the new end.
  FPosition = std::min(FPosition, static_cast<int64_t>(FData.size()));
}

}  // namespace zenta
