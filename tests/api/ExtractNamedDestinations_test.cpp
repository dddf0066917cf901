// Extracting a few pages from a file with named destinations: the name tables are carried, but a
// destination of a page that is not extracted is left out of them, so that its page is not carried
// into the output with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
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

// The names the /Names /Dests tree of file holds, in tree order.
std::string NamesInTree(const fs::path& file) {
  const pdforacle::QpdfObjectView view(file, {"qpdf"});
  const auto* names = view.Get(view.Catalog(), "/Names");
  std::vector<const testjson::Json*> pending{view.Get(names, "/Dests")};
  std::string held;
  while (!pending.empty()) {
    const testjson::Json* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    if (const auto* pairs = view.Get(node, "/Names"); pairs != nullptr)
      for (size_t i = 0; i + 1 < pairs->items.size(); i += 2)
        held += pdforacle::JsonStringText(pairs->items[i]);
    if (const auto* kids = view.Get(node, "/Kids"); kids != nullptr)
      for (auto kid = kids->items.rbegin(); kid != kids->items.rend(); ++kid)
        pending.push_back(view.Resolve(&*kid));
  }
  return held;
}

// Destinations of their own in the forms writers use, and in forms only a parse reads (a /D given
// by reference, a key written with an escape): each is kept exactly when its
// page is, in a classic file and with the destinations inside object streams.
TEST(ExtractNamedDestinations, DestinationObjectsOfEveryFormLeadWhereTheyLed) {
  REQUIRE_TOOL("qpdf");
  const fs::path dir = testing::TempDir() + "/extract_named_destination_forms";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Pages 3-6; each page has links to the names a, b, c, d, which lead to pages 1, 2, 3, 4.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 11 0 R >> >>",
      "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 4 >>",
      "<< /Type /Page /Parent 7 0 R /MediaBox [0 0 200 200] /Annots [13 0 R 14 0 R 15 0 R 16 0 R] >>",
      "<< /Type /Page /Parent 7 0 R /MediaBox [0 0 200 200] /Annots [13 0 R 14 0 R 15 0 R 16 0 R] >>",
      "<< /Type /Page /Parent 8 0 R /MediaBox [0 0 200 200] /Annots [13 0 R 14 0 R 15 0 R 16 0 R] >>",
      "<< /Type /Page /Parent 8 0 R /MediaBox [0 0 200 200] /Annots [13 0 R 14 0 R 15 0 R 16 0 R] >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
      "<< /D [3 0 R /XYZ 0 200 null] >>",
      "[4 0 R /Fit]",
      "<< /Kids [12 0 R] >>",
      "<< /Names [(a) 9 0 R (b) 10 0 R (c) 17 0 R (d) 18 0 R] /Limits [(a) (d)] >>",
      "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest (a) >>",
      "<< /Type /Annot /Subtype /Link /Rect [10 0 20 10] /Dest (b) >>",
      "<< /Type /Annot /Subtype /Link /Rect [20 0 30 10] /Dest (c) >>",
      "<< /Type /Annot /Subtype /Link /Rect [30 0 40 10] /Dest (d) >>",
      "<< /D 19 0 R >>",
      "<< /#44 [6 0 R /Fit] >>",
      "[5 0 R /Fit]",
  };
  std::string bytes = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(bytes.size());
    bytes += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t table = bytes.size();
  bytes += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    bytes += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  bytes += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
  const fs::path classic = dir / "classic.pdf";
  testenv::WriteFile(classic, bytes);
  const fs::path packed = dir / "packed.pdf";
  pdffixture::MakeVariant(classic, pdffixture::Variant::ObjectStreams, packed);
  ASSERT_EQ(pdforacle::LinkTargets(classic)[0], (std::vector<int>{1, 2, 3, 4}));
  for (const fs::path& source : {classic, packed}) {
    for (const auto& [range, expected, names] : {std::tuple{u"1-2", std::vector<int>{1, 2, 0, 0}, "ab"},
                                                 std::tuple{u"3-4", std::vector<int>{0, 0, 1, 2}, "cd"},
                                                 std::tuple{u"4,1", std::vector<int>{2, 0, 0, 1}, "ad"}}) {
      TZentaPDF pdf;
      const fs::path out = dir / "out.pdf";
      ASSERT_EQ(pdf.ExtractFilePages(W(source), u"", W(out), range), 1) << source;
      EXPECT_TRUE(pdforacle::QpdfCheck(out).ok) << pdforacle::QpdfCheck(out).output;
      const std::vector<std::vector<int>> links = pdforacle::LinkTargets(out);
      ASSERT_EQ(links.size(), 2u) << source;
      EXPECT_EQ(links[0], expected) << source;
      EXPECT_EQ(links[1], expected) << source;
      EXPECT_EQ(NamesInTree(out), names) << source;
    }
  }
}

}  // namespace
}  // namespace zenta
