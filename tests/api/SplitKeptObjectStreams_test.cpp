// The calls of one split of a file with object streams share the streams decoded by earlier calls
// (and what the catalog's /Dests dictionary leads to): each output must say what the output of a
// call that shared nothing says, and a file changed between calls must be read anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using pdffixture::DestStyle;

// Every object of File as qpdf reads it, its stream data included, keys in qpdf's order; the
// trailer's /ID (new for each output) left out.
std::string ObjectsByMeaning(const fs::path& file) {
  const auto run = pdforacle::RunExpecting(
      {"qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline", file.string()}, {0});
  return std::regex_replace(run.out, std::regex(R"("/ID": \[[^\]]*\],?)"), "");
}

// An input with object streams, its links by the name tree, the /Dests dictionary and actions.
fs::path ObjectStreamInput(const fs::path& dir, const std::string& name, int pages, bool mixedSizes) {
  pdffixture::PdfOptions options;
  options.name = name;
  options.pages = pages;
  options.linksPerPage = 2;
  options.outlines = 3;
  options.mixedSizes = mixedSizes;
  options.compress = true;
  options.destStyles = {DestStyle::NameTree, DestStyle::DestsDict, DestStyle::GoToNamed};
  const fs::path plain = dir / (name + "-plain.pdf");
  pdffixture::WritePdf(options, plain);
  const fs::path packed = dir / (name + ".pdf");
  pdffixture::MakeVariant(plain, pdffixture::Variant::ObjectStreams, packed);
  return packed;
}

TEST(SplitKeptObjectStreams, EachPageComesOutAsAFreshCallGivesIt) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  constexpr int kPages = 24;
  const fs::path source = ObjectStreamInput(dir.Path(), "Kept", kPages, false);
  ASSERT_NE(testenv::ReadFile(source).find("/ObjStm"), std::string::npos);
  TZentaPDF shared;
  for (int page = 1; page <= kPages; ++page) {
    const std::u16string number = W(std::to_string(page));
    const fs::path warm = dir / ("warm" + std::to_string(page) + ".pdf");
    const fs::path cold = dir / ("cold" + std::to_string(page) + ".pdf");
    ASSERT_EQ(shared.ExtractFilePages(W(source), u"", W(warm), number), 1) << page;
    TZentaPDF fresh;
    ASSERT_EQ(fresh.ExtractFilePages(W(source), u"", W(cold), number), 1) << page;
    const auto check = pdforacle::QpdfCheck(warm);
    EXPECT_TRUE(check.ok) << page << "\n" << check.output;
    EXPECT_EQ(pdforacle::PageText(warm, 1), "Kept p" + std::to_string(page));
    EXPECT_EQ(pdforacle::LinkTargets(warm), pdforacle::LinkTargets(cold)) << page;
    EXPECT_EQ(ObjectsByMeaning(warm), ObjectsByMeaning(cold)) << page;
  }
}

// The input rewritten in place between two calls (its modification time set back), its page
// objects (in object streams) now of other sizes: the second call reads the new streams.
TEST(SplitKeptObjectStreams, AFileChangedBetweenCallsIsReadAnew) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  const fs::path first = ObjectStreamInput(dir.Path(), "One", 6, false);
  const fs::path second = ObjectStreamInput(dir.Path(), "Two", 6, true);
  ASSERT_NE(pdforacle::PageSizes(first), pdforacle::PageSizes(second));
  const fs::path input = dir / "input.pdf";
  fs::copy_file(first, input);
  TZentaPDF pdf;
  const fs::path before = dir / "before.pdf";
  ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(before), u"2"), 1);
  EXPECT_EQ(pdforacle::PageText(before, 1), "One p2");

  const auto written = fs::last_write_time(input);
  testenv::WriteFile(input, testenv::ReadFile(second));
  fs::last_write_time(input, written);
  for (int page : {2, 3}) {
    const fs::path after = dir / ("after" + std::to_string(page) + ".pdf");
    ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(after), W(std::to_string(page))), 1) << page;
    EXPECT_TRUE(pdforacle::QpdfCheck(after).ok) << page;
    EXPECT_EQ(pdforacle::PageText(after, 1), "Two p" + std::to_string(page));
    EXPECT_EQ(pdforacle::PageSizes(after).at(0),
              pdforacle::PageSizes(second).at(static_cast<size_t>(page - 1)))
        << page;
  }
}

}  // namespace
}  // namespace zenta
