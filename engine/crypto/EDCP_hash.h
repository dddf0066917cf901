#pragma once
#include <string>

#include "engine/base/EngineExceptions.h"

namespace zenta {

// Raised when a hash object is fed or finished without Init: its caller broke the object's
// protocol.
class EDCP_hash : public EInternalError {
 public:
  explicit EDCP_hash(const std::string& message = "Hash not initialized") : EInternalError(message) {}
};

}  // namespace zenta
