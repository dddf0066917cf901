/*
 * Gives the SHA-512 base its SHA-512 start state, and a Final that writes 64 bytes, then burns.
 */
#include "engine/crypto/TDCP_sha512.h"

#include "engine/crypto/EDCP_hash.h"

namespace zenta {

void TDCP_sha512::Init() {
  Burn();
  sha512_init(&FContext);
  fInitialized = true;
}

void TDCP_sha512::Final(void* Digest) {
  if (!fInitialized) throw EDCP_hash();
  sha512_digest(&FContext, SHA512_DIGEST_SIZE, static_cast<uint8_t*>(Digest));
  Burn();
}

}  // namespace zenta
