// The information and security view: /Encrypt dictionaries as they are accepted or not (hand-made
// and from real protected files, checked against qpdf), the basics, information values, form
// signature fields, usage rights, metadata and the file identifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/io/TZentaPDFStringList.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using testfiles::TestPdf;

// Both members sit on the heap, so the stream's address never changes while the reader holds it,
// even if an Opened were moved; `stream` is declared first, so it is built before `reader` and
// destroyed after it.
struct Opened {
  // The bytes are moved into the memory stream, and the reader is then built over that stream.
  explicit Opened(std::string bytes)
      : stream(std::make_unique<TMemoryStream>(std::move(bytes))),
        reader(std::make_unique<TDizazPDFReader>(*stream)) {}
  std::unique_ptr<TMemoryStream> stream;
  std::unique_ptr<TDizazPDFReader> reader;
};

// Without a dictionary the trailer names no /Encrypt either, unless TrailerExtra says so.
std::string WithEncrypt(const std::string& encrypt, std::string trailerExtra = "/Encrypt 3 0 R") {
  // With no dictionary and the default trailer text, the text is dropped so the trailer names no
  // object 3. Callers that pass other trailer text with an empty dictionary keep it, which is how
  // the missing-object and direct-dictionary cases below are built.
  if (encrypt.empty() && trailerExtra == "/Encrypt 3 0 R") trailerExtra.clear();
  TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  if (!encrypt.empty()) pdf.Object(3, encrypt);
  pdf.Object(4, "<< /Title (plain title) >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R /Info 4 0 R " + trailerExtra));
  return pdf.bytes;
}

