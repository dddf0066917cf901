// Damaged page trees through every road of the program: the page count, the extract, the removal
// of a page (by the engine and by the split window), the split into pieces and the join of the
// pieces. Each road shows the pages the one
// page walk shows, and those are the pages qpdf, poppler and mupdf show wherever the three agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/base/WideText.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/xref/PageTreeWalk.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/CliRun.h"
#include "tests/api/JoinComparison.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using Texts = std::vector<std::string>;

// Catalog 1, root node 2, font 3, pictures 4 and 5 (/Im1, /Im2); pages labelled with their text,
// numbered from 10 on.
class TreeFile {
 public:
  // The resources every page holds, or (Inherited) the root holds for all of them.
  static constexpr const char* kResources =
      "<< /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R /Im2 5 0 R >> >>";

  explicit TreeFile(bool Inherited = false) : inherited_(Inherited) {
    objects_[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects_[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (const int32_t picture : {4, 5})
      objects_[picture] =
          "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
          "/Length 1 >>\nstream\n" +
          std::string(1, picture == 4 ? '\x40' : '\xc0') + "\nendstream";
  }
  // A page dictionary labelled Label under Parent, painting Picture ("Im1", "Im2") when given;
  // its content is an object of its own.
  std::string PageDict(const std::string& Label, int32_t Parent, const std::string& Picture = "") {
    std::string text = "BT /F1 24 Tf 20 140 Td (" + Label + ") Tj ET";
    if (!Picture.empty()) text += " q 100 0 0 100 100 20 cm /" + Picture + " Do Q";
    const int32_t content = next_++;
    objects_[content] = "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
    return "<< /Type /Page /Parent " + std::to_string(Parent) + " 0 R /MediaBox [0 0 300 300]" +
           (inherited_ ? std::string() : std::string(" /Resources ") + kResources) + " /Contents " +
           std::to_string(content) + " 0 R >>";
  }
  // The same as an object of its own: its reference.
  std::string Page(const std::string& Label, int32_t Parent, const std::string& Picture = "") {
    const int32_t number = next_++;
    objects_[number] = PageDict(Label, Parent, Picture);
    return std::to_string(number) + " 0 R";
  }
  void Node(int32_t Number, const std::string& Kids, int Count, int32_t Parent = 0) {
    objects_[Number] =
        "<< /Type /Pages " + (Parent > 0 ? "/Parent " + std::to_string(Parent) + " 0 R " : std::string()) +
        "/Kids [" + Kids + "] /Count " + std::to_string(Count) +
        (Number == 2 && inherited_ ? std::string(" /Resources ") + kResources : std::string()) + " >>";
  }
  void Object(int32_t Number, const std::string& Body) { objects_[Number] = Body; }
  std::string Bytes() const {
    testpdf::TestPdf pdf;
    for (const auto& [number, body] : objects_) pdf.Object(number, body);
    pdf.StartXRef(pdf.ClassicSection(
        pdf.InUseRows(), "/Size " + std::to_string(objects_.rbegin()->first + 1) + " /Root 1 0 R"));
    return pdf.bytes;
  }

 private:
  bool inherited_;
  std::map<int32_t, std::string> objects_;
  int32_t next_ = 10;
};

struct DamagedTree {
  const char* name;
  std::string file;
  Texts pages;                     // the pages shown, by their text; "" for a blank page
  int TPageTreeMendings::*mended;  // what the walk must report
  // The readers show more pages on purpose: they walk an array of kids again for every node that
  // holds it, which lets a few objects claim billions of pages.
  bool fewerThanReaders = false;
  std::vector<int> pictures = {};  // the pictures each page draws; empty: none anywhere
};

std::vector<DamagedTree> DamagedTrees() {
  std::vector<DamagedTree> cases;
  for (const int count : {4, 3}) {
    TreeFile tree;
    tree.Node(2,
              tree.Page("Page 1", 2) + " 9999 0 R " + tree.Page("Page 2", 2) + " " + tree.Page("Page 3", 2),
              count);
    cases.push_back(
        {count == 4 ? "a missing kid that /Count counts" : "a missing kid that /Count leaves out",
         tree.Bytes(),
         count == 4 ? Texts{"Page 1", "", "Page 2", "Page 3"} : Texts{"Page 1", "Page 2", "Page 3"},
         count == 4 ? &TPageTreeMendings::BlankPages : &TPageTreeMendings::PassedOver});
  }
  {
    TreeFile tree;
    tree.Node(2, tree.Page("Page 1", 2) + " " + tree.PageDict("Page 2", 2) + " " + tree.Page("Page 3", 2), 3);
    cases.push_back({"a page written in /Kids",
                     tree.Bytes(),
                     {"Page 1", "Page 2", "Page 3"},
                     &TPageTreeMendings::DirectPages});
  }
  for (const int count : {5, 4}) {
    // Two kids that name nothing among four pages: taking the first out of /Kids before the
    // second would move the page after it into the second's place.
    TreeFile tree;
    tree.Node(2,
              tree.Page("Page 1", 2) + " 9998 0 R " + tree.Page("Page 2", 2) + " 9999 0 R " +
                  tree.Page("Page 3", 2) + " " + tree.Page("Page 4", 2),
              count);
    cases.push_back({count == 5 ? "two missing kids, /Count counting the first"
                                : "two missing kids that /Count leaves out",
                     tree.Bytes(),
                     count == 5 ? Texts{"Page 1", "", "Page 2", "Page 3", "Page 4"}
                                : Texts{"Page 1", "Page 2", "Page 3", "Page 4"},
                     &TPageTreeMendings::PassedOver});
  }
  for (const int count : {3, 2}) {
    TreeFile tree;
    tree.Node(2, tree.Page("Page 1", 2) + " 7 " + tree.Page("Page 2", 2), count);
    cases.push_back({count == 3 ? "a number among the kids that /Count counts"
                                : "a number among the kids that /Count leaves out",
                     tree.Bytes(), count == 3 ? Texts{"Page 1", "", "Page 2"} : Texts{"Page 1", "Page 2"},
                     count == 3 ? &TPageTreeMendings::BlankPages : &TPageTreeMendings::PassedOver});
  }
  {
    // Nodes 2, 100001 .. 101999 in a chain; a page before the next node at every 500th, two at
    // the bottom.
    constexpr int kDepth = 2000;
    TreeFile tree;
    const auto nodeNumber = [](int Level) { return Level == 0 ? 2 : 100000 + Level; };
    Texts pages;
    std::vector<std::string> kids(kDepth);
    for (int level = 0; level < kDepth; ++level) {
      if (level % 500 == 0) {
        pages.push_back("Page " + std::to_string(pages.size() + 1));
        kids[static_cast<size_t>(level)] = tree.Page(pages.back(), nodeNumber(level)) + " ";
      }
      if (level + 1 < kDepth)
        kids[static_cast<size_t>(level)] += std::to_string(nodeNumber(level + 1)) + " 0 R";
    }
    for (int i = 0; i < 2; ++i) {
      pages.push_back("Page " + std::to_string(pages.size() + 1));
      kids.back() += " " + tree.Page(pages.back(), nodeNumber(kDepth - 1));
    }
    int below = 2;
    for (int level = kDepth - 1; level >= 0; --level) {
      if (level % 500 == 0) ++below;
      tree.Node(nodeNumber(level), kids[static_cast<size_t>(level)], below,
                level > 0 ? nodeNumber(level - 1) : 0);
    }
    // Sound but deep: nothing to mend.
    cases.push_back({"a chain of 2000 nodes, a page beside every 500th", tree.Bytes(), pages, nullptr});
  }
  {
    // Sound, but its last page sits 300 nodes down and paints a picture the root's resources hold,
    // which every other page shares.
    constexpr int kDepth = 300;
    TreeFile tree(true);
    const auto nodeNumber = [](int Level) { return 100000 + Level; };
    const std::string deepPage = tree.Page("Page 3", nodeNumber(kDepth - 1), "Im2");
    for (int level = 0; level < kDepth; ++level)
      tree.Node(nodeNumber(level),
                level + 1 < kDepth ? std::to_string(nodeNumber(level + 1)) + " 0 R" : deepPage, 1,
                level > 0 ? nodeNumber(level - 1) : 2);
    tree.Node(2,
              tree.Page("Page 1", 2, "Im1") + " " + tree.Page("Page 2", 2) + " " +
                  std::to_string(nodeNumber(0)) + " 0 R",
              3);
    cases.push_back({"a page 300 nodes down painting a picture of the root's resources",
                     tree.Bytes(),
                     {"Page 1", "Page 2", "Page 3"},
                     nullptr,
                     false,
                     {1, 0, 1}});
  }
  {
    TreeFile tree;
    tree.Node(2, tree.Page("Page 1", 2) + " 5 0 R", 2);
    tree.Node(5, tree.Page("Page 2", 5) + " 2 0 R", 1, 2);
    cases.push_back({"a cycle", tree.Bytes(), {"Page 1", "Page 2"}, &TPageTreeMendings::NodesMetAgain});
  }
  {
    // A root of /Type /Page that lists itself among its pages: a node met again, never a page.
    TreeFile tree;
    const std::string first = tree.Page("Page 1", 2);
    const std::string rest = tree.Page("Page 2", 2) + " " + tree.Page("Page 3", 2);
    tree.Object(2, "<< /Type /Page /Kids [" + first + " 2 0 R " + rest + "] /Count 3 >>");
    cases.push_back({"a root of /Type /Page listed in its own /Kids",
                     tree.Bytes(),
                     {"Page 1", "Page 2", "Page 3"},
                     &TPageTreeMendings::NodesMetAgain});
  }
  {
    TreeFile tree;
    tree.Node(5, tree.Page("Page 1", 5) + " " + tree.Page("Page 2", 5), 2, 2);
    tree.Node(2, "5 0 R 5 0 R " + tree.Page("Page 3", 2), 3);
    cases.push_back({"a node listed twice",
                     tree.Bytes(),
                     {"Page 1", "Page 2", "Page 3"},
                     &TPageTreeMendings::NodesMetAgain});
  }
  {
    // Two nodes whose /Kids are one array of its own: its pages are shown once.
    TreeFile tree;
    tree.Object(8, "[" + tree.Page("Page 1", 5) + " " + tree.Page("Page 2", 5) + "]");
    tree.Object(5, "<< /Type /Pages /Parent 2 0 R /Kids 8 0 R /Count 2 >>");
    tree.Object(6, "<< /Type /Pages /Parent 2 0 R /Kids 8 0 R /Count 2 >>");
    tree.Node(2, "5 0 R 6 0 R " + tree.Page("Page 3", 2), 5);
    cases.push_back({"two nodes sharing one /Kids array",
                     tree.Bytes(),
                     {"Page 1", "Page 2", "Page 3"},
                     &TPageTreeMendings::NodesMetAgain,
                     true});
  }
  {
    TreeFile tree;
    tree.Node(2, tree.Page("Page 1", 2) + " " + tree.Page("Page 2", 2) + " " + tree.Page("Page 3", 2), 10);
    cases.push_back({"a /Count that lies",
                     tree.Bytes(),
                     {"Page 1", "Page 2", "Page 3"},
                     &TPageTreeMendings::WrongCounts});
  }
  return cases;
}

// What the three readers show of a file: qpdf its page count (--show-npages) and, as text, the
// pages its own walk finds (those it copies into a new file; nothing when it refuses the tree),
// poppler its page count and the text of each page, mupdf the text of each page it can draw.
struct ReaderViews {
  int qpdfPages = 0;
  std::optional<Texts> qpdfTexts;
  int popplerPages = 0;
  std::optional<Texts> popplerTexts;
  Texts mupdfTexts;
};

Texts MupdfTexts(const fs::path& File) {
  const pdforacle::ToolRun run =
      pdforacle::RunTool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", File.string()});
  Texts pages;
  size_t start = 0;
  for (size_t feed = run.out.find('\f'); feed != std::string::npos; feed = run.out.find('\f', start)) {
    std::string text = run.out.substr(start, feed - start);
    const size_t first = text.find_first_not_of(" \n");
    pages.push_back(
        first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \n") - first + 1));
    start = feed + 1;
  }
  return pages;
}

ReaderViews ViewsOf(const fs::path& File, const fs::path& Scratch) {
  ReaderViews views;
  const fs::path copied = Scratch / "qpdf-pages.pdf";
  const pdforacle::ToolRun qpdf =
      pdforacle::RunTool({"qpdf", "--empty", "--pages", File.string(), "--", copied.string()});
  if (qpdf.exitCode == 0 || qpdf.exitCode == 3) views.qpdfTexts = pdforacle::PageTexts(copied);
  views.qpdfPages = pdforacle::PageCount(File);
  views.popplerPages = pdforacle::PopplerPageCount(File);
  try {
    views.popplerTexts = pdforacle::PageTexts(File);
  } catch (const pdforacle::OracleError&) {
  }
  views.mupdfTexts = MupdfTexts(File);
  return views;
}

template <typename T>
std::vector<T> Without(std::vector<T> Pages, size_t Index) {
  Pages.erase(Pages.begin() + static_cast<std::ptrdiff_t>(Index));
  return Pages;
}

// An output shows Pages (by their text) and, where the case paints any, Pictures on them.
void ExpectPages(const fs::path& Output, const Texts& Pages, const std::vector<int>& Pictures) {
  SCOPED_TRACE(Output.filename().string());
  EXPECT_EQ(pdforacle::PageTexts(Output), Pages);
  if (!Pictures.empty()) {
    EXPECT_EQ(pdforacle::PicturesPerPage(Output), Pictures);
  }
}

// The pictures of pages First..Last (counted from 1) of a case.
std::vector<int> PicturesOf(const DamagedTree& Case, int First, int Last) {
  if (Case.pictures.empty()) return {};
  return {Case.pictures.begin() + First - 1, Case.pictures.begin() + Last};
}

TEST(DamagedPageTrees, EveryRoadShowsThePagesTheReadersAgreeOn) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdfimages");
  REQUIRE_TOOL("mutool");
  REQUIRE_CLI();
  for (const DamagedTree& c : DamagedTrees()) {
    SCOPED_TRACE(c.name);
    testenv::ScratchDir dir;
    const fs::path input = dir / "damaged.pdf";
    testenv::WriteFile(input, c.file);
    const int pages = static_cast<int>(c.pages.size());

    // Where the readers agree, the engine agrees with them.
    const ReaderViews views = ViewsOf(input, dir.Path());
    const int mupdfPages = static_cast<int>(views.mupdfTexts.size());
    if (views.qpdfPages == views.popplerPages && views.popplerPages == mupdfPages) {
      if (c.fewerThanReaders)
        EXPECT_GT(mupdfPages, pages);
      else
        EXPECT_EQ(pages, mupdfPages);
    }
    if (!c.fewerThanReaders && views.qpdfTexts == views.popplerTexts &&
        views.popplerTexts == views.mupdfTexts) {
      EXPECT_EQ(c.pages, views.mupdfTexts);
    }
    if (!c.pictures.empty()) {
      EXPECT_EQ(pdforacle::PicturesPerPage(input), c.pictures);
    }

    // The walk reports what it mended.
    TPDFDocument document;
    ASSERT_EQ(document.LoadFromFile(input.u16string(), u""), TVRXLoadResult::lrOkay);
    if (c.mended != nullptr) {
      EXPECT_GT(document.PageTree().Mendings().*c.mended, 0);
    } else {
      EXPECT_FALSE(document.PageTree().Mendings().Any());
    }

    // The page count the windows show.
    TZentaPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(W(input), u""), 1);
    EXPECT_EQ(pdf.PageCount(), pages);
    // The page count a split plans its outputs by.
    EXPECT_EQ(pdf.FilePageCount(W(input), u""), pages);
    EXPECT_EQ(pdf.LastErrorCode(), 0);

    // The extract of every page at once, and a page past the last refused.
    const fs::path all = dir / "all.pdf";
    EXPECT_EQ(pdf.ExtractFilePages(W(input), u"", W(all), u"1-" + WideFromUtf8(std::to_string(pages))), 1);
    EXPECT_EQ(pdf.LastErrorCode(), 0);
    ExpectPages(all, c.pages, c.pictures);
    pdf.ExtractFilePages(W(input), u"", W(dir / "past.pdf"), WideFromUtf8(std::to_string(pages + 1)));
    EXPECT_NE(pdf.LastErrorCode(), 0);

    // The split into pieces of two pages and of one page, each piece the pages it names.
    for (const int every : {2, 1}) {
      std::vector<fs::path> pieces;
      for (int first = 1; first <= pages; first += every) {
        const int last = std::min(first + every - 1, pages);
        pieces.push_back(dir / ("piece" + std::to_string(every) + "-" + std::to_string(first) + ".pdf"));
        ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(pieces.back()),
                                       WideFromUtf8(std::to_string(first) + "-" + std::to_string(last))),
                  1);
        ASSERT_EQ(pdf.LastErrorCode(), 0) << first;
        const pdforacle::CheckResult check = pdforacle::QpdfCheck(pieces.back());
        EXPECT_TRUE(check.ok) << check.output;
        ExpectPages(pieces.back(), Texts(c.pages.begin() + first - 1, c.pages.begin() + last),
                    PicturesOf(c, first, last));
      }
      // The join of the pieces gives the pages back, none lost.
      if (every == 1) {
        const fs::path joined = dir / "joined.pdf";
        EXPECT_EQ(jointest::JoinList(pdf, pieces, joined), static_cast<int32_t>(pieces.size()));
        ExpectPages(joined, c.pages, c.pictures);
      }
    }

