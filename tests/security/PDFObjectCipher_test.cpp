#include "engine/security/PDFObjectCipher.h"

#include <gtest/gtest.h>

#include "engine/crypto/AESCipher.h"
#include "engine/crypto/MD5Digest.h"
#include "engine/crypto/RC4Cipher.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

TPDFEncryption Record(TPDFEncryptionAlgorithm Algorithm, bool EncryptMetadata = true) {
  TPDFEncryption record;
  record.DictionaryPresent = true;
  record.V = 4;
  record.R = 4;
  record.Algorithm = Algorithm;
  record.EncryptMetadata = EncryptMetadata;
  record.DictionaryObjNum = 40;
  return record;
}

std::string MD5Bytes(const std::string& Data) {
  TMD5Digest digest;
  MD5OfString(Data, digest);
  return MD5DigestToString(digest);
}

TEST(GetObjectKey, LengthsSaltAndTheEncryptDictionary) {
  using enum TPDFEncryptionAlgorithm;
  const std::string key5 = "\x01\x02\x03\x04\x05";
  const std::string key16(16, '\x07');
  const std::string key32(32, '\x09');
  // Object 0x030201, generation 0x0504: number and generation low bytes first.
  const std::string suffix = "\x01\x02\x03\x04\x05";
  EXPECT_EQ(GetObjectKey(Record(eaRC4), key5, 0x030201, 0x0504), MD5Bytes(key5 + suffix).substr(0, 10));
  EXPECT_EQ(GetObjectKey(Record(eaRC4), key16, 0x030201, 0x0504), MD5Bytes(key16 + suffix));
  EXPECT_EQ(GetObjectKey(Record(eaAES128), key16, 0x030201, 0x0504), MD5Bytes(key16 + suffix + "sAlT"));
  EXPECT_EQ(GetObjectKey(Record(eaAES256), key32, 5, 0), key32);
  EXPECT_EQ(GetObjectKey(Record(eaAES256), key32, 40, 0), "");
  EXPECT_EQ(GetObjectKey(Record(eaRC4), key16, 40, 0), "");
  EXPECT_EQ(GetObjectKey(Record(eaRC4), "", 5, 0), "");
}

// Strings everywhere under the object and the stream's data change; names, numbers and
// references do not; a string held twice is converted once; the walk is undone exactly.
TEST(ObjectData, RoundTripEveryKind) {
  using enum TPDFEncryptionAlgorithm;
  for (TPDFEncryptionAlgorithm algorithm : {eaRC4, eaAES128, eaAES256}) {
    SCOPED_TRACE(static_cast<int>(algorithm));
    const TPDFEncryption record = Record(algorithm);
    const std::string key(algorithm == eaAES256 ? 32 : 16, '\x5A');
    TPDFStructure arena;
    auto* dict = PDFCast<TPDFDictionary>(
        arena.Decode("<< /A (alpha) /B [ (beta) 12 /Name 3 0 R << /C <00FF> >> ] /Type /Page >>"));
    ASSERT_NE(dict, nullptr);
    TPDFString* shared = arena.NewString("shared");
    dict->Add("S1", shared);
    PDFCast<TPDFArray>(dict->FindValueByKeyName("B", false))->Add(shared);
    TPDFStream* stream = arena.NewStreamWithDict("", nullptr);
    stream->SetStream("stream data");
    stream->Dictionary()->Add("D", arena.NewString("in stream dict"));
    dict->Add("St", stream);
    const std::string before = dict->Output();

    EncryptObjectData(record, key, *dict);
    EXPECT_NE(dict->Output(), before);
    EXPECT_NE(stream->Stream(), "stream data");
    if (algorithm == eaRC4) {
      EXPECT_EQ(shared->AsString(), RC4Crypt(key, "shared"));
    }
    DecryptObjectData(record, key, *dict);
    EXPECT_EQ(dict->Output(), before);
    EXPECT_EQ(stream->Stream(), "stream data");
    EXPECT_EQ(shared->AsString(), "shared");
  }
}

