// The document's standard security handler end to end: protected files made by qpdf open with
// either password and read plain; a resave keeps their encryption; new encryption written by the
// document opens in qpdf, poppler and MuPDF with the passwords and permissions it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

std::string Hex(const std::string& Bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : Bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

std::string LineValue(const std::string& Text, const std::string& Prefix) {
  const size_t at = Text.find("\n" + Prefix);
  const size_t start = Text.starts_with(Prefix) ? 0 : at == std::string::npos ? at : at + 1;
  if (start == std::string::npos) return {};
  const size_t end = Text.find('\n', start);
  return Text.substr(start + Prefix.size(),
                     (end == std::string::npos ? Text.size() : end) - start - Prefix.size());
}

struct QpdfView {
  bool accepted = false;
  bool owner = false;
  std::string r, p, key;
  std::string output;
};

QpdfView ShowEncryption(const fs::path& File, const std::string& Password, bool HexBytes = false) {
  std::vector<std::string> argv{"qpdf", "--show-encryption", "--show-encryption-key"};
  if (HexBytes) argv.push_back("--password-mode=hex-bytes");
  argv.push_back("--password=" + Password);
  argv.push_back(File.string());
  const auto run = pdforacle::RunTool(argv);
  QpdfView view;
  view.output = run.out + run.err;
  view.accepted = run.exitCode == 0 && run.out.find("Incorrect password") == std::string::npos;
  view.owner = run.out.find("Supplied password is owner password") != std::string::npos;
  view.r = LineValue(run.out, "R = ");
  view.p = LineValue(run.out, "P = ");
  view.key = LineValue(run.out, "Encryption key = ");
  return view;
}

// qpdf's plain copy of a protected file, for the renderers and pdftotext.
fs::path Decrypted(const fs::path& File, const std::string& Password, const fs::path& Out) {
  pdforacle::RunExpecting({"qpdf", "--decrypt", "--password=" + Password, File.string(), Out.string()},
                          {0, 3});
  return Out;
}

void ExpectSamePages(const fs::path& Source, const fs::path& Plain) {
  const int pages = pdforacle::PageCount(Source);
  ASSERT_EQ(pdforacle::PageCount(Plain), pages);
  for (int page = 1; page <= pages; ++page) EXPECT_TRUE(pdforacle::SamePage(Source, page, Plain, page));
}

void Protect(const fs::path& In, const fs::path& Out, const std::string& User, const std::string& Owner,
             const std::vector<std::string>& Options) {
  std::vector<std::string> argv{"qpdf", "--allow-weak-crypto"};
  for (const std::string& option : Options)
    if (option.starts_with("--object-streams")) argv.push_back(option);
  argv.insert(argv.end(), {"--encrypt", User, Owner});
  for (const std::string& option : Options)
    if (!option.starts_with("--object-streams")) argv.push_back(option);
  argv.insert(argv.end(), {"--", In.string(), Out.string()});
  pdforacle::RunExpecting(argv, {0, 3});
}

const char kTitle[] = "Protected title";

fs::path Source(const testenv::ScratchDir& Dir) {
  const fs::path source = Dir / "source.pdf";
  pdffixture::WritePdf({.name = "Sec", .pages = 3, .outlines = 2, .compress = true, .title = kTitle}, source);
  return source;
}

// Protected files opened by the document: each password passes as what it is, a wrong one fails
// and leaves the document empty, the key is qpdf's, values read plain, and a resave keeps the
// encryption (qpdf finds the same R, P and passwords; the pages are the source's).
TEST(DocumentSecurity, OpensAndResavesWhatQpdfProtects) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  const fs::path source = Source(dir);
  struct Variant {
    std::string label, user, owner;
    std::vector<std::string> options;
  };
  const Variant variants[] = {
      {"R2", "user", "owner", {"40"}},
      {"R3", "user", "owner", {"128", "--use-aes=n"}},
      {"V4 RC4", "user", "owner", {"128", "--use-aes=n", "--force-V4"}},
      {"R4 AESV2 object streams clear metadata",
       "user",
       "owner",
       {"128", "--use-aes=y", "--cleartext-metadata", "--object-streams=generate"}},
      {"R5", "user", "owner", {"256", "--force-R5"}},
      {"R6 empty user object streams", "", "owner", {"256", "--object-streams=generate"}},
      {"R6 non-ASCII", "\xC3\xA9t\xC3\xA9", "owner", {"256"}},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.label);
    const fs::path file = dir / (v.label + ".pdf");
    Protect(source, file, v.user, v.owner, v.options);
    const QpdfView qpdf = ShowEncryption(file, v.owner);
    ASSERT_TRUE(qpdf.accepted) << qpdf.output;

    TPDFDocument doc;
    if (!v.user.empty()) {
      EXPECT_EQ(doc.LoadFromFile(file.u16string(), u"wrong"), TVRXLoadResult::lrWrongPassword);
      EXPECT_EQ(doc.GetObjCount(), 0);
    }
    // The user password as text: Windows-1252 bytes, for AES-256 also UTF-8.
    const WideString user = v.label == "R6 non-ASCII" ? WideString(u"\u00E9t\u00E9") : WideFromUtf8(v.user);
    ASSERT_EQ(doc.LoadFromFile(file.u16string(), user), TVRXLoadResult::lrOkay);
    EXPECT_TRUE(doc.IsUserPassword());
    EXPECT_EQ(doc.UserPasswordBlank(), v.user.empty());
    EXPECT_EQ(doc.GetEncrypted(), TPDFEncrypted::peEncrypted);
    EXPECT_EQ(Hex(doc.Security().IndObjEncKey()), qpdf.key);
    EXPECT_EQ(doc.GetInfo("Title"), u"Protected title");
    EXPECT_EQ(std::to_string(static_cast<int32_t>(doc.PermKey())), qpdf.p);

    TPDFDocument asOwner;
    ASSERT_EQ(asOwner.LoadFromFile(file.u16string(), WideFromUtf8(v.owner)), TVRXLoadResult::lrOkay);
    EXPECT_TRUE(asOwner.IsOwnerPassword());
    EXPECT_EQ(asOwner.GetInfo("Title"), u"Protected title");

    // Touch the information dictionary so one object is saved from memory, the rest from the file.
    doc.SetInfo("Subject", u"Resaved");
    const fs::path resaved = dir / (v.label + " resaved.pdf");
    ASSERT_TRUE(doc.SaveToFile(resaved.u16string()));
    // The document stays plain after its save.
    EXPECT_EQ(doc.GetInfo("Title"), u"Protected title");
    for (const std::string& password : {v.user, v.owner}) {
      const QpdfView again = ShowEncryption(resaved, password);
      ASSERT_TRUE(again.accepted) << again.output;
      EXPECT_EQ(again.r, qpdf.r);
      EXPECT_EQ(again.p, qpdf.p);
      EXPECT_EQ(again.key, qpdf.key);
      EXPECT_EQ(again.owner, password == v.owner);
    }
    const fs::path plain = Decrypted(resaved, v.owner, dir / (v.label + " plain.pdf"));
    const auto check = pdforacle::QpdfCheck(plain);
    EXPECT_TRUE(check.ok) << check.output;
    ExpectSamePages(source, plain);
    TPDFDocument reread;
    ASSERT_EQ(reread.LoadFromFile(resaved.u16string(), user), TVRXLoadResult::lrOkay);
    EXPECT_EQ(reread.GetInfo("Subject"), u"Resaved");
    EXPECT_EQ(reread.GetInfo("Title"), u"Protected title");
  }
}

