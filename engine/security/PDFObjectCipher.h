#pragma once
// Encryption and decryption of the strings and stream data of one indirect object, with that
// object's key. Shared by the document and the direct-access copier.
//
// Never encrypted or decrypted: the object that holds the /Encrypt dictionary (its key is empty),
// cross-reference streams, and /Metadata streams of a file whose /EncryptMetadata is false; such a
// stream's dictionary is left as stored too. A stream that chooses its own crypt filter (a first
// /Crypt filter) is converted exactly when that filter is not /Identity. A file that protects only
// its embedded files converts no string and, of the other streams, only those of /Type
// /EmbeddedFile. Names, numbers and the other kinds are never
// encrypted, and references are not followed.
#include <cstdint>
#include <string>

#include "engine/security/TPDFEncryption.h"

namespace zenta {

class TAESCBCCipher;
class TPDFObject;
class TPDFStream;

// The key of object ObjNum GenNum under FileKey: the file key itself for AES-256; else the first
// min(key length + 5, 16) bytes of the MD5 of the file key, the object's number and generation
// (low bytes first) and, for AES-128, "sAlT". Read from a file (ForWriting false), the /Encrypt
// dictionary's own object (DictionaryObjNum) is never encrypted: its key is empty. A file being
// written numbers its objects afresh and leaves that dictionary out of encryption itself, so
// there every number has its key.
std::string GetObjectKey(const TPDFEncryption& Encryption, const std::string& FileKey, int32_t ObjNum,
                         int32_t GenNum, bool ForWriting = false);

// A stream that stays as stored whatever the key.
bool IsNeverEncrypted(const TPDFEncryption& Encryption, const TPDFStream& Stream);

// Replace every string and stream datum under Obj. An empty key changes nothing. A string or
// datum shared between containers is converted once. AES decryption keeps the decrypted bytes of
// data whose padding does not check (other readers do the same); data too short to hold an IV
// become empty.
void EncryptObjectData(const TPDFEncryption& Encryption, const std::string& Key, TPDFObject& Obj);
void DecryptObjectData(const TPDFEncryption& Encryption, const std::string& Key, TPDFObject& Obj);

// The AES decryption behind DecryptObjectData: the IV, then whole blocks (a partial last block is
// dropped); the padding is removed when it checks.
std::string DecryptAESData(const std::string& Key, const std::string& Data);
// The same with a decrypting cipher made for the key.
std::string DecryptAESData(const TAESCBCCipher& Cipher, const std::string& Data);

}  // namespace zenta