TEST(ObjectData, EmptyKeyChangesNothing) {
  TPDFStructure arena;
  TPDFObject* object = arena.Decode("<< /A (alpha) >>");
  EncryptObjectData(Record(TPDFEncryptionAlgorithm::eaRC4), "", *object);
  EXPECT_EQ(object->Output(), arena.Decode("<< /A (alpha) >>")->Output());
}

// Which streams are converted, data and dictionary strings apart: cross-reference streams and,
// when /EncryptMetadata is false, /Metadata streams stay as stored; a stream's own /Crypt filter
// decides for it (/Identity: stored plain); a file that protects only its embedded files converts
// the data of those alone and no string at all.
TEST(ObjectData, StreamsNeverConverted) {
  struct Case {
    std::string label;
    std::string entries;  // of the stream's dictionary, beside a string entry
    bool encryptMetadata, embeddedFilesOnly;
    bool dataConverted, stringsConverted;
  };
  const std::string ownCrypt = "/Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /StdCF >> null]";
  const Case cases[] = {
      {"cross-reference", "/Type /XRef", true, false, false, false},
      {"clear metadata", "/Type /Metadata", false, false, false, false},
      {"metadata", "/Type /Metadata", true, false, true, true},
      {"object stream", "/Type /ObjStm", false, false, true, true},
      {"untyped", "", true, false, true, true},
      {"own /Identity", "/Filter /Crypt", true, false, false, false},
      {"own /Identity named", "/Filter [/Crypt] /DecodeParms [<< /Name /Identity >>]", true, false, false,
       false},
      {"own /StdCF", ownCrypt, true, false, true, true},
      {"own /StdCF on clear metadata", "/Type /Metadata " + ownCrypt, false, false, true, true},
      {"embedded only: embedded file", "/Type /EmbeddedFile", true, true, true, false},
      {"embedded only: own /StdCF", ownCrypt, true, true, true, false},
      {"embedded only: embedded file, own /Identity", "/Type /EmbeddedFile /Filter /Crypt", true, true, false,
       false},
      {"embedded only: object stream", "/Type /ObjStm", true, true, false, false},
      {"embedded only: metadata", "/Type /Metadata", true, true, false, false},
      {"embedded only: untyped", "", true, true, false, false},
  };
  const std::string data = "0123456789abcdef0123456789abcdef";
  for (const Case& c : cases) {
    for (bool encrypting : {true, false}) {
      SCOPED_TRACE(c.label + (encrypting ? " encrypting" : " decrypting"));
      TPDFStructure arena;
      auto* dict = PDFCast<TPDFDictionary>(arena.Decode("<< " + c.entries + " /ID [(x)] >>"));
      TPDFStream* stream = arena.NewStreamWithDict(data, dict);
      auto* string =
          PDFCast<TPDFString>(PDFCast<TPDFArray>(dict->FindValueByKeyName("ID", false))->GetItem(0));
      TPDFEncryption record = Record(TPDFEncryptionAlgorithm::eaRC4, c.encryptMetadata);
      record.EmbeddedFilesOnly = c.embeddedFilesOnly;
      if (encrypting)
        EncryptObjectData(record, "0123456789abcdef", *stream);
      else
        DecryptObjectData(record, "0123456789abcdef", *stream);
      EXPECT_EQ(stream->Stream() != data, c.dataConverted);
      EXPECT_EQ(string->AsString() != "x", c.stringsConverted);
    }
  }
  // Strings outside streams stay plain too when only embedded files are protected.
  TPDFStructure arena;
  TPDFObject* value = arena.Decode("<< /T (title) /Kids [(a) << /V <0102> >>] >>");
  const std::string before = value->Output();
  TPDFEncryption record = Record(TPDFEncryptionAlgorithm::eaAES128);
  record.EmbeddedFilesOnly = true;
  EncryptObjectData(record, "0123456789abcdef", *value);
  EXPECT_EQ(value->Output(), before);
  record.EmbeddedFilesOnly = false;
  EncryptObjectData(record, "0123456789abcdef", *value);
  EXPECT_NE(value->Output(), before);
}

