/*
 * Maps the exception being handled to an API error code and the system's message for it, each by
 * rethrowing std::current_exception() and sorting it by its catch handlers; TLastError stores both
 * together.
 */
#include "engine/api/EngineFailureCode.h"

#include <exception>
#include <new>
#include <system_error>

#include "engine/base/EngineExceptions.h"

namespace zenta {

TZentaPDFErrorCode CodeOfCurrentFailure(TZentaPDFErrorCode StepFailure) noexcept {
  const std::exception_ptr failure = std::current_exception();
  if (!failure) return zecInternalError;
  try {
    std::rethrow_exception(failure);
  } catch (const EInternalError&) {
    return zecInternalError;
  } catch (const Exception&) {
    return StepFailure;
  } catch (const std::bad_alloc&) {
    return StepFailure;
  } catch (...) {
    return zecInternalError;
  }
}

std::string SystemReasonOfCurrentFailure() noexcept {
  const std::exception_ptr failure = std::current_exception();
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& error) {
    // Building the message can throw, and this function is noexcept, so an escaping exception
    // would end the program.
    try {
      return error.SystemError() != 0 ? std::generic_category().message(error.SystemError()) : std::string();
    } catch (...) {
      return {};
    }
  } catch (...) {
    return {};
  }
}

void TLastError::SetFromCurrentFailure(TZentaPDFErrorCode StepFailure) noexcept {
  FCode = CodeOfCurrentFailure(StepFailure);
  FReason = SystemReasonOfCurrentFailure();
}

}  // namespace zenta
