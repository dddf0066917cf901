// The document's standard security handler end to end: protected files made by qpdf open with
// either password and read plain; a resave keeps their encryption; new encryption written by the
// document opens in qpdf, poppler and MuPDF with the passwords and permissions it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

using protectedfiles::Decrypted;
using protectedfiles::ExpectSamePages;
using protectedfiles::Hex;
using protectedfiles::LineValue;
using protectedfiles::Protect;
using protectedfiles::QpdfView;
using protectedfiles::ShowEncryption;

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

// A save of a protected file parses the objects nothing has read aside and decrypts them before
// encrypting them again. A stream whose /Length leads back to itself makes that parse read the
// document's own copy, which decrypts it: the copy parsed aside must be decrypted all the same.
TEST(DocumentSecurity, SaveDecryptsAStreamWhoseLengthLeadsBackToItself) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path file = dir / "aes.pdf";
  Protect(Source(dir), file, "", "owner", {"128", "--use-aes=y", "--object-streams=disable"});
  // An update adds the stream, its data two AES blocks as a writer would store them.
  std::string bytes = testenv::ReadFile(file);
  const size_t trailerAt = bytes.rfind("trailer");
  const size_t startxrefAt = bytes.rfind("startxref");
  ASSERT_NE(trailerAt, std::string::npos);
  std::string trailer = bytes.substr(trailerAt + 7, startxrefAt - trailerAt - 7);
  const size_t sizeAt = trailer.find("/Size ") + 6;
  const int number = std::stoi(trailer.substr(sizeAt));
  const std::string prev =
      bytes.substr(startxrefAt + 10, bytes.find('\n', startxrefAt + 10) - startxrefAt - 10);
  trailer.replace(sizeAt, std::to_string(number).size(), std::to_string(number + 1));
  const std::string name = std::to_string(number);
  // Named from the trailer: a save writes only what the trailer reaches.
  trailer.insert(trailer.rfind(">>"), " /Prev " + prev + " /Added " + name + " 0 R ");
  const std::string offset = std::to_string(bytes.size());
  bytes += name + " 0 obj\n<< /Length " + name + " 0 R >>\nstream\n" + std::string(32, '\x5A') +
           "\nendstream\nendobj\n";
  const std::string xrefAt = std::to_string(bytes.size());
  bytes += "xref\n0 1\n0000000000 65535 f \n" + name + " 1\n" + std::string(10 - offset.size(), '0') +
           offset + " 00000 n \ntrailer\n" + trailer + "\nstartxref\n" + xrefAt + "\n%%EOF\n";

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(bytes, u""), TVRXLoadResult::lrOkay);
  const std::string unread = doc.SaveToString();
  auto* stream = PDFCast<TPDFStream>(doc.FindObj(number)->Obj());
  ASSERT_NE(stream, nullptr);
  const std::string plain = stream->Stream();
  const std::string saved = doc.SaveToString();
  for (const std::string* save : {&unread, &saved}) {
    TPDFDocument reread;
    ASSERT_EQ(reread.LoadFromString(*save, u""), TVRXLoadResult::lrOkay);
    ASSERT_NE(reread.FindObj(number), nullptr);
    auto* again = PDFCast<TPDFStream>(reread.FindObj(number)->Obj());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Hex(again->Stream()), Hex(plain)) << (save == &unread ? "saved unread" : "saved after reading");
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

  // Passwords given as bytes are stored as those bytes, as qpdf's hex-bytes mode gives them.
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

// A file that protects only its embedded files opens with its password alone; a resave keeps the
// attachments protected, and the decrypted copy holds them plain, as qpdf reads them from the source.
TEST(DocumentSecurity, OnlyEmbeddedFilesProtected) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path file =
      testenv::CorpusDir() / "qpdf-qtest" / "enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf";
  const auto attachments = protectedfiles::QpdfAttachments(file, "attachment");
  ASSERT_EQ(attachments.size(), 2u);
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrWrongPassword);
  ASSERT_EQ(doc.LoadFromFile(file.u16string(), u"attachment"), TVRXLoadResult::lrOkay);
  EXPECT_EQ(doc.GetEncrypted(), TPDFEncrypted::peEncrypted);
  EXPECT_EQ(Hex(doc.Security().IndObjEncKey()), ShowEncryption(file, "attachment").key);
  const auto pages =
      pdforacle::RunExpecting({"qpdf", "--password=attachment", "--show-npages", file.string()}, {0, 3});
  EXPECT_EQ(doc.PageTree().PageCount(), std::stoi(pages.out));

  const fs::path resaved = dir / "resaved.pdf";
  ASSERT_TRUE(doc.SaveToFile(resaved.u16string()));
  EXPECT_FALSE(ShowEncryption(resaved, "").accepted);
  EXPECT_EQ(protectedfiles::QpdfAttachments(resaved, "attachment"), attachments);

  ASSERT_TRUE(doc.Decrypt());
  const fs::path plain = dir / "plain.pdf";
  ASSERT_TRUE(doc.SaveToFile(plain.u16string()));
  EXPECT_FALSE(ShowEncryption(plain, "").encrypted);
  const auto check = pdforacle::QpdfCheck(plain);
  EXPECT_TRUE(check.ok) << check.output;
  EXPECT_EQ(protectedfiles::QpdfAttachments(plain, ""), attachments);
}