// Data whose padding does not check keep their decrypted bytes; data without a whole IV become
// empty; a partial last block is dropped.
TEST(DecryptAESData, PaddingAndShortData) {
  const std::string key(16, 'k');
  const std::string iv(16, 'i');
  const std::string plain = "sixteen byte blk";
  std::string body;
  AESEncryptWithIV(key, iv, plain, body);
  EXPECT_EQ(DecryptAESData(key, iv + body), plain);          // last byte 'k' is no padding
  EXPECT_EQ(DecryptAESData(key, iv + body + "xyz"), plain);  // partial block dropped
  EXPECT_EQ(DecryptAESData(key, iv), "");
  EXPECT_EQ(DecryptAESData(key, "short"), "");
  std::string padded;
  AESEncryptString(key, "abc", padded);
  EXPECT_EQ(DecryptAESData(key, padded), "abc");

  TPDFStructure arena;
  TPDFString* string = arena.NewString(iv + body);
  DecryptObjectData(Record(TPDFEncryptionAlgorithm::eaAES128), key, *string);
  EXPECT_EQ(string->AsString(), plain);
}

// A container nested far deeper than the stack would allow for recursion, and one that holds
// itself, are walked to the end.
TEST(ObjectData, DeepAndCyclicContainers) {
  TPDFStructure arena;
  TPDFArray* outer = arena.NewArray();
  TPDFArray* current = outer;
  for (int i = 0; i < 200000; ++i) {
    TPDFArray* inner = arena.NewArray();
    current->Add(inner);
    current = inner;
  }
  current->Add(arena.NewString("deep"));
  TPDFArray* loopA = arena.NewArray();
  TPDFArray* loopB = arena.NewArray();
  loopA->Add(loopB);
  loopB->Add(loopA);
  loopB->Add(arena.NewString("loop"));
  outer->Add(loopA);
  const TPDFEncryption record = Record(TPDFEncryptionAlgorithm::eaRC4);
  EncryptObjectData(record, "key", *outer);
  EXPECT_EQ(PDFCast<TPDFString>(current->GetItem(0))->AsString(), RC4Crypt("key", "deep"));
  EXPECT_EQ(PDFCast<TPDFString>(loopB->GetItem(1))->AsString(), RC4Crypt("key", "loop"));
}

// The handler converts only once a password passed. Reading, it never converts the /Encrypt
// dictionary's object; writing, the file's numbers are new and the writer leaves that dictionary
// out itself, so an object that takes the dictionary's old number is encrypted like any other.
TEST(SecurityHandler, ObjectsOnlyAfterAPassword) {
  TPDFSecurityHandler writer;
  writer.SetFileID("id");
  ASSERT_TRUE(writer.Encrypt("o", "u", TPDFEncryptionStrength::esAES128Bit, {}, {}));
  writer.SetDictionaryObjNum(40);
  TPDFStructure arena;
  TPDFObject* object = arena.Decode("<< /T (title) >>");
  writer.EncryptObject(*object, 5, 0);
  const std::string encrypted = object->Output();
  EXPECT_NE(encrypted, arena.Decode("<< /T (title) >>")->Output());
  TPDFObject* numbered40 = arena.Decode("<< /O (o) >>");
  writer.EncryptObject(*numbered40, 40, 0);
  const std::string encrypted40 = numbered40->Output();
  EXPECT_NE(encrypted40, arena.Decode("<< /O (o) >>")->Output());
  TPDFObject* readBack = arena.Decode(encrypted40);
  writer.DecryptWritten(*numbered40, 40, 0);
  EXPECT_EQ(numbered40->Output(), arena.Decode("<< /O (o) >>")->Output());

  TPDFSecurityHandler reader;
  reader.SetEncryption(writer.Encryption(), "id");
  reader.DecryptObject(*object, 5, 0);
  EXPECT_EQ(object->Output(), encrypted);
  ASSERT_TRUE(reader.TryPassword("u"));
  reader.DecryptObject(*object, 5, 0);
  EXPECT_EQ(PDFCast<TPDFString>(PDFCast<TPDFDictionary>(object)->FindValueByKeyName("T", false))->AsString(),
            "title");
  reader.DecryptObject(*readBack, 40, 0);
  EXPECT_EQ(readBack->Output(), encrypted40);
}

}  // namespace
}  // namespace zenta
