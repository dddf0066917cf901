// Protected files made by qpdf from our fixtures, and the protected files of the corpus, read at
// the security handler's level: the /Encrypt dictionary and /ID come from the direct-access
// reader, everything else from the handler, and qpdf says what the answers must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/security/SecurityTestSupport.h"
#include "tests/support/PdfFixtures.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using sectest::Hex;

// With no owner password, ExpectReadsAsQpdf asks qpdf nothing as owner and skips every owner
// check.
struct ProtectedFile {
  std::string label;
  fs::path file;
  std::string user;
  std::optional<std::string> owner;  // when known
};

// Every string and every stream's data of up to MaxObjects objects outside object streams, as
// the handler decrypts them, equal qpdf's.
void ExpectDecryptedAsQpdf(const ProtectedFile& Protected, sectest::OpenedFile& Opened,
                           const TPDFSecurityHandler& Handler, size_t MaxObjects) {
  // Counts the objects actually compared, which stops the loop at MaxObjects.
  size_t compared = 0;
  for (int32_t number : Opened.reader.UsedObjectNumbers()) {
    if (compared == MaxObjects) break;
    // Skips the encryption dictionary's own object, which is stored unencrypted, and the objects
    // IsCompact reports.
    if (number == Handler.Encryption().DictionaryObjNum || Opened.reader.IsCompact(number)) continue;
    // A fresh arena per object keeps each parsed object independent of the one before.
    TPDFStructure arena;
    TPDFObject* object = Opened.reader.GetObject(number, &arena);
    auto* stream = PDFCast<TPDFStream>(object);
    // Streams that IsNeverEncrypted reports for this record are left out, as are numbers that
    // parse to nothing.
    if (object == nullptr || (stream != nullptr && IsNeverEncrypted(Handler.Encryption(), *stream))) continue;
    const int32_t generation = Opened.reader.GetGenNum(number);
    // Decrypts in place; the object and generation numbers take part in the per-object key.
    Handler.DecryptObject(*object, number, generation);
    SCOPED_TRACE("object " + std::to_string(number));
    const std::string id = std::to_string(number) + "," + std::to_string(generation);
    const std::string password = "--password=" + Protected.user;
    // Exit codes 0 and 3 are both accepted from qpdf.
    const auto shown =
        pdforacle::RunExpecting({"qpdf", password, "--show-object=" + id, Protected.file.string()}, {0, 3});
    TPDFStructure qpdfArena;
    std::vector<std::string> expected, actual;
    // qpdf's text of the object is parsed and its strings gathered in the same depth-first order,
    // so the two vectors line up position by position.
    sectest::CollectStrings(qpdfArena.Decode(shown.out), expected);
    sectest::CollectStrings(object, actual);
    EXPECT_EQ(actual, expected);
    if (stream != nullptr) {
      // With --raw-stream-data qpdf prints the stream's data decrypted but not decoded, which the
      // handler's decrypted bytes must equal exactly.
      const auto raw = pdforacle::RunExpecting(
          {"qpdf", password, "--show-object=" + id, "--raw-stream-data", Protected.file.string()}, {0, 3});
      EXPECT_TRUE(stream->Stream() == raw.out)
          << "stream data differ: " << stream->Stream().size() << " bytes, qpdf " << raw.out.size();
    }
    ++compared;
  }
  // At least one object must be compared, so a file in which every object is skipped fails.
  EXPECT_GT(compared, 0u);
}

