/*
 * Test helpers for protected files: they drive qpdf to encrypt, decrypt, report on encryption and
 * extract attachments, compare pages rendered by the oracles, and build an encrypted copy with the
 * engine's own reader, security handler and writer instead of qpdf. ShowEncryption reads qpdf's
 * text answer line by line through LineValue, and QpdfAttachments runs qpdf once to list
 * attachments and again for each one. The qpdf runs accept exit code 3 as well as 0, since qpdf
 * exits 3 when it finishes with warnings.
 */
#include "tests/support/ProtectedFiles.h"

#include <gtest/gtest.h>

#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TStream.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace protectedfiles {

namespace fs = std::filesystem;

// Lower-case hex, two digits per byte with the high nibble first: the byte 0xA5 gives "a5", and
// empty input gives an empty string. Iterating as unsigned char keeps bytes above 0x7F from
// shifting in sign bits.
std::string Hex(const std::string& Bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : Bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

// The rest of the first line that starts with Prefix, without its newline, or empty when no line
// does. For "R = 4\nP = -4\n" and "P = " it returns "-4". Only line starts are compared.
std::string LineValue(const std::string& Text, const std::string& Prefix) {
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    if (Text.compare(start, Prefix.size(), Prefix) == 0)
      return Text.substr(start + Prefix.size(), end - start - Prefix.size());
    // On the last line end is Text.size(), so start passes the end and the loop stops.
    start = end + 1;
  }
  return {};
}

QpdfView ShowEncryption(const fs::path& File, const std::string& Password, bool HexBytes) {
  std::vector<std::string> argv{"qpdf", "--show-encryption", "--show-encryption-key"};
  // Hex bytes are exactly those bytes: qpdf tries no other encodings of them.
  if (HexBytes) argv.insert(argv.end(), {"--password-mode=hex-bytes", "--suppress-password-recovery"});
  // The password is always passed, even when empty.
  argv.push_back("--password=" + Password);
  argv.push_back(File.string());
  const auto run = pdforacle::RunTool(argv);
  QpdfView view;
  // Both streams are searched, because qpdf may report a bad password on its error output.
  view.output = run.out + run.err;
  // qpdf exits 3 when it read the file with warnings (a protected file without /ID).
  view.accepted = (run.exitCode == 0 || run.exitCode == 3) &&
                  view.output.find("Incorrect password") == std::string::npos &&
                  view.output.find("invalid password") == std::string::npos;
  // These fields come from standard output alone; r, p and key stay empty when qpdf prints no such
  // line.
  view.encrypted = run.out.find("File is not encrypted") == std::string::npos;
  view.owner = run.out.find("Supplied password is owner password") != std::string::npos;
  view.r = LineValue(run.out, "R = ");
  view.p = LineValue(run.out, "P = ");
  view.key = LineValue(run.out, "Encryption key = ");
  return view;
}

void Protect(const fs::path& In, const fs::path& Out, const std::string& User, const std::string& Owner,
             const std::vector<std::string>& Options) {
  // Object-stream options go before --encrypt and all others after the two passwords, because qpdf
  // reads what follows --encrypt (key length first, then encryption options) as encryption
  // arguments up to "--".
  std::vector<std::string> argv{"qpdf", "--allow-weak-crypto"};
  for (const std::string& option : Options)
    if (option.starts_with("--object-streams")) argv.push_back(option);
  argv.insert(argv.end(), {"--encrypt", User, Owner});
  for (const std::string& option : Options)
    if (!option.starts_with("--object-streams")) argv.push_back(option);
  argv.insert(argv.end(), {"--", In.string(), Out.string()});
  // Throws OracleError with qpdf's messages unless it exits 0 or 3.
  pdforacle::RunExpecting(argv, {0, 3});
}

fs::path Decrypted(const fs::path& File, const std::string& Password, const fs::path& Out) {
  pdforacle::RunExpecting({"qpdf", "--decrypt", "--password=" + Password, File.string(), Out.string()},
                          {0, 3});
  return Out;
}

std::vector<std::pair<std::string, std::string>> QpdfAttachments(const fs::path& File,
                                                                 const std::string& Password) {
  const std::string password = "--password=" + Password;
  const auto listed =
      pdforacle::RunExpecting({"qpdf", password, "--list-attachments", File.string()}, {0, 3});
  // One line per attachment: "name -> number,generation".
  std::vector<std::pair<std::string, std::string>> attachments;
  size_t start = 0;
  while (start < listed.out.size()) {
    size_t end = listed.out.find('\n', start);
    if (end == std::string::npos) end = listed.out.size();
    // Lines without " -> " are skipped; the attachment name is everything before the first arrow.
    const std::string line = listed.out.substr(start, end - start);
    if (const size_t arrow = line.find(" -> "); arrow != std::string::npos) {
      const std::string name = line.substr(0, arrow);
      attachments.emplace_back(
          name,
          pdforacle::RunExpecting({"qpdf", password, "--show-attachment=" + name, File.string()}, {0, 3})
              .out);
    }
    start = end + 1;
  }
  return attachments;
}

