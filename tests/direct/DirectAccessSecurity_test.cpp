// The direct-access view of protected files made by qpdf: nothing reads plain before a password
// passed; once one did, the reader decrypts every object (objects of object streams through their
// stream, also one read before), so information values, signature field names and metadata read
// as the plain file holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TStream.h"
#include "engine/io/TZentaPDFStringList.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/TPDFScratchArena.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

const char kXmp[] = "<x:xmpmeta>packet</x:xmpmeta>";

// Information values, two unsigned signature fields (one under a parent) and a metadata packet.
std::string SignatureFile() {
  testfiles::TestPdf pdf;
  pdf.Object(1,
             "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /AcroForm << /Fields [10 0 R 13 0 R] "
             "/DA (/Helv 0 Tf 0 g) >> >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.Object(4, "<< /Title (Protected title) /Author 5 0 R >>");
  pdf.Object(5, "(An author of its own)");
  pdf.Object(6, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(sizeof kXmp - 1) +
                    " >>\nstream\n" + kXmp + "\nendstream");
  pdf.Object(10, "<< /FT /Sig /T (Signature one) >>");
  pdf.Object(13, "<< /Type /Annot /Subtype /Widget /T (Inner) /Parent 14 0 R >>");
  pdf.Object(14, "<< /T (Group) /Kids [13 0 R] /FT /Sig >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 15 /Root 1 0 R /Info 4 0 R"));
  return pdf.bytes;
}

struct Opened {
  explicit Opened(const fs::path& File) : stream(testenv::ReadFile(File)), reader(stream) {}
  TMemoryStream stream;
  TDizazPDFReader reader;
};

std::vector<std::string> SignatureNames(TDizazPDFInfo& Info) {
  TZentaPDFStringList list;
  Info.GetBlankSignatureNames(list);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Get(i));
  return names;
}

TEST(DirectAccessSecurity, ValuesReadPlainOnceAPasswordPassed) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "plain.pdf", SignatureFile());
  const struct {
    const char* label;
    std::vector<std::string> options;
    bool clearMetadata;
  } variants[] = {
      {"RC4 40-bit", {"40"}, false},
      {"AES-128 object streams clear metadata",
       {"128", "--use-aes=y", "--cleartext-metadata", "--object-streams=generate"},
       true},
      {"AES-256 object streams", {"256", "--object-streams=generate"}, false},
  };
  const std::vector<std::string> names{"2", "Signature one", "Group.Inner"};
  for (const auto& v : variants) {
    SCOPED_TRACE(v.label);
    const fs::path file = dir / "protected.pdf";
    protectedfiles::Protect(dir / "plain.pdf", file, "user", "owner", v.options);

    Opened opened(file);
    TDizazPDFInfo info(opened.reader, "wrong", false);
    EXPECT_EQ(info.Encrypted(), TDizazPDFEncrypted::spEncrypted);
    EXPECT_EQ(info.Password(), "");
    EXPECT_FALSE(opened.reader.ReadsPlain());
    info.GetBasic();
    EXPECT_EQ(info.GetInfoValue("Title"), u"");
    EXPECT_EQ(info.GetMetadata(), v.clearMetadata ? kXmp : "");
    // The information dictionary read before the password passed: as stored, or nothing when it
    // lies in an object stream (whose data do not decode before they are decrypted).
    const TPDFIndRef* infoRef = opened.reader.FindDictRef("Info");
    ASSERT_NE(infoRef, nullptr);
    const int32_t infoNum = infoRef->ObjNum;
    opened.reader.GetCachedObject(infoNum);

    EXPECT_TRUE(info.CheckPassword("owner"));
    EXPECT_FALSE(info.CheckPassword("wrong"));
    info.SetPassword("user");
    EXPECT_EQ(info.Password(), "!user");
    EXPECT_FALSE(info.IsOwnerPassword());
    EXPECT_TRUE(opened.reader.ReadsPlain());
    info.GetBasic();
    EXPECT_EQ(info.PageCount(), 1);
    EXPECT_EQ(info.GetInfoValue("Title"), u"Protected title");
    EXPECT_EQ(info.GetInfoValue("Author"), u"An author of its own");
    EXPECT_EQ(SignatureNames(info), names);
    EXPECT_EQ(info.GetMetadata(), kXmp);
    auto* again = PDFCast<TPDFDictionary>(opened.reader.GetCachedObject(infoNum));
    ASSERT_NE(again, nullptr);
    auto* title = PDFCast<TPDFString>(again->FindValueByKeyName("Title", false));
    ASSERT_NE(title, nullptr) << again->Output();
    EXPECT_EQ(title->AsString(), "Protected title");
    auto* authorRef = PDFCast<TPDFIndRef>(again->FindValueByKeyName("Author", false));
    ASSERT_NE(authorRef, nullptr);
    const int32_t authorNum = authorRef->ObjNum;

    // The owner password, and the security questions it answers.
    info.SetPassword("owner");
    EXPECT_EQ(info.Password(), "!owner");
    EXPECT_TRUE(info.IsOwnerPassword());
    EXPECT_EQ(info.SecurityInfo(12), "3");
    // A failing password empties the stored one; what the reader decrypts stays plain.
    info.SetPassword("wrong");
    EXPECT_EQ(info.Password(), "");
    EXPECT_EQ(info.GetInfoValue("Title"), u"Protected title");

    // An object parsed while the reader did not decrypt is decrypted by DecryptObject once a
    // password passed (objects of object streams never are: their stream is decrypted whole).
    Opened raw(file);
    TDizazPDFInfo rawInfo(raw.reader, "", false);
    EXPECT_EQ(raw.reader.IsCompact(authorNum), v.options.back() == "--object-streams=generate");
    if (raw.reader.IsCompact(authorNum)) continue;
    TPDFStructure arena;
    TPDFObject* author = raw.reader.GetObject(authorNum, &arena);
    ASSERT_NE(author, nullptr);
    const std::string stored = author->Output();
    rawInfo.DecryptObject(author, authorNum, raw.reader.GetGenNum(authorNum));
    EXPECT_EQ(author->Output(), stored) << "no password passed yet";
    rawInfo.SetPassword("owner");
    rawInfo.DecryptObject(author, authorNum, raw.reader.GetGenNum(authorNum));
    EXPECT_EQ(PDFCast<TPDFString>(author)->AsString(), "An author of its own");
  }
}