struct Permission {
  const char* label;
  TPDFPermissions perm;
  TPDFExtraPermissions extra;
};

std::string YesNo(bool Granted) { return Granted ? "yes" : "no"; }

// New encryption saved by the document, for every strength the engine writes, two permission
// sets and each way of giving passwords: qpdf names the password supplied and shows the R, P and
// permissions written; pdfinfo shows the same flags with either password; MuPDF draws with each
// password and refuses a wrong one; qpdf asks for a password exactly when there is a user
// password; the pages render as the source's.
TEST(DocumentSecurity, WriteMatrix) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("mutool");
  using enum TPDFEncryptionStrength;
  using enum TPDFPermission;
  using enum TPDFExtraPermission;
  testenv::ScratchDir dir;
  const fs::path source = Source(dir);
  const Permission permissions[] = {
      {"none", {}, {}},
      {"print copy fill assemble", {ppCanPrint, ppCanCopy}, {ppCanFillFields, ppCanAssemble}},
      {"all",
       {ppCanPrint, ppCanCopy, ppCanChange, ppCanAddNotes},
       {ppCanFillFields, ppCanCopyAccess, ppCanAssemble, ppCanPrintFull}},
  };
  struct Passwords {
    std::string owner, user;
  };
  const Passwords passwords[] = {{"owner", "user"}, {"", "user"}, {"owner", ""}};
  const struct {
    TPDFEncryptionStrength strength;
    const char* label;
    const char* r;
  } strengths[] = {{esStd, "RC4-40", "2"},
                   {es128Bit, "RC4-128", "3"},
                   {esAES128Bit, "AES-128", "4"},
                   {esAES256Bit, "AES-256", "5"}};
  int round = 0;
  for (const auto& s : strengths) {
    for (const Passwords& pw : passwords) {
      for (const Permission& permission : permissions) {
        SCOPED_TRACE(std::string(s.label) + ", " + permission.label + ", owner '" + pw.owner + "' user '" +
                     pw.user + "'");
        TPDFDocument doc;
        ASSERT_EQ(doc.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
        ASSERT_TRUE(doc.Encrypt(pw.owner, pw.user, s.strength, permission.perm, permission.extra));
        EXPECT_EQ(doc.GetEncrypted(), TPDFEncrypted::peEncrypted);
        const fs::path file = dir / ("written" + std::to_string(round++) + ".pdf");
        ASSERT_TRUE(doc.SaveToFile(file.u16string()));

        EXPECT_EQ(pdforacle::RunTool({"qpdf", "--requires-password", file.string()}).exitCode,
                  pw.user.empty() ? 3 : 0);
        const std::string owner = pw.owner.empty() ? pw.user : pw.owner;
        const std::string p = std::to_string(static_cast<int32_t>(doc.PermKey()));
        for (const std::string& supplied : {pw.user, owner}) {
          const QpdfView qpdf = ShowEncryption(file, supplied);
          ASSERT_TRUE(qpdf.accepted) << qpdf.output;
          EXPECT_EQ(qpdf.owner, supplied == owner) << supplied;
          EXPECT_EQ(qpdf.r, s.r);
          EXPECT_EQ(qpdf.p, p);
          EXPECT_EQ(qpdf.key, Hex(doc.Security().EncryptionKey()));
          if (s.strength != esStd) {
            const auto allowed = [](bool Granted) { return Granted ? "allowed" : "not allowed"; };
            EXPECT_EQ(LineValue(qpdf.output, "modify forms: "),
                      allowed(permission.extra.Contains(ppCanFillFields)));
            EXPECT_EQ(LineValue(qpdf.output, "modify document assembly: "),
                      allowed(permission.extra.Contains(ppCanAssemble)));
            EXPECT_EQ(LineValue(qpdf.output, "extract for any purpose: "),
                      allowed(permission.perm.Contains(ppCanCopy)));
          }
          const std::string flag = pw.user == supplied ? "-upw" : "-opw";
          const auto info = pdforacle::RunExpecting({"pdfinfo", flag, supplied, file.string()}, {0});
          const std::string expected = "yes (print:" + YesNo(permission.perm.Contains(ppCanPrint)) +
                                       " copy:" + YesNo(permission.perm.Contains(ppCanCopy)) +
                                       " change:" + YesNo(permission.perm.Contains(ppCanChange)) +
                                       " addNotes:" + YesNo(permission.perm.Contains(ppCanAddNotes));
          EXPECT_TRUE(LineValue(info.out, "Encrypted:").find(expected) != std::string::npos) << info.out;
          EXPECT_EQ(pdforacle::RunTool({"mutool", "draw", "-p", supplied, "-o", "/dev/null", file.string()})
                        .exitCode,
                    0);
        }
        if (!pw.user.empty()) {
          EXPECT_FALSE(ShowEncryption(file, "wrong").accepted);
          EXPECT_NE(pdforacle::RunTool({"mutool", "draw", "-p", "wrong", "-o", "/dev/null", file.string()})
                        .exitCode,
                    0);
        }
        if (&permission == &permissions[0]) {
          ExpectSamePages(source, Decrypted(file, owner, dir / "plain.pdf"));
        }
        TPDFDocument reread;
        ASSERT_EQ(reread.LoadFromFile(file.u16string(), WideFromUtf8(pw.user)), TVRXLoadResult::lrOkay);
        EXPECT_EQ(reread.GetInfo("Title"), u"Protected title");
        EXPECT_EQ(reread.PermKey(), doc.PermKey());
      }
    }
  }
}

