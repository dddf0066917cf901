// The command line and the windows take one road: folivane-cli finish and the join job of the
// windows (app/core, no window) with the same settings give the same pages, the watermark at the
// same place.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/core/JoinJob.h"
#include "app/wrapper/TPDFLibrary.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

fs::path CliPath() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "folivane-cli";
}

// The first box pdftotext -bbox gives Word on Page: xMin, yMin in points from the top-left.
std::pair<double, double> WordBox(const fs::path& File, int Page, const std::string& Word) {
  const auto run = pdforacle::RunTool(
      {"pdftotext", "-bbox", "-f", std::to_string(Page), "-l", std::to_string(Page), File.string(), "-"});
  const std::regex box("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + Word + "</word>");
  std::smatch match;
  if (!std::regex_search(run.out, match, box)) return {-1, -1};
  return {std::stod(match[1]), std::stod(match[2])};
}

TEST(CliAndWindowTest, FinishGivesTheWindowsPagesAndWatermark) {
  if (!fs::exists(CliPath())) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << CliPath();
    GTEST_SKIP() << "folivane-cli not built";
  }
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.Path().string());
  const fs::path input = dir / "in.pdf";
  pdffixture::WritePdf({.name = "Page", .pages = 2}, input);
  // A 96 x 48 JPEG: 1 x 0.5 inch at the windows' 96 pixels to the inch.
  pdforacle::RunExpecting({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=jpeg", "-g96x48", "-o",
                           (dir / "p.jpg").string(), "-c", "0 0 1 setrgbcolor clippath fill showpage"},
                          {0});

  struct Case {
    const char* what;
    std::vector<std::string> options;  // the command line's
    FinishSettings settings;           // the windows'
  };
  FinishSettings text;
  text.values.addWatermark = text.values.textWatermark = true;
  text.values.watermarkText = "FOLIVANE";
  text.values.font = {"DejaVu Sans", 30, 0x0000FF, 1, 0};
  text.values.opacity = 60;
  text.leftInches = 1.5;
  text.topInches = 2;
  FinishSettings picture;
  picture.values.addWatermark = picture.values.imageWatermark = true;
  picture.picture = testenv::ReadFile(dir / "p.jpg");
  picture.values.opacity = 50;
  picture.leftInches = 0.5;
  picture.topInches = 3;
  const Case cases[] = {
      {"text",
       {"--text", "FOLIVANE", "--font", "DejaVu Sans", "--size", "30", "--color", "FF0000", "--opacity", "60",
        "--left", "1.5", "--top", "2"},
       text},
      {"picture",
       {"--image", (dir / "p.jpg").string(), "--opacity", "50", "--left", "0.5", "--top", "3"},
       picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path cli = dir / (std::string("cli-") + c.what + ".pdf");
    std::vector<std::string> argv{CliPath().string(), "finish", input.string(), cli.string()};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto run = testenv::RunCommand(argv);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const fs::path folder = dir / c.what;
    fs::create_directories(folder);
    NamingContext naming;
    naming.savePath = folder.string();
    naming.sameNameMode = kSameNameOverwrite;
    naming.now = [] { return std::tm{}; };
    JobHooks hooks;
    hooks.message = [](const std::string&, const std::string& Text) { ADD_FAILURE() << Text; };
    TPDFLibrary library;
    FinishSettings settings = c.settings;
    ASSERT_EQ(PrepareFinishSettings(settings), "");
    std::string window;
    ASSERT_EQ(RunJoinJob(library, {{input.string(), ""}}, naming, settings, hooks, &window),
              JobOutcome::Done);

    ASSERT_EQ(pdforacle::PageCount(cli), 2);
    ASSERT_EQ(pdforacle::PageCount(window), 2);
    for (int page = 1; page <= 2; ++page)
      EXPECT_TRUE(pdforacle::SamePage(cli, page, window, page, 72)) << page;
  }
  // The text stands where the settings put it: 1.5 inches from the left edge.
  const auto [left, top] = WordBox(dir / "cli-text.pdf", 1, "FOLIVANE");
  EXPECT_NEAR(left, 1.5 * 72, 2);
  EXPECT_EQ(WordBox(dir / "cli-text.pdf", 2, "FOLIVANE"),
            WordBox(fs::path(dir / "text") / fs::directory_iterator(dir / "text")->path().filename(), 2,
                    "FOLIVANE"));
  EXPECT_GT(top, 0);
}

}  // namespace
}  // namespace folivane
