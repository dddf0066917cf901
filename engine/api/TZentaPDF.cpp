#include "engine/api/TZentaPDF.h"

#include "engine/objects/WideFileRoutines.h"

namespace zenta {

TZentaPDF::TZentaPDF() : FTempPath(GetTempDirectory()) {}

TZentaPDF::~TZentaPDF() = default;

}  // namespace zenta
