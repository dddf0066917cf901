/*
 * Collects appended bytes in one string of fixed capacity and hands them to the stream on
 * overflow, Flush or Reposition. Position() is FFlushedEnd plus the pending length. Large pieces
 * and file-to-file copies skip the buffer, but only after a flush, so bytes reach the stream in
 * the order they were appended.
 */
#include "engine/io/TPDFBufferedOutput.h"

#include <algorithm>

#include "engine/base/EngineExceptions.h"
#include "engine/io/PositionedRead.h"
#include "engine/io/TStream.h"
#include "engine/io/TZentaPDFWideFileStream.h"

namespace zenta {

TPDFBufferedOutput::TPDFBufferedOutput(TStream& Stream, size_t Capacity)
    : FStream(Stream), FCapacity(Capacity == 0 ? 1 : Capacity), FFlushedEnd(Stream.GetPosition()) {
  FBuffer.reserve(FCapacity);
}

void TPDFBufferedOutput::Append(std::string_view Bytes) {
  if (FBuffer.size() + Bytes.size() <= FCapacity) {
    FBuffer.append(Bytes);
    return;
  }
  Flush();
  // Example: capacity 1 MiB with 200 KiB pending and a 900 KiB piece. The buffer is flushed and
  // the piece buffered; a piece of 1 MiB or more is written directly.
  if (Bytes.size() >= FCapacity) {
    // Large pieces (stream data) go straight through without a copy.
    FStream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    FFlushedEnd += static_cast<int64_t>(Bytes.size());
    return;
  }
  FBuffer.append(Bytes);
}

void TPDFBufferedOutput::AppendFrom(TStream& Source, int64_t Position, int64_t Count) {
  if (Count <= 0) return;
  // Small pieces are cheaper through the buffer than through a system call of their own.
  if (Count >= static_cast<int64_t>(kDirectCopyMinimum)) {
    auto* from = dynamic_cast<TZentaPDFWideFileStream*>(&Source);
    auto* to = dynamic_cast<TZentaPDFWideFileStream*>(&FStream);
    if (from != nullptr && to != nullptr) {
      Flush();
      // Whatever CopyRangeFrom leaves uncopied is read through the buffer loop below.
      const int64_t copied = to->CopyRangeFrom(*from, Position, Count);
      FFlushedEnd += copied;
      Position += copied;
      Count -= copied;
    }
  }
  while (Count > 0) {
    if (FBuffer.size() >= FCapacity) Flush();
    const size_t used = FBuffer.size();
    const auto take = static_cast<size_t>(std::min<int64_t>(Count, static_cast<int64_t>(FCapacity - used)));
    FBuffer.resize(used + take);
    const int64_t got = ReadStreamAt(Source, Position, FBuffer.data() + used, static_cast<int64_t>(take));
    if (got != static_cast<int64_t>(take)) {
      // The unfilled tail is cut off so only bytes actually read stay pending.
      FBuffer.resize(used);
      throw EReadError("Stream data ends early");
    }
    Position += static_cast<int64_t>(take);
    Count -= static_cast<int64_t>(take);
  }
}

void TPDFBufferedOutput::Flush() {
  if (FBuffer.empty()) return;
  FStream.WriteBuffer(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
  FFlushedEnd += static_cast<int64_t>(FBuffer.size());
  FBuffer.clear();
}

void TPDFBufferedOutput::Reposition(int64_t Position) {
  Flush();
  FStream.SetPosition(Position);
  FFlushedEnd = FStream.GetPosition();
}

}  // namespace zenta
