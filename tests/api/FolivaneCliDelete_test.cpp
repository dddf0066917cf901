// folivane-cli delete: the split window's delete mode on the command line (the listed pages
// deleted, the rest written aside and renamed), and the inputs it refuses before writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "tests/api/CliRun.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace {

namespace fs = std::filesystem;

std::string ThreePages(const std::string& trailerExtra = "") {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int page = 3; page <= 5; ++page)
    pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page * 10) + " 10] >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 6 /Root 1 0 R " + trailerExtra));
  return pdf.bytes;
}

TEST(FolivaneCliDelete, DeletesTheListedPagesAndRefusesWhatItCannotDo) {
  REQUIRE_CLI();
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path in = dir / "in.pdf";
  const fs::path locked = dir / "locked.pdf";
  testenv::WriteFile(in, ThreePages());
  testenv::WriteFile(locked, ThreePages("/Encrypt << /Filter /Standard /V 1 /R 2 /P -4 >> /ID [<01> <01>]"));
  testenv::WriteFile(dir / "text.pdf", "not a PDF file");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    std::string says;  // a piece of the failure line
  };
  const Case cases[] = {
      {{in.string(), "", (dir / "out.pdf").string(), "1,3"}, 0, "result 2\nLastErrorCode 0\n", ""},
      {{in.string(), "", (dir / "none.pdf").string(), "7-9"},
       1,
       "result 0\nLastErrorCode 412\n",
       "the page ranges name no page of the file"},
      {{in.string(), "", in.string(), "1"},
       1,
       "result 0\nLastErrorCode 402\n",
       "the output names the input, which is never overwritten"},
      {{locked.string(), "", (dir / "locked-out.pdf").string(), "1"},
       1,
       "result 0\nLastErrorCode 404\n",
       "\"" + locked.string() + "\": the password is missing or wrong"},
      {{(dir / "text.pdf").string(), "", (dir / "text-out.pdf").string(), "1"},
       1,
       "result 0\nLastErrorCode 409\n",
       "\"" + (dir / "text.pdf").string() + "\": the file is not a PDF document"},
      {{(dir / "gone.pdf").string(), "", (dir / "gone-out.pdf").string(), "1"},
       1,
       "result 0\nLastErrorCode 401\n",
       "\"" + (dir / "gone.pdf").string() + "\": the file is not there (No such file or directory)"},
      {{in.string(), "", (dir / "missing" / "out.pdf").string(), "2"},
       1,
       "result 0\nLastErrorCode 403\n",
       "the output cannot be written"},
      // Every page, at once or piece by piece: a file without pages is never written.
      {{in.string(), "", (dir / "none.pdf").string(), "1-3"},
       1,
       "result 0\nLastErrorCode -1\n",
       "without pages"},
      {{in.string(), "", (dir / "none.pdf").string(), "3,1-2,2"},
       1,
       "result 0\nLastErrorCode -1\n",
       "without pages"},
      // A range whose first page is after its last, as the split window refuses it.
      {{in.string(), "", (dir / "none.pdf").string(), "3-2"},
       1,
       "result 0\nLastErrorCode -1\n",
       "Page number is not valid, please check!"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"delete"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = clirun::Run(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[3];
    EXPECT_EQ(run.report, c.output) << c.arguments[3];
    EXPECT_EQ(clirun::SaysOneLine(run), c.exitCode != 0) << c.arguments[3] << ": " << run.said;
    if (c.exitCode != 0) {
      EXPECT_NE(run.said.find(c.says), std::string::npos) << run.said;
      EXPECT_EQ(run.said.find("internal"), std::string::npos) << run.said;
    }
  }
  // Page 2 alone is left; the input is as it was and nothing else was written.
  EXPECT_EQ(pdforacle::PageCount(dir / "out.pdf"), 1);
  EXPECT_EQ(pdforacle::PageSizes(dir / "out.pdf").front().width, 40);
  EXPECT_EQ(testenv::ReadFile(in), ThreePages());
  for (const char* name : {"none.pdf", "locked-out.pdf", "text-out.pdf", "gone-out.pdf"})
    EXPECT_FALSE(fs::exists(dir / name));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 4);
}

