#pragma once
// The engine's codes, from its one list (engine/api/ZentaPDFErrorCodes.h), for the parts of the
// program that do not reach the engine themselves: the jobs, the windows and folivane-cli take
// their numbers from here and write none of their own.
#include "engine/api/ZentaPDFErrorCodes.h"

namespace folivane {

using EngineCode = zenta::TZentaPDFErrorCode;

}  // namespace folivane
