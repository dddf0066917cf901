#pragma once
// The values of a file's /Encrypt dictionary as the direct-access classes take them.
#include <cstdint>
#include <string>

namespace zenta {

// AES stands for AES-128 and AES-256 alike.
enum class TDizazPDFEncryptionAlgorithm { eaRC4, eaAES };

struct TDizazPDFEncryption {
  // The key length: in bits for RC4 (/V 1, 2 and 4), in bytes for AES (16 for AESV2, 32 for
  // AESV3), whatever a crypt filter's /Length says.
  int32_t Length = 0;
  int32_t R = 0;
  int32_t V = 0;
  std::string O;
  std::string U;
  uint32_t P = 0;
  TDizazPDFEncryptionAlgorithm Algorithm = TDizazPDFEncryptionAlgorithm::eaRC4;
  std::string OE;
  std::string UE;
  std::string Perms;
  bool EncryptMetadata = true;

  bool operator==(const TDizazPDFEncryption&) const = default;
};

}  // namespace zenta