// A root of /Type /Page that lists itself in /Kids is a node met again there, never a page of its
// own: deleting page 2 deletes the second page written in /Kids, not the root with the catalog's
// page tree. A page written there without /Type is given one, as readers expect of a page.
TEST(FolivaneCliDelete, ARootTypedAPageListedInItsOwnKidsIsNoPage) {
  REQUIRE_CLI();
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2,
             "<< /Type /Page /Kids [<< /MediaBox [0 0 100 50] >> 2 0 R << /Type /Page /MediaBox "
             "[0 0 200 50] >> << /Type /Page /MediaBox [0 0 300 50] >>] /Count 3 >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 3 /Root 1 0 R"));
  testenv::WriteFile(dir / "in.pdf", pdf.bytes);
  const clirun::CliRun run =
      clirun::Run({"delete", (dir / "in.pdf").string(), "", (dir / "out.pdf").string(), "2"});
  ASSERT_EQ(run.exitCode, 0) << run.said << run.report;
  const pdforacle::CheckResult check = pdforacle::QpdfCheck(dir / "out.pdf");
  EXPECT_TRUE(check.ok) << check.output;
  std::vector<double> widths;
  for (const pdforacle::PageSize& size : pdforacle::PageSizes(dir / "out.pdf")) widths.push_back(size.width);
  EXPECT_EQ(widths, (std::vector<double>{100, 300}));
  zenta::TPDFDocument reloaded;
  ASSERT_EQ(reloaded.LoadFromFile((dir / "out.pdf").u16string(), u""), zenta::TVRXLoadResult::lrOkay);
  EXPECT_EQ(reloaded.PageCount(), 2);
}

// A catalog without /Type that its own page tree lists in /Kids, between two pages, is no page:
// readers that take it for page 2 of 3 would lose both pages with it. Every road sees two pages:
// deleting page 2 keeps the first, extracting page 2 writes the second, and a split writes both,
// each file clean in qpdf with the catalog nowhere among its pages.
TEST(FolivaneCliDelete, ACatalogListedInItsOwnKidsIsNoPage) {
  REQUIRE_CLI();
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 1 0 R 4 0 R] /Count 3 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] >>");
  pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 50] >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 5 /Root 1 0 R"));
  const fs::path in = dir / "in.pdf";
  testenv::WriteFile(in, pdf.bytes);
  const struct {
    std::vector<std::string> arguments;
    std::string report;
    std::vector<std::vector<double>> widths;  // of each output's pages
  } cases[] = {
      {{"delete", in.string(), "", (dir / "deleted.pdf").string(), "2"},
       "result 1\nLastErrorCode 0\n",
       {{100}}},
      {{"extract", in.string(), "", (dir / "extracted.pdf").string(), "2"},
       "result 1\nLastErrorCode 0\n",
       {{300}}},
      {{"splitpages", in.string(), (dir / "piece%d.pdf").string()},
       "result 2\nLastErrorCode 0\n",
       {{100}, {300}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const clirun::CliRun run = clirun::Run(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.said << run.report;
    EXPECT_EQ(run.report, c.report);
    std::vector<fs::path> outputs;
    if (c.arguments[0] == "splitpages")
      outputs = {dir / "piece1.pdf", dir / "piece2.pdf"};
    else
      outputs = {c.arguments[3]};
    ASSERT_EQ(outputs.size(), c.widths.size());
    for (size_t i = 0; i < outputs.size(); ++i) {
      SCOPED_TRACE(outputs[i].filename().string());
      const pdforacle::CheckResult check = pdforacle::QpdfCheck(outputs[i]);
      EXPECT_TRUE(check.ok) << check.output;
      std::vector<double> widths;
      for (const pdforacle::PageSize& size : pdforacle::PageSizes(outputs[i])) widths.push_back(size.width);
      EXPECT_EQ(widths, c.widths[i]);
      zenta::TPDFDocument reloaded;
      ASSERT_EQ(reloaded.LoadFromFile(outputs[i].u16string(), u""), zenta::TVRXLoadResult::lrOkay);
      EXPECT_EQ(reloaded.PageCount(), static_cast<int>(c.widths[i].size()));
    }
  }
  EXPECT_EQ(testenv::ReadFile(in), pdf.bytes);
}

// The fuzz target's inputs of that shape: what is left of each, deleted or extracted, is read with
// a page by qpdf, without a warning, and by the engine.
TEST(FolivaneCliDelete, TheFuzzFindingsOfARootListedInItsOwnKidsKeepAPage) {
  REQUIRE_CLI();
  REQUIRE_TOOL("qpdf");
  REQUIRE_FINDINGS();
  testenv::ScratchDir dir;
  for (const char* name :
       {"page_delete-root-page-in-own-kids-1.pdf", "page_delete-root-page-in-own-kids-2.pdf"}) {
    SCOPED_TRACE(name);
    for (const char* command : {"delete", "extract"}) {
      SCOPED_TRACE(command);
      const fs::path out = dir / (std::string(command) + "-" + name);
      const clirun::CliRun run = clirun::Run({command, (testenv::FindingsDir() / name).string(), "",
                                              out.string(), std::string(command) == "delete" ? "2" : "1"});
      ASSERT_EQ(run.exitCode, 0) << run.said << run.report;
      const pdforacle::CheckResult check = pdforacle::QpdfCheck(out);
      EXPECT_TRUE(check.ok) << check.output;
      EXPECT_GE(pdforacle::PageCount(out), 1);
      zenta::TPDFDocument reloaded;
      ASSERT_EQ(reloaded.LoadFromFile(out.u16string(), u""), zenta::TVRXLoadResult::lrOkay);
      EXPECT_GE(reloaded.PageCount(), 1);
    }
  }
}

}  // namespace