// Protected values that would be unsafe or wrong if taken the easy way.
TEST(DocumentSecurity, FaultCatchers) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  using enum TPDFEncryptionStrength;
  testenv::ScratchDir dir;
  const fs::path source = Source(dir);
  const auto encryptedCopy = [&](const std::string& Owner, const std::string& User,
                                 TPDFEncryptionStrength Strength, const std::string& Name) {
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
    EXPECT_TRUE(doc.Encrypt(Owner, User, Strength, {}, {}));
    const fs::path file = dir / Name;
    EXPECT_TRUE(doc.SaveToFile(file.u16string()));
    return file;
  };

  // AES-256 with an empty owner password: the user password stands for both; "" opens nothing.
  const fs::path noOwner = encryptedCopy("", "user", esAES256Bit, "no-owner.pdf");
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromFile(noOwner.u16string(), u""), TVRXLoadResult::lrWrongPassword);
  EXPECT_FALSE(ShowEncryption(noOwner, "").accepted);
  ASSERT_EQ(doc.LoadFromFile(noOwner.u16string(), u"user"), TVRXLoadResult::lrOkay);
  EXPECT_TRUE(doc.IsUserPassword());

  // Two AES-256 saves of the same document differ (new keys and salts) and both open.
  const fs::path first = encryptedCopy("owner", "user", esAES256Bit, "first.pdf");
  const fs::path second = encryptedCopy("owner", "user", esAES256Bit, "second.pdf");
  EXPECT_NE(testenv::ReadFile(first), testenv::ReadFile(second));
  EXPECT_NE(ShowEncryption(first, "user").key, ShowEncryption(second, "user").key);
  for (const fs::path& file : {first, second}) EXPECT_TRUE(ShowEncryption(file, "owner").owner);

  // Non-ASCII passwords are Windows-1252 bytes, as qpdf's hex-bytes mode gives them.
  for (TPDFEncryptionStrength strength : {es128Bit, esAES128Bit, esAES256Bit}) {
    const fs::path file = encryptedCopy("\xE9t\xE9-owner", "\xE9t\xE9", strength,
                                        "latin" + std::to_string(static_cast<int>(strength)) + ".pdf");
    EXPECT_TRUE(ShowEncryption(file, "e974e9", true).accepted);
    EXPECT_TRUE(ShowEncryption(file, "e974e92d6f776e6572", true).owner);
    TPDFDocument reread;
    EXPECT_EQ(reread.LoadFromFile(file.u16string(), u"\u00E9t\u00E9"), TVRXLoadResult::lrOkay);
  }

  // Strengths the engine does not write are refused and change nothing.
  for (TPDFEncryptionStrength strength : {es48Bit, esVariable}) {
    TPDFDocument plain;
    ASSERT_EQ(plain.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
    EXPECT_FALSE(plain.Encrypt("owner", "user", strength, {}, {}));
    EXPECT_EQ(plain.GetEncrypted(), TPDFEncrypted::peDecrypted);
    EXPECT_EQ(plain.Trailer()->FindIndexByKeyName("Encrypt"), -1);
  }

  // A protected document given new encryption: its objects are read with the old key and written
  // with the new one, whether parsed before Encrypt or only while saving.
  const fs::path r6 = dir / "r6.pdf";
  Protect(source, r6, "old", "old-owner", {"256", "--object-streams=generate"});
  TPDFDocument again;
  ASSERT_EQ(again.LoadFromFile(r6.u16string(), u"old"), TVRXLoadResult::lrOkay);
  EXPECT_EQ(again.GetInfo("Title"), u"Protected title");
  ASSERT_TRUE(again.Encrypt("new-owner", "new", es128Bit, {}, {}));
  const fs::path renewed = dir / "renewed.pdf";
  ASSERT_TRUE(again.SaveToFile(renewed.u16string()));
  EXPECT_FALSE(ShowEncryption(renewed, "old").accepted);
  const QpdfView view = ShowEncryption(renewed, "new");
  ASSERT_TRUE(view.accepted) << view.output;
  EXPECT_EQ(view.r, "3");
  ExpectSamePages(source, Decrypted(renewed, "new", dir / "renewed-plain.pdf"));
  EXPECT_TRUE(pdforacle::QpdfCheck(dir / "renewed-plain.pdf").ok);
}

