// What every output holds: each reference names an object the file holds or a free entry of its
// table within /Size, no object is an object or cross-reference stream, and nothing the trailer
// does not reach is written. Two files show where outputs broke it: an extract whose link leads
// to a page left out (the copy of that page kept for the link named its contents and fonts past
// /Size), and a join of files with cross-reference streams (each appended file's catalog,
// information and outline root stayed in the output, and an object stream longer than one read of
// an object's head was copied whole).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using testjson::Json;

void RunCli(const std::vector<std::string>& Arguments) {
  const clirun::CliRun run = clirun::Run(Arguments);
  ASSERT_EQ(run.exitCode, 0) << Arguments[0] << ": " << run.said << run.report;
}

// The page object the first link of the file's first page leads to ("N G R"), by its /Dest or
// its GoTo action; empty when there is none.
std::string FirstLinkTarget(const pdforacle::QpdfObjectView& View) {
  const Json* annots = View.Get(View.Object(View.PageObjects().at(0)), "/Annots");
  if (annots == nullptr) return "";
  for (const Json& annot : annots->items) {
    const Json* link = View.Resolve(&annot);
    const Json* destination = View.Get(link, "/Dest");
    if (destination == nullptr) destination = View.Get(View.Get(link, "/A"), "/D");
    if (destination != nullptr && !destination->items.empty()) return destination->items[0].text;
  }
  return "";
}

TEST(OutputReach, ALinkToAPageLeftOutLeadsToItsCopyWithinTheTable) {
  REQUIRE_CLI();
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("gs");
  testenv::ScratchDir dir;
  // Page k's link leads to page k + 1: page 1 taken alone, its link leads to a page left out.
  const fs::path ours = dir / "ours.pdf";
  pdffixture::WritePdf({.name = "Links",
                        .pages = 3,
                        .linksPerPage = 1,
                        .destStyles = {pdffixture::DestStyle::Explicit},
                        .compress = true},
                       ours);
  const fs::path ghostscript = dir / "gs.pdf";
  pdffixture::MakeVariant(ours, pdffixture::Variant::Ghostscript, ghostscript);
  for (const fs::path& source : {ours, ghostscript}) {
    const std::string name = source.stem().string();
    RunCli({"extract", source.string(), "", (dir / (name + "-extract.pdf")).string(), "1"});
    RunCli({"splitpages", source.string(), (dir / (name + "-piece%d.pdf")).string()});
    for (const fs::path& out : {dir / (name + "-extract.pdf"), dir / (name + "-piece1.pdf")}) {
      SCOPED_TRACE(out.filename().string());
      const pdforacle::QpdfObjectView view(out, {"qpdf", "pages"});
      EXPECT_EQ(view.ReachFaults(), std::vector<std::string>{});
      ASSERT_EQ(view.PageObjects().size(), 1u);
      // The link still leads to a copy of page 2, which the page tree does not list and whose
      // contents the output does not hold.
      const std::string target = FirstLinkTarget(view);
      ASSERT_FALSE(target.empty());
      EXPECT_NE(target, view.PageObjects()[0]);
      const Json* copy = view.Object(target);
      ASSERT_NE(copy, nullptr);
      ASSERT_NE(view.Get(copy, "/Type"), nullptr);
      EXPECT_EQ(view.Get(copy, "/Type")->text, "/Page");
      const Json* contents = view.Resolve(view.Get(copy, "/Contents"));
      EXPECT_TRUE(contents == nullptr || contents->type == Json::jNull);
      EXPECT_EQ(pdforacle::PageTexts(out), std::vector<std::string>{pdforacle::PageTexts(source)[0]});
    }
  }
}

TEST(OutputReach, AJoinOfFilesWithCrossReferenceStreamsWritesOnlyWhatItReaches) {
  REQUIRE_CLI();
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  // Forty pages with outlines, links and named destinations, their objects packed by qpdf into
  // object streams stored without compression, so that each is longer than one read of an
  // object's head.
  std::vector<fs::path> packed;
  for (const std::string name : {"A", "B"}) {
    const fs::path plain = dir / (name + ".pdf");
    pdffixture::WritePdf({.name = name, .pages = 40, .outlines = 3, .outlineChildren = 1, .linksPerPage = 1},
                         plain);
    packed.push_back(dir / (name + "-packed.pdf"));
    ASSERT_EQ(testenv::RunCommand({"qpdf", "--object-streams=generate", "--stream-data=uncompress",
                                   plain.string(), packed.back().string()})
                  .exitCode,
              0);
  }
  std::vector<pdforacle::OutlineTarget> outlines = pdforacle::OutlineTargets(packed[0]);
  for (pdforacle::OutlineTarget item : pdforacle::OutlineTargets(packed[1])) {
    if (item.page > 0) item.page += 40;
    outlines.push_back(item);
  }
  std::vector<std::vector<int>> links = pdforacle::LinkTargets(packed[0]);
  for (std::vector<int> page : pdforacle::LinkTargets(packed[1])) {
    for (int& target : page) target += target > 0 ? 40 : 0;
    links.push_back(page);
  }
  std::vector<std::string> texts = pdforacle::PageTexts(packed[0]);
  for (const std::string& text : pdforacle::PageTexts(packed[1])) texts.push_back(text);

  RunCli({"mergelist", (dir / "mergelist.pdf").string(), packed[0].string(), packed[1].string()});
  RunCli({"merge", packed[0].string(), packed[1].string(), (dir / "merge.pdf").string()});
  for (const fs::path& out : {dir / "mergelist.pdf", dir / "merge.pdf"}) {
    SCOPED_TRACE(out.filename().string());
    EXPECT_EQ(pdforacle::QpdfObjectView(out, {"qpdf"}).ReachFaults(), std::vector<std::string>{});
    const pdforacle::CheckResult check = pdforacle::QpdfCheck(out);
    EXPECT_TRUE(check.ok) << check.output;
    EXPECT_EQ(pdforacle::PageTexts(out), texts);
    EXPECT_EQ(pdforacle::OutlineTargets(out), outlines);
    EXPECT_EQ(pdforacle::LinkTargets(out), links);
  }
}

}  // namespace
