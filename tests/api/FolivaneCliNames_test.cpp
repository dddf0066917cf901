// File names are bytes: a name that is not UTF-8 (a Latin-1 name from an old archive, a stray
// 0xFF) is joined, split into and finished, and every output lands under the exact bytes given.
// Everything happens in a folder whose name is not UTF-8 either, where the runs also write aside,
// stage and keep their plain copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

using pdforacle::PageTexts;

std::vector<std::string> Joined(std::vector<std::string> First, const std::vector<std::string>& Second) {
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

TEST(FolivaneCliNames, JoinsSplitsAndFinishesNamesThatAreNotUtf8) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir scratch;
  const fs::path dir = scratch / "archive\xFF";
  fs::create_directory(dir);
  const fs::path first = dir / "first\xFF.pdf";
  const fs::path second = dir / "R\xE9sum\xE9.pdf";  // Latin-1, protected
  const fs::path secondPlain = scratch / "second.pdf";
  pdffixture::WritePdf({.name = "First", .pages = 3}, first);
  pdffixture::WritePdf({.name = "Second", .pages = 2}, secondPlain);
  protectedfiles::Protect(secondPlain, second, "user", "owner", {"128", "--use-aes=y"});
  const std::vector<std::string> firstTexts = PageTexts(first);
  const std::vector<std::string> secondTexts = PageTexts(secondPlain);
  ASSERT_EQ(firstTexts.size(), 3u);
  ASSERT_EQ(secondTexts.size(), 2u);
  std::set<fs::path> expected{first, second};

  // The join, the protected input through its plain copy.
  const fs::path joined = dir / "joined\xFF\xFE.pdf";
  auto run = clirun::Run({"mergelist", joined.string(), first.string(), "-p", "user", second.string()});
  EXPECT_EQ(run.report, "result 2\nLastErrorCode 0\n") << run.said;
  ASSERT_TRUE(fs::is_regular_file(joined));
  EXPECT_TRUE(pdforacle::QpdfCheck(joined).ok);
  EXPECT_EQ(PageTexts(joined), Joined(firstTexts, secondTexts));
  expected.insert(joined);

  // The split into a pattern holding 0xFF.
  run = clirun::Run({"splitpages", first.string(), (dir / "piece\xFF-%d.pdf").string()});
  EXPECT_EQ(run.report, "result 3\nLastErrorCode 0\n") << run.said;
  for (int page = 1; page <= 3; ++page) {
    const fs::path piece = dir / ("piece\xFF-" + std::to_string(page) + ".pdf");
    SCOPED_TRACE(page);
    ASSERT_TRUE(fs::is_regular_file(piece));
    EXPECT_TRUE(pdforacle::QpdfCheck(piece).ok);
    EXPECT_EQ(PageTexts(piece), std::vector<std::string>{firstTexts[page - 1]});
    expected.insert(piece);
  }

  // Finishing into a new name, and in place through a plain copy that new protection replaces.
  const fs::path finished = dir / "finished\xE9\xFF.pdf";
  run = clirun::Run({"finish", first.string(), finished.string(), "--title", "Finished"});
  EXPECT_EQ(run.report, "result 1\nLastErrorCode 0\n") << run.said;
  EXPECT_TRUE(pdforacle::QpdfCheck(finished).ok);
  EXPECT_EQ(PageTexts(finished), firstTexts);
  EXPECT_NE(testenv::RunCommand({"pdfinfo", finished.string()}).output.find("Finished"), std::string::npos);
  expected.insert(finished);
  run = clirun::Run({"finish", second.string(), second.string(), "--password", "user", "--encrypt", "3",
                     "--user", "new", "--owner", "o"});
  EXPECT_EQ(run.report, "result 1\nLastErrorCode 0\n") << run.said;
  const protectedfiles::QpdfView view = protectedfiles::ShowEncryption(second, "new");
  EXPECT_TRUE(view.accepted) << view.output;
  EXPECT_FALSE(protectedfiles::ShowEncryption(second, "user").accepted);
  EXPECT_EQ(PageTexts(protectedfiles::Decrypted(second, "new", scratch / "second-again.pdf")), secondTexts);

  // The engine's own operations on such names.
  struct Operation {
    std::vector<std::string> arguments;
    std::string report;
  };
  const fs::path copied = dir / "copy\xFF.pdf", extracted = dir / "extract\xFF.pdf",
                 resaved = dir / "resave\xFF.pdf", merged = dir / "merge\xFF.pdf",
                 encrypted = dir / "encrypt\xFF.pdf", decrypted = dir / "decrypt\xFF.pdf",
                 deleted = dir / "delete\xFF.pdf";
  const Operation operations[] = {
      {{"copy", first.string(), copied.string()}, "result 1\nLastErrorCode 0\n"},
      {{"extract", first.string(), "", extracted.string(), "2"}, "result 1\nLastErrorCode 0\n"},
      {{"resave", first.string(), resaved.string()}, "result 1\nLastErrorCode 0\n"},
      {{"merge", first.string(), joined.string(), merged.string()}, "result 1\nLastErrorCode 0\n"},
      {{"encrypt", first.string(), encrypted.string(), "2", "u", "o"}, "result 1\nLastErrorCode 0\n"},
      {{"decrypt", encrypted.string(), decrypted.string(), "u"}, "result 1\nLastErrorCode 0\n"},
      {{"delete", first.string(), "", deleted.string(), "1"}, "result 1\nLastErrorCode 0\n"},
  };
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.arguments.front());
    run = clirun::Run(operation.arguments);
    EXPECT_EQ(run.report, operation.report) << run.said;
  }
  EXPECT_EQ(PageTexts(copied), firstTexts);
  EXPECT_EQ(PageTexts(extracted), std::vector<std::string>{firstTexts[1]});
  EXPECT_EQ(PageTexts(resaved), firstTexts);
  EXPECT_EQ(PageTexts(merged), Joined(firstTexts, PageTexts(joined)));
  EXPECT_EQ(PageTexts(decrypted), firstTexts);
  EXPECT_EQ(PageTexts(deleted), std::vector<std::string>(firstTexts.begin() + 1, firstTexts.end()));
  expected.insert({copied, extracted, resaved, merged, encrypted, decrypted, deleted});

  // Exactly these names: no output under a changed name, nothing left aside.
  std::set<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) found.insert(entry.path());
  EXPECT_EQ(found, expected);

  // A name that leads to no file is said with its bytes as given.
  const fs::path gone = dir / "gone\xFF.pdf";
  run = clirun::Run({"mergelist", (dir / "out.pdf").string(), gone.string()});
  EXPECT_EQ(run.report, "result 0\nLastErrorCode 401\n");
  EXPECT_NE(run.said.find("\"" + gone.string() + "\": the file is not there"), std::string::npos) << run.said;
}

}  // namespace