    // The join of the damaged file with itself shows its pages twice.
    const fs::path twice = dir / "twice.pdf";
    ASSERT_EQ(pdf.MergeFiles(W(input), W(input), W(twice)), 1);
    Texts both = c.pages;
    both.insert(both.end(), c.pages.begin(), c.pages.end());
    std::vector<int> bothPictures = c.pictures;
    bothPictures.insert(bothPictures.end(), c.pictures.begin(), c.pictures.end());
    ExpectPages(twice, both, bothPictures);
    const pdforacle::CheckResult joinCheck = pdforacle::QpdfCheck(twice);
    EXPECT_TRUE(joinCheck.ok) << joinCheck.output;

    // The removal of page 2 removes the page the extract of page 2 gives.
    ASSERT_EQ(pdf.LoadFromFile(W(input), u""), 1);
    EXPECT_EQ(pdf.DeletePages(2, 1), pages - 1);
    const fs::path removed = dir / "removed.pdf";
    ASSERT_EQ(pdf.SaveToFile(W(removed)), 1);
    const pdforacle::CheckResult check = pdforacle::QpdfCheck(removed);
    EXPECT_TRUE(check.ok) << check.output;
    ExpectPages(removed, Without(c.pages, 1), c.pictures.empty() ? c.pictures : Without(c.pictures, 1));

    // The same through the split window's removal.
    const fs::path removedByWindow = dir / "removed-by-window.pdf";
    const clirun::CliRun run = clirun::Run({"delete", input.string(), "", removedByWindow.string(), "2"});
    ASSERT_EQ(run.exitCode, 0) << run.said;
    const pdforacle::CheckResult windowCheck = pdforacle::QpdfCheck(removedByWindow);
    EXPECT_TRUE(windowCheck.ok) << windowCheck.output;
    ExpectPages(removedByWindow, Without(c.pages, 1),
                c.pictures.empty() ? c.pictures : Without(c.pictures, 1));
  }
}

}  // namespace
}  // namespace zenta
