#include "engine/crypto/SHA2Digests.h"

#include <algorithm>
#include <cstdint>

#include "engine/crypto/TDCP_sha256.h"
#include "engine/crypto/TDCP_sha384.h"
#include "engine/crypto/TDCP_sha512.h"

namespace zenta {
namespace {

// The hash object wipes itself in Final and again when it goes out of scope.
template <typename THash>
void DigestOf(std::string_view Data, std::string& Digest) {
  THash hash;
  hash.Init();
  // Update takes 32-bit sizes; feed larger buffers in chunks.
  constexpr size_t kChunk = UINT32_MAX;
  for (size_t done = 0; done < Data.size();) {
    const size_t chunk = std::min(kChunk, Data.size() - done);
    hash.Update(Data.data() + done, static_cast<uint32_t>(chunk));
    done += chunk;
  }
  std::string out(hash.DigestSize(), '\0');
  hash.Final(out.data());
  Digest = std::move(out);
}

}  // namespace

void SHA256OfBuffer(std::string_view Data, std::string& Digest) { DigestOf<TDCP_sha256>(Data, Digest); }
void SHA384OfBuffer(std::string_view Data, std::string& Digest) { DigestOf<TDCP_sha384>(Data, Digest); }
void SHA512OfBuffer(std::string_view Data, std::string& Digest) { DigestOf<TDCP_sha512>(Data, Digest); }

}  // namespace zenta
