// The command-line tool: it runs an API operation and prints its result and error code.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Built beside the test programs: <build>/tools/folivane-cli next to <build>/tests.
fs::path CliPath() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "folivane-cli";
}

TEST(FolivaneCliTest, PrintsResultAndCodeAndExitsByThem) {
  const fs::path cli = CliPath();
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "a.pdf", "contents");
  zenta::testfiles::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 4 /Root 1 0 R"));
  testenv::WriteFile(dir / "one.pdf", pdf.bytes);
  zenta::testfiles::TestPdf locked;
  locked.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  locked.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  locked.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  locked.StartXRef(locked.ClassicSection(
      locked.InUseRows(),
      "/Size 4 /Root 1 0 R /Encrypt << /Filter /Standard /V 1 /R 2 /P -4 >> /ID [<01> <01>]"));
  testenv::WriteFile(dir / "locked.pdf", locked.bytes);
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {{"copy", (dir / "a.pdf").string(), (dir / "b.pdf").string()}, 0, "result 1\nLastErrorCode 0\n"},
      {{"copy", (dir / "a.pdf").string(), (dir / "a.pdf").string()}, 1, "result 0\nLastErrorCode 0\n"},
      {{"testtemp", dir.Path().string()}, 0, "result 1\nLastErrorCode 0\n"},
      {{"testtemp", (dir / "missing").string()}, 1, "result 0\nLastErrorCode 0\n"},
      {{"extract", (dir / "one.pdf").string(), "", (dir / "split.pdf").string(), "1"},
       0,
       "result 1\nLastErrorCode 0\n"},
      {{"extract", (dir / "a.pdf").string(), "", (dir / "split.pdf").string(), "1"},
       1,
       "result 0\nLastErrorCode 409\n"},
      {{"merge", (dir / "one.pdf").string(), (dir / "one.pdf").string(), (dir / "joined.pdf").string()},
       0,
       "result 1\nLastErrorCode 0\n"},
      {{"merge", (dir / "one.pdf").string(), (dir / "missing.pdf").string(), (dir / "joined.pdf").string()},
       1,
       "result 0\nLastErrorCode 401\n"},
      {{"resave", (dir / "one.pdf").string(), (dir / "resaved.pdf").string()},
       0,
       "result 1\nLastErrorCode 0\n"},
      {{"resave", (dir / "a.pdf").string(), (dir / "resaved-a.pdf").string()},
       1,
       "result 0\nLastErrorCode 401\n"},
      {{"resave", (dir / "one.pdf").string(), (dir / "missing" / "x.pdf").string(), "pw"},
       1,
       "result 0\nLastErrorCode 403\n"},
      {{"resave", (dir / "locked.pdf").string(), (dir / "resaved-locked.pdf").string()},
       1,
       "result 0\nLastErrorCode 404\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{cli.string()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto run = testenv::RunCommand(argv);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
    EXPECT_EQ(run.output, c.output) << c.arguments[0];
  }
  EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "contents");
  // The resaved file is a whole new file of the same page.
  const std::string resaved = testenv::ReadFile(dir / "resaved.pdf");
  EXPECT_EQ(resaved.substr(0, 9), "%PDF-1.4\n");
  EXPECT_NE(resaved.find("/MediaBox"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "resaved-a.pdf"));
  EXPECT_FALSE(fs::exists(dir / "resaved-locked.pdf"));
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"nonsense"}, {"copy", "only-one"}, {}}) {
    std::vector<std::string> argv{cli.string()};
    argv.insert(argv.end(), wrong.begin(), wrong.end());
    EXPECT_EQ(testenv::RunCommand(argv).exitCode, 2);
  }
}

