/*
 * Opens a gap in a growable stream by shifting every byte after Position up by the length of Data,
 * then writes Data into the gap.
 */
#include "engine/io/StreamInsert.h"

#include <algorithm>
#include <string>

#include "engine/base/EngineExceptions.h"

namespace zenta {

void InsertIntoStream(TStream& Stream, std::string_view Data, int64_t Position) {
  const int64_t oldPosition = Stream.GetPosition();
  const int64_t size = Stream.GetSize();
  if (Position < 0 || Position > size) throw EListError("Stream insert position out of bounds");
  const auto length = static_cast<int64_t>(Data.size());
  if (length == 0) return;

  constexpr int64_t kChunk = 65536;
  // One chunk, or the whole tail when shorter, and at least 1 byte even when nothing follows
  // Position.
  std::string buffer(static_cast<size_t>(std::min(kChunk, std::max<int64_t>(size - Position, 1))), '\0');
  // Last chunk first: every write lands beyond what is still to be read.
  for (int64_t left = size - Position; left > 0;) {
    const int64_t n = std::min(left, kChunk);
    // Example: a 150000-byte tail first moves the bytes from Position+84464 upward, then the 84464
    // before them.
    const int64_t from = Position + left - n;
    Stream.SetPosition(from);
    Stream.ReadBuffer(buffer.data(), n);
    Stream.SetPosition(from + length);
    Stream.WriteBuffer(buffer.data(), n);
    left -= n;
  }
  Stream.SetPosition(Position);
  Stream.WriteBuffer(Data.data(), length);
  Stream.SetPosition(oldPosition > Position ? oldPosition + length : oldPosition);
}

}  // namespace zenta
