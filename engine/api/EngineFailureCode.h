#pragma once
// The one rule that turns an exception the engine raised into the API's last error code.
#include "engine/api/ZentaPDFErrorCodes.h"

namespace zenta {

// The code of the exception being handled; call it inside a catch handler. An invariant of the
// engine that broke gives zecInternalError: an EInternalError, or any exception that is not the
// engine's, since engine code raises only its own. Every other engine exception, and running
// out of memory, is the failure of the step the caller names: StepFailure (for example 401 while
// opening an input, 403 while making the output). Outside a handler: zecInternalError.
TZentaPDFErrorCode CodeOfCurrentFailure(TZentaPDFErrorCode StepFailure) noexcept;

}  // namespace zenta