// The split into single pages writes one file per page the tree holds, whatever its /Count says,
// and prints the code of any input it cannot read.
TEST(FolivaneCliTest, SplitPagesWritesThePagesTheTreeHolds) {
  const fs::path cli = CliPath();
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  REQUIRE_TOOL("timeout");
  struct Case {
    const char* name;
    std::string count;  // the root's /Count; empty: not a PDF file
    int exitCode;
    std::string output;
    int files;
  };
  const Case cases[] = {
      {"the count it states", "2", 0, "result 2\nLastErrorCode 0\n", 2},
      {"a count far beyond its pages", "2147483647", 0, "result 2\nLastErrorCode 0\n", 2},
      {"a negative count", "-5", 0, "result 2\nLastErrorCode 0\n", 2},
      {"not a PDF file", "", 1, "result 0\nLastErrorCode 409\n", 0},
      {"a missing file", "missing", 1, "result 0\nLastErrorCode 401\n", 0},
  };
  for (const Case& c : cases) {
    testenv::ScratchDir dir;
    const fs::path input = dir / "in.pdf";
    if (c.count.empty()) {
      testenv::WriteFile(input, "just text");
    } else if (c.count != "missing") {
      zenta::testfiles::TestPdf pdf;
      pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
      pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count " + c.count + " >>");
      pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
      pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] >>");
      pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R"));
      testenv::WriteFile(input, pdf.bytes);
    }
    const auto run = testenv::RunCommand(
        {"timeout", "60", cli.string(), "splitpages", input.string(), (dir / "p%d.pdf").string()});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(fs::exists(dir / ("p" + std::to_string(k) + ".pdf")), k <= c.files)
          << c.name << ", page " << k;
  }
}

}  // namespace

namespace {

// finish runs the whole road and saves over the input when OUT names it; a failing step prints
// its name and its code and leaves the output alone.
TEST(FolivaneCliTest, FinishRunsTheRoadAndReportsTheFailingStep) {
  const fs::path cli = CliPath();
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("mutool");
  testenv::ScratchDir dir;
  zenta::testfiles::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R"));
  const std::string source = pdf.bytes;
  const fs::path file = dir / "in.pdf";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {"bad option", {"--shout"}, 1, "folivane-cli finish: bad arguments\nresult 0\nLastErrorCode -1\n"},
      {"bad number",
       {"--size", "big"},
       1,
       "folivane-cli finish: a number option is not a number\nresult 0\nLastErrorCode -1\n"},
      {"bad strength",
       {"--encrypt", "7"},
       1,
       "folivane-cli finish: encrypting failed\nresult 0\nLastErrorCode 101\n"},
      {"a character Helvetica lacks",
       {"--text", "a→b"},
       1,
       "folivane-cli finish: drawing the text failed\nresult 0\nLastErrorCode 0\n"},
      {"the road",
       {"--title", "Zoë", "--text", "SECRET", "--size", "20", "--angle", "30", "--opacity", "40", "--color",
        "FF0000", "--encrypt", "3", "--user", "u", "--owner", "o", "--no-copy"},
       0,
       "result 1\nLastErrorCode 0\n"},
  };
  for (const auto& c : cases) {
    testenv::WriteFile(file, source);
    std::vector<std::string> argv{cli.string(), "finish", file.string(), file.string()};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto run = testenv::RunCommand(argv);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(run.output, c.output) << c.what;
    if (c.exitCode != 0) {
      EXPECT_EQ(testenv::ReadFile(file), source) << c.what;
    }
  }
  const auto info = testenv::RunCommand({"pdfinfo", "-upw", "u", file.string()}).output;
  EXPECT_NE(info.find("Zoë"), std::string::npos) << info;
  EXPECT_NE(info.find("copy:no"), std::string::npos) << info;
  const auto text =
      pdforacle::RunTool({"mutool", "draw", "-q", "-p", "u", "-F", "txt", "-o", "-", file.string()});
  // Each page holds the watermark and nothing else (MuPDF may print a warning first).
  const std::string pages = "SECRET\n\n\f\nSECRET\n\n\f\n";
  EXPECT_TRUE(text.out == pages || text.out.ends_with("\n" + pages)) << text.out;
}

