/*
 * Tests that reading a PDF /Encrypt dictionary yields the expected encryption record, and that the
 * security handler built on that record behaves accordingly. A table of dictionary texts is
 * decoded in a fresh arena and passed to ReadEncryptionDictionary with object number 7. Each row
 * checks version, revision, key length, algorithm, metadata flag, permission word and the
 * embedded-files-only flag; rejected dictionaries read V, R and Length as zero yet still keep /P.
 * Further tests cover strings of the wrong type, non-dictionary values, following the trailer's
 * /Encrypt reference and /ID, permissions set by any dictionary, and a round trip through
 * NewEncryptionDictionary. The last test feeds in oversized or out-of-range values that must leave
 * every password check failing.
 */
#include "engine/security/PDFEncryptionDictionary.h"

#include <gtest/gtest.h>

#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

using enum TPDFEncryptionAlgorithm;

// A hex string of 64 digits, which decodes to 32 bytes; the table loop expects /O of exactly that
// size whenever V is nonzero.
const std::string kO32 = "<" + std::string(64, 'a') + ">";
// Both /O and /U use the same 32-byte value, with spaces on each side so the text can be spliced
// between other entries.
const std::string kKeys = " /O " + kO32 + " /U " + kO32 + " ";

// Builds V4/V5 crypt filter entries naming /StdCF for both strings and streams. method is the /CFM
// name without its slash; length is either empty or a whole " /Length n" entry with its leading
// space, so StdCF("AESV2", "") gives a filter with no /Length.
std::string StdCF(const std::string& method, const std::string& length) {
  return " /StrF /StdCF /StmF /StdCF /CF << /StdCF << /CFM /" + method + length + " >> >> ";
}

// One row of the read table: the dictionary text and every field the record must carry. Rejected
// rows expect v, r and length 0 with eaRC4, while p still holds the /P value.
struct ReadCase {
  std::string name;
  std::string text;
  int32_t v, r, length;
  TPDFEncryptionAlgorithm algorithm;
  bool encryptMetadata;
  // /P as the unsigned 32-bit word: -4 appears as 0xFFFFFFFC and -3904 as 0xFFFFF0C0.
  uint32_t p;
  // Defaults to false so only the embedded-files rows need to set it.
  bool embeddedFilesOnly = false;
};

