/*
 * Gives the SHA-512 base its SHA-384 start state, and a Final that writes 48 bytes, then burns.
 */
#include "engine/crypto/TDCP_sha384.h"

#include "engine/crypto/EDCP_hash.h"

namespace zenta {

void TDCP_sha384::Init() {
  Burn();
  sha384_init(&FContext);
  fInitialized = true;
}

void TDCP_sha384::Final(void* Digest) {
  if (!fInitialized) throw EDCP_hash();
  sha384_digest(&FContext, SHA384_DIGEST_SIZE, static_cast<uint8_t*>(Digest));
  Burn();
}

}  // namespace zenta
