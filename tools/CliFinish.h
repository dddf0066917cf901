#pragma once
// folivane-cli finish: the finishing road of every output, through the engine API alone.
#include <cstdint>
#include <span>

#include "engine/api/TZentaPDF.h"

namespace folivane_cli {

// Result 1 and code 0 when finished; otherwise the result 0 and the code of the step that failed
// (a usage error gives code -1). The step's name goes to standard error.
struct TFinishOutcome {
  int32_t Result = 0;
  int32_t Code = 0;
};

TFinishOutcome Finish(zenta::TZentaPDF& Pdf, std::span<const zenta::WideString> Arguments);

}  // namespace folivane_cli
