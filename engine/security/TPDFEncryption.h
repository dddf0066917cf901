#pragma once
// The values of a standard /Encrypt dictionary as the security handler works with them, and the
// enumerations of strength, state and permissions that go with them.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace zenta {

enum class TPDFEncryptionAlgorithm { eaRC4, eaAES128, eaAES256 };

// esVariable is RC4 with a key of 41 to 127 bits; the engine never sets es48Bit.
enum class TPDFEncryptionStrength { esStd, es128Bit, esAES128Bit, esAES256Bit, es48Bit, esVariable };

// No /Encrypt entry; an accepted standard dictionary; an entry that was not accepted.
enum class TPDFEncrypted { peDecrypted, peEncrypted, peUnknownEncryption };

enum class TPDFPermission { ppCanPrint, ppCanCopy, ppCanChange, ppCanAddNotes };
enum class TPDFExtraPermission { ppCanFillFields, ppCanCopyAccess, ppCanAssemble, ppCanPrintFull };

// A set of one of the permission enumerations.
template <typename TMember>
class TPDFFlagSet {
 public:
  constexpr TPDFFlagSet() = default;
  constexpr TPDFFlagSet(std::initializer_list<TMember> Members) {
    for (TMember member : Members) Include(member);
  }
  constexpr void Include(TMember Member) { FBits |= Bit(Member); }
  constexpr void Exclude(TMember Member) { FBits &= static_cast<uint8_t>(~Bit(Member)); }
  constexpr bool Contains(TMember Member) const { return (FBits & Bit(Member)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool operator==(const TPDFFlagSet&) const = default;

 private:
  static constexpr uint8_t Bit(TMember Member) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(Member));
  }
  uint8_t FBits = 0;
};

using TPDFPermissions = TPDFFlagSet<TPDFPermission>;
using TPDFExtraPermissions = TPDFFlagSet<TPDFExtraPermission>;

struct TPDFEncryption {
  bool DictionaryPresent = false;  // the trailer has an /Encrypt entry
  bool Extracted = false;          // the record reflects the current trailer
  // Key length in bits: 40 to 128 for RC4, 128 for AES-128, 256 for AES-256; 0 when nothing was
  // accepted.
  int32_t Length = 0;
  int32_t R = 0;  // 0 when not accepted
  int32_t V = 0;  // 0 when not accepted
  std::string O;  // 32 bytes for revisions 2 to 4, 48 for 5 and 6
  std::string U;
  std::string OE;     // revisions 5 and 6: 32 bytes
  std::string UE;     // revisions 5 and 6: 32 bytes
  std::string Perms;  // revisions 5 and 6: 16 bytes
  uint32_t P = 0;     // the two's-complement bits of the signed /P
  TPDFEncryptionAlgorithm Algorithm = TPDFEncryptionAlgorithm::eaRC4;
  // Object number of the indirect object holding the dictionary; 0 when direct or absent.
  int32_t DictionaryObjNum = 0;
  bool EncryptMetadata = true;
  // Strings and streams are stored plain (/StrF and /StmF /Identity) and only embedded files
  // (streams of /Type /EmbeddedFile) are protected, through the crypt filter /EFF names.
  bool EmbeddedFilesOnly = false;

  bool operator==(const TPDFEncryption&) const = default;
};

}  // namespace zenta
