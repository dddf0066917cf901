// Protected inputs of the file-to-file jobs: the plain copy (DecryptFile) of files qpdf protected
// and of files the document protected, the split of a protected file (protected alike, pages as
// the source's), the codes and the absence of output when a password fails or the handler is
// unknown, and hostile /Encrypt dictionaries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/document/TPDFDocument.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using protectedfiles::Decrypted;
using protectedfiles::ExpectSamePages;
using protectedfiles::ShowEncryption;

const char kXmp[] =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta><?xpacket end=\"w\"?>";

// Three labelled pages under a deep tree whose nodes hold what the pages inherit, with outlines, a
// form whose /AcroForm dictionary is stored in the catalog itself, and an XMP packet.
fs::path Source(const testenv::ScratchDir& Dir) {
  const fs::path made = Dir / "made.pdf";
  pdffixture::WritePdf({.name = "Prot",
                        .pages = 3,
                        .deepTree = true,
                        .outlines = 2,
                        .fields = {{"name", "value", 1}},
                        .compress = true,
                        .title = "Protected title"},
                       made);
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromFile(made.u16string(), u""), TVRXLoadResult::lrOkay);
  TPDFDictionary* catalog = doc.GetRootDict();
  auto* form = PDFCast<TPDFDictionary>(catalog->FindValueByKeyName("AcroForm", true));
  EXPECT_NE(form, nullptr);
  if (form != nullptr) catalog->Add("AcroForm", doc.Structure().Decode(form->Output()));
  doc.SetMetadata(kXmp);
  const fs::path source = Dir / "source.pdf";
  EXPECT_TRUE(doc.SaveToFile(source.u16string()));
  return source;
}

// The form's /DA as a document reads it from a plain file.
std::string FormDA(const fs::path& Plain) {
  TPDFDocument doc;
  if (doc.LoadFromFile(Plain.u16string(), u"") != TVRXLoadResult::lrOkay) return "(not loaded)";
  auto* form = PDFCast<TPDFDictionary>(doc.GetRootDict()->FindValueByKeyName("AcroForm", true));
  auto* da = form == nullptr ? nullptr : PDFCast<TPDFString>(form->FindValueByKeyName("DA", true));
  return da == nullptr ? "(none)" : da->AsString();
}

std::string Metadata(const fs::path& Plain) {
  TPDFDocument doc;
  if (doc.LoadFromFile(Plain.u16string(), u"") != TVRXLoadResult::lrOkay) return "(not loaded)";
  return doc.GetMetadata();
}

struct ProtectedInput {
  std::string label;
  fs::path file;
  std::string user, owner;
};

// The read matrix (qpdf's protections) and the write matrix (the document's).
std::vector<ProtectedInput> MakeInputs(const testenv::ScratchDir& Dir, const fs::path& Source) {
  std::vector<ProtectedInput> inputs;
  for (const protectedfiles::QpdfVariant& v : protectedfiles::QpdfVariants()) {
    const fs::path file = Dir / ("qpdf " + v.label + ".pdf");
    protectedfiles::Protect(Source, file, v.user, v.owner, v.options);
    inputs.push_back({"qpdf " + v.label, file, v.user, v.owner});
  }
  using enum TPDFEncryptionStrength;
  for (TPDFEncryptionStrength strength : {esStd, es128Bit, esAES128Bit, esAES256Bit}) {
    const std::string label = "document " + std::to_string(static_cast<int>(strength));
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromFile(Source.u16string(), u""), TVRXLoadResult::lrOkay);
    EXPECT_TRUE(doc.Encrypt("owner", "user", strength, {TPDFPermission::ppCanPrint}, {}));
    const fs::path file = Dir / (label + ".pdf");
    EXPECT_TRUE(doc.SaveToFile(file.u16string()));
    inputs.push_back({label, file, "user", "owner"});
  }
  return inputs;
}

