#include "engine/crypto/RC4Cipher.h"

#include <nettle/arcfour.h>

#include <algorithm>
#include <cstdint>

#include "engine/base/SecureWipe.h"

namespace zenta {

std::string RC4Crypt(const std::string& Key, const std::string& Data) {
  // The key schedule repeats the key over 256 entries, so an empty key has no schedule at all;
  // callers treat an empty key as "leave the object alone".
  if (Key.empty()) return Data;
  std::string result(Data.size(), '\0');
  if (Data.empty()) return result;

  arcfour_ctx context;
  TScopedWipe wipeContext(context);
  arcfour_set_key(&context, std::min<size_t>(Key.size(), ARCFOUR_MAX_KEY_SIZE),
                  reinterpret_cast<const uint8_t*>(Key.data()));
  arcfour_crypt(&context, Data.size(), reinterpret_cast<uint8_t*>(result.data()),
                reinterpret_cast<const uint8_t*>(Data.data()));
  return result;
}

}  // namespace zenta
