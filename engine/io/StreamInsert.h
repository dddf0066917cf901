#pragma once
#include <cstdint>
#include <string_view>

#include "engine/io/TStream.h"

namespace zenta {

// Inserts Data at Position of Stream (a memory stream, or any stream that can grow and be
// re-read). The tail is moved up from its end in chunks of 64 KiB, so no second copy of the
// stream is held. Afterwards the stream position is where it was, moved by the length of Data
// when it lay after Position. A Position outside 0..size raises EListError.
void InsertIntoStream(TStream& Stream, std::string_view Data, int64_t Position);

}  // namespace zenta