// The corpus's protected files open through the document with the passwords their names give
// (metadata-crypt-filter.pdf, a V4 RC4 file whose crypt filter gives no /Length, with the empty
// one), and a resave opens in qpdf with the same password and key.
TEST(DocumentSecurity, CorpusFilesOpenAndResave) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  int opened = 0;
  for (const auto& entry : fs::directory_iterator(testenv::CorpusDir() / "qpdf-qtest")) {
    const std::string name = entry.path().filename().string();
    if (!(name.starts_with("enc-") || name.starts_with("V4") || name == "metadata-crypt-filter.pdf") ||
        name.find("base") != std::string::npos || name.find("long-password") != std::string::npos ||
        name.find("attachments") != std::string::npos)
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
  EXPECT_GE(opened, 15);
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// Hostile /Encrypt entries: the load ends with no password matched and an empty document.
TEST(DocumentSecurity, HostileEncryptDictionariesRefuseEveryPassword) {
  const std::string bigO = "<" + std::string(2 << 20, 'A') + ">";
  const std::string keys = " /O <00> /U <00> /P -4 >>";
  const std::string cases[] = {
      "<< /Filter /Standard /V 2 /R 3 /Length 4000000000" + keys,
      "<< /Filter /Standard /V 2 /R 3 /Length -8" + keys,
      "<< /Filter /Standard /V 2 /R 3 /Length 128 /O <00> /U <00> /P 1e300 >>",
      "<< /Filter /Standard /V 2 /R 3 /Length 128 /O " + bigO + " /U <00> /P -4 >>",
      "<< /Filter /Standard /V 5 /R 6 /O " + bigO + " /U " + bigO + " /P -4 >>",
      "<< /Filter /Standard /V 2 /R 3 /Length 0 >>\nstream\n\nendstream", "<< /Filter /Other /V 2 /R 3 >>",
      // Strings plain but streams under a filter, and embedded files under a filter that is missing.
      "<< /Filter /Standard /V 4 /R 4 /StrF /Identity /StmF /StdCF /EFF /StdCF /CF << /StdCF << /CFM /AESV2 "
      ">> >>" +
          keys,
      "<< /Filter /Standard /V 5 /R 6 /StrF /Identity /StmF /Identity /EFF /Att /CF << /StdCF << /CFM /AESV3 "
      ">> >>" +
          keys,
      "",  // a missing object
  };
  for (const std::string& encrypt : cases) {
    std::string pdf = "%PDF-1.4\n";
    std::string table = "xref\n0 5\n0000000000 65535 f \n";
    const std::string bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>", encrypt};
    for (int i = 0; i < 4; ++i) {
      const std::string offset = std::to_string(pdf.size());
      if (bodies[i].empty()) {
        table += "0000000000 00000 f \n";
        continue;
      }
      table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
      pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::string start = std::to_string(pdf.size());
    pdf += table + "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<01> <01>] >>\nstartxref\n" + start +
           "\n%%EOF\n";
    for (const char16_t* password : {u"", u"user"}) {
      TPDFDocument doc;
      EXPECT_EQ(doc.LoadFromString(pdf, password), TVRXLoadResult::lrWrongPassword) << encrypt.substr(0, 60);
      EXPECT_EQ(doc.GetObjCount(), 0);
    }
  }
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// Loading every object at once, with and without re-serialising: the objects stay plain (read
// again, none is decrypted twice), values read plain, and a save opens in qpdf with the source's
// pages.
TEST(DocumentSecurity, LoadAllObjectsLeavesThemPlain) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  const fs::path source = Source(dir);
  const struct {
    const char* label;
    std::vector<std::string> options;
  } variants[] = {{"R3", {"128", "--use-aes=n"}},
                  {"R4 AESV2 object streams", {"128", "--use-aes=y", "--object-streams=generate"}},
                  {"R6", {"256"}}};
  for (const auto& v : variants) {
    const fs::path file = dir / (std::string(v.label) + ".pdf");
    Protect(source, file, "user", "owner", v.options);
    for (bool recode : {false, true}) {
      SCOPED_TRACE(std::string(v.label) + (recode ? " recoded" : ""));
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromFile(file.u16string(), u"user"), TVRXLoadResult::lrOkay);
      doc.LoadAllObjects(recode);
      for (int i = 0; i < doc.GetObjCount(); ++i) {
        // Objects of object streams are left to be read with their stream.
        const TPDFIndObj* indirect = doc.IndObj(i);
        if (indirect->Compact()) continue;
        EXPECT_TRUE(indirect->Decrypted()) << indirect->ObjNum();
        EXPECT_EQ(indirect->Recoded(), recode) << indirect->ObjNum();
      }
      EXPECT_EQ(doc.GetInfo("Title"), WideFromUtf8(kTitle));
      const fs::path saved = dir / "saved.pdf";
      ASSERT_TRUE(doc.SaveToFile(saved.u16string()));
      const fs::path plain = Decrypted(saved, "user", dir / "saved-plain.pdf");
      EXPECT_TRUE(pdforacle::QpdfCheck(plain).ok);
      ExpectSamePages(source, plain);
    }
  }
}

// A page and everything it leads to are parsed and decrypted at once, each object once (the
// references back through /Parent end), in a protected file and a plain one alike: every page's
// content stream is then decrypted as qpdf decrypts it, before anything asked for it.
TEST(DocumentSecurity, PageTreeDecryptReachesEveryObjectOfThePageOnce) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path source = Source(dir);
  const struct {
    const char* label;
    std::vector<std::string> options;  // empty: the plain source
  } variants[] = {{"plain", {}},
                  {"R3", {"128", "--use-aes=n"}},
                  {"R4 AESV2 object streams", {"128", "--use-aes=y", "--object-streams=generate"}},
                  {"R6", {"256"}}};
  for (const auto& v : variants) {
    SCOPED_TRACE(v.label);
    const bool encrypted = !v.options.empty();
    const fs::path file = encrypted ? dir / (std::string(v.label) + ".pdf") : source;
    if (encrypted) Protect(source, file, "user", "owner", v.options);
    // "page 2: 7 0 R" and, below "content:", "    8 0 R".
    const std::string pages =
        pdforacle::RunExpecting({"qpdf", "--password=user", "--show-pages", file.string()}, {0}).out;
    std::vector<int32_t> pageNumbers, contents;
    std::istringstream lines(pages);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("page ")) pageNumbers.push_back(std::stoi(line.substr(line.find(": ") + 2)));
      if (line.starts_with("    ")) contents.push_back(std::stoi(line));
    }
    ASSERT_EQ(pageNumbers.size(), 3u) << pages;
    ASSERT_GE(contents.size(), 3u) << pages;

    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromFile(file.u16string(), u"user"), TVRXLoadResult::lrOkay);
    for (int32_t content : contents) ASSERT_FALSE(doc.FindObj(content)->Decoded()) << content;
    doc.PageTreeDecrypt(pageNumbers[1], 0);
    for (int32_t content : contents) {
      const TPDFIndObj* indirect = doc.FindObj(content);
      EXPECT_TRUE(indirect->Decoded()) << content;
      EXPECT_EQ(indirect->Decrypted(), encrypted) << content;
      const auto raw =
          pdforacle::RunExpecting({"qpdf", "--password=user", "--show-object=" + std::to_string(content),
                                   "--raw-stream-data", file.string()},
                                  {0});
      auto* stream = PDFCast<TPDFStream>(doc.FindObj(content)->Obj());
      ASSERT_NE(stream, nullptr);
      EXPECT_TRUE(stream->Stream() == raw.out) << content;
    }
    // Already decrypted: nothing happens; a number without an object is passed over.
    doc.PageTreeDecrypt(pageNumbers[1], 0);
    doc.PageTreeDecrypt(999999, 0);
    EXPECT_EQ(doc.GetInfo("Title"), WideFromUtf8(kTitle));
  }
}

}  // namespace
}  // namespace zenta