// Each row pairs an /Encrypt dictionary with the state and fields the information view should take
// from it. By these expectations, Length is counted in bits for the RC4 rows (40, 56, 128) and in
// bytes for the AES rows (16, 32).
TEST(TDizazPDFInfo, EncryptionDictionaries) {
  using A = TDizazPDFEncryptionAlgorithm;
  using S = TDizazPDFEncrypted;
  // `keysTaken` and `encryptMetadata` decide the expected O, U, P and EncryptMetadata values;
  // `length`, `r`, `v` and `algorithm` are compared directly.
  struct Case {
    std::string dictionary;
    S state;
    int length, r, v;
    A algorithm;
    bool keysTaken;  // O, U and P were taken
    bool encryptMetadata;
  };
  // Most rows append these three keys, so O, U and P can be checked against them whenever a row is
  // accepted.
  const std::string keys = " /O (owner) /U (user) /P -3904";
  // This text leaves `/CF << /StdCF <<` open, so each row adds its own /CFM (and /Length) and then
  // closes all three dictionaries with `>> >> >>`.
  const std::string stdCF = " /StrF /StdCF /StmF /StdCF /CF << /StdCF << ";
  // Some rows keep 40 even when a larger /Length is given, as with R 2. Others are rejected: a mix
  // of /Identity and /StdCF for strings and streams, /CFM /None, V 3, V 0, a filter other than
  // /Standard, and a V given by reference. Rejected rows expect every field at zero or empty.
  const std::vector<Case> cases = {
      {"", S::spDecrypted, 0, 0, 0, A::eaRC4, false, true},
      {"<< /Filter /Standard /V 1 /R 2" + keys + " >>", S::spEncrypted, 40, 2, 1, A::eaRC4, true, true},
      {"<< /Filter /Standard /V 1 /R 3 /Length 128" + keys + " >>", S::spEncrypted, 128, 3, 1, A::eaRC4, true,
       true},
      {"<< /Filter /Standard /V 1 /R 2 /Length 128" + keys + " >>", S::spEncrypted, 40, 2, 1, A::eaRC4, true,
       true},
      {"<< /Filter /Standard /V 2 /R 3" + keys + " >>", S::spEncrypted, 40, 3, 2, A::eaRC4, true, true},
      {"<< /Filter /Standard /V 2 /R 3 /Length 56" + keys + " >>", S::spEncrypted, 56, 3, 2, A::eaRC4, true,
       true},
      {"<< /Filter /Standard /V 4 /R 4" + keys + stdCF + "/CFM /AESV2 >> >> >>", S::spEncrypted, 16, 4, 4,
       A::eaAES, true, true},
      {"<< /Filter /Standard /V 4 /R 4 /EncryptMetadata false" + keys + stdCF +
           "/CFM /AESV2 /Length 16 >> >> >>",
       S::spEncrypted, 16, 4, 4, A::eaAES, true, false},
      {"<< /Filter /Standard /V 4 /R 4" + keys + stdCF + "/CFM /V2 >> >> >>", S::spEncrypted, 40, 4, 4,
       A::eaRC4, true, true},
      {"<< /Filter /Standard /V 4 /R 4" + keys +
           " /StrF /StdCF /StmF /Identity /CF << /StdCF << /CFM /AESV2 >> >> >>",
       S::spUnknownEncryption, 0, 0, 0, A::eaRC4, false, true},
      {"<< /Filter /Standard /V 4 /R 4" + keys + stdCF + "/CFM /None >> >> >>", S::spUnknownEncryption, 0, 0,
       0, A::eaRC4, false, true},
      {"<< /Filter /Standard /V 5 /R 6" + keys + " /OE (oe) /UE (ue) /Perms (perms)" + stdCF +
           "/CFM /AESV3 /Length 256 >> >> >>",
       S::spEncrypted, 32, 6, 5, A::eaAES, true, true},
      {"<< /Filter /Standard /V 5 /R 5" + keys + stdCF + "/CFM /AESV3 >> >> >>", S::spEncrypted, 32, 5, 5,
       A::eaAES, true, true},
      {"<< /Filter /Standard /V 5 /R 6" + keys +
           " /OE (oe) /StrF /Identity /StmF /Identity /EFF /StdCF /CF << /StdCF << /CFM /AESV3 >> >> >>",
       S::spEncrypted, 32, 6, 5, A::eaAES, true, true},
      {"<< /Filter /Standard /V 3 /R 3" + keys + " >>", S::spUnknownEncryption, 0, 0, 0, A::eaRC4, false,
       true},
      {"<< /Filter /Standard /V 0 /R 2" + keys + " >>", S::spUnknownEncryption, 0, 0, 0, A::eaRC4, false,
       true},
      {"<< /Filter /Other /V 2 /R 3" + keys + " >>", S::spUnknownEncryption, 0, 0, 0, A::eaRC4, false, true},
      {"<< /Filter /Standard /V 2 0 R /R 3" + keys + " >>", S::spUnknownEncryption, 0, 0, 0, A::eaRC4, false,
       true},
  };
  // Each case gets a fresh file and reader. The view is built with an empty password and without
  // reading the basics.
  for (const Case& c : cases) {
    Opened file(WithEncrypt(c.dictionary));
    ASSERT_EQ(file.reader->ErrorCode(), TDizazPDFErrorCode::ecNone);
    TDizazPDFInfo info(*file.reader, "", false);
    const TDizazPDFEncryption& e = info.Encryption();
    EXPECT_EQ(info.Encrypted(), c.state) << c.dictionary;
    EXPECT_EQ(e.Length, c.length) << c.dictionary;
    EXPECT_EQ(e.R, c.r) << c.dictionary;
    EXPECT_EQ(e.V, c.v) << c.dictionary;
    EXPECT_EQ(e.Algorithm, c.algorithm) << c.dictionary;
    EXPECT_EQ(e.EncryptMetadata, c.encryptMetadata) << c.dictionary;
    EXPECT_EQ(e.O, c.keysTaken ? "owner" : "") << c.dictionary;
    EXPECT_EQ(e.U, c.keysTaken ? "user" : "") << c.dictionary;
    // The permission word is kept unsigned, so -3904 is expected as its 32-bit pattern.
    EXPECT_EQ(e.P, c.keysTaken ? static_cast<uint32_t>(-3904) : 0u) << c.dictionary;
    // /OE is expected only in the V 5, R 6 rows; the V 5, R 5 row has no /OE, so it expects an
    // empty string.
    EXPECT_EQ(e.OE, c.v == 5 && c.r == 6 ? "oe" : "") << c.dictionary;
    // SecurityInfo(0) answers "0" for an unprotected file, "1" for an accepted /Encrypt, and "9"
    // for one that is not accepted.
    const std::string expectedInfo = c.state == S::spDecrypted ? "0" : c.state == S::spEncrypted ? "1" : "9";
    EXPECT_EQ(info.SecurityInfo(0), expectedInfo) << c.dictionary;
    // A rejected /Encrypt is still kept as the view's encryption dictionary; only an unprotected
    // file has none.
    EXPECT_EQ(info.EncryptDict() != nullptr, c.state != S::spDecrypted);
    // Strings of a protected file read empty without a password that passed; an unaccepted
    // /Encrypt reads them as stored.
    info.GetBasic();
    // GetBasic comes first, so the information dictionary is known when the title is asked for.
    EXPECT_EQ(Utf8FromWide(info.GetInfoValue("Title")), c.state == S::spEncrypted ? "" : "plain title");
  }
  // /P written unsigned means the same word.
  Opened positive(WithEncrypt("<< /Filter /Standard /V 2 /R 3 /P 4294963392 >>"));
  // 4294963392 is 2^32 - 3904, the same bit pattern as -3904.
  EXPECT_EQ(TDizazPDFInfo(*positive.reader, "", false).Encryption().P, static_cast<uint32_t>(-3904));
  // An /Encrypt naming a missing object, or a stream, is a handler the engine does not know.
  for (const std::string& trailer : {std::string("/Encrypt 9 0 R"), std::string("/Encrypt 4 0 R")}) {
    // Object 9 does not exist, and object 4 is the information dictionary, which has no /Filter;
    // both give "9".
    Opened hostile(WithEncrypt("", trailer));
    EXPECT_EQ(TDizazPDFInfo(*hostile.reader, "", false).SecurityInfo(0), "9") << trailer;
  }
  // Object 3 is written as a stream here, so the view treats the /Encrypt as unknown.
  Opened stream(WithEncrypt("<< /Filter /Standard /V 1 /R 2 /Length 0 >>\nstream\n\nendstream"));
  EXPECT_EQ(TDizazPDFInfo(*stream.reader, "", false).SecurityInfo(0), "9");
  // A direct /Encrypt dictionary in the trailer counts as well.
  Opened direct(WithEncrypt("", "/Encrypt << /Filter /Standard /V 1 /R 2 >>"));
  // An empty dictionary argument writes no object 3, and the trailer text differs from the
  // default, so it is kept as given.
  EXPECT_EQ(TDizazPDFInfo(*direct.reader, "", false).SecurityInfo(0), "1");
}