// Each input, with either password, decrypts to a plain file that qpdf checks clean, whose text
// and metadata are those of qpdf's own plain copy and whose pages render as the source's. A wrong
// password and a file that is not protected leave no output.
TEST(ProtectedFilesTest, DecryptFileOverBothMatrices) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  const fs::path source = Source(dir);
  const std::string sourceDA = FormDA(source);
  ASSERT_EQ(sourceDA, "/Helv 0 Tf 0 g");
  for (const ProtectedInput& input : MakeInputs(dir, source)) {
    SCOPED_TRACE(input.label);
    const fs::path reference = Decrypted(input.file, input.owner, dir / "qpdf-plain.pdf");
    for (const std::string& password : {input.user, input.owner}) {
      const fs::path out = dir / "plain.pdf";
      TZentaPDF pdf;
      ASSERT_EQ(pdf.DecryptFile(W(input.file), W(out), WideFromUtf8(password)), 1) << password;
      EXPECT_EQ(pdf.LastErrorCode(), zecNone);
      EXPECT_FALSE(ShowEncryption(out, "").encrypted);
      const auto check = pdforacle::QpdfCheck(out);
      EXPECT_TRUE(check.ok) << check.output;
      EXPECT_EQ(pdforacle::PageTexts(out), pdforacle::PageTexts(reference));
      EXPECT_EQ(Metadata(out), kXmp);
      EXPECT_EQ(FormDA(out), sourceDA);
      if (password == input.owner) ExpectSamePages(source, out);
      fs::remove(out);
    }
    TZentaPDF pdf;
    if (!input.user.empty()) {
      EXPECT_EQ(pdf.DecryptFile(W(input.file), W(dir / "wrong.pdf"), u"wrong"), 0);
      EXPECT_EQ(pdf.LastErrorCode(), zecWrongPassword);
      EXPECT_FALSE(fs::exists(dir / "wrong.pdf"));
    }
  }
  TZentaPDF pdf;
  EXPECT_EQ(pdf.DecryptFile(W(source), W(dir / "not.pdf"), u""), 0);
  EXPECT_EQ(pdf.LastErrorCode(), zecNotEncrypted);
  EXPECT_FALSE(fs::exists(dir / "not.pdf"));
}

// The split of a protected input is protected alike (R, P, both passwords, a password asked for
// exactly when the source asks) and holds the listed pages, a repeated one included; the form's
// /DA (stored in the catalog, moved into an object of its own) reads plain. A wrong password
// gives 404 and no output.
TEST(ProtectedFilesTest, SplitKeepsTheProtection) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  const fs::path source = Source(dir);
  for (const ProtectedInput& input : MakeInputs(dir, source)) {
    SCOPED_TRACE(input.label);
    const fs::path out = dir / "split.pdf";
    TZentaPDF pdf;
    ASSERT_EQ(pdf.ExtractFilePages(W(input.file), WideFromUtf8(input.user), W(out), u"3,1-2,3"), 1);
    EXPECT_EQ(pdf.LastErrorCode(), zecNone);
    const auto before = ShowEncryption(input.file, input.owner);
    const auto after = ShowEncryption(out, input.owner);
    ASSERT_TRUE(after.accepted) << after.output;
    EXPECT_TRUE(after.owner);
    EXPECT_EQ(after.r, before.r);
    EXPECT_EQ(after.p, before.p);
    EXPECT_EQ(after.key, before.key);
    EXPECT_TRUE(ShowEncryption(out, input.user).accepted);
    EXPECT_EQ(pdforacle::RunTool({"qpdf", "--requires-password", out.string()}).exitCode,
              pdforacle::RunTool({"qpdf", "--requires-password", input.file.string()}).exitCode);
    const fs::path plain = Decrypted(out, input.owner, dir / "split-plain.pdf");
    const auto check = pdforacle::QpdfCheck(plain);
    EXPECT_TRUE(check.ok) << check.output;
    ExpectSamePages(source, plain, {3, 1, 2, 3});
    EXPECT_EQ(FormDA(plain), "/Helv 0 Tf 0 g");
    fs::remove(out);
    if (!input.user.empty()) {
      EXPECT_EQ(pdf.ExtractFilePages(W(input.file), u"wrong", W(out), u"1"), 0);
      EXPECT_EQ(pdf.LastErrorCode(), zecWrongPassword);
      EXPECT_FALSE(fs::exists(out));
    }
  }
}

