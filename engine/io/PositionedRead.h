#pragma once
// Reads at a given position of a stream. Over a file stream the read is one positioned system
// read (the file position is not moved); over any other stream it seeks and reads.
#include <cstdint>
#include <string>

namespace zenta {

class TStream;

// Up to Count bytes from Position into Buffer; the number of bytes read (fewer at the end of the
// stream, 0 for a negative Position or Count).
int64_t ReadStreamAt(TStream& Stream, int64_t Position, void* Buffer, int64_t Count);

}  // namespace zenta
