#pragma once
// The values of a file's /Encrypt dictionary as the direct-access classes take them.
#include <cstdint>
#include <string>

namespace zenta {

// AES stands for AES-128 and AES-256 alike.
enum class TDizazPDFEncryptionAlgorithm { eaRC4, eaAES };

struct TDizazPDFEncryption {
  // In bits for /V 1 and 2; the crypt filter's /Length as written for /V 4 (16 in a usual AESV2
  // file) and 32 for AESV3 (a written 256 is stored as 32).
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