// Without encryption, each item number has a fixed answer. Items 4 and 9 give the same answer, and
// so do 10 and -1, so items outside the listed ones share an answer too.
TEST(TDizazPDFInfo, SecurityAnswersWithoutEncryption) {
  Opened file(WithEncrypt(""));
  TDizazPDFInfo info(*file.reader, "", false);
  const std::vector<std::pair<int, std::string>> answers = {{0, "0"}, {1, "2"}, {2, "2"},   {3, "4"},
                                                            {4, "6"}, {9, "6"}, {10, "11"}, {-1, "11"}};
  for (const auto& [item, answer] : answers) EXPECT_EQ(info.SecurityInfo(item), answer) << item;
  // Under a handler that is not accepted, every item tried answers "9", whatever the item.
  Opened unknown(WithEncrypt("<< /Filter /Other >>"));
  TDizazPDFInfo unknownInfo(*unknown.reader, "", false);
  for (int item : {0, 3, 12}) EXPECT_EQ(unknownInfo.SecurityInfo(item), "9");
}

// Real protected files: the view must say protected exactly where qpdf does, with qpdf's R and P.
TEST(TDizazPDFInfo, CorpusEncryptedFilesSayProtected) {
  // The test is skipped unless both the qpdf tool and the corpus are available.
  REQUIRE_TOOL("qpdf");
  REQUIRE_CORPUS();
  const auto folder = testenv::CorpusDir() / "qpdf-qtest";
  int seen = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    // `rfind(..., 0)` checks only position 0, so it is a prefix test for `enc-`.
    if (name.rfind("enc-", 0) != 0 || item.path().extension() != ".pdf") continue;
    ++seen;
    const auto shown = testenv::RunCommand({"qpdf", "--show-encryption", item.path().string()});
    TZentaPDFWideFileStream stream(WideFromPath(item.path()), 0x20);
    TDizazPDFReader reader(stream);
    ASSERT_EQ(reader.ErrorCode(), TDizazPDFErrorCode::ecNone) << name;
    TDizazPDFInfo info(reader, "", false);
    // Files that qpdf reports as unprotected must read as unprotected and answer "0".
    if (shown.output.find("File is not encrypted") != std::string::npos) {
      EXPECT_EQ(info.Encrypted(), TDizazPDFEncrypted::spDecrypted) << name;
      EXPECT_EQ(info.SecurityInfo(0), "0") << name;
      continue;
    }
    EXPECT_EQ(info.Encrypted(), TDizazPDFEncrypted::spEncrypted) << name;
    EXPECT_EQ(info.SecurityInfo(0), "1") << name;
    // R and P are read as the integers that follow `R = ` and `P = ` in qpdf's text; `stoi` stops
    // at the first character that is not part of the number.
    const size_t r = shown.output.find("R = ");
    const size_t p = shown.output.find("P = ");
    ASSERT_TRUE(r != std::string::npos && p != std::string::npos) << shown.output;
    EXPECT_EQ(info.Encryption().R, std::stoi(shown.output.substr(r + 4))) << name;
    // The stored word is cast to signed, so a negative P printed by qpdf matches it.
    EXPECT_EQ(static_cast<int32_t>(info.Encryption().P), std::stoi(shown.output.substr(p + 4))) << name;
    EXPECT_FALSE(info.Encryption().U.empty()) << name;
    // Any AES method in qpdf's output must match the AES algorithm, and AESv3 must also give a
    // 32-byte key length.
    const bool aes = shown.output.find("method: AESv") != std::string::npos;
    EXPECT_EQ(info.Encryption().Algorithm == TDizazPDFEncryptionAlgorithm::eaAES, aes) << name;
    if (shown.output.find("method: AESv3") != std::string::npos) {
      EXPECT_EQ(info.Encryption().Length, 32) << name;
    }
  }
  // At least one file must be seen, so an empty or mismatched folder cannot pass without checking
  // anything.
  EXPECT_GT(seen, 0);
}

