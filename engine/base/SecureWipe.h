#pragma once
// Wiping of key material, digests in progress and plain text. explicit_bzero is a store the
// optimiser must keep even when the memory is never read again.
#include <string.h>

#include <cstddef>
#include <string>
#include <type_traits>

namespace zenta {

inline void SecureWipe(void* Buffer, size_t Count) {
  if (Count > 0) explicit_bzero(Buffer, Count);
}

// Wipes a plain object in place (nettle contexts, key schedules, fixed arrays).
template <typename T>
void SecureWipeObject(T& Object) {
  static_assert(std::is_trivially_copyable_v<T>, "only plain data can be wiped bytewise");
  SecureWipe(&Object, sizeof Object);
}

// Wipes a region when the scope ends, also when an exception leaves it.
class TScopedWipe {
 public:
  TScopedWipe(void* Buffer, size_t Count) : FBuffer(Buffer), FCount(Count) {}
  template <typename T>
  explicit TScopedWipe(T& Object) : TScopedWipe(&Object, sizeof Object) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain data can be wiped bytewise");
  }
  ~TScopedWipe() { SecureWipe(FBuffer, FCount); }
  TScopedWipe(const TScopedWipe&) = delete;
  TScopedWipe& operator=(const TScopedWipe&) = delete;

 private:
  void* FBuffer;
  size_t FCount;
};

// Wipes the bytes of a string and empties it.
inline void SecureWipeString(std::string& Bytes) {
  SecureWipe(Bytes.data(), Bytes.size());
  Bytes.clear();
}

}  // namespace zenta
