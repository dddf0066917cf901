// Extracting a few pages from a file with named destinations: the name tables are carried, but a
// destination of a page that is not extracted is left out of them, so that its page is not carried
// into the output with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;

// Page objects written into a file of ours (plain objects, one "/Type/Page" each).
int PageObjects(const fs::path& file) {
  const std::string bytes = testenv::ReadFile(file);
  int count = 0;
  for (size_t at = bytes.find("/Type/Page"); at != std::string::npos; at = bytes.find("/Type/Page", at + 1))
    if (bytes.compare(at, 11, "/Type/Pages") != 0) ++count;
  return count;
}

int Occurrences(const std::string& Bytes, const std::string& Text) {
  int count = 0;
  for (size_t at = Bytes.find(Text); at != std::string::npos; at = Bytes.find(Text, at + 1)) ++count;
  return count;
}

TEST(ExtractNamedDestinations, OnlyTheExtractedPagesDestinationsAreCarried) {
  REQUIRE_TOOL("qpdf");
  const fs::path dir = testing::TempDir() + "/extract_named_destinations";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto style : {pdffixture::DestStyle::NameTree, pdffixture::DestStyle::DestsDict}) {
    pdffixture::PdfOptions options;
    options.pages = 30;
    options.linksPerPage = 2;
    options.destStyles = {style};
    const fs::path source = dir / "source.pdf";
    pdffixture::WritePdf(options, source);
    const std::vector<std::vector<int>> sourceLinks = pdforacle::LinkTargets(source);
    ASSERT_EQ(sourceLinks[2], (std::vector<int>{4, 5}));

    TZentaPDF pdf;
    const fs::path out = dir / "out.pdf";
    ASSERT_EQ(pdf.ExtractFilePages(W(source), u"", W(out), u"3-5"), 1);
    EXPECT_TRUE(pdforacle::QpdfCheck(out).ok) << pdforacle::QpdfCheck(out).output;
    EXPECT_EQ(pdforacle::PageCount(out), 3);
    EXPECT_EQ(PageObjects(out), 3);
    // The links among the extracted pages still lead there by name; the others lead nowhere.
    const std::vector<std::vector<int>> links = pdforacle::LinkTargets(out);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0], (std::vector<int>{2, 3}));
    EXPECT_EQ(links[2], (std::vector<int>{0, 0}));
    if (style != pdffixture::DestStyle::NameTree) continue;
    // Only the nodes on the kept destinations' paths are carried, none of them emptied, each
    // stating the keys it still holds (a leaf of p4 and p5 alone says so).
    const std::string bytes = testenv::ReadFile(out);
    EXPECT_EQ(bytes.find("/Names[]"), std::string::npos);
    EXPECT_LT(Occurrences(bytes, "/Limits"), Occurrences(testenv::ReadFile(source), "/Limits"));
    EXPECT_NE(bytes.find("/Limits[(p4)(p5)]"), std::string::npos) << bytes;
  }
}

// The calls of one split share what the first learnt of the name tree and read only the nodes
// that lead to their pages: each output carries what a call that learnt nothing carries.
TEST(ExtractNamedDestinations, SplitCallsSharingTheNameTreeIndexCarryWhatAFreshCallCarries) {
  REQUIRE_TOOL("qpdf");
  const fs::path dir = testing::TempDir() + "/extract_named_destinations_split";
  fs::remove_all(dir);
  fs::create_directories(dir);
  pdffixture::PdfOptions options;
  options.pages = 30;
  options.linksPerPage = 2;
  options.destStyles = {pdffixture::DestStyle::NameTree};
  const fs::path source = dir / "source.pdf";
  pdffixture::WritePdf(options, source);
  TZentaPDF shared;
  for (int page = 1; page <= 30; ++page) {
    const std::u16string number = W(std::to_string(page));
    const fs::path warm = dir / "warm.pdf";
    const fs::path cold = dir / "cold.pdf";
    ASSERT_EQ(shared.ExtractFilePages(W(source), u"", W(warm), number), 1) << page;
    TZentaPDF fresh;
    ASSERT_EQ(fresh.ExtractFilePages(W(source), u"", W(cold), number), 1) << page;
    const std::string warmBytes = testenv::ReadFile(warm);
    EXPECT_EQ(Occurrences(warmBytes, "/Limits"), Occurrences(testenv::ReadFile(cold), "/Limits")) << page;
    EXPECT_EQ(Occurrences(warmBytes, "/Type/Annot"), Occurrences(testenv::ReadFile(cold), "/Type/Annot"))
        << page;
    if (page % 7 != 1) continue;  // the readers' view of a few of them
    EXPECT_TRUE(pdforacle::QpdfCheck(warm).ok) << page;
    EXPECT_EQ(pdforacle::LinkTargets(warm), pdforacle::LinkTargets(cold)) << page;
  }
}

}  // namespace
}  // namespace zenta