// Protection through the command line: encrypt writes what qpdf opens with the passwords and
// permissions given, decrypt writes the plain copy, and mergelist joins protected inputs, each
// with its own password, leaving no decrypted copy behind.
TEST(FolivaneCliTest, EncryptDecryptAndJoinProtectedFiles) {
  const fs::path cli = CliPath();
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  const fs::path first = dir / "first.pdf";
  const fs::path second = dir / "second.pdf";
  pdffixture::WritePdf({.name = "First", .pages = 2}, first);
  pdffixture::WritePdf({.name = "Second", .pages = 3}, second);
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), cli.string());
    return testenv::RunCommand(arguments);
  };
  const fs::path locked = dir / "locked.pdf";
  EXPECT_EQ(run({"encrypt", first.string(), locked.string(), "3", "open", "boss", "print,copy"}).output,
            "result 1\nLastErrorCode 0\n");
  const auto shown = protectedfiles::ShowEncryption(locked, "boss");
  EXPECT_TRUE(shown.owner) << shown.output;
  EXPECT_EQ(shown.r, "5");
  EXPECT_EQ(protectedfiles::LineValue(shown.output, "print low resolution: "), "allowed");
  EXPECT_EQ(protectedfiles::LineValue(shown.output, "modify other: "), "not allowed");
  EXPECT_TRUE(protectedfiles::ShowEncryption(locked, "open").accepted);
  const fs::path lockedToo = dir / "locked-too.pdf";
  EXPECT_EQ(run({"encrypt", second.string(), lockedToo.string(), "1", "", "owner"}).output,
            "result 1\nLastErrorCode 0\n");

  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } refusals[] = {
      {{"encrypt", first.string(), (dir / "x.pdf").string(), "4", "u", "o"}, "result 0\nLastErrorCode 101\n"},
      {{"encrypt", first.string(), (dir / "x.pdf").string(), "2", "u", "o", "print,fly"},
       "result 0\nLastErrorCode 102\n"},
      {{"encrypt", locked.string(), (dir / "x.pdf").string(), "2", "u", "o"},
       "result 0\nLastErrorCode 103\n"},
      {{"decrypt", locked.string(), (dir / "x.pdf").string(), "wrong"}, "result 0\nLastErrorCode 404\n"},
      {{"decrypt", first.string(), (dir / "x.pdf").string()}, "result 0\nLastErrorCode 405\n"},
      {{"mergelist", (dir / "x.pdf").string(), first.string(), "-p", "wrong", locked.string()},
       "result 0\nLastErrorCode 404\n"},
  };
  for (const auto& refusal : refusals) {
    EXPECT_EQ(run(refusal.arguments).output, refusal.output) << refusal.arguments[0];
    EXPECT_FALSE(fs::exists(dir / "x.pdf")) << refusal.arguments[0];
  }

  EXPECT_EQ(run({"decrypt", locked.string(), (dir / "plain.pdf").string(), "boss"}).output,
            "result 1\nLastErrorCode 0\n");
  EXPECT_FALSE(protectedfiles::ShowEncryption(dir / "plain.pdf", "").encrypted);
  protectedfiles::ExpectSamePages(first, dir / "plain.pdf");

  // The decrypted copies go to a private folder in the temporary folder, gone after the run.
  const fs::path temp = dir / "temp";
  fs::create_directory(temp);
  const fs::path joined = dir / "joined.pdf";
  EXPECT_EQ(testenv::RunCommand({"env", "TMPDIR=" + temp.string(), cli.string(), "mergelist", joined.string(),
                                 "-p", "open", locked.string(), lockedToo.string(), first.string()})
                .output,
            "result 3\nLastErrorCode 0\n");
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_FALSE(protectedfiles::ShowEncryption(joined, "").encrypted);
  ASSERT_EQ(pdforacle::PageCount(joined), 7);
  for (int page = 1; page <= 2; ++page) EXPECT_TRUE(pdforacle::SamePage(first, page, joined, page));
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(pdforacle::SamePage(second, page, joined, page + 2));
  for (int page = 1; page <= 2; ++page) EXPECT_TRUE(pdforacle::SamePage(first, page, joined, page + 5));
}

}  // namespace
