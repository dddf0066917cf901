// The direct-access security handler: its security questions as a table, the stored password
// (kept whole, marked so that an accepted empty one differs from none), and the plain object a
// written-out encryption leaves behind.
#include "engine/security/TDizazPDFCrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

using enum TPDFEncryptionStrength;
using enum TPDFPermission;
using enum TPDFExtraPermission;

const std::string kID0 = "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10";

// The record and /ID a reader of what Encrypt made would find.
TDizazPDFCrypt Protected(const std::string& Owner, const std::string& User, TPDFEncryptionStrength Strength,
                         TPDFPermissions Perm, TPDFExtraPermissions Extra) {
  TPDFSecurityHandler writer;
  writer.SetFileID(kID0);
  EXPECT_TRUE(writer.Encrypt(Owner, User, Strength, Perm, Extra));
  TPDFEncryption record = writer.Encryption();
  record.DictionaryObjNum = 9;
  return TDizazPDFCrypt(record, kID0);
}

std::vector<int32_t> Answers(const TDizazPDFCrypt& Crypt) {
  std::vector<int32_t> answers;
  for (int32_t item = 0; item <= 14; ++item) answers.push_back(Crypt.SecurityInfo(item));
  return answers;
}

TEST(TDizazPDFCrypt, SecurityInfoTable) {
  const std::string longPassword(40, 'k');  // longer than the 32 bytes other handlers keep
  const TPDFPermissions printCopy{ppCanPrint, ppCanCopy};
  const TPDFExtraPermissions fillAssemble{ppCanFillFields, ppCanAssemble};
  const struct {
    const char* label;
    std::string owner, user;
    TPDFEncryptionStrength strength;
    TPDFPermissions perm;
    TPDFExtraPermissions extra;
    std::string stored;  // the password handed over
    std::vector<int32_t> answers;
  } cases[] = {
      // item: 0  1  2  3  4  5  6  7  8  9  10  11  12  13  14
      {"40-bit, print and copy, user password",
       "owner",
       "user",
       esStd,
       printCopy,
       {},
       "user",
       {1, 3, 3, 4, 5, 6, 5, 5, 5, 5, 7, 3, 2, 0, 11}},
      {"128-bit RC4, owner password",
       "owner",
       "user",
       es128Bit,
       printCopy,
       fillAssemble,
       "owner",
       {1, 3, 2, 10, 5, 6, 5, 6, 5, 6, 8, 2, 3, 0, 11}},
      {"AES-128, empty user password",
       "owner",
       "",
       esAES128Bit,
       {},
       {ppCanPrintFull},
       "",
       {1, 2, 3, 5, 5, 5, 5, 5, 5, 5, 12, 3, 2, 0, 11}},
      {"AES-256, a 40-byte owner password",
       longPassword,
       "user",
       esAES256Bit,
       printCopy,
       fillAssemble,
       longPassword,
       {1, 3, 2, 10, 5, 6, 5, 5, 5, 5, 13, 2, 3, 0, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TDizazPDFCrypt crypt = Protected(c.owner, c.user, c.strength, c.perm, c.extra);
    EXPECT_EQ(crypt.Encrypted(), TDizazPDFEncrypted::spEncrypted);
    EXPECT_TRUE(crypt.StoredPassword().empty());
    crypt.SetPassword(c.stored);
    EXPECT_EQ(crypt.StoredPassword(), "!" + c.stored);
    EXPECT_TRUE(crypt.CanDecrypt());
    EXPECT_EQ(Answers(crypt), c.answers);
  }

  // A key of 41 to 127 bits is told by item 10 (14) and item 13 (its length).
  TPDFEncryption variable = Protected("owner", "user", es128Bit, {}, {}).Handler().Encryption();
  variable.Length = 56;
  const TDizazPDFCrypt fiftySix(variable, kID0);
  EXPECT_EQ(fiftySix.SecurityInfo(10), 14);
  EXPECT_EQ(fiftySix.SecurityInfo(13), 56);

  // Without /Encrypt, and with one the handler does not read.
  const TDizazPDFCrypt plain(TPDFEncryption{}, "");
  const std::vector<int32_t> plainAnswers{0, 2, 2, 4, 6, 6, 6, 6, 6, 6, 11, 11, 11, 11, 11};
  EXPECT_EQ(Answers(plain), plainAnswers);
  TPDFEncryption unknown;
  unknown.DictionaryPresent = true;
  const TDizazPDFCrypt other(unknown, kID0);
  EXPECT_EQ(Answers(other), std::vector<int32_t>(15, 9));
}

// A failing password empties the stored one and keeps the key in force; the checks and the
// questions change no key.
TEST(TDizazPDFCrypt, StoredPasswordAndKeys) {
  TDizazPDFCrypt crypt = Protected("owner", "user", esAES256Bit, {}, {});
  crypt.SetPassword("user");
  const std::string key = crypt.Handler().IndObjEncKey();
  ASSERT_EQ(key.size(), 32u);
  crypt.SetPassword("wrong");
  EXPECT_EQ(crypt.StoredPassword(), "");
  EXPECT_EQ(crypt.Handler().IndObjEncKey(), key);
  EXPECT_TRUE(crypt.CanDecrypt());
  for (int32_t item = 0; item <= 13; ++item) crypt.SecurityInfo(item);
  EXPECT_TRUE(crypt.IsOwnerPassword("owner"));
  EXPECT_FALSE(crypt.IsUserPassword("owner"));
  EXPECT_EQ(crypt.Handler().IndObjEncKey(), key);

  std::string accepted;
  EXPECT_TRUE(crypt.CheckPasswordText(u"owner", accepted));
  EXPECT_EQ(accepted, "owner");
  EXPECT_FALSE(crypt.CheckPasswordText(u"owner2", accepted));
}

// The written text is encrypted for its number; the object itself ends plain.
TEST(TDizazPDFCrypt, EncryptedOutputLeavesTheObjectPlain) {
  TDizazPDFCrypt crypt = Protected("owner", "user", es128Bit, {}, {});
  crypt.SetPassword("user");
  TPDFStructure arena;
  TPDFObject* object = arena.Decode("<< /Title (plain words) /Kids [(a) (b)] >>");
  const std::string plain = object->Output();
  const std::string written = crypt.EncryptedOutput(*object, 7, 0);
  EXPECT_EQ(object->Output(), plain);
  EXPECT_NE(written, plain);
  TPDFObject* reread = arena.Decode(written);
  crypt.DecryptObject(*reread, 7, 0);
  EXPECT_EQ(reread->Output(), plain);
  // The file written numbers its objects afresh: the number the /Encrypt dictionary had in the
  // file read is one more object there (the writer leaves the dictionary itself out).
  const std::string written9 = crypt.EncryptedOutput(*object, 9, 0);
  EXPECT_NE(written9, plain);
  EXPECT_EQ(object->Output(), plain);
}

}  // namespace
}  // namespace zenta
