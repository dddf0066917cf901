/*
 * Declares the SHA-256 hash object: a value-initialized nettle context, with a digest size of 32
 * bytes.
 */
#pragma once
#include <nettle/sha2.h>

#include "engine/crypto/TDCP_hash.h"

namespace zenta {

class TDCP_sha256 : public TDCP_hash {
 public:
  TDCP_sha256() = default;
  ~TDCP_sha256() override;

  void Init() override;
  void Final(void* Digest) override;
  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;
  size_t DigestSize() const override { return SHA256_DIGEST_SIZE; }

 private:
  sha256_ctx FContext{};
};

}  // namespace zenta
