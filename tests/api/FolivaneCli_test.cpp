// The command-line tool: it runs the program's jobs or an API operation, prints its result and
// error code for scripts and, on a failure, one line for people.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

using clirun::CliPath;

TEST(FolivaneCliTest, PrintsResultAndCodeAndExitsByThem) {
  // Each case runs one subcommand through clirun::Run and checks the exit code, the two-line
  // report of result and LastErrorCode, and that a line for people appears exactly when the exit
  // code is nonzero.
  const fs::path cli = CliPath();
  // A missing build skips the test locally, but under CI it fails, so a broken build cannot pass
  // by skipping.
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  testenv::ScratchDir dir;
  // a.pdf holds plain text, not a PDF: copy takes it byte for byte, while extract and resave are
  // expected to refuse it (409 and 401).
  testenv::WriteFile(dir / "a.pdf", "contents");
  // A one-page PDF built object by object: catalog 1, page tree 2, page 3, with a classic
  // cross-reference section whose trailer /Size 4 covers objects 0 through 3.
  zenta::testfiles::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 4 /Root 1 0 R"));
  testenv::WriteFile(dir / "one.pdf", pdf.bytes);
  // Same three objects, but the trailer carries a Standard /Encrypt dictionary and an /ID, so
  // resaving it without a password is expected to give 404 and write nothing.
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
  // Exit code 1 follows result 0 even when LastErrorCode stays 0, as for copying a file onto
  // itself or testing a missing temporary folder; the resave with a folder that does not exist as
  // target expects 403.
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
  // The subcommand name is streamed into each failure message so a failing case can be told apart.
  for (const auto& c : cases) {
    const auto run = clirun::Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
    EXPECT_EQ(run.report, c.output) << c.arguments[0];
    EXPECT_EQ(clirun::SaysOneLine(run), c.exitCode != 0) << c.arguments[0] << ": " << run.said;
  }
  // The successful copy must leave b.pdf with the same bytes as a.pdf.
  EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "contents");
  // The resaved file is a whole new file of the same page.
  const std::string resaved = testenv::ReadFile(dir / "resaved.pdf");
  // The first nine characters are the header line including its newline.
  EXPECT_EQ(resaved.substr(0, 9), "%PDF-1.4\n");
  EXPECT_NE(resaved.find("/MediaBox"), std::string::npos);
  // Failed resaves must not leave a partial output behind.
  EXPECT_FALSE(fs::exists(dir / "resaved-a.pdf"));
  EXPECT_FALSE(fs::exists(dir / "resaved-locked.pdf"));
  // Usage mistakes exit with 2, apart from the 1 of a failed job: an unknown subcommand, too few
  // arguments, and no arguments at all. These run the binary directly with its path prepended.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"nonsense"}, {"copy", "only-one"}, {}}) {
    std::vector<std::string> argv{cli.string()};
    argv.insert(argv.end(), wrong.begin(), wrong.end());
    EXPECT_EQ(testenv::RunCommand(argv).exitCode, 2);
  }
  // --help lists every subcommand; SUB --help its arguments and options.
  const auto help = testenv::RunCommand({cli.string(), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Three sample usage lines stand in for the list; each is matched whole, including its trailing
  // newline.
  for (const char* line :
       {"folivane-cli copy SOURCE TARGET\n", "folivane-cli mergelist OUT [-p PASSWORD] IN...\n",
        "folivane-cli encrypt IN OUT STRENGTH USER OWNER [PERMISSIONS]\n"})
    EXPECT_NE(help.output.find(line), std::string::npos) << line;
  // The help of a single subcommand lists its options with their argument forms.
  const auto finishHelp = testenv::RunCommand({cli.string(), "finish", "--help"});
  EXPECT_EQ(finishHelp.exitCode, 0);
  for (const char* option : {"--opacity PCT", "--encrypt 0-3", "--font FACE", "--image FILE"})
    EXPECT_NE(finishHelp.output.find(option), std::string::npos) << option;
}

// The split into single pages writes one file per page the tree holds, whatever its /Count says,
// and prints the code of any input it cannot read.
TEST(FolivaneCliTest, SplitPagesWritesThePagesTheTreeHolds) {
  const fs::path cli = CliPath();
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  // files is how many of p1.pdf, p2.pdf, p3.pdf must exist after the run.
  struct Case {
    const char* name;
    std::string count;  // the root's /Count; empty: not a PDF file
    int exitCode;
    std::string output;
    int files;
  };
  // The page tree always holds two kids, so every readable case expects two files: a /Count of
  // 2147483647 or -5 must not change the number written.
  const Case cases[] = {
      {"the count it states", "2", 0, "result 2\nLastErrorCode 0\n", 2},
      {"a count far beyond its pages", "2147483647", 0, "result 2\nLastErrorCode 0\n", 2},
      {"a negative count", "-5", 0, "result 2\nLastErrorCode 0\n", 2},
      {"not a PDF file", "", 1, "result 0\nLastErrorCode 409\n", 0},
      {"a missing file", "missing", 1, "result 0\nLastErrorCode 401\n", 0},
  };
  for (const Case& c : cases) {
    // A fresh scratch folder per case keeps files from an earlier case from satisfying a later
    // one.
    testenv::ScratchDir dir;
    const fs::path input = dir / "in.pdf";
    // The empty count writes plain text; the count "missing" writes no input at all, so the run
    // must report 401.
    if (c.count.empty()) {
      testenv::WriteFile(input, "just text");
    } else if (c.count != "missing") {
      zenta::testfiles::TestPdf pdf;
      pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
      // The case's count is spliced into the page tree dictionary as raw text, so a negative or
      // huge value reaches the parser unchanged.
      pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count " + c.count + " >>");
      pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
      pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] >>");
      // /Size 5 covers objects 0 through 4.
      pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R"));
      testenv::WriteFile(input, pdf.bytes);
    }
    // The output pattern holds %d; the checks below expect it filled with page numbers from 1.
    const auto run = clirun::Run({"splitpages", input.string(), (dir / "p%d.pdf").string()});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.report, c.output) << c.name;
    EXPECT_EQ(clirun::SaysOneLine(run), c.exitCode != 0) << c.name << ": " << run.said;
    // k runs to 3, one past the two kids, so a third file would show the stated /Count was
    // trusted.
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(fs::exists(dir / ("p" + std::to_string(k) + ".pdf")), k <= c.files)
          << c.name << ", page " << k;
  }
}

}  // namespace

