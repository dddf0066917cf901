/*
 * SHA-384 on the shared SHA-512 state, overriding only start, finish and digest size.
 */
#pragma once
#include "engine/crypto/TDCP_sha512base.h"

namespace zenta {

class TDCP_sha384 : public TDCP_sha512base {
 public:
  void Init() override;
  void Final(void* Digest) override;
  size_t DigestSize() const override { return SHA384_DIGEST_SIZE; }
};

}  // namespace zenta