// A file with information values, a form with several kinds of fields, usage rights and metadata.
std::string FormFile(bool withForm) {
  TestPdf pdf;
  pdf.Object(1, std::string("<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /Perms << /UR3 7 0 R >>") +
                    (withForm ? " /AcroForm << /Fields 9 0 R >>" : "") + " >>");
  pdf.Object(2, "<< /Type /Pages /Kids [] /Count 5 0 R >>");
  pdf.Object(
      3,
      "<< /Title (Report) /Author 4 0 R /Subject <FEFF00C400DF> /Keywords 42 /Creator <EFBBBF4772C3BC> >>");
  pdf.Object(4, "(Own Object)");
  pdf.Object(5, "3");
  pdf.Object(6, "<< /Type /Metadata /Subtype /XML /Length 11 >>\nstream\n<x:xmpmeta>\nendstream");
  pdf.Object(7, "<< /Name (Usage Rights) >>");
  pdf.Object(9, "[10 0 R 11 0 R 12 0 R 13 0 R 15 0 R (not a reference) 99 0 R]");
  // Only fields of type /Sig without a /V count as blank. So 11, which is signed, and 12, a text
  // field, are left out.
  pdf.Object(10, "<< /FT /Sig /T (Sig1) >>");                                       // unsigned
  pdf.Object(11, "<< /FT /Sig /T (Signed) /V 20 0 R >>");                           // signed
  pdf.Object(12, "<< /FT /Tx /T (Text) >>");                                        // not a signature
  pdf.Object(13, "<< /Type /Annot /Subtype /Widget /T (Inner) /Parent 14 0 R >>");  // /FT inherited
  pdf.Object(14, "<< /T (Group) /Kids [13 0 R] /FT /Sig >>");
  pdf.Object(15, "<< /FT /Sig /T (Loop) /Parent 16 0 R >>");
  pdf.Object(16, "<< /T (Back) /Parent 15 0 R >>");
  pdf.Object(20, "<< /Type /Sig >>");
  pdf.StartXRef(pdf.ClassicSection(
      pdf.InUseRows(), "/Size 21 /Root 1 0 R /Info 3 0 R /ID [<0102030405060708090A0B0C0D0E0F10> <00>]"));
  return pdf.bytes;
}