// Rows to note: V1 keeps Length 40 whatever /Length says. Under V4 RC4, a crypt-filter /Length of
// 5 is bytes (40 bits) and 128 is bits; without one, the dictionary's /Length or else 40 applies.
// AESV2 is always 128 and AESV3 always 256. /P 99999999999 reads 0, and /Length 99999999999 clamps
// to 2147483647. The unsigned /P 4294963392 (2^32 - 3904) gives the same word as -3904.
TEST(ReadEncryptionDictionary, Table) {
  const ReadCase cases[] = {
      {"V1R2 ignores Length", "<< /Filter /Standard /V 1 /R 2 /Length 128 /P -4" + kKeys + ">>", 1, 2, 40,
       eaRC4, true, 0xFFFFFFFC},
      {"V2R3 without Length", "<< /Filter /Standard /V 2 /R 3 /P -3904" + kKeys + ">>", 2, 3, 40, eaRC4, true,
       0xFFFFF0C0},
      {"V2R3 Length 56", "<< /Filter /Standard /V 2 /R 3 /Length 56 /P -4" + kKeys + ">>", 2, 3, 56, eaRC4,
       true, 0xFFFFFFFC},
      {"AESV2 /Length 16",
       "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("AESV2", " /Length 16") + kKeys + ">>", 4, 4, 128,
       eaAES128, true, 0xFFFFFFFC},
      {"AESV2 /Length 32 stays AES-128",
       "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("AESV2", " /Length 32") + kKeys + ">>", 4, 4, 128,
       eaAES128, true, 0xFFFFFFFC},
      {"AESV2 without /Length", "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("AESV2", "") + kKeys + ">>", 4,
       4, 128, eaAES128, true, 0xFFFFFFFC},
      {"V4 RC4 /Length 5 is bytes",
       "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("V2", " /Length 5") + kKeys + ">>", 4, 4, 40, eaRC4,
       true, 0xFFFFFFFC},
      {"V4 RC4 /Length 128 is bits",
       "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("V2", " /Length 128") + kKeys + ">>", 4, 4, 128, eaRC4,
       true, 0xFFFFFFFC},
      {"V4 RC4 takes the dictionary's /Length",
       "<< /Filter /Standard /V 4 /R 4 /Length 128 /P -4" + StdCF("V2", "") + kKeys + ">>", 4, 4, 128, eaRC4,
       true, 0xFFFFFFFC},
      {"V4 RC4 without any /Length", "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("V2", "") + kKeys + ">>",
       4, 4, 40, eaRC4, true, 0xFFFFFFFC},
      {"V4 clear metadata",
       "<< /Filter /Standard /V 4 /R 4 /P -4 /EncryptMetadata false" + StdCF("AESV2", "") + kKeys + ">>", 4,
       4, 128, eaAES128, false, 0xFFFFFFFC},
      {"AESV3 R6", "<< /Filter /Standard /V 5 /R 6 /P -4" + StdCF("AESV3", " /Length 32") + kKeys + ">>", 5,
       6, 256, eaAES256, true, 0xFFFFFFFC},
      {"AESV3 R5 with a /Length in bits",
       "<< /Filter /Standard /V 5 /R 5 /P -4" + StdCF("AESV3", " /Length 256") + kKeys + ">>", 5, 5, 256,
       eaAES256, true, 0xFFFFFFFC},
      {"unsigned /P", "<< /Filter /Standard /V 2 /R 3 /Length 128 /P 4294963392" + kKeys + ">>", 2, 3, 128,
       eaRC4, true, 0xFFFFF0C0},
      {"absurd /P", "<< /Filter /Standard /V 2 /R 3 /Length 128 /P 99999999999" + kKeys + ">>", 2, 3, 128,
       eaRC4, true, 0},
      {"absurd /Length", "<< /Filter /Standard /V 2 /R 3 /Length 99999999999 /P -4" + kKeys + ">>", 2, 3,
       2147483647, eaRC4, true, 0xFFFFFFFC},
      {"another handler", "<< /Filter /Other /V 2 /R 3 /P -3904" + kKeys + ">>", 0, 0, 0, eaRC4, true,
       0xFFFFF0C0},
      {"V3", "<< /Filter /Standard /V 3 /R 3 /P -4" + kKeys + ">>", 0, 0, 0, eaRC4, true, 0xFFFFFFFC},
      {"V4 with another crypt filter method",
       "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("None", "") + kKeys + ">>", 0, 0, 0, eaRC4, true,
       0xFFFFFFFC},
      {"V4 with strings under another filter",
       "<< /Filter /Standard /V 4 /R 4 /P -4 /StrF /Identity /StmF /StdCF /CF << /StdCF << /CFM /AESV2 >> "
       ">>" +
           kKeys + ">>",
       0, 0, 0, eaRC4, true, 0xFFFFFFFC},
      {"V5 with AESV2", "<< /Filter /Standard /V 5 /R 6 /P -4" + StdCF("AESV2", "") + kKeys + ">>", 0, 0, 0,
       eaRC4, true, 0xFFFFFFFC},
      // Only embedded files protected: strings and streams /Identity (or no entry), /EFF names the
      // crypt filter.
      {"AESV3 embedded files only",
       "<< /Filter /Standard /V 5 /R 6 /P -4 /StrF /Identity /StmF /Identity /EFF /StdCF"
       " /CF << /StdCF << /AuthEvent /EFOpen /CFM /AESV3 /Length 32 >> >>" +
           kKeys + ">>",
       5, 6, 256, eaAES256, true, 0xFFFFFFFC, true},
      {"AESV2 embedded files only under another name",
       "<< /Filter /Standard /V 4 /R 4 /P -4 /EFF /Att /CF << /Att << /CFM /AESV2 >> >>" + kKeys + ">>", 4, 4,
       128, eaAES128, true, 0xFFFFFFFC, true},
      {"V4 RC4 embedded files only",
       "<< /Filter /Standard /V 4 /R 4 /P -4 /StrF /Identity /EFF /StdCF /CF << /StdCF << /CFM /V2 /Length "
       "16 >> >>" +
           kKeys + ">>",
       4, 4, 128, eaRC4, true, 0xFFFFFFFC, true},
      {"/EFF naming a missing filter",
       "<< /Filter /Standard /V 5 /R 6 /P -4 /StrF /Identity /StmF /Identity /EFF /Att /CF << /StdCF << "
       "/CFM /AESV3 >> >>" +
           kKeys + ">>",
       0, 0, 0, eaRC4, true, 0xFFFFFFFC},
      {"/EFF /Identity: nothing protected",
       "<< /Filter /Standard /V 5 /R 6 /P -4 /StrF /Identity /StmF /Identity /EFF /Identity" + kKeys + ">>",
       0, 0, 0, eaRC4, true, 0xFFFFFFFC},
      {"/Identity without /EFF",
       "<< /Filter /Standard /V 4 /R 4 /P -4 /StrF /Identity /StmF /Identity /CF << /StdCF << /CFM /AESV2 >> "
       ">>" +
           kKeys + ">>",
       0, 0, 0, eaRC4, true, 0xFFFFFFFC},
      {"/EFF with streams under a filter",
       "<< /Filter /Standard /V 4 /R 4 /P -4 /StrF /Identity /StmF /StdCF /EFF /StdCF /CF << /StdCF << /CFM "
       "/AESV2 >> >>" +
           kKeys + ">>",
       0, 0, 0, eaRC4, true, 0xFFFFFFFC},
      {"/EFF with an unknown method",
       "<< /Filter /Standard /V 5 /R 6 /P -4 /EFF /StdCF /CF << /StdCF << /CFM /None >> >>" + kKeys + ">>", 0,
       0, 0, eaRC4, true, 0xFFFFFFFC},
  };
  for (const ReadCase& c : cases) {
    // Prefixes any failure with the row's name so the failing case can be found in the table.
    SCOPED_TRACE(c.name);
    // A new arena per row keeps decoded objects of different rows apart.
    TPDFStructure arena;
    // The object number 7 is arbitrary; the record must carry it back as DictionaryObjNum.
    const TPDFEncryption record = ReadEncryptionDictionary(arena.Decode(c.text), 7);
    // Every row decodes to a dictionary, so the record reports one present even when the handler
    // or version is rejected.
    EXPECT_TRUE(record.DictionaryPresent);
    EXPECT_EQ(record.DictionaryObjNum, 7);
    EXPECT_EQ(record.V, c.v);
    EXPECT_EQ(record.R, c.r);
    EXPECT_EQ(record.Length, c.length);
    EXPECT_EQ(record.Algorithm, c.algorithm);
    EXPECT_EQ(record.EncryptMetadata, c.encryptMetadata);
    EXPECT_EQ(record.P, c.p);
    // Accepted rows read the 32-byte /O; rejected rows (v 0) leave O empty.
    EXPECT_EQ(record.O.size(), c.v != 0 ? 32u : 0u);
    EXPECT_EQ(record.EmbeddedFilesOnly, c.embeddedFilesOnly);
  }
}