// Both passwords pass with qpdf's key in both variants, the owner check finds qpdf's user
// password, a wrong one fails, and objects decrypt as qpdf decrypts them.
void ExpectReadsAsQpdf(const ProtectedFile& Protected, size_t MaxObjects = 6) {
  SCOPED_TRACE(Protected.label);
  sectest::OpenedFile opened(Protected.file);
  ASSERT_NE(opened.reader.TrailerDict(), nullptr);
  // qpdf's answers as user give the expected R, P and key for both variants.
  const sectest::QpdfEncryption asUser = sectest::ShowEncryption(Protected.file, Protected.user);
  ASSERT_TRUE(asUser.passwordAccepted);
  std::optional<sectest::QpdfEncryption> asOwner;
  if (Protected.owner) asOwner = sectest::ShowEncryption(Protected.file, *Protected.owner);

  for (const TPDFSecurityVariant& variant : {DocumentSecurity, DirectAccessSecurity}) {
    TPDFSecurityHandler handler(variant);
    // Takes /Encrypt and /ID from the trailer the direct-access reader parsed.
    handler.ExtractEncryption(*opened.reader.TrailerDict());
    ASSERT_EQ(handler.Encrypted(), TPDFEncrypted::peEncrypted);
    EXPECT_EQ(std::to_string(handler.Encryption().R), asUser.r);
    // P is shown as a signed number, so 0xFFFFFFFC must read as -4.
    EXPECT_EQ(std::to_string(static_cast<int32_t>(handler.Encryption().P)), asUser.p);
    ASSERT_TRUE(handler.TryPassword(Protected.user));
    EXPECT_EQ(Hex(handler.IndObjEncKey()), asUser.key);

    if (asOwner) {
      ASSERT_TRUE(asOwner->passwordAccepted);
      EXPECT_TRUE(handler.CheckOwnerPassword(*Protected.owner));
      ASSERT_TRUE(handler.TryPassword(*Protected.owner));
      // With equal passwords, as in "R6 same passwords", TryPassword reports a user match, so the
      // owner flag is expected only when the two differ.
      EXPECT_EQ(handler.IsOwnerPassword(), *Protected.owner != Protected.user);
      EXPECT_EQ(Hex(handler.IndObjEncKey()), asOwner->key);
      // Only revisions up to 4 recover the user password from /O.
      if (handler.Encryption().R <= 4) {
        EXPECT_EQ(handler.UserPassword(), asOwner->userPassword);
      }
    }

    EXPECT_FALSE(handler.TryPassword(Protected.user + "-wrong"));
    EXPECT_FALSE(handler.IsUserPassword() || handler.IsOwnerPassword());
    // For the variant whose failed password keeps the key, the decryption comparison is skipped.
    if (variant.FailedPasswordKeepsKey) continue;
    EXPECT_FALSE(handler.CanDecrypt());
    // The wrong password dropped the key, so the user password must pass again before objects can
    // be decrypted.
    ASSERT_TRUE(handler.TryPassword(Protected.user));
    ExpectDecryptedAsQpdf(Protected, opened, handler, MaxObjects);
  }
}

// Example: {"128", "--use-aes=y", "--object-streams=generate"} gives qpdf --allow-weak-crypto
// --object-streams=generate --encrypt user owner 128 --use-aes=y -- in out.
void Encrypt(const fs::path& In, const fs::path& Out, const std::string& User, const std::string& Owner,
             const std::vector<std::string>& Options) {
  // Options of the output go before the encryption options, which end at "--".
  std::vector<std::string> argv{"qpdf", "--allow-weak-crypto"};
  for (const std::string& option : Options)
    if (option.starts_with("--object-streams")) argv.push_back(option);
  argv.insert(argv.end(), {"--encrypt", User, Owner});
  for (const std::string& option : Options)
    if (!option.starts_with("--object-streams")) argv.push_back(option);
  argv.insert(argv.end(), {"--", In.string(), Out.string()});
  // qpdf's result is not inspected beyond its exit code, which must be 0 or 3.
  pdforacle::RunExpecting(argv, {0, 3});
}

TEST(QpdfReadMatrix, FilesQpdfProtects) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  // Three compressed pages, two outlines and a title, so the output has both strings and streams
  // to compare.
  pdffixture::WritePdf(
      {.name = "Sec", .pages = 3, .outlines = 2, .compress = true, .title = "Protected title"},
      dir / "in.pdf");
  struct Variant {
    std::string label, user, owner;
    std::vector<std::string> options;
  };
  // Covers revisions 2 through 6, RC4 under V4, AES-128, an empty user password, equal passwords,
  // clear-text metadata and object streams.
  const Variant variants[] = {
      {"R2", "user", "owner", {"40"}},
      {"R3", "user", "owner", {"128", "--use-aes=n"}},
      {"R3 empty user", "", "owner", {"128", "--use-aes=n"}},
      {"V4 RC4", "user", "owner", {"128", "--use-aes=n", "--force-V4"}},
      {"R4 AESV2", "user", "owner", {"128", "--use-aes=y"}},
      {"R4 AESV2 clear metadata, object streams",
       "user",
       "owner",
       {"128", "--use-aes=y", "--cleartext-metadata", "--object-streams=generate"}},
      {"R5", "user", "owner", {"256", "--force-R5"}},
      {"R6", "user", "owner", {"256"}},
      {"R6 empty user, object streams", "", "owner", {"256", "--object-streams=generate"}},
      {"R6 same passwords", "same", "same", {"256"}},
  };
  for (const Variant& v : variants) {
    const fs::path out = dir / (v.label + ".pdf");
    Encrypt(dir / "in.pdf", out, v.user, v.owner, v.options);
    // Every variant here passes its owner password, so the owner checks always run.
    ExpectReadsAsQpdf({v.label, out, v.user, v.owner});
  }
}

