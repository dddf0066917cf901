#include "engine/io/TPDFBufferedOutput.h"

#include "engine/base/EngineExceptions.h"
#include "engine/io/TStream.h"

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
  if (Bytes.size() >= FCapacity) {
    // Large pieces (stream data) go straight through without a copy.
    FStream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    FFlushedEnd += static_cast<int64_t>(Bytes.size());
    return;
  }
  FBuffer.append(Bytes);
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