// Each string entry is read on its own: a string becomes the value, while a number, a name or a
// missing entry yields empty without disturbing the others or V.
TEST(ReadEncryptionDictionary, MissingOrWrongStringsReadEmptyEachOnItsOwn) {
  TPDFStructure arena;
  const TPDFEncryption record =
      ReadEncryptionDictionary(arena.Decode("<< /Filter /Standard /V 5 /R 6 /P -4" + StdCF("AESV3", "") +
                                            " /O (owner) /U 12 /UE /Name /OE (oe) >>"),
                               0);
  EXPECT_EQ(record.V, 5);
  EXPECT_EQ(record.O, "owner");
  EXPECT_EQ(record.U, "");
  EXPECT_EQ(record.UE, "");
  EXPECT_EQ(record.OE, "oe");
  EXPECT_EQ(record.Perms, "");
}

// A stream, a string and null each count as a present /Encrypt value but give V 0; a null pointer
// also gives V 0.
TEST(ReadEncryptionDictionary, NotADictionaryIsPresentButNotAccepted) {
  TPDFStructure arena;
  // The stream carries an acceptable V2R3 dictionary, so V 0 shows the reader does not accept a
  // stream in place of a dictionary.
  TPDFStream* stream = arena.NewStreamWithDict(
      "abc",
      PDFCast<TPDFDictionary>(arena.Decode("<< /Filter /Standard /V 2 /R 3 /Length 40" + kKeys + ">>")));
  for (TPDFObject* value :
       {static_cast<TPDFObject*>(stream), arena.Decode("(string)"), arena.Decode("null")}) {
    const TPDFEncryption record = ReadEncryptionDictionary(value, 0);
    EXPECT_TRUE(record.DictionaryPresent) << value->Output();
    EXPECT_EQ(record.V, 0) << value->Output();
  }
  EXPECT_EQ(ReadEncryptionDictionary(nullptr, 4).V, 0);
}

