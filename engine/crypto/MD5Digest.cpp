/*
 * Computes MD5 with nettle, either of one string into a fixed 16-byte array or of a whole stream
 * into a byte string, and formats a digest as hex or as raw bytes. Contexts, read buffers and
 * intermediate digests are wiped when each function leaves.
 */
#include "engine/crypto/MD5Digest.h"

#include <nettle/md5.h>

#include <algorithm>

#include "engine/base/SecureWipe.h"
#include "engine/io/TStream.h"

namespace zenta {

void MD5OfString(const std::string& S, TMD5Digest& Digest) {
  md5_ctx context;
  TScopedWipe wipeContext(context);
  md5_init(&context);
  if (!S.empty()) md5_update(&context, S.size(), reinterpret_cast<const uint8_t*>(S.data()));
  md5_digest(&context, MD5_DIGEST_SIZE, Digest.data());
}

void MD5OfStream(TStream& Stream, std::string& Digest) {
  md5_ctx context;
  TScopedWipe wipeContext(context);
  // Read in chunks so that a large stream never has to fit in memory at once.
  uint8_t chunk[64 * 1024];
  TScopedWipe wipeChunk(chunk);

  Stream.Seek(0, TSeekOrigin::soBeginning);
  md5_init(&context);
  bool any = false;
  for (;;) {
    // Only a read of 0 or less ends the loop, and a count reported above the buffer's size is
    // capped to it.
    const int64_t got = std::min<int64_t>(Stream.Read(chunk, sizeof chunk), sizeof chunk);
    if (got <= 0) break;
    md5_update(&context, static_cast<size_t>(got), chunk);
    any = true;
  }
  if (!any) return;  // an empty stream leaves Digest untouched

  TMD5Digest result;
  TScopedWipe wipeResult(result);
  md5_digest(&context, MD5_DIGEST_SIZE, result.data());
  Digest.assign(reinterpret_cast<const char*>(result.data()), result.size());
}

std::string MD5DigestToHex(const TMD5Digest& Digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * Digest.size());
  for (uint8_t byte : Digest) {
    // High nibble first: byte 0xA7 becomes "a7".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::string MD5DigestToString(const TMD5Digest& Digest) {
  return std::string(reinterpret_cast<const char*>(Digest.data()), Digest.size());
}

}  // namespace zenta
