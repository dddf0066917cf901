// Protected files that qpdf does not write, made here with the handler's own key algorithms and
// ciphers: MuPDF must decrypt the same text, qpdf (where it reads such a file) must find the same
// key, and the handler must open them in both variants.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/security/RC4SecurityKeys.h"
#include "tests/security/SecurityTestSupport.h"

namespace zenta {
namespace {

struct HandMade {
  std::string label;
  int32_t r;
  size_t keyBytes;
  std::string encryptEntries;  // /V, /Length and crypt filters
  std::string id0;             // empty: the file has no /ID
  bool qpdfReads = true;       // qpdf takes every V4 RC4 key as 16 bytes
};

const std::string kContent = "BT /F1 24 Tf 72 700 Td (Hand made) Tj ET\n";
const std::string kTitle = "Hand-made protected file";

// A one-page file whose Info title and page content are encrypted by Encrypt(object, number);
// object 6 is the /Encrypt dictionary EncryptText.
using TEncryptObject = std::function<void(TPDFObject& Object, int32_t Number)>;
std::string OnePageFile(const TEncryptObject& Encrypt, const std::string& EncryptText,
                        const std::string& ID0) {
  TPDFStructure arena;
  TPDFStream* content = arena.NewStreamWithDict("", nullptr);
  content->SetStream(kContent);
  TPDFObject* info = arena.Decode("<< /Title (" + kTitle + ") >>");
  Encrypt(*content, 4);
  Encrypt(*info, 5);
  std::map<int, std::string> objects{
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3,
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 << "
       "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"},
      {4, content->Output()},
      {5, info->Output()},
      {6, EncryptText},
  };
  std::string bytes = "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
  std::string table = "xref\n0 7\n0000000000 65535 f \n";
  for (const auto& [number, body] : objects) {
    const std::string offset = std::to_string(bytes.size());
    table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
    bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const std::string start = std::to_string(bytes.size());
  std::string trailer = "trailer\n<< /Size 7 /Root 1 0 R /Info 5 0 R /Encrypt 6 0 R";
  if (!ID0.empty()) trailer += " /ID [<" + sectest::Hex(ID0) + "> <" + sectest::Hex(ID0) + ">]";
  return bytes + table + trailer + " >>\nstartxref\n" + start + "\n%%EOF\n";
}

// A file protected for the user password "user" and the owner password "owner" with the key
// algorithms alone, for dictionaries the handler does not write.
std::string WriteProtectedFile(const HandMade& Made, std::string& FileKey) {
  TRC4KeyInputs inputs{.R = Made.r, .KeyLength = Made.keyBytes, .P = 0xFFFFFFFC, .ID0 = Made.id0};
  const std::string o = ComputeRC4OwnerValue("owner", "user", inputs);
  FileKey = ComputeRC4FileKey("user", o, inputs);
  const std::string u = ComputeRC4UserValue(FileKey, inputs);
  TPDFEncryption record;
  record.DictionaryObjNum = 6;
  const std::string key = FileKey;
  return OnePageFile(
      [&](TPDFObject& Object, int32_t Number) {
        EncryptObjectData(record, GetObjectKey(record, key, Number, 0), Object);
      },
      "<< /Filter /Standard /R " + std::to_string(Made.r) + " " + Made.encryptEntries + " /O <" +
          sectest::Hex(o) + "> /U <" + sectest::Hex(u) + "> /P -4 >>",
      Made.id0);
}

TEST(HandMadeProtectedFiles, QpdfAndBothVariantsAgree) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("mutool");
  const std::string id0 = "\x10\x32\x54\x76\x98\xBA\xDC\xFE\x01\x23\x45\x67\x89\xAB\xCD\xEF";
  const std::string v4rc4 = "/V 4 /StmF /StdCF /StrF /StdCF /CF << /StdCF << /CFM /V2 /Length ";
  const HandMade cases[] = {
      {"40-bit V4 RC4, crypt filter length in bytes", 4, 5, v4rc4 + "5 >> >>", id0, false},
      {"40-bit V4 RC4, crypt filter length in bits", 4, 5, v4rc4 + "40 >> >>", id0, false},
      {"128-bit V4 RC4 without /ID", 4, 16, v4rc4 + "16 >> >>", ""},
      {"128-bit R3 without /ID", 3, 16, "/V 2 /Length 128", ""},
      {"40-bit R2 without /ID", 2, 5, "/V 1", ""},
  };
  for (const HandMade& made : cases) {
    SCOPED_TRACE(made.label);
    testenv::ScratchDir dir;
    std::string fileKey;
    testenv::WriteFile(dir / "made.pdf", WriteProtectedFile(made, fileKey));

    const auto content =
        pdforacle::RunTool({"mutool", "show", "-b", "-p", "user", (dir / "made.pdf").string(), "4"});
    EXPECT_EQ(content.out, kContent) << content.err;
    if (made.qpdfReads) {
      const sectest::QpdfEncryption qpdf = sectest::ShowEncryption(dir / "made.pdf", "owner");
      EXPECT_TRUE(qpdf.ownerPassword);
      EXPECT_EQ(qpdf.key, sectest::Hex(fileKey));
    }

    for (const TPDFSecurityVariant& variant : {DocumentSecurity, DirectAccessSecurity}) {
      sectest::OpenedFile opened(dir / "made.pdf");
      ASSERT_NE(opened.reader.TrailerDict(), nullptr);
      TPDFSecurityHandler handler(variant);
      handler.ExtractEncryption(*opened.reader.TrailerDict());
      EXPECT_EQ(handler.FileID(), made.id0);
      for (const std::string password : {"user", "owner"}) {
        ASSERT_TRUE(handler.TryPassword(password)) << password;
        EXPECT_EQ(handler.IndObjEncKey(), fileKey);
      }
      EXPECT_EQ(handler.UserPassword(), "user");
      TPDFStructure arena;
      TPDFObject* info = opened.reader.GetObject(5, &arena);
      ASSERT_NE(info, nullptr);
      handler.DecryptObject(*info, 5, 0);
      std::vector<std::string> strings;
      sectest::CollectStrings(info, strings);
      EXPECT_EQ(strings, std::vector<std::string>{kTitle});
    }
  }
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// What Encrypt makes, written into a file: qpdf finds the same key, revision and /P, tells which
// password was supplied (the owner's when both are the same), asks for a password exactly when
// there is a user password, refuses a wrong one, and decrypts the same text.
TEST(WrittenEncryption, QpdfOpensWhatEncryptMakes) {
  REQUIRE_TOOL("qpdf");
  using enum TPDFEncryptionStrength;
  struct Passwords {
    std::string owner, user;
  };
  const Passwords combinations[] = {{"owner", "user"}, {"", "user"}, {"owner", ""}};
  const std::pair<TPDFPermissions, TPDFExtraPermissions> permissions[] = {
      {{}, {}},
      {{TPDFPermission::ppCanPrint, TPDFPermission::ppCanCopy}, {TPDFExtraPermission::ppCanPrintFull}}};
  int round = 0;
  for (TPDFEncryptionStrength strength : {esStd, es128Bit, esAES128Bit, esAES256Bit}) {
    for (const Passwords& pw : combinations) {
      const auto& [perm, extra] = permissions[round++ % 2];
      SCOPED_TRACE(std::to_string(static_cast<int>(strength)) + " owner '" + pw.owner + "' user '" + pw.user +
                   "'");
      TPDFSecurityHandler writer;
      writer.SetFileID("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10");
      ASSERT_TRUE(writer.Encrypt(pw.owner, pw.user, strength, perm, extra));
      writer.SetDictionaryObjNum(6);
      TPDFStructure arena;
      testenv::ScratchDir dir;
      const auto file = dir / "written.pdf";
      testenv::WriteFile(file, OnePageFile([&](TPDFObject& Object,
                                               int32_t Number) { writer.EncryptObject(Object, Number, 0); },
                                           writer.NewEncryptionDictionary(arena)->Output(), writer.FileID()));

      const int requiresPassword =
          pdforacle::RunTool({"qpdf", "--requires-password", file.string()}).exitCode;
      EXPECT_EQ(requiresPassword, pw.user.empty() ? 3 : 0);
      const std::string owner = pw.owner.empty() ? pw.user : pw.owner;
      for (const std::string& supplied : {pw.user, owner}) {
        const sectest::QpdfEncryption qpdf = sectest::ShowEncryption(file, supplied);
        ASSERT_TRUE(qpdf.passwordAccepted) << supplied;
        EXPECT_EQ(qpdf.key, sectest::Hex(writer.EncryptionKey()));
        EXPECT_EQ(qpdf.r, std::to_string(writer.Encryption().R));
        EXPECT_EQ(qpdf.p, std::to_string(static_cast<int32_t>(writer.PermKey())));
        EXPECT_EQ(qpdf.ownerPassword, supplied == owner) << supplied;
        const auto content = pdforacle::RunExpecting(
            {"qpdf", "--password=" + supplied, "--show-object=4", "--filtered-stream-data", file.string()},
            {0});
        EXPECT_EQ(content.out, kContent);
        const auto info = pdforacle::RunExpecting(
            {"qpdf", "--password=" + supplied, "--show-object=5", file.string()}, {0});
        std::vector<std::string> strings;
        TPDFStructure parsed;
        sectest::CollectStrings(parsed.Decode(info.out), strings);
        EXPECT_EQ(strings, std::vector<std::string>{kTitle});
      }
      if (!pw.user.empty()) {
        EXPECT_FALSE(sectest::ShowEncryption(file, "wrong").passwordAccepted);
      }
    }
  }
}

}  // namespace
}  // namespace zenta
