// The plain copies the joins and splits take: a plain input is used as it is (nothing written),
// a protected one is copied without its protection through the wrapper.
#include "app/core/DecryptedCopy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/wrapper/TPDFLibrary.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

TEST(DecryptedCopyTest, OnlyProtectedInputsAreCopied) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "Plain", .pages = 2}, dir / "plain.pdf");
  // Produces a protected copy with user password "user", owner password "owner" and a 256-bit key.
  pdforacle::RunExpecting({"qpdf", "--encrypt", "user", "owner", "256", "--", (dir / "plain.pdf").string(),
                           (dir / "locked.pdf").string()},
                          {0});
  // A file with a PDF name but no PDF contents, expected to be Unreadable, like a missing path.
  testenv::WriteFile(dir / "text.pdf", "not a PDF file");
  fs::create_directories(dir / "copies");
  struct Case {
    const char* file;
    const char* password;
    DecryptOutcome outcome;
  };
  // A plain file is Plain whatever password is given; either the user or the owner password
  // decrypts a locked file.
  const Case cases[] = {
      {"plain.pdf", "", DecryptOutcome::Plain},
      {"plain.pdf", "anything", DecryptOutcome::Plain},
      {"locked.pdf", "user", DecryptOutcome::Decrypted},
      {"locked.pdf", "owner", DecryptOutcome::Decrypted},
      {"locked.pdf", "wrong", DecryptOutcome::WrongPassword},
      {"text.pdf", "", DecryptOutcome::Unreadable},
      {"missing.pdf", "", DecryptOutcome::Unreadable},
  };
  TPDFLibrary library;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.password);
    const DecryptResult result =
        DecryptToFolder(library, (dir / c.file).string(), c.password, (dir / "copies").string());
    EXPECT_EQ(result.outcome, c.outcome);
    // Every outcome other than Decrypted must leave the copies folder empty, since nothing is
    // written for it.
    if (c.outcome != DecryptOutcome::Decrypted) {
      EXPECT_TRUE(fs::is_empty(dir / "copies"));
      continue;
    }
    EXPECT_EQ(fs::path(result.copy).parent_path(), dir / "copies");
    EXPECT_TRUE(pdforacle::QpdfCheck(result.copy).ok);
    // The decrypted copy must hold the same page texts as the plain file it was made from.
    EXPECT_EQ(pdforacle::PageTexts(result.copy), pdforacle::PageTexts(dir / "plain.pdf"));
    // The copy is removed so that the emptiness check of later cases holds.
    fs::remove(result.copy);
  }
  // The query behind it reads the index alone.
  EXPECT_EQ(TPDFLibrary::FileProtection((dir / "locked.pdf").u16string()), TFileProtection::Protected);
  EXPECT_EQ(TPDFLibrary::FileProtection((dir / "plain.pdf").u16string()), TFileProtection::Plain);
}

}  // namespace
}  // namespace folivane