// The user and owner passwords that an enc-* file's name gives ("U=view,O=master"; no U= means
// the empty user password).
ProtectedFile FromName(const fs::path& File) {
  // The label is the whole file name, the user password starts empty and the owner password
  // unknown, until parts of the name say otherwise.
  ProtectedFile result{File.filename().string(), File, "", std::nullopt};
  std::string stem = File.stem().string();
  size_t start = 0;
  // Splits the stem at commas; the <= lets the part after the last comma be read, and start then
  // passes stem.size() and ends the loop. Example:
  // "enc-XI-R6,V5,U=attachment,encrypted-attachments" gives user "attachment" and no owner.
  while (start <= stem.size()) {
    const size_t end = std::min(stem.find(',', start), stem.size());
    const std::string part = stem.substr(start, end - start);
    if (part.starts_with("U=")) result.user = part.substr(2);
    if (part.starts_with("O=")) result.owner = part.substr(2);
    start = end + 1;
  }
  return result;
}

TEST(QpdfReadMatrix, CorpusFiles) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_CORPUS();
  const fs::path folder = testenv::CorpusDir() / "qpdf-qtest";
  std::vector<ProtectedFile> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Takes names starting with "V4", and "enc-" names that contain neither "base" nor
    // "long-password".
    const bool protectedName =
        name.starts_with("V4") || (name.starts_with("enc-") && name.find("base") == std::string::npos &&
                                   name.find("long-password") == std::string::npos);
    if (protectedName) files.push_back(FromName(entry.path()));
  }
  // These two files are taken with the empty user password and no owner password.
  files.push_back({"metadata-crypt-filter.pdf", folder / "metadata-crypt-filter.pdf", "", std::nullopt});
  files.push_back({"encrypted-positive-P.pdf", folder / "encrypted-positive-P.pdf", "", std::nullopt});
  // Sorted by label so the files are read in the same order on every run.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
  // Requires at least 18 files, so a corpus folder with files missing shows up as a failure.
  ASSERT_GE(files.size(), 18u);
  for (const ProtectedFile& file : files) ExpectReadsAsQpdf(file, 4);
}

// Only embedded files protected (/StmF and /StrF /Identity, /EFF naming the crypt filter): the
// file opens with qpdf's key in both variants, its attachments decrypt to qpdf's data, and every
// other stream stays as stored.
TEST(QpdfReadMatrix, OnlyEmbeddedFilesProtected) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  const fs::path file =
      testenv::CorpusDir() / "qpdf-qtest" / "enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf";
  sectest::OpenedFile opened(file);
  ASSERT_NE(opened.reader.TrailerDict(), nullptr);
  // "attachment1.txt -> 60,0": the object of each attachment.
  const auto listed =
      pdforacle::RunExpecting({"qpdf", "--password=attachment", "--list-attachments", file.string()}, {0});
  std::vector<int32_t> attachments;
  // std::stoi reads the digits after each "-> " and stops at the comma before the generation.
  for (size_t at = listed.out.find("-> "); at != std::string::npos; at = listed.out.find("-> ", at + 1))
    attachments.push_back(std::stoi(listed.out.substr(at + 3)));
  ASSERT_EQ(attachments.size(), 2u) << listed.out;
  const std::string key = sectest::ShowEncryption(file, "attachment").key;
  ASSERT_FALSE(key.empty());

  for (const TPDFSecurityVariant& variant : {DocumentSecurity, DirectAccessSecurity}) {
    TPDFSecurityHandler handler(variant);
    handler.ExtractEncryption(*opened.reader.TrailerDict());
    ASSERT_EQ(handler.Encrypted(), TPDFEncrypted::peEncrypted);
    EXPECT_TRUE(handler.Encryption().EmbeddedFilesOnly);
    EXPECT_FALSE(handler.TryPassword("wrong"));
    ASSERT_TRUE(handler.TryPassword("attachment"));
    EXPECT_EQ(Hex(handler.IndObjEncKey()), key);
    int streams = 0;
    for (int32_t number : opened.reader.UsedObjectNumbers()) {
      if (opened.reader.IsCompact(number)) continue;
      TPDFStructure arena;
      auto* stream = PDFCast<TPDFStream>(opened.reader.GetObject(number, &arena));
      if (stream == nullptr) continue;
      ++streams;
      SCOPED_TRACE("object " + std::to_string(number));
      const std::string stored = stream->Stream();
      // With /StrF /Identity, the strings in every stream dictionary must come out of
      // DecryptObject unchanged.
      std::vector<std::string> strings, stringsAfter;
      sectest::CollectStrings(stream, strings);
      handler.DecryptObject(*stream, number, opened.reader.GetGenNum(number));
      sectest::CollectStrings(stream, stringsAfter);
      EXPECT_EQ(stringsAfter, strings);
      // A stream that is not an attachment must keep its stored bytes, since /StmF is /Identity.
      if (std::find(attachments.begin(), attachments.end(), number) == attachments.end()) {
        EXPECT_TRUE(stream->Stream() == stored);
        continue;
      }
      const auto raw =
          pdforacle::RunExpecting({"qpdf", "--password=attachment", "--show-object=" + std::to_string(number),
                                   "--raw-stream-data", file.string()},
                                  {0});
      EXPECT_TRUE(stream->Stream() == raw.out)
          << stream->Stream().size() << " bytes, qpdf " << raw.out.size();
    }
    // More than four streams must be seen, so a file reading almost none would fail.
    EXPECT_GT(streams, 4);
  }
}