// A protected file opened with the empty user password at creation reads plain at once; the
// join's test of an input stays "protected".
TEST(DirectAccessSecurity, EmptyUserPasswordOpensAtCreation) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "plain.pdf", SignatureFile());
  protectedfiles::Protect(dir / "plain.pdf", dir / "open.pdf", "", "owner", {"128", "--use-aes=y"});
  Opened opened(dir / "open.pdf");
  TDizazPDFInfo info(opened.reader, "", true);
  EXPECT_EQ(info.Password(), "!");
  EXPECT_EQ(info.GetInfoValue("Title"), u"Protected title");
  EXPECT_EQ(info.SecurityInfo(0), "1");
  EXPECT_EQ(info.SecurityInfo(1), "2");
  EXPECT_EQ(info.SecurityInfo(2), "3");
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// A plain file rewritten with new encryption through the view: every object encrypted for its
// number, the new dictionary as the object Encrypt was given. qpdf opens it with both passwords
// at the strength asked for and reads the source's text; a strength the engine does not write
// changes nothing.
TEST(DirectAccessSecurity, EncryptRewritesAFileQpdfOpens) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  using enum TPDFEncryptionStrength;
  testenv::ScratchDir dir;
  const fs::path source = dir / "source.pdf";
  pdffixture::WritePdf({.name = "Enc", .pages = 2, .outlines = 1, .compress = true, .title = "Plain"},
                       source);
  const struct {
    TPDFEncryptionStrength strength;
    const char* r;  // empty: refused
  } cases[] = {{esStd, "2"},       {es128Bit, "3"},  {esAES128Bit, "4"},
               {esAES256Bit, "5"}, {esVariable, ""}, {es48Bit, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.strength));
    TZentaPDFWideFileStream input(WideFromPath(source), 0x20);
    TDizazPDFReader reader(input);
    ASSERT_EQ(reader.ErrorCode(), TDizazPDFErrorCode::ecNone);
    TDizazPDFInfo info(reader, "", false);
    const int32_t encryptNum = reader.ObjectCount() + 1;
    const std::string trailerBefore = reader.TrailerDict()->Output();
    TPDFDictionary* dict =
        info.Encrypt("owner", "user", c.strength, {TPDFPermission::ppCanPrint}, {}, encryptNum);
    if (*c.r == '\0') {
      EXPECT_EQ(dict, nullptr);
      EXPECT_EQ(reader.TrailerDict()->Output(), trailerBefore);
      continue;
    }
    ASSERT_NE(dict, nullptr);
    const fs::path out = dir / "encrypted.pdf";
    {
      TZentaPDFWideFileStream output(WideFromPath(out), 0xFF00);
      TDizazPDFWriter writer(output);
      writer.New("1.4");
      TPDFScratchArena scratch;
      for (int32_t number : reader.UsedObjectNumbers()) {
        const int32_t generation = reader.GetGenNum(number);
        TPDFObject* object = reader.GetObject(number, &scratch.Next());
        if (object == nullptr || IsObjectOrXRefStream(object)) {
          writer.AddObject(number, generation, "null");
          continue;
        }
        writer.AddObject(number, generation,
                         info.Crypt().EncryptedOutput(*object, writer.FileNumber(number), generation));
      }
      writer.AddObject(encryptNum, 0, dict->Output());
      writer.AddTrailer(reader.TrailerDict(), 0);
    }
    for (const char* password : {"user", "owner"}) {
      const protectedfiles::QpdfView view = protectedfiles::ShowEncryption(out, password);
      ASSERT_TRUE(view.accepted) << view.output;
      EXPECT_EQ(view.r, c.r);
      EXPECT_EQ(view.owner, password == std::string("owner"));
    }
    EXPECT_FALSE(protectedfiles::ShowEncryption(out, "").accepted);
    const fs::path plain = protectedfiles::Decrypted(out, "user", dir / "plain.pdf");
    EXPECT_TRUE(pdforacle::QpdfCheck(plain).ok);
    EXPECT_EQ(pdforacle::PageTexts(plain), pdforacle::PageTexts(source));
  }
}

}  // namespace
}  // namespace zenta
