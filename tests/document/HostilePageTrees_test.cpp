// Page trees made to hurt: cycles through /Kids and /Parent, counts that lie, a chain thousands of
// nodes deep, a kid that names nothing. Each is loaded, every page selected, a range deleted and
// the rest saved; the output must be a sound file with qpdf's page count of the input less the
// range.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

std::string Page(int parent) {
  return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 200 200] >>";
}

// The pages qpdf finds by walking the tree (--show-npages only reads the root's /Count).
int QpdfWalkedPages(const fs::path& file) {
  return static_cast<int>(pdforacle::QpdfObjectView(file, {"pages"}).PageObjects().size());
}

struct HostileCase {
  const char* name;
  std::string file;
  int pages;  // what a reader finds, cycles cut and a missing kid a blank page
};

// Catalog 1, root 2; the rest as each case needs.
std::string Build(const std::vector<std::pair<int, std::string>>& objects) {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  int size = 2;
  for (const auto& [number, body] : objects) {
    pdf.Object(number, body);
    size = std::max(size, number + 1);
  }
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size " + std::to_string(size) + " /Root 1 0 R"));
  return pdf.bytes;
}

std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  cases.push_back({"kids cycle",
                   Build({{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 10 0 R] /Count 5 >>"},
                          {3, Page(2)},
                          {4, Page(2)},
                          {10,
                           "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R 6 0 R 10 0 R] "
                           "/Count 3 >>"},
                          {5, Page(10)},
                          {6, Page(10)}}),
                   4});
  cases.push_back({"parent cycle",
                   Build({{2, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 4 >>"},
                          {3, "<< /Type /Page /Parent 3 0 R >>"},
                          {10, "<< /Type /Pages /Parent 11 0 R /Kids [11 0 R] /Count 3 >>"},
                          {11,
                           "<< /Type /Pages /Parent 10 0 R /Kids [4 0 R 5 0 R 6 0 R] "
                           "/Count 3 /MediaBox [0 0 300 300] >>"},
                          {4, "<< /Type /Page /Parent 4 0 R >>"},
                          {5, Page(5)},
                          {6, Page(2)}}),
                   4});
  for (const char* count : {"2147483647", "1", "-3", ""}) {
    const std::string countEntry = *count != 0 ? std::string("/Count ") + count : std::string();
    cases.push_back({count,
                     Build({{2, "<< /Type /Pages /Kids [3 0 R 10 0 R 6 0 R] " + countEntry + " >>"},
                            {3, Page(2)},
                            {10, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] " + countEntry + " >>"},
                            {4, Page(10)},
                            {5, Page(10)},
                            {6, Page(2)}}),
                     4});
  }
  // Nodes 10 .. 10 + depth - 1 in a chain, a page beside every 500th node.
  std::vector<std::pair<int, std::string>> chain{{2, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 1 >>"},
                                                 {3, Page(2)}};
  const int depth = 2000;
  int nextPage = 10 + depth;
  for (int node = 10; node < 10 + depth; ++node) {
    std::string kids = std::to_string(node + 1) + " 0 R";
    if (node % 500 == 0) {
      kids += " " + std::to_string(nextPage) + " 0 R";
      chain.emplace_back(nextPage++, Page(node));
    }
    if (node == 9 + depth) kids = std::to_string(nextPage) + " 0 R";
    chain.emplace_back(node, "<< /Type /Pages /Parent " + std::to_string(node == 10 ? 2 : node - 1) +
                                 " 0 R /Kids [" + kids + "] /Count 1 >>");
  }
  chain.emplace_back(nextPage, Page(9 + depth));
  cases.push_back({"chain 2000 deep", Build(chain), 6});
  cases.push_back({"missing kid",
                   Build({{2, "<< /Type /Pages /Kids [3 0 R 9 0 R 4 0 R 5 0 R] /Count 4 >>"},
                          {3, Page(2)},
                          {4, Page(2)},
                          {5, Page(2)}}),
                   4});
  // Readers take a page or node written directly in /Kids as one of its own.
  cases.push_back({"direct kids",
                   Build({{2,
                           "<< /Type /Pages /Kids [3 0 R << /Type /Page /MediaBox [0 0 200 200] >> "
                           "<< /Type /Pages /Kids [4 0 R << /Type /Page >>] >> 5 0 R] /Count 1 >>"},
                          {3, Page(2)},
                          {4, Page(2)},
                          {5, Page(2)}}),
                   5});
  // The table puts object 8, used only by the pages deleted, in an "object stream" that is the
  // tree's root: the root stays when 8 goes.
  cases.push_back(
      {"root named as an object stream",
       doctest::XRefStreamPdf({doctest::Plain(1, doctest::Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
                               doctest::Plain(2, doctest::Obj(2,
                                                              "<< /Type /Pages /Kids [3 0 R 4 0 R "
                                                              "5 0 R] /Count 3 >>")),
                               doctest::Plain(3, doctest::Obj(3, Page(2))),
                               doctest::Plain(4, doctest::Obj(4,
                                                              "<< /Type /Page /Parent 2 0 R "
                                                              "/Resources << /Font << /F1 8 0 R "
                                                              ">> >> >>")),
                               doctest::Plain(5, doctest::Obj(5, Page(2))), doctest::Compressed(8, 2, 0)},
                              "/Root 1 0 R", 9),
       3});
  return cases;
}

TEST(HostilePageTrees, LoadSelectDeleteAndSaveGiveASoundFile) {
  REQUIRE_TOOL("qpdf");
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    testenv::ScratchDir dir;
    const fs::path input = dir / "in.pdf";
    const fs::path output = dir / "out.pdf";
    testenv::WriteFile(input, c.file);
    // qpdf refuses some of these trees (a /Kids loop); where it walks one, it agrees.
    try {
      EXPECT_EQ(QpdfWalkedPages(input), c.pages);
    } catch (const pdforacle::OracleError& refused) {
      EXPECT_NE(std::string(refused.what()).find("Loop detected"), std::string::npos) << refused.what();
    }

    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromFile(input.u16string(), u""), TVRXLoadResult::lrOkay);
    TPDFPageTree& tree = doc.PageTree();
    for (int p = 1; p <= tree.PageCount(); ++p) {
      tree.SetPage(p);
      EXPECT_TRUE(tree.CanDraw()) << p;
      tree.Painter().Rectangle(10, 50, 20, 20, true, false);
    }
    const int pages = tree.PageCount();
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(doc.DeletePages(2, 2), 2);
    EXPECT_EQ(tree.PageCount(), pages - 2);
    ASSERT_TRUE(doc.SaveToFile(output.u16string()));

    const pdforacle::CheckResult check = pdforacle::QpdfCheck(output);
    EXPECT_TRUE(check.ok) << check.output;
    EXPECT_EQ(QpdfWalkedPages(output), c.pages - 2);
    EXPECT_EQ(pdforacle::PageCount(output), c.pages - 2);
  }
}

}  // namespace
}  // namespace zenta
