#pragma once
// Windowed reads and keyword searches over a stream, for readers that must not load a whole file:
// every search reads the stream in blocks and keeps only one block in memory.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/TStream.h"

namespace zenta {

// Up to Count bytes at Pos: a negative Pos counts as 0, Count stops at the end of the stream
// (Size), and a Count below 1 gives the empty string. The string holds what was actually read.
std::string ReadStreamWindow(TStream& Stream, int64_t Size, int64_t Pos, int64_t Count);

// The offset of the last occurrence of Needle that lies wholly inside [Begin, End); -1 when none.
int64_t FindLastInStream(TStream& Stream, std::string_view Needle, int64_t Begin, int64_t End);

// The offset of the first occurrence of Needle that lies wholly inside [Begin, End); -1 when none.
int64_t FindFirstInStream(TStream& Stream, std::string_view Needle, int64_t Begin, int64_t End);

}  // namespace zenta