// The trailer's /Encrypt is an indirect reference: the record must come from the resolved object
// and keep 12 as DictionaryObjNum, and ReadFileID returns the first /ID element only.
TEST(ReadTrailerEncryption, FollowsTheReferenceAndReadsTheFirstID) {
  TPDFStructure arena;
  TPDFObject* encrypt = arena.Decode("<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4" + kKeys + ">>");
  // Lookup hook: only object 12 resolves; 13 below stays unresolved.
  arena.OnIndObjLookup = [&](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
    Obj = ObjNum == 12 ? encrypt : nullptr;
  };
  auto* trailer = PDFCast<TPDFDictionary>(arena.Decode("<< /Encrypt 12 0 R /ID [<0102> <0304>] >>"));
  ASSERT_NE(trailer, nullptr);
  const TPDFEncryption record = ReadTrailerEncryption(*trailer);
  EXPECT_EQ(record.DictionaryObjNum, 12);
  EXPECT_EQ(record.Length, 128);
  // The first /ID string <0102> decodes to the two bytes 0x01 0x02; the second element is not
  // used.
  EXPECT_EQ(ReadFileID(*trailer), std::string("\x01\x02", 2));

  auto* missing = PDFCast<TPDFDictionary>(arena.Decode("<< /Encrypt 13 0 R >>"));
  TPDFSecurityHandler handler;
  // An /Encrypt reference that resolves to nothing still marks the file as encrypted with an
  // unknown scheme, and FileID stays empty.
  handler.ExtractEncryption(*missing);
  EXPECT_EQ(handler.Encrypted(), TPDFEncrypted::peUnknownEncryption);
  EXPECT_EQ(handler.FileID(), "");

  // Reusing the same handler, a trailer without /Encrypt replaces the earlier state: decrypted,
  // strength 0, with Extracted set to show extraction ran.
  auto* plain = PDFCast<TPDFDictionary>(arena.Decode("<< /Size 3 >>"));
  handler.ExtractEncryption(*plain);
  EXPECT_EQ(handler.Encrypted(), TPDFEncrypted::peDecrypted);
  EXPECT_EQ(handler.EncryptionStrength(), 0);
  EXPECT_TRUE(handler.Encryption().Extracted);
}

// A dictionary that was not accepted still sets the permissions from its /P; a file without one
// leaves them alone.
TEST(ReadTrailerEncryption, PermissionsFollowAnyDictionary) {
  TPDFStructure arena;
  TPDFSecurityHandler handler;
  // Seeds a known permission word so the first call can show it is left unchanged.
  handler.SetPermKey(0xFFFFFFFC);
  handler.ExtractEncryption(*PDFCast<TPDFDictionary>(arena.Decode("<< /Size 1 >>")));
  EXPECT_EQ(handler.PermKey(), 0xFFFFFFFCu);
  handler.ExtractEncryption(
      *PDFCast<TPDFDictionary>(arena.Decode("<< /Encrypt << /Filter /Other /P -3900 >> >>")));
  EXPECT_EQ(handler.Encrypted(), TPDFEncrypted::peUnknownEncryption);
  EXPECT_EQ(handler.PermKey(), 0xFFFFF0C4u);
  EXPECT_EQ(handler.Permissions(), TPDFPermissions{TPDFPermission::ppCanPrint});
}

