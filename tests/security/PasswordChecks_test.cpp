/*
 * Tests of the password checks and the security handler that uses them. Most tests have a writer
 * handler encrypt with a fixed file ID, copy its record into a fresh reader with Reopen, and
 * require the reader's password checks to return the writer's file key. Other tests call the free
 * CheckUserPassword and CheckOwnerPassword directly on a record whose values were cut, lengthened
 * or flipped, to show which checks then fail and that a failing check yields no key. Last come the
 * lower-level helpers: password padding, the bytes stored for a typed password, and the 128-bit
 * remainder, which is checked against native __int128 arithmetic.
 */
#include "engine/security/PDFPasswordChecks.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/security/AES256SecurityKeys.h"
#include "engine/security/PasswordText.h"
#include "engine/security/RC4SecurityKeys.h"
#include "engine/security/TPDFSecurityHandler.h"

namespace zenta {
namespace {

using enum TPDFEncryptionStrength;

// File ID given to every writer that sets one, and passed unchanged to the free checks, so keys
// derived from it come out the same on both sides.
const std::string kID0 = "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF\x00";

// An empty owner here means the user password also serves as owner password (see effectiveOwner
// below).
struct Passwords {
  std::string owner, user;
};

// A handler that opens what Source encrypted, as a reader of the written file would.
void Reopen(const TPDFSecurityHandler& Source, TPDFSecurityHandler& Reader) {
  // The copy gets an object number for its dictionary, as a record parsed from a file would carry
  // one.
  TPDFEncryption record = Source.Encryption();
  record.DictionaryObjNum = 9;
  // The reader needs the writer's file ID as well, or the RC4 and AES-128 keys it derives would
  // differ from the writer's.
  Reader.SetEncryption(record, Source.FileID());
}

// Both passwords (or the one given) open what Encrypt made, with the key it made; the owner
// check of revisions 2 to 4 gives back the user password; a wrong password fails.
TEST(Encrypt, WriteMatrixRoundTripsThroughTheChecks) {
  // Covers distinct passwords, an empty owner, an empty user and equal passwords; the empty-owner
  // and equal cases make effectiveOwner equal to the user password, so the owner-only reopen at
  // the end is skipped for them.
  const Passwords combinations[] = {{"owner", "user"}, {"", "user"}, {"owner", ""}, {"same", "same"}};
  for (TPDFEncryptionStrength strength : {esStd, es128Bit, esAES128Bit, esAES256Bit}) {
    for (const Passwords& pw : combinations) {
      SCOPED_TRACE(std::to_string(static_cast<int>(strength)) + " owner '" + pw.owner + "' user '" + pw.user +
                   "'");
      TPDFSecurityHandler writer;
      writer.SetFileID(kID0);
      // The permissions set here come back through the record's P, which is compared with the
      // writer's PermKey below.
      ASSERT_TRUE(writer.Encrypt(pw.owner, pw.user, strength, {TPDFPermission::ppCanCopy},
                                 {TPDFExtraPermission::ppCanAssemble}));
      EXPECT_TRUE(writer.CanDecrypt());
      // Expected key length in bytes: esStd gives 5, esAES256Bit gives 32, es128Bit and
      // esAES128Bit give 16.
      EXPECT_EQ(writer.EncryptionKey().size(), strength == esStd ? 5u : strength == esAES256Bit ? 32u : 16u);
      // Example: {"", "user"} gives effectiveOwner "user", because Encrypt lets the user password
      // stand for an empty owner password.
      const std::string effectiveOwner = pw.owner.empty() ? pw.user : pw.owner;

      TPDFSecurityHandler reader;
      Reopen(writer, reader);
      EXPECT_EQ(reader.Strength(), strength);
      // A passing TryPassword sets the user flag and the key that object decryption uses, and that
      // key must equal the writer's file key.
      ASSERT_TRUE(reader.TryPassword(pw.user));
      EXPECT_EQ(reader.IsUserPassword(), true);
      EXPECT_EQ(reader.IndObjEncKey(), writer.EncryptionKey());

      ASSERT_TRUE(reader.CheckOwnerPassword(effectiveOwner));
      EXPECT_EQ(reader.EncryptionKey(), writer.EncryptionKey());
      // Only revisions 2 to 4 recover the user password from /O, so AES-256 skips this comparison.
      if (strength != esAES256Bit) {
        EXPECT_EQ(reader.UserPassword(), pw.user);
      }
      EXPECT_EQ(reader.Encryption().P, writer.PermKey());

      // In the default variant a failing password drops the key, so afterwards nothing decrypts
      // and IndObjEncKey is empty.
      EXPECT_FALSE(reader.TryPassword("wrong"));
      EXPECT_FALSE(reader.CanDecrypt());
      EXPECT_TRUE(reader.IndObjEncKey().empty());
      // When the owner password equals the user password, TryPassword reports a user match, so the
      // owner flag is checked only when the two differ.
      if (effectiveOwner != pw.user) {
        ASSERT_TRUE(reader.TryPassword(effectiveOwner));
        EXPECT_TRUE(reader.IsOwnerPassword());
      }
    }
  }
}

// Encrypt writes only esStd, es128Bit, esAES128Bit and esAES256Bit; a refused strength leaves the
// handler at peDecrypted.
TEST(Encrypt, RefusesStrengthsItDoesNotWrite) {
  TPDFSecurityHandler handler;
  EXPECT_FALSE(handler.Encrypt("o", "u", esVariable, {}, {}));
  EXPECT_FALSE(handler.Encrypt("o", "u", es48Bit, {}, {}));
  EXPECT_EQ(handler.Encrypted(), TPDFEncrypted::peDecrypted);
}

// No file ID is set, and the passwords are the same for both handlers, yet every stored value and
// both keys must differ; each handler must still reopen with "u" and give its own key.
TEST(Encrypt, AES256KeysAndSaltsAreNewEachTimeAndBothOpen) {
  TPDFSecurityHandler first, second;
  ASSERT_TRUE(first.Encrypt("o", "u", esAES256Bit, {}, {}));
  ASSERT_TRUE(second.Encrypt("o", "u", esAES256Bit, {}, {}));
  const TPDFEncryption& a = first.Encryption();
  const TPDFEncryption& b = second.Encryption();
  EXPECT_NE(a.U, b.U);
  EXPECT_NE(a.O, b.O);
  EXPECT_NE(a.UE, b.UE);
  EXPECT_NE(a.OE, b.OE);
  EXPECT_NE(a.Perms, b.Perms);
  EXPECT_NE(first.EncryptionKey(), second.EncryptionKey());
  for (const TPDFSecurityHandler* writer : {&first, &second}) {
    TPDFSecurityHandler reader;
    Reopen(*writer, reader);
    EXPECT_TRUE(reader.TryPassword("u"));
    EXPECT_EQ(reader.IndObjEncKey(), writer->EncryptionKey());
  }
}

// An empty owner password means the user password stands for both, so "" opens nothing.
TEST(Encrypt, EmptyOwnerPasswordRefusesTheEmptyPassword) {
  for (TPDFEncryptionStrength strength : {esStd, es128Bit, esAES128Bit, esAES256Bit}) {
    TPDFSecurityHandler writer;
    writer.SetFileID(kID0);
    ASSERT_TRUE(writer.Encrypt("", "user", strength, {}, {}));
    TPDFSecurityHandler reader;
    Reopen(writer, reader);
    // The empty owner was replaced by "user", so "" fails both the owner check and TryPassword,
    // while "user" passes as owner.
    EXPECT_FALSE(reader.CheckOwnerPassword("")) << static_cast<int>(strength);
    EXPECT_FALSE(reader.TryPassword("")) << static_cast<int>(strength);
    EXPECT_TRUE(reader.CheckOwnerPassword("user")) << static_cast<int>(strength);
  }
}

// Values cut short, or /UE, /OE and /Perms of the wrong size: the checks that need them fail, no
// key comes out of them; /Perms is only ever ignored.
TEST(PasswordChecks, CutValuesFailCleanly) {
  // field is a pointer to the member of the record to edit, and keep is its new length: a shorter
  // keep cuts the value, a longer one pads it with 'x'.
  struct Case {
    std::string name;
    TPDFEncryptionStrength strength;
    std::string TPDFEncryption::*field;
    size_t keep;
    bool userPasses, ownerPasses;
  };
  // Example: "AES-256 /UE long" pads /UE to 48 bytes, so the user check fails while the owner
  // check, which goes through /OE, still passes; /Perms cut to 15 bytes changes neither result.
  const Case cases[] = {
      {"AES-256 /UE", esAES256Bit, &TPDFEncryption::UE, 31, false, true},
      {"AES-256 /UE long", esAES256Bit, &TPDFEncryption::UE, 48, false, true},
      {"AES-256 /OE", esAES256Bit, &TPDFEncryption::OE, 16, true, false},
      {"AES-256 /Perms", esAES256Bit, &TPDFEncryption::Perms, 15, true, true},
      {"AES-256 /U", esAES256Bit, &TPDFEncryption::U, 47, false, false},
      {"AES-256 /O", esAES256Bit, &TPDFEncryption::O, 40, true, false},
      {"AES-256 empty /U", esAES256Bit, &TPDFEncryption::U, 0, false, false},
      {"RC4 /U", es128Bit, &TPDFEncryption::U, 31, false, false},
      {"RC4 /O", es128Bit, &TPDFEncryption::O, 31, false, false},
      {"AES-128 /U", esAES128Bit, &TPDFEncryption::U, 16, false, false},
      {"40-bit /O", esStd, &TPDFEncryption::O, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFSecurityHandler writer;
    writer.SetFileID(kID0);
    ASSERT_TRUE(writer.Encrypt("owner", "user", c.strength, {}, {}));
    TPDFEncryption record = writer.Encryption();
    // A keep of 0 empties the field, as in the "empty /U" and "40-bit /O" cases.
    if (c.keep <= (record.*c.field).size())
      (record.*c.field).resize(c.keep);
    else
      (record.*c.field).append(c.keep - (record.*c.field).size(), 'x');
    const TPDFPasswordCheck user = CheckUserPassword(record, kID0, "user");
    const TPDFPasswordCheck owner = CheckOwnerPassword(record, kID0, "owner");
    EXPECT_EQ(user.Passed, c.userPasses);
    EXPECT_EQ(owner.Passed, c.ownerPasses);
    // A failing check must leave FileKey empty, and a passing one must return exactly the writer's
    // key.
    for (const TPDFPasswordCheck* check : {&user, &owner})
      EXPECT_EQ(check->FileKey, check->Passed ? writer.EncryptionKey() : std::string());
  }
}

// Passwords of 128 bytes or more count with their first 127.
TEST(PasswordChecks, AES256PasswordsCountWithTheirFirst127Bytes) {
  // 200 bytes, so both stored passwords depend on the cut at 127.
  const std::string longPassword(200, 'p');
  TPDFSecurityHandler writer;
  // The owner password's first 127 bytes are the same 'p's as the user password's, with its tail
  // falling past the cut, so the 200-byte password matches both.
  ASSERT_TRUE(writer.Encrypt(longPassword.substr(0, 127) + "owner-tail", longPassword.substr(0, 127),
                             esAES256Bit, {}, {}));
  TPDFSecurityHandler reader;
  Reopen(writer, reader);
  EXPECT_TRUE(reader.CheckUserPassword(longPassword));
  EXPECT_TRUE(reader.CheckOwnerPassword(longPassword));  // the owner password is cut the same way
  // 126 bytes is one short of what was stored, so the check fails.
  EXPECT_FALSE(reader.CheckUserPassword(longPassword.substr(0, 126)));
}

// Text passwords of RC4 and AES-128 files are PDFDocEncoding bytes, and the Windows-1252 bytes this
// program wrote before; AES-256 files take the Windows-1252 and the UTF-8 bytes. A form that cannot
// hold every character is not tried: a password with a character neither has opens nothing, not a
// file whose password holds "?" there.
TEST(PasswordChecks, TextPasswords) {
  const WideString text = u"p\u00E9\u20AC";  // p, e acute, euro sign
  // The three byte forms the test compares for the same typed text.
  const std::string pdfDoc = "p\xE9\xA0";
  const std::string cp1252 = "p\xE9\x80";
  const std::string utf8 = "p\xC3\xA9\xE2\x82\xAC";
  struct Case {
    TPDFEncryptionStrength strength;
    WideString typed;
    std::string written;
    bool opens;
  };
  // A typed character with no code in the encoding is not replaced: the Chinese character does not
  // open a file written with "?" in its place, and U+FFFD does not open a file written with 0x7F.
  // AES-256 tries only Windows-1252 and UTF-8, so its PDFDocEncoding case fails.
  const Case cases[] = {{es128Bit, text, pdfDoc, true},
                        {esAES128Bit, text, pdfDoc, true},
                        {es128Bit, text, cp1252, true},
                        {esAES128Bit, text, cp1252, true},
                        {es128Bit, text, utf8, false},
                        {esAES128Bit, u"\uFB01\u0141", "\x93\x95", true},  // fi, L with stroke
                        {es128Bit, u"p\u00E9\u4E2D", "p\xE9?", false},
                        {es128Bit, u"\uFFFD", "\x7F", false},
                        {esAES256Bit, text, cp1252, true},
                        {esAES256Bit, text, utf8, true},
                        {esAES256Bit, text, pdfDoc, false}};
  for (const Case& c : cases) {
    TPDFSecurityHandler writer;
    ASSERT_TRUE(writer.Encrypt("owner", c.written, c.strength, {}, {}));
    TPDFSecurityHandler reader;
    Reopen(writer, reader);
    // The user flag must follow the result, so a failed text password leaves no user match behind.
    EXPECT_EQ(reader.TryPasswordText(c.typed), c.opens) << static_cast<int>(c.strength) << " " << c.written;
    EXPECT_EQ(reader.IsUserPassword(), c.opens);
  }
}

// New protection stores PDFDocEncoding bytes for RC4 and AES-128 and refuses a character that
// encoding lacks; AES-256 stores UTF-8.
TEST(PasswordChecks, NewPasswordBytes) {
  const struct {
    TPDFEncryptionStrength strength;
    WideString typed;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {esStd, u"pass\u20AC", "pass\xA0"},
      {es128Bit, u"a\u2014b\u201Cq\u201D",
       "a\x84"
       "b\x8Dq\x8E"},
      {esAES128Bit, u"p\u00E4ssw\u00F6rd", "p\xE4ssw\xF6rd"},
      {esAES128Bit, u"\u0141\u2212", "\x95\x8A"},
      {esAES128Bit, u"\u00AD", nullptr},  // the soft hyphen has no code
      {es128Bit, u"\u03A9", nullptr},
      {esAES128Bit, u"\uFFFD", nullptr},
      {esAES256Bit, u"\u03A9\u20AC", "\xCE\xA9\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    // bytes starts non-empty, so the test can see that a refusal clears it and that success
    // replaces it with the stored form.
    std::string bytes = "before";
    EXPECT_EQ(NewPasswordBytes(c.typed, c.strength, bytes), c.stored != nullptr) << c.stored;
    EXPECT_EQ(bytes, c.stored != nullptr ? c.stored : "");
  }
}

// With no encryption set, only "" passes either check, and no key exists to decrypt with.
TEST(PasswordChecks, UnencryptedFileAcceptsOnlyTheEmptyPassword) {
  TPDFSecurityHandler handler;
  EXPECT_TRUE(handler.CheckUserPassword(""));
  EXPECT_TRUE(handler.CheckOwnerPassword(""));
  EXPECT_FALSE(handler.CheckUserPassword("x"));
  EXPECT_FALSE(handler.CheckOwnerPassword("x"));
  EXPECT_FALSE(handler.CanDecrypt());
}

// A record marked present, with only /O and /U filled in, is taken as encryption the handler does
// not know, and every password fails against it.
TEST(PasswordChecks, UnacceptedDictionaryFailsEveryPassword) {
  TPDFEncryption record;
  record.DictionaryPresent = true;
  record.O = record.U = std::string(32, 'a');
  TPDFSecurityHandler handler;
  handler.SetEncryption(record, {});
  EXPECT_EQ(handler.Encrypted(), TPDFEncrypted::peUnknownEncryption);
  EXPECT_FALSE(handler.TryPassword(""));
  EXPECT_FALSE(handler.TryPassword("a"));
}

// The two variants differ only in how a passing password is kept and in what a later failing one
// does to the key.
TEST(SecurityVariant, StoredPasswordAndFailedPassword) {
  TPDFSecurityHandler writer;
  writer.SetFileID(kID0);
  // 128-bit RC4 with an empty user password, so the empty password opens the file as user.
  ASSERT_TRUE(writer.Encrypt("owner", "", es128Bit, {}, {}));
  struct Case {
    TPDFSecurityVariant variant;
    std::string storedAfterEmpty;
    bool decryptsAfterWrong;
  };
  // DocumentSecurity stores the plain password and drops the key after a failure;
  // DirectAccessSecurity marks the stored password with "!" (so "" is stored as "!") and keeps
  // decrypting after a failure.
  for (const Case& c : {Case{DocumentSecurity, "", false}, Case{DirectAccessSecurity, "!", true}}) {
    TPDFSecurityHandler reader(c.variant);
    Reopen(writer, reader);
    EXPECT_FALSE(reader.CanDecrypt());
    // GetObjectKey returns an empty key for object 3, generation 0, until a password has passed.
    EXPECT_EQ(reader.GetObjectKey(3, 0), "");
    ASSERT_TRUE(reader.TryPassword(""));
    EXPECT_EQ(reader.StoredPassword(), c.storedAfterEmpty);
    EXPECT_TRUE(reader.CanDecrypt());
    ASSERT_TRUE(reader.TryPassword("owner"));
    EXPECT_EQ(reader.StoredPassword(), c.variant.MarkStoredPassword ? "!owner" : "owner");
    const std::string key = reader.GetObjectKey(3, 0);
    EXPECT_FALSE(reader.TryPassword("wrong"));
    // In both variants a failing password clears the stored password and both flags.
    EXPECT_EQ(reader.StoredPassword(), "");
    EXPECT_FALSE(reader.IsUserPassword() || reader.IsOwnerPassword());
    EXPECT_EQ(reader.CanDecrypt(), c.decryptsAfterWrong);
    // The object key taken while the owner password was accepted survives the wrong password only
    // in the variant that keeps decrypting.
    EXPECT_EQ(reader.GetObjectKey(3, 0), c.decryptsAfterWrong ? key : std::string());
  }
}

// Revision 2 compares all 32 bytes of /U, later revisions the first 16.
TEST(PasswordChecks, ComparedLengthOfU) {
  for (TPDFEncryptionStrength strength : {esStd, es128Bit}) {
    TPDFSecurityHandler writer;
    writer.SetFileID(kID0);
    ASSERT_TRUE(writer.Encrypt("o", "u", strength, {}, {}));
    TPDFEncryption record = writer.Encryption();
    // Flips a bit at byte 20: revision 2 (esStd) compares all 32 bytes of /U and fails, while
    // revision 3 (es128Bit) compares only the first 16 and passes.
    record.U[20] = static_cast<char>(record.U[20] ^ 1);
    EXPECT_EQ(CheckUserPassword(record, kID0, "u").Passed, strength != esStd);
  }
}

// A revision 3 file's key length follows /Length; revision 2 keys are 5 bytes whatever it says.
TEST(PasswordChecks, KeyLengthFollowsLengthFromRevision3) {
  struct Case {
    int32_t r, length;
    size_t keyBytes;
  };
  // Key bytes from /Length in bits: 56 gives 7, 128 gives 16, 40 gives 5; revision 2 with 128
  // still gives 5; 4096 gives 16.
  for (const Case& c :
       {Case{3, 56, 7}, Case{3, 128, 16}, Case{3, 40, 5}, Case{2, 128, 5}, Case{3, 4096, 16}}) {
    // The inputs use the expected key length rather than /Length, so the check itself must derive
    // the right size from R and Length to reproduce /U.
    TRC4KeyInputs inputs{.R = c.r, .KeyLength = c.keyBytes, .P = 0xFFFFFFFC, .ID0 = kID0};
    TPDFEncryption record;
    record.DictionaryPresent = true;
    record.V = 2;
    record.R = c.r;
    record.Length = c.length;
    record.P = inputs.P;
    // /O, the key and /U are built with the RC4 helpers instead of Encrypt, so /Length can take
    // values that Encrypt does not write.
    record.O = ComputeRC4OwnerValue("o", "u", inputs);
    const std::string key = ComputeRC4FileKey("u", record.O, inputs);
    record.U = ComputeRC4UserValue(key, inputs);
    const TPDFPasswordCheck check = CheckUserPassword(record, kID0, "u");
    EXPECT_TRUE(check.Passed) << c.r << " " << c.length;
    EXPECT_EQ(check.FileKey.size(), c.keyBytes) << c.r << " " << c.length;
    // For both revisions, the owner check decodes /O back to the user password "u".
    EXPECT_EQ(CheckOwnerPassword(record, kID0, "o").UserPassword, "u");
  }
}

TEST(PadPassword, PadsCutsAndUnpads) {
  // The empty password pads to the 32-byte pad itself; only its first and last four bytes are
  // compared.
  EXPECT_EQ(PadPassword("").substr(0, 4), "\x28\xBF\x4E\x5E");
  EXPECT_EQ(PadPassword("").substr(28), "\x64\x53\x69\x7A");
  // A short password keeps its own bytes, and the pad fills the rest starting from the pad's first
  // byte.
  EXPECT_EQ(PadPassword("ab").substr(0, 4), "ab\x28\xBF");
  // 40 bytes are cut to the first 32.
  EXPECT_EQ(PadPassword(std::string(40, 'x')), std::string(32, 'x'));
  // Lengths 31 and 32 are the edges: a 31-byte password gets one pad byte and a 32-byte one gets
  // none, and UnpadPassword must undo both.
  for (const std::string& pw :
       std::vector<std::string>{"", "a", "view", std::string(31, 'z'), std::string(32, 'z')})
    EXPECT_EQ(UnpadPassword(PadPassword(pw)), pw);
}

TEST(BigEndianMod, AgreesWith128BitArithmetic) {
  // Each row is a 128-bit number in four 32-bit words, the most significant first, covering zero,
  // small values, the all-ones value and a lone high bit.
  const uint32_t values[][4] = {{0, 0, 0, 0},
                                {0, 0, 0, 5},
                                {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                                {0x80000000, 0, 0, 1},
                                {0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321}};
  for (const auto& value : values) {
    unsigned __int128 number = 0;
    // Builds the same number natively by shifting each word in from the low end, so the first word
    // lands on top.
    for (uint32_t word : value) number = number << 32 | word;
    for (uint32_t divisor : {1u, 2u, 3u, 7u, 0xFFFFFFFFu, 0x80000001u})
      EXPECT_EQ(BigEndianMod(value, divisor), static_cast<uint32_t>(number % divisor))
          << value[0] << " " << divisor;
    // A zero divisor yields 0 instead of dividing.
    EXPECT_EQ(BigEndianMod(value, 0), 0u);
  }
}

TEST(DivMod64, CarriesTheRemainder) {
  uint32_t remainder = 2;
  // DivMod64 folds one word into a running remainder: (remainder·2^32 + word) mod divisor. Here
  // 2^32 mod 3 is 1, so (2·1 + 5) mod 3 = 1.
  DivMod64(5, 3, remainder);  // (2 * 2^32 + 5) mod 3
  EXPECT_EQ(remainder, static_cast<uint32_t>((2ull * (1ull << 32) + 5) % 3));
  remainder = 0xFFFFFFFE;
  // Since 2^32 mod 0xFFFFFFFF is 1, the result is (0xFFFFFFFE + 0xFFFFFFFF) mod 0xFFFFFFFF =
  // 0xFFFFFFFE; the intermediate value needs the full 64 bits.
  DivMod64(0xFFFFFFFF, 0xFFFFFFFF, remainder);
  EXPECT_EQ(remainder,
            static_cast<uint32_t>((((unsigned __int128)0xFFFFFFFE << 32) | 0xFFFFFFFF) % 0xFFFFFFFF));
}

}  // namespace
}  // namespace zenta
