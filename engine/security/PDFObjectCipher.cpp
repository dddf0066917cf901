#include "engine/security/PDFObjectCipher.h"

#include <algorithm>
#include <cstring>
#include <memory_resource>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/SecureWipe.h"
#include "engine/crypto/AESCipher.h"
#include "engine/crypto/MD5Digest.h"
#include "engine/crypto/RC4Cipher.h"
#include "engine/security/StreamCryptFilter.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

constexpr size_t kBlock = 16;

enum class TDirection { Encrypt, Decrypt };

// The conversion of one object's strings and data under its key; an AES key schedule is made
// once for all of them.
class TObjectConverter {
 public:
  TObjectConverter(const TPDFEncryption& Encryption, const std::string& Key, TDirection Direction)
      : FKey(Key), FDirection(Direction) {
    if (Encryption.Algorithm != TPDFEncryptionAlgorithm::eaRC4)
      FAES.emplace(Key, Direction == TDirection::Encrypt ? TAESCBCCipher::TDirection::Encrypt
                                                         : TAESCBCCipher::TDirection::Decrypt);
  }

  std::string operator()(const std::string& Data) const {
    if (!FAES) return RC4Crypt(FKey, Data);
    if (FDirection == TDirection::Decrypt) return DecryptAESData(*FAES, Data);
    std::string result;
    FAES->EncryptString(Data, result);
    return result;
  }

 private:
  const std::string& FKey;
  TDirection FDirection;
  std::optional<TAESCBCCipher> FAES;
};

// Walks Obj and everything it contains directly, each object once, without recursion (so that
// neither deep nesting nor a container that contains itself can exhaust the stack).
void Walk(const TPDFEncryption& Encryption, const std::string& Key, TPDFObject& Obj, TDirection Direction) {
  if (Key.empty()) return;
  const TObjectConverter convert(Encryption, Key, Direction);
  std::vector<TPDFObject*> pending{&Obj};
  // Only what can be converted or can hold more is remembered: numbers, names and references are
  // most of an object and need no look. The set's nodes come from a buffer of the walk's own.
  std::byte buffer[4096];
  std::pmr::monotonic_buffer_resource memory(buffer, sizeof buffer);
  std::pmr::unordered_set<const TPDFObject*> seen(&memory);
  while (!pending.empty()) {
    TPDFObject* object = pending.back();
    pending.pop_back();
    auto* string = PDFCast<TPDFString>(object);
    auto* stream = PDFCast<TPDFStream>(object);
    auto* dict = PDFCast<TPDFDictionary>(object);
    auto* array = PDFCast<TPDFArray>(object);
    if ((string == nullptr && stream == nullptr && dict == nullptr && array == nullptr) ||
        !seen.insert(object).second)
      continue;
    if (string != nullptr) {
      if (Encryption.EmbeddedFilesOnly) continue;
      string->SetTo(convert(string->AsString()));
    } else if (stream != nullptr) {
      if (IsNeverEncrypted(Encryption, *stream)) continue;
      stream->SetStream(convert(stream->Stream()));
      pending.push_back(stream->Dictionary());
    } else if (dict != nullptr) {
      for (const TPDFEntry& entry : dict->Entries()) pending.push_back(entry.Value);
    } else {
      pending.insert(pending.end(), array->Items().begin(), array->Items().end());
    }
  }
}

}  // namespace

std::string GetObjectKey(const TPDFEncryption& Encryption, const std::string& FileKey, int32_t ObjNum,
                         int32_t GenNum, bool ForWriting) {
  if (FileKey.empty()) return {};
  if (!ForWriting && Encryption.DictionaryObjNum > 0 && ObjNum == Encryption.DictionaryObjNum) return {};
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256) return FileKey;
  std::string input = FileKey;
  const auto number = static_cast<uint32_t>(ObjNum);
  const auto generation = static_cast<uint32_t>(GenNum);
  for (int shift = 0; shift < 24; shift += 8) input.push_back(static_cast<char>((number >> shift) & 0xFF));
  for (int shift = 0; shift < 16; shift += 8)
    input.push_back(static_cast<char>((generation >> shift) & 0xFF));
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaAES128) input.append("sAlT");
  TMD5Digest digest;
  MD5OfString(input, digest);
  SecureWipeString(input);
  std::string key = MD5DigestToString(digest);
  SecureWipeObject(digest);
  key.resize(std::min<size_t>(FileKey.size() + 5, kBlock));
  return key;
}

bool IsNeverEncrypted(const TPDFEncryption& Encryption, const TPDFStream& Stream) {
  const TPDFDictionary* dict = Stream.Dictionary();
  if (dict == nullptr) return false;
  // A stream that chooses its own crypt filter is protected unless it chooses none; the standard
  // handler's crypt filters all use the file key.
  if (const std::optional<std::string> own = OwnCryptFilterName(Stream)) return *own == "Identity";
  const std::string type = dict->DictType();
  if (Encryption.EmbeddedFilesOnly) return type != "EmbeddedFile";
  return type == "XRef" || (type == "Metadata" && !Encryption.EncryptMetadata);
}

void EncryptObjectData(const TPDFEncryption& Encryption, const std::string& Key, TPDFObject& Obj) {
  Walk(Encryption, Key, Obj, TDirection::Encrypt);
}

void DecryptObjectData(const TPDFEncryption& Encryption, const std::string& Key, TPDFObject& Obj) {
  Walk(Encryption, Key, Obj, TDirection::Decrypt);
}

std::string DecryptAESData(const std::string& Key, const std::string& Data) {
  return DecryptAESData(TAESCBCCipher(Key, TAESCBCCipher::TDirection::Decrypt), Data);
}

std::string DecryptAESData(const TAESCBCCipher& Cipher, const std::string& Data) {
  if (Data.size() < kBlock || !Cipher.Usable()) return {};
  const size_t whole = (Data.size() - kBlock) / kBlock * kBlock;
  if (whole == 0) return {};
  uint8_t chain[kBlock];
  TScopedWipe wipeChain(chain);
  std::memcpy(chain, Data.data(), kBlock);
  std::string plain(whole, '\0');
  Cipher.Run(chain, whole, reinterpret_cast<uint8_t*>(plain.data()),
             reinterpret_cast<const uint8_t*>(Data.data()) + kBlock);
  const auto padCount = static_cast<unsigned char>(plain.back());
  bool padded = padCount >= 1 && padCount <= kBlock;
  for (size_t i = 0; padded && i < padCount; ++i)
    padded = static_cast<unsigned char>(plain[plain.size() - 1 - i]) == padCount;
  if (padded) plain.resize(plain.size() - padCount);
  return plain;
}

}  // namespace zenta