namespace {

// finish runs the windows' finishing and saves over the input when OUT names it; options the
// windows cannot take are refused with a line saying why, a failing step gives its code, and the
// output is left alone either way.
TEST(FolivaneCliTest, FinishRunsTheRoadAndRefusesWhatTheWindowsRefuse) {
  const fs::path cli = CliPath();
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  // The checks after the loop read the result with qpdf, pdfinfo and mutool, so the test needs all
  // three.
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("mutool");
  testenv::ScratchDir dir;
  zenta::testfiles::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Two US Letter pages (612 by 792 points) give the watermark two pages to land on.
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R"));
  // The bytes are kept to rewrite the input before each case and to compare against after each
  // failure.
  const std::string source = pdf.bytes;
  const fs::path file = dir / "in.pdf";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int exitCode;
    std::string output;
    std::string says;  // a piece of the failure line
  };
  // Option mistakes give LastErrorCode -1, while an RC4 password the strength cannot hold gives
  // 104 with a line naming in.pdf; the last case succeeds and produces the file the checks after
  // the loop read.
  const Case cases[] = {
      {"bad option", {"--shout"}, 1, "result 0\nLastErrorCode -1\n", "unknown option --shout"},
      {"bad number", {"--size", "big"}, 1, "result 0\nLastErrorCode -1\n", "--size takes"},
      {"bad strength", {"--encrypt", "7"}, 1, "result 0\nLastErrorCode -1\n", "--encrypt takes"},
      {"opacity above 100",
       {"--text", "A", "--opacity", "101"},
       1,
       "result 0\nLastErrorCode -1\n",
       "--opacity"},
      {"opacity below 0", {"--text", "A", "--opacity", "-1"}, 1, "result 0\nLastErrorCode -1\n", "--opacity"},
      {"angle beyond 180", {"--text", "A", "--angle", "181"}, 1, "result 0\nLastErrorCode -1\n", "--angle"},
      {"a size without a picture", {"--width", "1"}, 1, "result 0\nLastErrorCode -1\n", "go with --image"},
      {"an unknown font",
       {"--text", "A", "--font", "No Such Family Anywhere"},
       1,
       "result 0\nLastErrorCode -1\n",
       "The font \"No Such Family Anywhere\" cannot be used for watermarks."},
      {"a password RC4 cannot hold",
       {"--encrypt", "1", "--user", "中文"},
       1,
       "result 0\nLastErrorCode 104\n",
       "in.pdf"},
      {"the road",
       {"--title", "Zoë", "--text", "SECRET", "--size", "20", "--angle", "30", "--opacity", "40", "--color",
        "FF0000", "--encrypt", "3", "--user", "中文", "--owner", "o", "--no-copy"},
       0,
       "result 1\nLastErrorCode 0\n",
       ""},
  };
  for (const auto& c : cases) {
    // OUT is IN, so the successful case overwrites the input; rewriting it each time gives every
    // case the same starting file.
    testenv::WriteFile(file, source);
    std::vector<std::string> arguments{"finish", file.string(), file.string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = clirun::Run(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(run.report, c.output) << c.what;
    EXPECT_EQ(clirun::SaysOneLine(run), c.exitCode != 0) << c.what << ": " << run.said;
    EXPECT_NE(run.said.find(c.says), std::string::npos) << c.what << ": " << run.said;
    // A refusal must leave the input byte for byte as it was, even though OUT names the same file.
    if (c.exitCode != 0) {
      EXPECT_EQ(testenv::ReadFile(file), source) << c.what;
    }
  }
  // Only in.pdf may remain: no temporary or side files from any case.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  // AES-256 keeps the password as typed (UTF-8): poppler and MuPDF open the file with it.
  const auto info = testenv::RunCommand({"pdfinfo", "-upw", "中文", file.string()}).output;
  EXPECT_NE(info.find("Zoë"), std::string::npos) << info;
  EXPECT_NE(info.find("copy:no"), std::string::npos) << info;
  // mutool draws the pages as text with the same user password, printing to standard output.
  const auto text =
      pdforacle::RunTool({"mutool", "draw", "-q", "-p", "中文", "-F", "txt", "-o", "-", file.string()});
  // Each page holds the watermark and nothing else (MuPDF may print a warning first).
  const std::string pages = "SECRET\n\n\f\nSECRET\n\n\f\n";
  // A warning MuPDF prints first is allowed as long as the page text ends the output after a
  // newline.
  EXPECT_TRUE(text.out == pages || text.out.ends_with("\n" + pages)) << text.out;

  // A protected input finished without new protection keeps its own.
  const fs::path again = dir / "again.pdf";
  // The protected file is opened with --password and given only a new title, with no encryption
  // options.
  const auto kept =
      clirun::Run({"finish", file.string(), again.string(), "--password", "中文", "--title", "Again"});
  EXPECT_EQ(kept.report, "result 1\nLastErrorCode 0\n") << kept.said;
  // qpdf --requires-password exits 0 when the file needs a password, so the output is still
  // protected.
  EXPECT_EQ(testenv::RunCommand({"qpdf", "--requires-password", again.string()}).exitCode, 0);
  const auto againInfo = testenv::RunCommand({"pdfinfo", "-upw", "中文", again.string()}).output;
  EXPECT_NE(againInfo.find("Again"), std::string::npos) << againInfo;
  // The algorithm and the copy restriction must carry over from the input unchanged.
  EXPECT_NE(againInfo.find("algorithm:AES-256"), std::string::npos) << againInfo;
  EXPECT_NE(againInfo.find("copy:no"), std::string::npos) << againInfo;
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
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  const fs::path first = dir / "first.pdf";
  const fs::path second = dir / "second.pdf";
  // first has two pages and second three; the page checks of the join rely on these counts.
  pdffixture::WritePdf({.name = "First", .pages = 2}, first);
  pdffixture::WritePdf({.name = "Second", .pages = 3}, second);
  // Runs the binary directly and returns its plain output, for calls where only the report is
  // checked.
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), cli.string());
    return testenv::RunCommand(arguments);
  };
  const fs::path locked = dir / "locked.pdf";
  // Strength 3 with open password "open", permissions password "boss", and only print and copy
  // allowed.
  EXPECT_EQ(run({"encrypt", first.string(), locked.string(), "3", "open", "boss", "print,copy"}).output,
            "result 1\nLastErrorCode 0\n");
  // Opened with "boss", qpdf must see the owner password and revision 5.
  const auto shown = protectedfiles::ShowEncryption(locked, "boss");
  EXPECT_TRUE(shown.owner) << shown.output;
  EXPECT_EQ(shown.r, "5");
  // Print is listed and allowed; modify other is not listed and so not allowed.
  EXPECT_EQ(protectedfiles::LineValue(shown.output, "print low resolution: "), "allowed");
  EXPECT_EQ(protectedfiles::LineValue(shown.output, "modify other: "), "not allowed");
  // The open password alone must also be accepted.
  EXPECT_TRUE(protectedfiles::ShowEncryption(locked, "open").accepted);
  const fs::path lockedToo = dir / "locked-too.pdf";
  // A second protected input at strength 1, passing "" as USER and "owner" as OWNER, used in the
  // join below.
  EXPECT_EQ(run({"encrypt", second.string(), lockedToo.string(), "1", "", "owner"}).output,
            "result 1\nLastErrorCode 0\n");

  // AES-256 stores the password as UTF-8, so readers take it as typed.
  const fs::path chinese = dir / "chinese.pdf";
  // Strength 3 takes a non-Latin open password, and both qpdf and pdfinfo must open the file with
  // it as typed.
  EXPECT_EQ(run({"encrypt", first.string(), chinese.string(), "3", "中文", "boss"}).output,
            "result 1\nLastErrorCode 0\n");
  EXPECT_TRUE(protectedfiles::ShowEncryption(chinese, "中文").accepted);
  EXPECT_EQ(testenv::RunCommand({"pdfinfo", "-upw", "中文", chinese.string()}).exitCode, 0);

  // Each refusal's code: 104 a password the strength cannot store (open at 1, edit at 2), 101
  // strength 4, 102 the unknown permission "fly", 103 an input already protected, 404 a wrong
  // password, 405 decrypting a file that is not protected.
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } refusals[] = {
      {{"encrypt", first.string(), (dir / "x.pdf").string(), "1", "中文", "o"},
       "result 0\nLastErrorCode 104\n"},
      {{"encrypt", first.string(), (dir / "x.pdf").string(), "2", "u", "中文"},
       "result 0\nLastErrorCode 104\n"},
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
  // All refusals share x.pdf as target, so its absence after each shows none of them wrote
  // anything.
  for (const auto& refusal : refusals) {
    const auto refused = clirun::Run(refusal.arguments);
    EXPECT_EQ(refused.report, refusal.output) << refusal.arguments[0];
    EXPECT_TRUE(clirun::SaysOneLine(refused)) << refusal.arguments[0] << ": " << refused.said;
    EXPECT_FALSE(fs::exists(dir / "x.pdf")) << refusal.arguments[0];
  }

  // The permissions password "boss" decrypts the file.
  EXPECT_EQ(run({"decrypt", locked.string(), (dir / "plain.pdf").string(), "boss"}).output,
            "result 1\nLastErrorCode 0\n");
  // Shown with an empty password, plain.pdf must not be encrypted, and its pages must match the
  // source.
  EXPECT_FALSE(protectedfiles::ShowEncryption(dir / "plain.pdf", "").encrypted);
  protectedfiles::ExpectSamePages(first, dir / "plain.pdf");

  // The decrypted copies go to a private folder in the temporary folder, gone after the run.
  const fs::path temp = dir / "temp";
  // TMPDIR points the run's temporary folder here, so its emptiness after the join can be checked.
  fs::create_directory(temp);
  const fs::path joined = dir / "joined.pdf";
  // "open" comes before the two protected inputs; result 3 is the number of inputs joined.
  EXPECT_EQ(testenv::RunCommand({"env", "TMPDIR=" + temp.string(), cli.string(), "mergelist", joined.string(),
                                 "-p", "open", locked.string(), lockedToo.string(), first.string()})
                .output,
            "result 3\nLastErrorCode 0\n");
  // Nothing, not even the private folder, may remain in the temporary folder.
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_FALSE(protectedfiles::ShowEncryption(joined, "").encrypted);
  // 2 + 3 + 2 pages; ASSERT stops the page comparisons if the count is off.
  ASSERT_EQ(pdforacle::PageCount(joined), 7);
  // first gives pages 1–2, second pages 3–5, first again pages 6–7.
  for (int page = 1; page <= 2; ++page) EXPECT_TRUE(pdforacle::SamePage(first, page, joined, page));
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(pdforacle::SamePage(second, page, joined, page + 2));
  for (int page = 1; page <= 2; ++page) EXPECT_TRUE(pdforacle::SamePage(first, page, joined, page + 5));
}

}  // namespace