// An empty Pages means every page of Source in order. Page i + 1 of Plain must render exactly like
// page Pages[i] of Source, and a page-count mismatch stops the check before any rendering.
void ExpectSamePages(const fs::path& Source, const fs::path& Plain, const std::vector<int>& Pages) {
  std::vector<int> pages = Pages;
  if (pages.empty())
    for (int page = 1; page <= pdforacle::PageCount(Source); ++page) pages.push_back(page);
  ASSERT_EQ(pdforacle::PageCount(Plain), static_cast<int>(pages.size()));
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_TRUE(pdforacle::SamePage(Source, pages[i], Plain, static_cast<int>(i) + 1)) << "page " << i + 1;
}

// Each row names a case, gives user and owner passwords, and the arguments Protect puts after the
// passwords, key length first. The last row uses an empty user password.
const std::vector<QpdfVariant>& QpdfVariants() {
  static const std::vector<QpdfVariant> variants = {
      {"R2", "user", "owner", {"40"}},
      {"R3", "user", "owner", {"128", "--use-aes=n"}},
      {"V4 RC4", "user", "owner", {"128", "--use-aes=n", "--force-V4"}},
      {"R4 AESV2 object streams clear metadata",
       "user",
       "owner",
       {"128", "--use-aes=y", "--cleartext-metadata", "--object-streams=generate"}},
      {"R5", "user", "owner", {"256", "--force-R5"}},
      {"R6 empty user object streams", "", "owner", {"256", "--object-streams=generate"}},
  };
  return variants;
}

// Owner password "owner" and user password "user", with the listed permissions. An empty FileID0
// leaves the output without /ID.
void ProtectWithoutQpdf(const fs::path& In, const fs::path& Out, zenta::TPDFEncryptionStrength Strength,
                        const std::string& FileID0) {
  using namespace zenta;
  const std::string bytes = testenv::ReadFile(In);
  TMemoryStream input(bytes);
  TDizazPDFReader reader(input);
  ASSERT_EQ(reader.ErrorCode(), TDizazPDFErrorCode::ecNone);
  TPDFSecurityHandler security;
  security.SetFileID(FileID0);
  using enum TPDFPermission;
  using enum TPDFExtraPermission;
  ASSERT_TRUE(security.Encrypt("owner", "user", Strength, {ppCanPrint, ppCanCopy, ppCanChange, ppCanAddNotes},
                               {ppCanFillFields, ppCanCopyAccess, ppCanAssemble, ppCanPrintFull}));
  // The encryption dictionary is numbered one past reader.ObjectCount().
  const int32_t encryptNum = reader.ObjectCount() + 1;
  security.SetDictionaryObjNum(encryptNum);

  TMemoryStream output;
  TDizazPDFWriter writer(output);
  writer.New("1.6");
  for (int32_t number : reader.UsedObjectNumbers()) {
    // Each object is parsed into an arena that lives for one iteration only.
    TPDFStructure arena;
    TPDFObject* object = reader.GetObject(number, &arena);
    ASSERT_NE(object, nullptr) << number;
    // The object key depends on the object's number and generation, so it is encrypted under the
    // number the writer gives it in the new file.
    security.EncryptObject(*object, writer.FileNumber(number), reader.GetGenNum(number));
    writer.AddObject(number, reader.GetGenNum(number), object->Output());
  }
  TPDFStructure& arena = reader.ReaderStructure();
  // The encryption dictionary is written without passing through EncryptObject, as its strings
  // must stay unencrypted.
  writer.AddObject(encryptNum, 0, security.NewEncryptionDictionary(arena)->Output());
  TPDFDictionary* trailer = reader.TrailerDict();
  // The new file has a single cross-reference section, so links to earlier ones go, and the old
  // /ID is replaced by one built from FileID0, both elements the same hex string.
  for (const char* key : {"Prev", "XRefStm", "ID"}) trailer->DeleteEntryByKeyName(key);
  if (!FileID0.empty())
    trailer->Add("ID", arena.NewArray({arena.NewString(FileID0, TPDFStringMode::smHex),
                                       arena.NewString(FileID0, TPDFStringMode::smHex)}));
  trailer->Add("Encrypt", arena.NewIndirectRef(encryptNum, 0));
  writer.AddTrailer(trailer, 0);
  testenv::WriteFile(Out, output.Data());
}

}  // namespace protectedfiles