// A protected file without /ID (qpdf writes none such): its keys were made with an empty first
// /ID string, so the split writes no /ID either, and every reader opens it.
TEST(ProtectedFilesTest, FileWithoutIDStaysWithoutOne) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("mutool");
  testenv::ScratchDir dir;
  const fs::path plain = dir / "plain.pdf";
  pdffixture::WritePdf({.name = "NoID", .pages = 2, .title = "Protected title"}, plain);
  using enum TPDFEncryptionStrength;
  for (TPDFEncryptionStrength strength : {esStd, es128Bit, esAES128Bit, esAES256Bit}) {
    SCOPED_TRACE(static_cast<int>(strength));
    const fs::path file = dir / "noid.pdf";
    protectedfiles::ProtectWithoutQpdf(plain, file, strength, "");
    ASSERT_EQ(testenv::ReadFile(file).find("/ID"), std::string::npos);
    const auto view = ShowEncryption(file, "user");
    ASSERT_TRUE(view.accepted) << view.output;
    TZentaPDF pdf;
    ASSERT_EQ(pdf.ExtractFilePages(W(file), u"owner", W(dir / "split.pdf"), u"2,1"), 1);
    EXPECT_EQ(pdf.LastErrorCode(), zecNone);
    EXPECT_EQ(testenv::ReadFile(dir / "split.pdf").find("/ID"), std::string::npos);
    EXPECT_TRUE(ShowEncryption(dir / "split.pdf", "user").accepted);
    EXPECT_EQ(
        pdforacle::RunTool({"mutool", "draw", "-p", "user", "-o", "/dev/null", (dir / "split.pdf").string()})
            .exitCode,
        0);
    ExpectSamePages(plain, Decrypted(dir / "split.pdf", "user", dir / "split-plain.pdf"), {2, 1});
    ASSERT_EQ(pdf.DecryptFile(W(file), W(dir / "decrypted.pdf"), u"user"), 1);
    ExpectSamePages(plain, dir / "decrypted.pdf");
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromFile(file.u16string(), u"owner"), TVRXLoadResult::lrOkay);
    EXPECT_EQ(doc.GetInfo("Title"), u"Protected title");
    fs::remove(dir / "decrypted.pdf");
  }
}

// Hostile /Encrypt entries end with a code and no output, in the split and the plain copy alike.
TEST(ProtectedFilesTest, HostileEncryptDictionariesEndWithACode) {
  testenv::ScratchDir dir;
  const std::string bigO = "<" + std::string(2 << 20, 'A') + ">";
  const struct {
    const char* label;
    std::string encrypt;  // object 4's body; empty: /Encrypt names a missing object
    int32_t code;
  } cases[] = {
      {"absurd /Length", "<< /Filter /Standard /V 2 /R 3 /Length 4000000000 /O <00> /U <00> /P -4 >>",
       zecWrongPassword},
      {"absurd /P", "<< /Filter /Standard /V 2 /R 3 /Length 128 /O <00> /U <00> /P 1e300 >>",
       zecWrongPassword},
      {"megabyte /O", "<< /Filter /Standard /V 2 /R 3 /Length 128 /O " + bigO + " /U <00> /P -4 >>",
       zecWrongPassword},
      {"a stream", "<< /Filter /Standard /V 2 /R 3 /Length 0 >>\nstream\n\nendstream", zecNotEncrypted},
      {"a missing object", "", zecNotEncrypted},
      {"another handler", "<< /Filter /Other /V 2 /R 3 >>", zecNotEncrypted},
      {"strings plain, streams under a filter",
       "<< /Filter /Standard /V 4 /R 4 /StrF /Identity /StmF /StdCF /EFF /StdCF /CF << /StdCF << /CFM /AESV2 "
       ">> >> /O <00> /U <00> /P -4 >>",
       zecNotEncrypted},
      {"embedded files under a missing filter",
       "<< /Filter /Standard /V 5 /R 6 /StrF /Identity /StmF /Identity /EFF /Att /O <00> /U <00> /P -4 >>",
       zecNotEncrypted},
      {"negative /Length", "<< /Filter /Standard /V 2 /R 3 /Length -8 /O <00> /U <00> /P -4 >>",
       zecWrongPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string pdf = "%PDF-1.4\n";
    std::string table = "xref\n0 5\n0000000000 65535 f \n";
    const std::string bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>", c.encrypt};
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
    testenv::WriteFile(dir / "hostile.pdf", pdf);
    for (const char16_t* password : {u"", u"user"}) {
      TZentaPDF api;
      EXPECT_EQ(api.DecryptFile(W(dir / "hostile.pdf"), W(dir / "out.pdf"), password), 0);
      EXPECT_EQ(api.LastErrorCode(), c.code);
      EXPECT_EQ(api.ExtractFilePages(W(dir / "hostile.pdf"), password, W(dir / "out.pdf"), u"1"), 0);
      EXPECT_EQ(api.LastErrorCode(), c.code);
      EXPECT_FALSE(fs::exists(dir / "out.pdf"));
    }
  }
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// The corpus's protected files (the passwords their names give; metadata-crypt-filter.pdf opens
// with the empty one): the plain copy reads as qpdf's plain copy, and the split of the first page
// opens in qpdf with the same password and key.
TEST(ProtectedFilesTest, CorpusFilesDecryptAndSplitAsQpdfReadsThem) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(testenv::CorpusDir() / "qpdf-qtest")) {
    const std::string name = entry.path().filename().string();
    const bool wanted = name == "metadata-crypt-filter.pdf" || name.starts_with("V4") ||
                        (name.starts_with("enc-") && name.find("base") == std::string::npos &&
                         name.find("long-password") == std::string::npos);
    if (!wanted) continue;
    SCOPED_TRACE(name);
    std::string user;
    if (const size_t at = name.find("U="); at != std::string::npos)
      user = name.substr(at + 2, name.find_first_of(",.", at) - at - 2);
    const auto qpdf = ShowEncryption(entry.path(), user);
    ASSERT_TRUE(qpdf.accepted) << qpdf.output;
    TZentaPDF pdf;
    ASSERT_EQ(pdf.DecryptFile(W(entry.path()), W(dir / "plain.pdf"), WideFromUtf8(user)), 1);
    EXPECT_EQ(pdf.LastErrorCode(), zecNone);
    const fs::path reference = Decrypted(entry.path(), user, dir / "qpdf-plain.pdf");
    EXPECT_EQ(pdforacle::PageTexts(dir / "plain.pdf"), pdforacle::PageTexts(reference));
    ASSERT_EQ(pdf.ExtractFilePages(W(entry.path()), WideFromUtf8(user), W(dir / "split.pdf"), u"1"), 1);
    EXPECT_EQ(pdf.LastErrorCode(), zecNone);
    const auto split = ShowEncryption(dir / "split.pdf", user);
    EXPECT_TRUE(split.accepted) << split.output;
    EXPECT_EQ(split.key, qpdf.key);
    fs::remove(dir / "plain.pdf");
    fs::remove(dir / "split.pdf");
    ++checked;
  }
  EXPECT_GE(checked, 15);
}

}  // namespace
}  // namespace zenta