namespace {

// What goes wrong is said in one line before anything else: an unknown subcommand or a wrong
// count of arguments before the usage; a missing input with its name and the system's reason,
// whichever subcommand reads it, and nothing is written.
TEST(FolivaneCliTest, UsageErrorsAndMissingInputsSayWhatIsWrong) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  const fs::path cli = CliPath();
  struct Usage {
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  // Each usage mistake's first line names the problem: an unknown subcommand, too few or too many
  // arguments.
  const Usage usages[] = {
      {{"frobnicate", "x.pdf"}, "folivane-cli: unknown subcommand \"frobnicate\""},
      {{"copy", "only-one"}, "folivane-cli: copy takes SOURCE TARGET"},
      {{"splitpages", "a", "b", "c", "d"}, "folivane-cli: splitpages takes IN OUTPATTERN [PASSWORD]"},
  };
  for (const Usage& usage : usages) {
    std::vector<std::string> argv{cli.string()};
    argv.insert(argv.end(), usage.arguments.begin(), usage.arguments.end());
    const auto run = testenv::RunCommand(argv);
    EXPECT_EQ(run.exitCode, 2);
    // The first line is everything before the first newline.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), usage.firstLine);
    // After the first line the usage follows, shown here by its indented encrypt line.
    EXPECT_NE(run.output.find("\n  folivane-cli encrypt IN OUT"), std::string::npos) << run.output;
  }

