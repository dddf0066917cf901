#include "engine/api/EngineFailureCode.h"

#include <exception>
#include <new>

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

}  // namespace zenta
