// folivane-cli: a run that fails leaves every file that was there as it was. Each row is one
// subcommand with one of its failures, run over existing outputs (a PDF file, the pieces a split
// would write, a folder, pieces whose third name is a folder) or into a folder that is not there:
// the run says why on one line, exits 1, and afterwards the folder holds the same files with the
// same bytes, and nothing else.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// What differs between two views of a folder, one line per file; empty when nothing does.
std::string Changes(const std::map<std::string, std::string>& Before,
                    const std::map<std::string, std::string>& After) {
  std::string changes;
  for (const auto& [name, bytes] : Before) {
    const auto now = After.find(name);
    if (now == After.end())
      changes += name + " is gone\n";
    else if (now->second != bytes)
      changes += name + " now holds " + std::to_string(now->second.size()) + " other bytes\n";
  }
  for (const auto& [name, bytes] : After)
    if (!Before.contains(name)) changes += name + " is new\n";
  return changes;
}

TEST(FolivaneCliFailures, AFailedRunLeavesEveryFileAsItWas) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  const fs::path inputs = dir / "inputs";
  const fs::path outputs = dir / "outputs";
  fs::create_directories(inputs);
  pdffixture::WritePdf({.name = "In", .pages = 5}, inputs / "in.pdf");
  pdffixture::WritePdf({.name = "Old", .pages = 2}, inputs / "old.pdf");
  pdforacle::RunExpecting({"qpdf", "--encrypt", "open", "owner", "128", "--use-aes=y", "--",
                           (inputs / "in.pdf").string(), (inputs / "locked.pdf").string()},
                          {0});
  testenv::WriteFile(inputs / "text.pdf", "not a PDF file");
  const std::string old = testenv::ReadFile(inputs / "old.pdf");

  // Names a row may use: the inputs, and outputs that are there before every run.
  const std::map<std::string, std::string> names = {
      {"@in", (inputs / "in.pdf").string()},
      {"@locked", (inputs / "locked.pdf").string()},  // user password "open"
      {"@text", (inputs / "text.pdf").string()},
      {"@missing", (inputs / "missing.pdf").string()},
      {"@out", (outputs / "out.pdf").string()},
      {"@pieces", (outputs / "out%d.pdf").string()},        // out1.pdf ... out5.pdf
      {"@late-pieces", (outputs / "late%d.pdf").string()},  // late1.pdf, late2.pdf; late3.pdf a folder
      {"@folder", (outputs / "folder").string()},           // a folder holding a file
      {"@nowhere", (outputs / "no-folder" / "out.pdf").string()},
      {"@nowhere-pieces", (outputs / "no-folder" / "out%d.pdf").string()},
  };
  const std::vector<std::vector<std::string>> rows = {
      {"copy", "@missing", "@out"},
      {"copy", "@in", "@folder"},
      {"copy", "@in", "@nowhere"},
      {"extract", "@missing", "", "@out", "1"},
      {"extract", "@text", "", "@out", "1"},
      {"extract", "@locked", "wrong", "@out", "1"},
      {"extract", "@in", "", "@out", "9-12"},
      {"extract", "@in", "", "@out", "0"},
      {"extract", "@in", "", "@folder", "1"},
      {"extract", "@in", "", "@nowhere", "1"},
      {"merge", "@in", "@missing", "@out"},
      {"merge", "@in", "@text", "@out"},
      {"merge", "@in", "@locked", "@out"},
      {"merge", "@in", "@in", "@folder"},
      {"merge", "@in", "@in", "@nowhere"},
      {"mergelist", "@out"},
      {"mergelist", "@out", "@in", "@missing"},
      {"mergelist", "@out", "@in", "@text"},
      {"mergelist", "@out", "@in", "@locked"},
      {"mergelist", "@out", "@in", "-p", "wrong", "@locked"},
      {"mergelist", "@folder", "@in", "@in"},
      {"mergelist", "@nowhere", "@in", "@in"},
      {"splitpages", "@missing", "@pieces"},
      {"splitpages", "@text", "@pieces"},
      {"splitpages", "@locked", "@pieces"},
      {"splitpages", "@in", "@nowhere-pieces"},
      {"splitpages", "@in", "@late-pieces"},
      {"resave", "@missing", "@out"},
      {"resave", "@text", "@out"},
      {"resave", "@locked", "@out", "wrong"},
      {"resave", "@in", "@folder"},
      {"resave", "@in", "@nowhere"},
      {"finish", "@missing", "@out", "--title", "T"},
      {"finish", "@text", "@out", "--title", "T"},
      {"finish", "@locked", "@out", "--password", "wrong", "--title", "T"},
      {"finish", "@in", "@out", "--shout"},
      {"finish", "@in", "@out", "--text", "A", "--font", "No Such Family Anywhere"},
      {"finish", "@in", "@out", "--encrypt", "1", "--user", "\u4E2D\u6587"},
      {"finish", "@in", "@out", "--image", "@text"},
      {"finish", "@in", "@folder", "--title", "T"},
      {"finish", "@in", "@nowhere", "--title", "T"},
      {"delete", "@missing", "", "@out", "1"},
      {"delete", "@text", "", "@out", "1"},
      {"delete", "@locked", "wrong", "@out", "1"},
      {"delete", "@in", "", "@out", "9-12"},
      {"delete", "@in", "", "@out", "1-5"},
      {"delete", "@in", "", "@out", "3-2"},
      {"delete", "@in", "", "@folder", "1"},
      {"delete", "@in", "", "@nowhere", "1"},
      {"decrypt", "@missing", "@out", "open"},
      {"decrypt", "@locked", "@out", "wrong"},
      {"decrypt", "@in", "@out"},
      {"decrypt", "@locked", "@folder", "open"},
      {"decrypt", "@locked", "@nowhere", "open"},
      {"encrypt", "@missing", "@out", "2", "u", "o"},
      {"encrypt", "@in", "@out", "4", "u", "o"},
      {"encrypt", "@in", "@out", "2", "u", "o", "print,fly"},
      {"encrypt", "@locked", "@out", "2", "u", "o"},
      {"encrypt", "@in", "@out", "1", "\u4E2D\u6587", "o"},
      {"encrypt", "@in", "@folder", "2", "u", "o"},
      {"encrypt", "@in", "@nowhere", "2", "u", "o"},
  };
  const auto inputsBefore = testenv::FolderContents(inputs);
  for (const std::vector<std::string>& row : rows) {
    std::string shown;
    std::vector<std::string> arguments;
    for (const std::string& word : row) {
      shown += (shown.empty() ? "" : " ") + (word.empty() ? "\"\"" : word);
      const auto named = names.find(word);
      arguments.push_back(named == names.end() ? word : named->second);
    }
    SCOPED_TRACE(shown);
    fs::remove_all(outputs);
    fs::create_directories(outputs / "folder");
    testenv::WriteFile(outputs / "folder" / "kept.txt", "kept");
    testenv::WriteFile(outputs / "out.pdf", old);
    for (int piece = 1; piece <= 5; ++piece)
      testenv::WriteFile(outputs / ("out" + std::to_string(piece) + ".pdf"), old);
    testenv::WriteFile(outputs / "late1.pdf", old);
    testenv::WriteFile(outputs / "late2.pdf", old);
    fs::create_directories(outputs / "late3.pdf");
    const auto before = testenv::FolderContents(outputs);
    const clirun::CliRun run = clirun::Run(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.said << run.report;
    EXPECT_TRUE(clirun::SaysOneLine(run)) << run.said;
    // An output that cannot be written is the file the line names.
    for (const char* output : {"@folder", "@nowhere"})
      if (std::find(row.begin(), row.end(), output) != row.end()) {
        EXPECT_NE(run.said.find("\"" + names.at(output) + "\""), std::string::npos) << run.said;
      }
    if (std::find(row.begin(), row.end(), "@late-pieces") != row.end()) {
      EXPECT_NE(run.said.find("\"" + (outputs / "late3.pdf").string() + "\""), std::string::npos) << run.said;
    }
    EXPECT_EQ(Changes(before, testenv::FolderContents(outputs)), "");
  }
  EXPECT_EQ(Changes(inputsBefore, testenv::FolderContents(inputs)), "");
}