  const fs::path plain = dir / "plain.pdf";
  pdffixture::WritePdf({.name = "Plain", .pages = 2}, plain);
  const std::string gone = (dir / "gone.pdf").string();
  const std::string out = (dir / "out.pdf").string();
  // Every subcommand that reads a file, with gone.pdf in each reading position: first, second,
  // after a -p password, and before another input.
  const std::vector<std::string> missing[] = {
      {"copy", gone, out},
      {"extract", gone, "", out, "1"},
      {"merge", plain.string(), gone, out},
      {"mergelist", out, plain.string(), gone},
      {"mergelist", out, "-p", "pw", gone, plain.string()},
      {"splitpages", gone, (dir / "p%d.pdf").string()},
      {"resave", gone, out},
      {"finish", gone, out, "--title", "T"},
      {"delete", gone, "", out, "1"},
      {"decrypt", gone, out, "pw"},
      {"encrypt", gone, out, "2", "u", "o"},
  };
  for (const std::vector<std::string>& arguments : missing) {
    SCOPED_TRACE(arguments[0]);
    const auto run = clirun::Run(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(clirun::SaysOneLine(run)) << run.said;
    // The message quotes the path and adds the system's reason in parentheses, the text of "no
    // such file".
    EXPECT_NE(run.said.find("\"" + gone + "\": the file is not there (No such file or directory)"),
              std::string::npos)
        << run.said;
    // The word "internal" must not appear, whichever subcommand failed.
    EXPECT_EQ(run.said.find("internal"), std::string::npos) << run.said;
    EXPECT_NE(run.report.find("LastErrorCode 401"), std::string::npos) << run.report;
  }
  // Only plain.pdf remains, so no subcommand created out.pdf.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A password the chosen strength cannot store is refused before any work, before IN is even
// looked at, with the words the windows say: which characters each strength takes. The open and
// the permissions password, for every command that protects; a password the strength stores
// (ë, € and ß for RC4) is taken. Nothing is written by a refusal.
TEST(FolivaneCliTest, APasswordTheStrengthCannotStoreIsRefusedBeforeAnyWork) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  const std::string in = (dir / "in.pdf").string();
  pdffixture::WritePdf({.name = "In", .pages = 1}, in);
  const std::string gone = (dir / "gone.pdf").string();
  const std::string out = (dir / "out.pdf").string();
  // The shared tail of every refusal, naming which characters each strength takes.
  const std::string takes =
      " protection cannot store: 40-bit RC4, 128-bit RC4 (ARC-FOUR) and 128-bit AES take only the characters "
      "of "
      "the PDF standard's own encoding, PDFDocEncoding (the letters, digits and signs of Western European "
      "languages), 256-bit AES any character.";
  const struct {
    std::vector<std::string> arguments;
    // refusal holds the text between "The password to " and the shared tail.
    std::string refusal;  // after "The password to "
  } refusals[] = {
      {{"encrypt", gone, out, "0", "\u4E2D\u6587", "o"},
       "open the document holds a character that 40-bit RC4"},
      {{"encrypt", gone, out, "1", "u", "\u03A9"},
       "edit the document holds a character that 128-bit RC4 (ARC-FOUR)"},
      {{"encrypt", gone, out, "2", "Zo\u00EB", "A\u0100"},
       "edit the document holds a character that 128-bit AES"},
      {{"finish", gone, out, "--encrypt", "2", "--user", "\u4E2D\u6587"},
       "open the document holds a character that 128-bit AES"},
      {{"finish", gone, out, "--encrypt", "0", "--owner", "\u03A9", "--title", "T"},
       "edit the document holds a character that 40-bit RC4"},
      {{"finish", gone, out, "--encrypt", "1", "--user", "\u20AC", "--owner", "\u4E2D"},
       "edit the document holds a character that 128-bit RC4 (ARC-FOUR)"},
  };
  for (const auto& refusal : refusals) {
    // arguments[3] is the strength for encrypt, but the word --encrypt for finish.
    SCOPED_TRACE(refusal.arguments[0] + " " + refusal.arguments[3]);
    const auto run = clirun::Run(refusal.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.report, "result 0\nLastErrorCode 104\n");
    // The whole line is compared: subcommand, quoted input path, the password's role and strength,
    // the shared tail, and a newline.
    EXPECT_EQ(run.said, "folivane-cli " + refusal.arguments[0] + ": \"" + gone + "\": The password to " +
                            refusal.refusal + takes + "\n");
  }
  // Only in.pdf remains, so no refusal wrote out.pdf.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  // Passwords RC4 does store: through encrypt at strength 1 as the open password, and through
  // finish at strength 0 as the permissions password.
  for (const std::vector<std::string>& taken :
       {std::vector<std::string>{"encrypt", in, out, "1", "Zo\u00EB \u20AC \u00DF", "o"},
        std::vector<std::string>{"finish", in, out, "--encrypt", "0", "--owner", "Zo\u00EB \u20AC \u00DF"}}) {
    SCOPED_TRACE(taken[0]);
    EXPECT_EQ(clirun::Run(taken).report, "result 1\nLastErrorCode 0\n");
    // qpdf --is-encrypted exits 0 for a protected file.
    EXPECT_EQ(testenv::RunCommand({"qpdf", "--is-encrypted", out}).exitCode, 0);
    // Removing out.pdf makes the next case's check see a file that case wrote.
    fs::remove(out);
  }
}

// Every subcommand's help says what it does: the list gives each one's first sentence, which its
// own --help begins with.
TEST(FolivaneCliTest, EveryHelpSaysWhatTheCommandDoes) {
  REQUIRE_CLI();
  const fs::path cli = CliPath();
  const auto list = testenv::RunCommand({cli.string(), "--help"});
  ASSERT_EQ(list.exitCode, 0);
  // Each subcommand's entry in the list starts on a new line with two spaces and the program name.
  const std::string marker = "\n  folivane-cli ";
  std::set<std::string> names;
  // Searching from at + 1 steps past the current marker so each entry is visited once.
  for (size_t at = list.output.find(marker); at != std::string::npos; at = list.output.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    // The name runs up to the first space or newline after the marker.
    const std::string name = list.output.substr(start, list.output.find_first_of(" \n", start) - start);
    // The summary is the whole line after the entry's usage line.
    const size_t summaryStart = list.output.find('\n', start) + 1;
    const std::string summary =
        list.output.substr(summaryStart, list.output.find('\n', summaryStart) - summaryStart);
    SCOPED_TRACE(name);
    names.insert(name);
    // Summaries are indented six spaces and end with a full stop.
    ASSERT_TRUE(summary.starts_with("      ")) << summary;
    ASSERT_TRUE(summary.ends_with(".")) << summary;
    const auto own = testenv::RunCommand({cli.string(), name, "--help"});
    EXPECT_EQ(own.exitCode, 0);
    // Its own help: the usage line, then the same sentence (broken over lines there).
    std::string text = own.output.substr(own.output.find('\n') + 1);
    std::replace(text.begin(), text.end(), '\n', ' ');
    // substr(6) strips the summary's six-space indent.
    EXPECT_TRUE(text.starts_with(summary.substr(6))) << text;
  }
  // The set counts each name once; the list must hold 11 subcommands.
  EXPECT_EQ(names.size(), 11u);
}

// The pictures finish --help names are the pictures it takes: each is drawn on every page; any
// other is refused before anything is written.
TEST(FolivaneCliTest, FinishTakesThePicturesItsHelpNames) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdfimages");
  testenv::ScratchDir dir;
  const fs::path cli = CliPath();
  const auto help = testenv::RunCommand({cli.string(), "finish", "--help"});
  // The text in parentheses after this phrase names the picture kinds finish takes.
  const size_t open = help.output.find("a picture watermark (");
  ASSERT_NE(open, std::string::npos) << help.output;
  // The phrase is 21 characters long, so open + 21 is the first character inside the parenthesis.
  const std::string named =
      help.output.substr(open + 21, help.output.find(')', open) - open - 21);  // "JPEG, PNG, BMP or TIFF"
  const struct {
    const char* format;
    const char* device;  // ghostscript's
  } pictures[] = {{"JPEG", "jpeg"}, {"PNG", "png16m"}, {"BMP", "bmp16m"}, {"TIFF", "tiff24nc"}};
  // Joins the formats as prose: nothing before the first, " or " before the last, ", " otherwise;
  // four formats give "JPEG, PNG, BMP or TIFF".
  std::string formats;
  for (size_t i = 0; i < std::size(pictures); ++i)
    formats += std::string(i == 0 ? "" : i + 1 == std::size(pictures) ? " or " : ", ") + pictures[i].format;
  EXPECT_EQ(named, formats);
  const fs::path plain = dir / "plain.pdf";
  pdffixture::WritePdf({.name = "Plain", .pages = 2}, plain);
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.format);
    // The file's suffix is the ghostscript device name, such as stamp.png16m, so the expected
    // success does not rest on a usual extension.
    const fs::path image = dir / (std::string("stamp.") + picture.device);
    // ghostscript draws a 96 by 48 pixel picture filled with blue; only exit code 0 is accepted.
    pdforacle::RunExpecting(
        {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=" + std::string(picture.device), "-g96x48", "-o",
         image.string(), "-c", "0 0 1 setrgbcolor clippath fill showpage"},
        {0});
    const fs::path out = dir / (std::string("out-") + picture.device + ".pdf");
    const auto run = clirun::Run({"finish", plain.string(), out.string(), "--image", image.string()});
    EXPECT_EQ(run.report, "result 1\nLastErrorCode 0\n") << run.said;
    // pdfimages -list: two heading lines, then one line per image starting with its page.
    const std::string list = pdforacle::RunExpecting({"pdfimages", "-list", out.string()}, {0}).out;
    std::istringstream lines(list);
    std::string line;
    std::set<int> pages;
    // Skips the two heading lines; std::stoi reads each later line's leading page number and skips
    // leading spaces.
    for (int heading = 0; heading < 2; ++heading) std::getline(lines, line);
    while (std::getline(lines, line)) pages.insert(std::stoi(line));
    // Both pages of the two-page input must carry the picture.
    EXPECT_EQ(pages, (std::set<int>{1, 2})) << list;
  }
  // A GIF header followed by text: enough for the refusal to name it a GIF picture.
  testenv::WriteFile(dir / "stamp.gif", "GIF89a not really a picture");
  const auto refused = clirun::Run(
      {"finish", plain.string(), (dir / "gif.pdf").string(), "--image", (dir / "stamp.gif").string()});
  EXPECT_EQ(refused.report, "result 0\nLastErrorCode -1\n");
  EXPECT_NE(refused.said.find("is a GIF picture, which the engine does not take"), std::string::npos)
      << refused.said;
  EXPECT_FALSE(fs::exists(dir / "gif.pdf"));
}

