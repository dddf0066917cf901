#pragma once
#include <string>

#include "engine/base/EngineExceptions.h"

namespace zenta {

// Raised when a hash object is fed or finished without Init.
class EDCP_hash : public Exception {
 public:
  explicit EDCP_hash(const std::string& message = "Hash not initialized") : Exception(message) {}
};

}  // namespace zenta