// What Encrypt writes reads back as the record it keeps.
TEST(NewEncryptionDictionary, ReadsBackAsTheRecordInForce) {
  using enum TPDFEncryptionStrength;
  // Each strength is written, re-read in a separate arena and compared with the handler's record;
  // esStd writes no /Length, the others do, and none writes /EncryptMetadata.
  for (TPDFEncryptionStrength strength : {esStd, es128Bit, esAES128Bit, esAES256Bit}) {
    SCOPED_TRACE(static_cast<int>(strength));
    TPDFSecurityHandler handler;
    handler.SetFileID("0123456789abcdef");
    ASSERT_TRUE(handler.Encrypt("owner", "user", strength, {TPDFPermission::ppCanPrint}, {}));
    TPDFStructure arena;
    const std::string text = handler.NewEncryptionDictionary(arena)->Output();
    EXPECT_EQ(text.find("EncryptMetadata"), std::string::npos);
    EXPECT_EQ(text.find("/Length") != std::string::npos, strength != esStd);
    TPDFStructure other;
    const TPDFEncryption reread = ReadEncryptionDictionary(other.Decode(text), 0);
    EXPECT_EQ(reread, handler.Encryption()) << text;
    // Comparing both as int32_t checks that the written /P matches the permission key whatever
    // signedness each side stores.
    EXPECT_EQ(static_cast<int32_t>(reread.P), static_cast<int32_t>(handler.PermKey()));
  }
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// Hostile values end in a failed check, never in a crash or a key.
TEST(HostileEncryptDictionary, ChecksFailCleanly) {
  // 2 << 20 hex digits, decoding to 1048576 bytes per string.
  const std::string megabyte = "<" + std::string(2 << 20, '4') + ">";
  // Megabyte /O and /U for RC4, and also /OE, /UE and /Perms for AESV3; the most negative /Length;
  // the largest /Length with /P all ones; a negative and a non-multiple-of-8 crypt filter /Length;
  // empty /O and /U.
  const std::string cases[] = {
      "<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O " + megabyte + " /U " + megabyte + " >>",
      "<< /Filter /Standard /V 5 /R 6 /P -4" + StdCF("AESV3", "") + " /O " + megabyte + " /U " + megabyte +
          " /OE " + megabyte + " /UE " + megabyte + " /Perms " + megabyte + " >>",
      "<< /Filter /Standard /V 2 /R 3 /Length -2147483648 /P -4" + kKeys + ">>",
      "<< /Filter /Standard /V 2 /R 3 /Length 2147483647 /P 4294967295" + kKeys + ">>",
      "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("V2", " /Length -2147483648") + kKeys + ">>",
      "<< /Filter /Standard /V 4 /R 4 /P -4" + StdCF("V2", " /Length 39") + kKeys + ">>",
      "<< /Filter /Standard /V 1 /R 2 /P -4 /O () /U () >>",
  };
  for (const std::string& text : cases) {
    TPDFStructure arena;
    // Both handler variants must reject every case.
    for (const TPDFSecurityVariant& variant : {DocumentSecurity, DirectAccessSecurity}) {
      TPDFSecurityHandler handler(variant);
      // The record is installed directly with file ID "id", without going through the trailer.
      handler.SetEncryption(ReadEncryptionDictionary(arena.Decode(text), 5), "id");
      EXPECT_EQ(handler.Encrypted(), TPDFEncrypted::peEncrypted) << text.substr(0, 80);
      EXPECT_FALSE(handler.TryPassword("")) << text.substr(0, 80);
      EXPECT_FALSE(handler.TryPassword("password")) << text.substr(0, 80);
      EXPECT_FALSE(handler.CanDecrypt());
      // Whatever the input, no key longer than 16 bytes may be held.
      EXPECT_LE(handler.EncryptionKey().size(), 16u);
    }
  }
}

}  // namespace
}  // namespace zenta
