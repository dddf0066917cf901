#pragma once

namespace zenta {

// Result of opening a file for direct access: no error, no PDF header in the first 1024 bytes, or
// cross-reference data (or a trailer) that could not be read.
enum class TDizazPDFErrorCode { ecNone = 0, ecBadHeader = 1, ecBadTrailer = 2 };

}  // namespace zenta
