#pragma once
#include <cstdint>

namespace zenta {

// One cross-reference entry as the direct-access reader keeps it. For T = 'n' (in use) N is the
// byte offset and G the generation; for 'c' (compressed) N is the number of the object stream and
// G the object's index in it; 'f' is a free entry; a blank an entry of unknown type from a
// cross-reference stream. O is the object number.
struct TDizazPDFXRefEntry {
  int32_t O = 0;
  int64_t N = 0;
  int32_t G = 0;
  char T = 0;
};

}  // namespace zenta
