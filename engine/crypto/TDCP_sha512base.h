#pragma once
// Shared state and feeding of SHA-384 and SHA-512; the two differ only in their initial hash
// value and in how much of the final state they hand out.
#include <nettle/sha2.h>

#include "engine/crypto/TDCP_hash.h"

namespace zenta {

class TDCP_sha512base : public TDCP_hash {
 public:
  ~TDCP_sha512base() override;

  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;

 protected:
  TDCP_sha512base() = default;
  sha512_ctx FContext{};
};

}  // namespace zenta
