#pragma once
// Common interface of the engine's SHA-2 hash objects. Life cycle: Init, any number of Update
// calls, Final (which hands out the digest and wipes the state). Update or Final without Init
// raises EDCP_hash.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zenta {

class TDCP_hash {
 public:
  TDCP_hash() = default;
  virtual ~TDCP_hash() = default;
  TDCP_hash(const TDCP_hash&) = delete;
  TDCP_hash& operator=(const TDCP_hash&) = delete;

  virtual void Init() = 0;
  // Writes DigestSize() bytes to Digest.
  virtual void Final(void* Digest) = 0;
  // Wipes the state; the object must be given Init again before further use.
  virtual void Burn() = 0;
  virtual void Update(const void* Buffer, uint32_t Size) = 0;

  virtual size_t DigestSize() const = 0;
  bool Initialized() const { return fInitialized; }

 protected:
  bool fInitialized = false;
};

}  // namespace zenta