// A join that finds no private folder for its run says which folder it tried, and why not.
TEST(FolivaneCliTest, AMissingPrivateFolderIsNamed) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "In", .pages = 1}, dir / "in.pdf");
  // A plain file stands where the cache folder would be, so the private folder below it cannot be
  // made.
  fs::create_directories(dir / "home");
  testenv::WriteFile(dir / "home" / ".cache", "a file where the cache folder would be");
  // With both XDG variables unset and HOME pointed here, the expected folder is
  // HOME/.cache/Folivane; the join needs two inputs, so in.pdf is given twice.
  const auto run =
      testenv::RunCommand({"env", "-u", "XDG_RUNTIME_DIR", "-u", "XDG_CACHE_HOME",
                           "HOME=" + (dir / "home").string(), CliPath().string(), "mergelist",
                           (dir / "out.pdf").string(), (dir / "in.pdf").string(), (dir / "in.pdf").string()});
  EXPECT_EQ(run.exitCode, 1);
  // The message quotes the folder tried and the system's reason, "Not a directory".
  EXPECT_NE(run.output.find("\"" + (dir / "home" / ".cache" / "Folivane").string() + "\" (Not a directory)"),
            std::string::npos)
      << run.output;
  // The failed join writes no output.
  EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

// A picture of a kind finish does not take is refused with what it is, and nothing is written.
TEST(FolivaneCliTest, FinishSaysWhatARefusedPictureIs) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  // A fixed path, so the test uses ImageMagick's convert and not another program of that name on
  // the PATH.
  const std::string convert = "/usr/bin/convert";  // ImageMagick's own, as the picture tests take it
  REQUIRE_TOOL(convert);
  testenv::ScratchDir dir;
  const fs::path plain = dir / "plain.pdf";
  pdffixture::WritePdf({.name = "Plain", .pages = 1}, plain);
  const struct {
    const char* file;
    // The last element is an output format prefix, glued to the file path below; the others are
    // options.
    std::vector<std::string> convert;  // how ImageMagick makes it from a gradient
    const char* says;
  } pictures[] = {
      {"interlaced.png", {"-interlace", "PNG", "PNG24:"}, "is an interlaced PNG"},
      {"rle.bmp", {"-compress", "RLE", "-type", "Palette", "BMP3:"}, "is a run-length compressed BMP"},
      {"deep.tif", {"-depth", "16", "-compress", "None", "TIFF:"}, "is a 16-bit TIFF"},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.file);
    // Every picture starts from the same 40 by 20 red-to-blue gradient.
    std::vector<std::string> command = {convert, "-size", "40x20", "gradient:red-blue"};
    // All elements but the last go in as options.
    command.insert(command.end(), picture.convert.begin(), picture.convert.end() - 1);
    // The prefix joined to the path tells convert which format to write, such as PNG24: for the
    // interlaced PNG.
    command.push_back(picture.convert.back() + (dir / picture.file).string());
    pdforacle::RunExpecting(command, {0});
    const fs::path out = dir / "out.pdf";
    const auto run =
        clirun::Run({"finish", plain.string(), out.string(), "--image", (dir / picture.file).string()});
    EXPECT_EQ(run.report, "result 0\nLastErrorCode -1\n");
    // The message quotes the picture's path, says what kind of picture it is, and that the engine
    // does not take it.
    EXPECT_NE(run.said.find("\"" + (dir / picture.file).string() + "\" " + picture.says +
                            ", which the engine does not take"),
              std::string::npos)
        << run.said;
    // The refusal must come before anything is written.
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