// The V4 file whose crypt filter gives no /Length opens with a 16-byte key (the dictionary's
// /Length 128).
TEST(QpdfReadMatrix, CryptFilterWithoutLengthTakesTheDictionarys) {
  REQUIRE_CORPUS();
  sectest::OpenedFile opened(testenv::CorpusDir() / "qpdf-qtest" / "metadata-crypt-filter.pdf");
  ASSERT_NE(opened.reader.TrailerDict(), nullptr);
  TPDFSecurityHandler handler;
  handler.ExtractEncryption(*opened.reader.TrailerDict());
  ASSERT_TRUE(handler.TryPassword(""));
  // The crypt filter gives no /Length, so the dictionary's /Length 128 sets a 16-byte key.
  EXPECT_EQ(handler.IndObjEncKey().size(), 16u);
  EXPECT_FALSE(handler.Encryption().EncryptMetadata);
}

// An AESV2 crypt filter that says /Length 32 is still AES-128: the file opens with qpdf's key.
TEST(QpdfReadMatrix, AESV2WithCryptFilterLength32StaysAES128) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "L32", .pages = 1}, dir / "in.pdf");
  Encrypt(dir / "in.pdf", dir / "aes.pdf", "user", "owner", {"128", "--use-aes=y"});
  std::string bytes = testenv::ReadFile(dir / "aes.pdf");
  // The replacement is the same 22 bytes long as the text it replaces, so every object offset in
  // the file stays valid.
  const size_t at = bytes.find("/CFM /AESV2 /Length 16");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 22, "/CFM /AESV2 /Length 32");
  testenv::WriteFile(dir / "aes32.pdf", bytes);
  sectest::OpenedFile opened(dir / "aes32.pdf");
  TPDFSecurityHandler handler;
  handler.ExtractEncryption(*opened.reader.TrailerDict());
  EXPECT_EQ(handler.Strength(), TPDFEncryptionStrength::esAES128Bit);
  ASSERT_TRUE(handler.TryPassword("user"));
  // The expected key is qpdf's for the unedited file, so the edited /Length must not change the
  // key.
  EXPECT_EQ(Hex(handler.IndObjEncKey()), sectest::ShowEncryption(dir / "aes.pdf", "user").key);
}

// A 200-character password opens a revision 6 file made with its first 127 characters.
TEST(QpdfReadMatrix, LongPasswordOpensR6FileMadeWithItsFirst127) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "Long", .pages = 1}, dir / "in.pdf");
  std::string password;
  // Cycles through the letters 'a' to 'z', making 200 characters.
  for (int i = 0; i < 200; ++i) password.push_back(static_cast<char>('a' + i % 26));
  Encrypt(dir / "in.pdf", dir / "r6.pdf", password.substr(0, 127), "owner", {"256"});
  sectest::OpenedFile opened(dir / "r6.pdf");
  TPDFSecurityHandler handler;
  handler.ExtractEncryption(*opened.reader.TrailerDict());
  ASSERT_TRUE(handler.TryPassword(password));
  EXPECT_TRUE(handler.IsUserPassword());
  EXPECT_EQ(Hex(handler.IndObjEncKey()),
            sectest::ShowEncryption(dir / "r6.pdf", password.substr(0, 127)).key);
  // One character short of the 127 that were stored, so the password fails.
  EXPECT_FALSE(handler.TryPassword(password.substr(0, 126)));
}

}  // namespace
}  // namespace zenta
