// delete and splitpages take a protected file as the split window takes it: opened with its
// password, and every output keeps the source's protection (qpdf sees the same handler,
// revision, permissions and both passwords); a missing or wrong password writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The text of each page as pdftotext reads it with Password.
std::vector<std::string> Texts(const fs::path& File, const std::string& Password) {
  const std::string text =
      pdforacle::RunExpecting({"pdftotext", "-upw", Password, File.string(), "-"}, {0}).out;
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t end = text.find('\f'); end != std::string::npos; end = text.find('\f', start)) {
    pages.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pages;
}

TEST(FolivaneCliProtected, DeleteAndSplitpagesKeepTheProtection) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  const fs::path plain = dir / "plain.pdf";
  const fs::path locked = dir / "locked.pdf";
  pdffixture::WritePdf({.name = "Leaf", .pages = 5}, plain);
  protectedfiles::Protect(plain, locked, "corpus-user", "corpus-owner", {"128", "--use-aes=y"});
  const std::string lockedBytes = testenv::ReadFile(locked);
  const std::vector<std::string> source = Texts(plain, "");
  ASSERT_EQ(source.size(), 5u);
  const protectedfiles::QpdfView sourceView = protectedfiles::ShowEncryption(locked, "corpus-owner");
  ASSERT_EQ(protectedfiles::LineValue(sourceView.output, "stream encryption method: "), "AESv2");

  struct Case {
    std::vector<std::string> arguments;
    std::string report;
    std::vector<std::pair<std::string, std::vector<int>>> outputs;  // each file with its source pages
  };
  const Case cases[] = {
      {{"delete", locked.string(), "corpus-user", (dir / "out.pdf").string(), "2"},
       "result 1\nLastErrorCode 0\n",
       {{"out.pdf", {1, 3, 4, 5}}}},
      // The owner's password opens it too; the output keeps the user's.
      {{"delete", locked.string(), "corpus-owner", (dir / "owner-out.pdf").string(), "2-3"},
       "result 2\nLastErrorCode 0\n",
       {{"owner-out.pdf", {1, 4, 5}}}},
      {{"splitpages", locked.string(), (dir / "piece%d.pdf").string(), "corpus-user"},
       "result 5\nLastErrorCode 0\n",
       {{"piece1.pdf", {1}},
        {"piece2.pdf", {2}},
        {"piece3.pdf", {3}},
        {"piece4.pdf", {4}},
        {"piece5.pdf", {5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
    const auto run = clirun::Run(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.said;
    EXPECT_EQ(run.report, c.report);
    for (const auto& [name, pages] : c.outputs) {
      SCOPED_TRACE(name);
      const fs::path out = dir / name;
      EXPECT_EQ(pdforacle::RunTool({"qpdf", "--requires-password", out.string()}).exitCode, 0);
      EXPECT_EQ(pdforacle::RunTool({"qpdf", "--check", "--password=corpus-user", out.string()}).exitCode, 0);
      EXPECT_TRUE(protectedfiles::ShowEncryption(out, "corpus-user").accepted);
      const protectedfiles::QpdfView view = protectedfiles::ShowEncryption(out, "corpus-owner");
      EXPECT_TRUE(view.owner);
      EXPECT_EQ(view.r, sourceView.r);
      EXPECT_EQ(view.p, sourceView.p);
      EXPECT_EQ(protectedfiles::LineValue(view.output, "stream encryption method: "), "AESv2");
      std::vector<std::string> expected;
      for (const int page : pages) expected.push_back(source[static_cast<size_t>(page - 1)]);
      EXPECT_EQ(Texts(out, "corpus-user"), expected);
    }
  }

  // Without the password, or with a wrong one: the line names the file and the cause, and
  // nothing is written.
  const auto filesBefore = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
  const std::vector<std::string> refused[] = {
      {"delete", locked.string(), "", (dir / "x.pdf").string(), "2"},
      {"delete", locked.string(), "wrong", (dir / "x.pdf").string(), "2"},
      {"splitpages", locked.string(), (dir / "x%d.pdf").string()},
      {"splitpages", locked.string(), (dir / "x%d.pdf").string(), "wrong"},
  };
  for (const std::vector<std::string>& arguments : refused) {
    SCOPED_TRACE(arguments[0] + " " + arguments[2]);
    const auto run = clirun::Run(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.report, "result 0\nLastErrorCode 404\n");
    EXPECT_TRUE(clirun::SaysOneLine(run)) << run.said;
    EXPECT_NE(run.said.find("\"" + locked.string() + "\": the password is missing or wrong"),
              std::string::npos)
        << run.said;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), filesBefore);
  EXPECT_EQ(testenv::ReadFile(locked), lockedBytes);
}

}  // namespace
