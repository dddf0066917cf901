/*
 * Puts nettle's SHA-256 behind TDCP_hash: Init burns and restarts the context, Update and Final
 * throw EDCP_hash before Init, and Final burns, so each digest needs a fresh Init.
 */
#include "engine/crypto/TDCP_sha256.h"

#include "engine/base/SecureWipe.h"
#include "engine/crypto/EDCP_hash.h"

namespace zenta {

TDCP_sha256::~TDCP_sha256() { Burn(); }

void TDCP_sha256::Init() {
  Burn();
  sha256_init(&FContext);
  fInitialized = true;
}

void TDCP_sha256::Update(const void* Buffer, uint32_t Size) {
  if (!fInitialized) throw EDCP_hash();
  // Empty input is skipped.
  if (Size == 0) return;
  sha256_update(&FContext, Size, static_cast<const uint8_t*>(Buffer));
}

void TDCP_sha256::Final(void* Digest) {
  if (!fInitialized) throw EDCP_hash();
  sha256_digest(&FContext, SHA256_DIGEST_SIZE, static_cast<uint8_t*>(Digest));
  Burn();
}

void TDCP_sha256::Burn() {
  SecureWipeObject(FContext);
  fInitialized = false;
}

}  // namespace zenta
