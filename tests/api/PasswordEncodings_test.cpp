// Passwords of RC4 and AES-128 files are PDFDocEncoding bytes, as the PDF standard says and qpdf and
// mutool write and read them. For 27 characters (the euro sign, dashes, curly quotes...) those
// bytes differ from the Windows-1252 bytes this program wrote before; files written so still open.
// One table: each password, protected by each maker, opened on every road that takes a password
// (the document, the file-level reader, the split, the plain copy the join works from), with the
// user and the owner password; and what this program protects opened by qpdf (the standard's bytes,
// no guessing) and by mutool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;

struct PasswordCase {
  const char* typed;        // UTF-8, as the windows and the command line hand it over
  const char* pdfDoc;       // its PDFDocEncoding bytes, from the standard's table
  const char* windows1252;  // its Windows-1252 bytes; nullptr where that code page lacks a character
};

const PasswordCase kPasswords[] = {
    {"pass\u20AC", "pass\xA0", "pass\x80"},
    {"a\u2014b",
     "a\x84"
     "b",
     "a\x97"
     "b"},
    {"\u201Cq\u201D", "\x8Dq\x8E", "\x93q\x94"},
    {"p\u00E4ssw\u00F6rd", "p\xE4ssw\xF6rd", "p\xE4ssw\xF6rd"},
    {"\uFB01 \u0141", "\x93 \x95", nullptr},  // PDFDocEncoding has the ligature and the Ł
};

enum class Maker { kQpdf, kMutool, kThisProgram, kWindows1252Before };

const char* MakerName(Maker M) {
  switch (M) {
    case Maker::kQpdf:
      return "qpdf";
    case Maker::kMutool:
      return "mutool";
    case Maker::kThisProgram:
      return "this program";
    case Maker::kWindows1252Before:
      return "Windows-1252 bytes";
  }
  return "";
}

// The owner password is the user password behind an "O", so both checks meet the character.
std::string Owner(const std::string& User) { return "O" + User; }

// Protects Plain as Out with User and Owner (bytes for the Windows-1252 maker), AES-128 or RC4-128.
bool Protect(Maker M, bool AES, const fs::path& Plain, const fs::path& Out, const std::string& User,
             const std::string& Owner) {
  switch (M) {
    case Maker::kQpdf:
      return pdforacle::RunTool({"qpdf", "--allow-weak-crypto", "--encrypt", User, Owner, "128",
                                 AES ? "--use-aes=y" : "--use-aes=n", "--", Plain.string(), Out.string()})
                 .exitCode == 0;
    case Maker::kWindows1252Before:
      return pdforacle::RunTool({"qpdf", "--allow-weak-crypto", "--password-mode=hex-bytes", "--encrypt",
                                 protectedfiles::Hex(User), protectedfiles::Hex(Owner), "128",
                                 AES ? "--use-aes=y" : "--use-aes=n", "--", Plain.string(), Out.string()})
                 .exitCode == 0;
    case Maker::kMutool:
      return pdforacle::RunTool({"mutool", "clean", "-E", AES ? "aes-128" : "rc4-128", "-U", User, "-O",
                                 Owner, Plain.string(), Out.string()})
                 .exitCode == 0;
    case Maker::kThisProgram: {
      TZentaPDF pdf;
      return pdf.LoadFromFile(W(Plain), u"") == 1 &&
             pdf.Encrypt(WideFromUtf8(Owner), WideFromUtf8(User), AES ? 2 : 1,
                         TZentaPDF::EncodePermissions(1, 1, 1, 1, 1, 1, 1, 1)) == 1 &&
             pdf.SaveToFile(W(Out)) == 1;
    }
  }
  return false;
}

// What each road that opens a protected file answers for Password: 1 where it opened.
std::vector<int32_t> Roads(const fs::path& File, const std::string& Password, const fs::path& Out) {
  const WideString password = WideFromUtf8(Password);
  TZentaPDF pdf;
  std::vector<int32_t> answers;
  answers.push_back(pdf.LoadFromFile(W(File), password));
  answers.push_back(pdf.FilePageCount(W(File), password) == 2 ? 1 : 0);
  answers.push_back(pdf.ExtractFilePages(W(File), password, W(Out), u"2,1"));
  fs::remove(Out);
  answers.push_back(pdf.DecryptFile(W(File), W(Out), password));
  fs::remove(Out);
  return answers;
}

TEST(PasswordEncodingsTest, EachMakersFileOpensWithItsPasswordOnEveryRoad) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("mutool");
  testenv::ScratchDir dir;
  const fs::path plain = dir / "plain.pdf";
  pdffixture::WritePdf({.name = "Pw", .pages = 2}, plain);
  const fs::path file = dir / "protected.pdf";
  const fs::path out = dir / "out.pdf";
  const std::vector<int32_t> opened(4, 1), refused(4, 0);
  for (const PasswordCase& password : kPasswords) {
    for (const Maker maker : {Maker::kQpdf, Maker::kMutool, Maker::kThisProgram, Maker::kWindows1252Before}) {
      if (maker == Maker::kWindows1252Before && password.windows1252 == nullptr) continue;
      for (const bool aes : {false, true}) {
        SCOPED_TRACE(std::string(password.typed) + " by " + MakerName(maker) +
                     (aes ? ", AES-128" : ", RC4-128"));
        const std::string user = maker == Maker::kWindows1252Before ? password.windows1252 : password.typed;
        ASSERT_TRUE(Protect(maker, aes, plain, file, user, Owner(user)));
        EXPECT_EQ(Roads(file, password.typed, out), opened) << "user password";
        EXPECT_EQ(Roads(file, Owner(password.typed), out), opened) << "owner password";
        // Another password still fails: the typed text and one more letter.
        EXPECT_EQ(Roads(file, password.typed + std::string("x"), out), refused);
        if (maker != Maker::kThisProgram) continue;
        // What this program protects holds the standard's bytes: qpdf takes exactly those (no
        // guessing at other encodings), and mutool takes the typed text.
        const auto asUser = protectedfiles::ShowEncryption(file, protectedfiles::Hex(password.pdfDoc), true);
        EXPECT_TRUE(asUser.accepted && !asUser.owner) << asUser.output;
        const auto asOwner =
            protectedfiles::ShowEncryption(file, protectedfiles::Hex(Owner(password.pdfDoc)), true);
        EXPECT_TRUE(asOwner.accepted && asOwner.owner) << asOwner.output;
        for (const std::string& typed : {std::string(password.typed), Owner(password.typed)})
          EXPECT_EQ(
              pdforacle::RunTool({"mutool", "draw", "-p", typed, "-o", "/dev/null", file.string()}).exitCode,
              0)
              << typed;
      }
    }
  }
}

}  // namespace
}  // namespace zenta
