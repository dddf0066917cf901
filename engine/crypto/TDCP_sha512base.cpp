/*
 * Holds the feeding and wiping shared by SHA-384 and SHA-512: Update throws EDCP_hash before Init
 * and skips empty input, and Burn, also run on destruction, wipes the context and clears the
 * initialized flag.
 */
#include "engine/crypto/TDCP_sha512base.h"

#include "engine/base/SecureWipe.h"
#include "engine/crypto/EDCP_hash.h"

namespace zenta {

TDCP_sha512base::~TDCP_sha512base() { Burn(); }

void TDCP_sha512base::Update(const void* Buffer, uint32_t Size) {
  if (!fInitialized) throw EDCP_hash();
  if (Size == 0) return;
  sha512_update(&FContext, Size, static_cast<const uint8_t*>(Buffer));
}

void TDCP_sha512base::Burn() {
  SecureWipeObject(FContext);
  fInitialized = false;
}

}  // namespace zenta