namespace zenta {
namespace {

// A file that protects only its embedded files: the plain copy holds its attachments as qpdf reads
// them from the source, the split of some pages opens with its password only and shows those pages,
// and a wrong password leaves nothing behind.
TEST(ProtectedFilesTest, OnlyEmbeddedFilesProtected) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  const fs::path file =
      testenv::CorpusDir() / "qpdf-qtest" / "enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf";
  const auto attachments = protectedfiles::QpdfAttachments(file, "attachment");
  ASSERT_EQ(attachments.size(), 2u);
  const fs::path reference = Decrypted(file, "attachment", dir / "qpdf-plain.pdf");

  TZentaPDF pdf;
  ASSERT_EQ(pdf.DecryptFile(W(file), W(dir / "plain.pdf"), u"attachment"), 1);
  EXPECT_EQ(pdf.LastErrorCode(), zecNone);
  EXPECT_FALSE(ShowEncryption(dir / "plain.pdf", "").encrypted);
  const auto check = pdforacle::QpdfCheck(dir / "plain.pdf");
  EXPECT_TRUE(check.ok) << check.output;
  EXPECT_EQ(protectedfiles::QpdfAttachments(dir / "plain.pdf", ""), attachments);
  ExpectSamePages(reference, dir / "plain.pdf");

  ASSERT_EQ(pdf.ExtractFilePages(W(file), u"attachment", W(dir / "split.pdf"), u"2-4"), 1);
  EXPECT_EQ(pdf.LastErrorCode(), zecNone);
  EXPECT_FALSE(ShowEncryption(dir / "split.pdf", "").accepted);
  const auto split = ShowEncryption(dir / "split.pdf", "attachment");
  EXPECT_TRUE(split.accepted) << split.output;
  EXPECT_EQ(split.key, ShowEncryption(file, "attachment").key);
  ExpectSamePages(reference, Decrypted(dir / "split.pdf", "attachment", dir / "split-plain.pdf"), {2, 3, 4});

  for (const char16_t* wrong : {u"", u"wrong"}) {
    EXPECT_EQ(pdf.DecryptFile(W(file), W(dir / "wrong.pdf"), wrong), 0);
    EXPECT_EQ(pdf.LastErrorCode(), zecWrongPassword);
    EXPECT_EQ(pdf.ExtractFilePages(W(file), wrong, W(dir / "wrong.pdf"), u"1"), 0);
    EXPECT_EQ(pdf.LastErrorCode(), zecWrongPassword);
    EXPECT_FALSE(fs::exists(dir / "wrong.pdf"));
  }
}

}  // namespace
}  // namespace zenta
