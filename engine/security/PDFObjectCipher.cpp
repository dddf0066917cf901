#include "engine/security/PDFObjectCipher.h"

#include <algorithm>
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

std::string Convert(const TPDFEncryption& Encryption, const std::string& Key, const std::string& Data,
                    TDirection Direction) {
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaRC4) return RC4Crypt(Key, Data);
  if (Direction == TDirection::Decrypt) return DecryptAESData(Key, Data);
  std::string result;
  AESEncryptString(Key, Data, result);
  return result;
}

// Walks Obj and everything it contains directly, each object once, without recursion (so that
// neither deep nesting nor a container that contains itself can exhaust the stack).
void Walk(const TPDFEncryption& Encryption, const std::string& Key, TPDFObject& Obj, TDirection Direction) {
  if (Key.empty()) return;
  std::vector<TPDFObject*> pending{&Obj};
  std::unordered_set<const TPDFObject*> seen;
  while (!pending.empty()) {
    TPDFObject* object = pending.back();
    pending.pop_back();
    if (object == nullptr || !seen.insert(object).second) continue;
    if (auto* string = PDFCast<TPDFString>(object)) {
      if (Encryption.EmbeddedFilesOnly) continue;
      string->SetTo(Convert(Encryption, Key, string->AsString(), Direction));
    } else if (auto* stream = PDFCast<TPDFStream>(object)) {
      if (IsNeverEncrypted(Encryption, *stream)) continue;
      stream->SetStream(Convert(Encryption, Key, stream->Stream(), Direction));
      pending.push_back(stream->Dictionary());
    } else if (auto* dict = PDFCast<TPDFDictionary>(object)) {
      for (const TPDFEntry& entry : dict->Entries()) pending.push_back(entry.Value);
    } else if (auto* array = PDFCast<TPDFArray>(object)) {
      pending.insert(pending.end(), array->Items().begin(), array->Items().end());
    }
  }
}

}  // namespace

std::string GetObjectKey(const TPDFEncryption& Encryption, const std::string& FileKey, int32_t ObjNum,
                         int32_t GenNum) {
  if (FileKey.empty()) return {};
  if (Encryption.DictionaryObjNum > 0 && ObjNum == Encryption.DictionaryObjNum) return {};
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
  if (Data.size() < kBlock) return {};
  const size_t whole = (Data.size() - kBlock) / kBlock * kBlock;
  std::string plain;
  AESDecryptWithIV(Key, Data.substr(0, kBlock), Data.substr(kBlock, whole), plain);
  if (plain.empty()) return plain;
  const auto padCount = static_cast<unsigned char>(plain.back());
  bool padded = padCount >= 1 && padCount <= kBlock;
  for (size_t i = 0; padded && i < padCount; ++i)
    padded = static_cast<unsigned char>(plain[plain.size() - 1 - i]) == padCount;
  if (padded) plain.resize(plain.size() - padCount);
  return plain;
}

}  // namespace zenta