// The system refuses the third piece after every look passed: a sticky folder whose third file
// belongs to another user, the run without the power to override that. The run says so with the
// system's reason, and the two pieces it had placed give way to the files they replaced: the
// same files, byte for byte, and nothing left beside them.
TEST(FolivaneCliFailures, ASplitRefusedAtItsThirdPieceSetsTheFirstTwoBack) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("setpriv");
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser gives a file to another user";
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "In", .pages = 3}, dir / "in.pdf");
  pdffixture::WritePdf({.name = "Old", .pages = 1}, dir / "old.pdf");
  const fs::path outputs = dir / "outputs";
  fs::create_directory(outputs);
  for (int piece = 1; piece <= 3; ++piece)
    testenv::WriteFile(outputs / ("piece" + std::to_string(piece) + ".pdf"),
                       testenv::ReadFile(dir / "old.pdf") + "% old piece " + std::to_string(piece) + "\n");
  constexpr uid_t kOther = 65534;
  ASSERT_EQ(::chown(outputs.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(outputs.c_str(), 01777), 0);
  ASSERT_EQ(::chown((outputs / "piece3.pdf").c_str(), kOther, kOther), 0);
  const auto inodes = [&] {
    std::map<std::string, ino_t> numbers;
    for (const auto& entry : fs::directory_iterator(outputs)) {
      struct stat info {};
      EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0);
      numbers[entry.path().filename().string()] = info.st_ino;
    }
    return numbers;
  };
  const auto before = testenv::FolderContents(outputs);
  const auto numbersBefore = inodes();
  const clirun::CliRun run =
      clirun::Run({"splitpages", (dir / "in.pdf").string(), (outputs / "piece%d.pdf").string()},
                  {"setpriv", "--bounding-set", "-fowner", "--"});
  EXPECT_EQ(run.exitCode, 1) << run.said << run.report;
  EXPECT_TRUE(clirun::SaysOneLine(run)) << run.said;
  EXPECT_NE(run.said.find("\"" + (outputs / "piece3.pdf").string() +
                          "\" cannot be written (Operation not permitted); no file of the split was saved."),
            std::string::npos)
      << run.said;
  EXPECT_EQ(Changes(before, testenv::FolderContents(outputs)), "");
  EXPECT_EQ(inodes(), numbersBefore);
}

}  // namespace
