#pragma once
// The one rule that turns an exception the engine raised into the API's last error code, and the
// last error the API keeps: the code and the words it has beyond it.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/api/ZentaPDFErrorCodes.h"

namespace zenta {

// The code of the exception being handled; call it inside a catch handler. An invariant of the
// engine that broke gives zecInternalError: an EInternalError, or any exception that is not the
// engine's, since engine code raises only its own. Every other engine exception, and running
// out of memory, is the failure of the step the caller names: StepFailure (for example 401 while
// opening an input, 403 while making the output). Outside a handler: zecInternalError.
TZentaPDFErrorCode CodeOfCurrentFailure(TZentaPDFErrorCode StepFailure) noexcept;
// The system's words for the exception being handled ("No space left on device") when a system
// call failed under it; else empty.
std::string SystemReasonOfCurrentFailure() noexcept;

// The API's last error: its code, and words that say more than the code where the engine has
// them (the system's reason for a failed write, what a refused picture is). Setting a code
// clears the words, so they never outlive the failure they belong to.
class TLastError {
 public:
  TLastError& operator=(int32_t Code) noexcept {
    FCode = Code;
    FReason.clear();
    return *this;
  }
  operator int32_t() const noexcept { return FCode; }
  // The code of the exception being handled (CodeOfCurrentFailure) with the system's reason.
  void SetFromCurrentFailure(TZentaPDFErrorCode StepFailure) noexcept;
  // Words for the failure the code already stands for.
  void SetReason(std::string Reason) noexcept { FReason = std::move(Reason); }
  const std::string& Reason() const noexcept { return FReason; }

 private:
  int32_t FCode = zecNone;
  std::string FReason;
};

}  // namespace zenta