// A protected document whose /Encrypt is not one the handler reads: no password opens it, and
// new encryption is refused rather than written over data it cannot read.
TEST(DocumentSecurity, UnknownEncryptionOpensWithNoPassword) {
  REQUIRE_CORPUS();
  const fs::path file =
      testenv::CorpusDir() / "qpdf-qtest" / "enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf";
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromFile(file.u16string(), u"attachment"), TVRXLoadResult::lrWrongPassword);
  EXPECT_EQ(doc.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrWrongPassword);
}

// The corpus's protected files open through the document with the passwords their names give,
// and a resave opens in qpdf with the same password and key.
TEST(DocumentSecurity, CorpusFilesOpenAndResave) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  int opened = 0;
  for (const auto& entry : fs::directory_iterator(testenv::CorpusDir() / "qpdf-qtest")) {
    const std::string name = entry.path().filename().string();
    if (!(name.starts_with("enc-") || name.starts_with("V4")) || name.find("base") != std::string::npos ||
        name.find("long-password") != std::string::npos || name.find("attachments") != std::string::npos)
      continue;
    SCOPED_TRACE(name);
    std::string user;
    const size_t at = name.find("U=");
    if (at != std::string::npos) user = name.substr(at + 2, name.find_first_of(",.", at) - at - 2);
    const QpdfView qpdf = ShowEncryption(entry.path(), user);
    ASSERT_TRUE(qpdf.accepted) << qpdf.output;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromFile(entry.path().u16string(), WideFromUtf8(user)), TVRXLoadResult::lrOkay);
    EXPECT_EQ(Hex(doc.Security().IndObjEncKey()), qpdf.key);
    const fs::path resaved = dir / "resaved.pdf";
    ASSERT_TRUE(doc.SaveToFile(resaved.u16string()));
    const QpdfView again = ShowEncryption(resaved, user);
    ASSERT_TRUE(again.accepted) << again.output;
    EXPECT_EQ(again.key, qpdf.key);
    const auto check = pdforacle::RunTool({"qpdf", "--check", "--password=" + user, resaved.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    ++opened;
  }
  EXPECT_GE(opened, 14);
}

}  // namespace
}  // namespace zenta
