#include "engine/api/TZentaPDF.h"

#include "engine/io/WideFileRoutines.h"

namespace zenta {

TZentaPDF::TZentaPDF() : FTempPath(GetTempDirectory()) {}

TZentaPDF::~TZentaPDF() = default;

}  // namespace zenta
