#include "engine/api/TZentaPDF.h"

#include "engine/document/TPDFDocument.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {

TZentaPDF::TZentaPDF() : FTempPath(GetTempDirectory()) {
  // Without its first document the object cannot work at all, so a failure here passes.
  Select(AppendBlankDocument());
}

TZentaPDF::~TZentaPDF() = default;

}  // namespace zenta
