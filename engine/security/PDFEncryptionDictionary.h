#pragma once
// Reading a standard /Encrypt dictionary into a TPDFEncryption record, and making a new one.
// Values are taken only as stored directly in the dictionary (a reference reads as missing), so
// that reading needs nothing but the dictionary itself.
#include <cstdint>
#include <string>

#include "engine/security/TPDFEncryption.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStructure;

// The record of an /Encrypt entry whose value resolved to EncryptObject (nil: the entry names a
// missing object). DictionaryObjNum is the number of the object that holds it, 0 when direct.
// The record is accepted (V and R not 0) only for /Filter /Standard with one of:
//   /V 1 or 2 with /R 2 or 3 (RC4): /Length in bits, 40 for /V 1 /R 2 and when missing;
//   /V 4 /R 4 with the crypt filter /StdCF for strings and streams: /CFM /AESV2 is AES-128
//     whatever the filter's /Length says; /CFM /V2 is RC4 with the filter's /Length (below 40 it
//     counts bytes, else bits), else the dictionary's /Length, else 40;
//   /V 5 /R 5 or 6 with /StdCF /CFM /AESV3: AES-256 (Length 256, never taken from the file);
//   for /V 4 and 5 also strings and streams plain (/StrF and /StmF /Identity or missing) with
//   /EFF naming the crypt filter instead of /StdCF: only embedded files are protected.
// Anything else (another handler, a stream where the dictionary belongs) leaves V, R and the
// strings empty; /P is read from any dictionary, accepted or not.
TPDFEncryption ReadEncryptionDictionary(const TPDFObject* EncryptObject, int32_t DictionaryObjNum);

// The record of Trailer's /Encrypt entry, a reference resolved through the arena's lookup; the
// record of "no entry" (DictionaryPresent false) when there is none.
TPDFEncryption ReadTrailerEncryption(const TPDFDictionary& Trailer);

// The first string of Trailer's /ID array; empty when there is none (no /ID is made for it).
std::string ReadFileID(const TPDFDictionary& Trailer);

// The values a new /Encrypt dictionary carries. Strength is one the engine writes: esStd,
// es128Bit, esAES128Bit or esAES256Bit.
struct TPDFNewEncryption {
  TPDFEncryptionStrength Strength = TPDFEncryptionStrength::esStd;
  std::string O, U;
  std::string OE, UE, Perms;  // esAES256Bit only
  uint32_t P = 0;
};

// A new direct dictionary in Structure, keys in this order: /Filter /Standard, /V, /R, /Length
// (not for esStd), for AES the crypt filters, /O and /U, for AES-256 /OE /UE /Perms, then /P as a
// signed integer. Strings are written hexadecimal; no /EncryptMetadata is written.
TPDFDictionary* NewEncryptionDictionary(TPDFStructure& Structure, const TPDFNewEncryption& Values);

}  // namespace zenta
