/*
 * Uses a positioned file read when the stream is a file stream with an open handle, else seeks and
 * reads.
 */
#include "engine/io/PositionedRead.h"

#include <algorithm>

#include "engine/io/TZentaPDFWideFileStream.h"

namespace zenta {

int64_t ReadStreamAt(TStream& Stream, int64_t Position, void* Buffer, int64_t Count) {
  if (Position < 0 || Count <= 0) return 0;
  auto* file = dynamic_cast<TZentaPDFWideFileStream*>(&Stream);
  if (file != nullptr && file->Handle() >= 0) return file->ReadAt(Position, Buffer, Count);
  // A seek that lands anywhere else yields 0, never bytes from the wrong offset.
  if (Stream.Seek(Position, TSeekOrigin::soBeginning) != Position) return 0;
  return std::max<int64_t>(0, Stream.Read(Buffer, Count));
}

}  // namespace zenta