TEST(TDizazPDFInfo, BasicsAndValues) {
  Opened file(FormFile(true));
  // Built with `false`, the view has no page count or catalog until GetBasic is called; the one
  // built with `true` reads them at once.
  TDizazPDFInfo later(*file.reader, "", false);
  EXPECT_EQ(later.PageCount(), 0);  // the basics wait for GetBasic
  EXPECT_EQ(later.RootDict(), nullptr);
  TDizazPDFInfo info(*file.reader, "", true);
  EXPECT_EQ(info.PageCount(), 3);
  EXPECT_EQ(info.FormFieldCount(), 7);
  EXPECT_EQ(info.RootRef()->ObjNum, 1);
  EXPECT_EQ(info.PagesRef()->ObjNum, 2);
  EXPECT_EQ(info.InfoRef()->ObjNum, 3);
  EXPECT_EQ(info.Version(), "1.4");
  EXPECT_EQ(info.FileID(), "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10");

  EXPECT_EQ(Utf8FromWide(info.GetInfoValue("Title")), "Report");
  EXPECT_EQ(Utf8FromWide(info.GetInfoValue("Author")), "Own Object");
  EXPECT_EQ(Utf8FromWide(info.GetInfoValue("Subject")), "\xC3\x84\xC3\x9F");
  EXPECT_EQ(Utf8FromWide(info.GetInfoValue("Keywords")), "");
  EXPECT_EQ(Utf8FromWide(info.GetInfoValue("Creator")),
            "Gr\xC3\xBC");  // UTF-8 behind its mark, as the document reads it
  EXPECT_EQ(Utf8FromWide(info.GetInfoValue("Missing")), "");

  // The list already holds an entry. The call appends the number of blank names ("3") and then the
  // names, keeping what was already there.
  TZentaPDFStringList names;
  names.Add("before");
  info.GetBlankSignatureNames(names);
  ASSERT_EQ(names.Count(), 5);
  EXPECT_EQ(names.Get(0), "before");
  EXPECT_EQ(names.Get(1), "3");
  EXPECT_EQ(names.Get(2), "Sig1");
  EXPECT_EQ(names.Get(3), "Group.Inner");
  EXPECT_EQ(names.Get(4), "Back.Loop");  // the /Parent loop ends the walk

  EXPECT_TRUE(info.ContainsUsageRights());
  EXPECT_EQ(Utf8FromWide(info.GetUsageRightsName()), "Usage Rights");
  EXPECT_EQ(info.GetMetadata(), "<x:xmpmeta>");

  Opened plain(FormFile(false));
  TDizazPDFInfo noForm(*plain.reader, "", true);
  TZentaPDFStringList none;
  noForm.GetBlankSignatureNames(none);
  // Without a form, the call appends only the count, "0".
  ASSERT_EQ(none.Count(), 1);
  EXPECT_EQ(none.Get(0), "0");
}

// The identifier is read from the trailer's /ID, which is written only when FixTrailer runs, so it
// is empty before that call.
TEST(TDizazPDFInfo, FileIdentifierFollowsTheRewriteTrailer) {
  Opened file(WithEncrypt(""));
  {
    TDizazPDFInfo info(*file.reader, "", false);
    EXPECT_EQ(info.FileID(), "");
    file.reader->FixTrailer();  // creates the /ID
    EXPECT_EQ(info.FileID().size(), 16u);
    auto* ids = PDFCast<TPDFArray>(file.reader->TrailerDict()->FindValueByKeyName("ID", false));
    EXPECT_EQ(info.FileID(), PDFCast<TPDFString>(ids->GetItem(0))->AsString());
  }
  // A newer view takes the event over; the older one, gone, is never called (the sanitizer
  // build would see a call into freed memory).
  auto older = std::make_unique<TDizazPDFInfo>(*file.reader, "", false);
  TDizazPDFInfo newer(*file.reader, "", false);
  older.reset();
  // /ID is removed first, so the second FixTrailer call writes a new one and the event fires
  // again.
  file.reader->TrailerDict()->DeleteEntryByKeyName("ID");
  file.reader->FixTrailer();
  auto* ids = PDFCast<TPDFArray>(file.reader->TrailerDict()->FindValueByKeyName("ID", false));
  EXPECT_EQ(newer.FileID(), PDFCast<TPDFString>(ids->GetItem(0))->AsString());
}

// Each /Count is hostile: one past the 32-bit maximum, negative, a reference to a dictionary, or a
// string. /Fields names the pages dictionary rather than an array, so no fields are expected.
TEST(TDizazPDFInfo, HostileCounts) {
  for (const std::string count : {"2147483648", "-5", "3 0 R", "(x)"}) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields 2 0 R >> >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count " + count + " >>");
    pdf.Object(3, "<< /Count 3 0 R >>");
    pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 4 /Root 1 0 R"));
    Opened file(pdf.bytes);
    TDizazPDFInfo info(*file.reader, "", true);
    // The page count may differ from case to case, but it must never go negative.
    EXPECT_GE(info.PageCount(), 0) << count;
    EXPECT_EQ(info.FormFieldCount(), 0) << count;
  }
}

}  // namespace
}  // namespace zenta
