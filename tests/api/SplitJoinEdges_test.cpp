// The results and codes of the split and the join at their edges, the safety of the user's files
// (no output replaces an input, a failed write leaves the old target and no stray file), and
// hostile page trees that must end quickly with a code.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::FileSizeCap;
using apitest::FolderNames;
using apitest::W;

// Builds a PDF with a classic cross-reference section from object bodies keyed by number; by
// default the trailer's /Root is object 1. /Size is the largest key plus one, taken from the map's
// last entry because std::map keeps its keys ordered, so keys 1 to 13 give /Size 14. The map must
// not be empty.
std::string FileOf(const std::map<int32_t, std::string>& objects,
                   const std::string& trailer = "/Root 1 0 R") {
  testfiles::TestPdf pdf;
  for (const auto& [number, body] : objects) pdf.Object(number, body);
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(),
                                   "/Size " + std::to_string(objects.rbegin()->first + 1) + " " + trailer));
  return pdf.bytes;
}

// Pages of 200 x 200 points, each with a content stream of about 2 KB.
std::string LabelledPages(int pages) {
  std::map<int32_t, std::string> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                            {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}};
  std::string kids;
  // Page p becomes object 2 + 2p and its content stream the next number, so five pages use objects
  // 4 to 13 and never collide with the catalog, the tree root or the font at 1 to 3.
  for (int p = 1; p <= pages; ++p) {
    const int32_t page = 2 + 2 * p;
    kids += std::to_string(page) + " 0 R ";
    // The label "page N" is what the tests later search for; the trailing spaces only add bulk.
    const std::string text =
        "BT /F1 12 Tf 20 100 Td (page " + std::to_string(p) + ") Tj ET\n" + std::string(2000, ' ');
    objects[page] = "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R >>";
    objects[page + 1] = "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
  }
  // The MediaBox and the font resources sit only on the tree root, so every page gets them by
  // inheritance.
  objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
               " /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> >>";
  return FileOf(objects);
}

std::string FivePages() { return LabelledPages(5); }

// Builds a one-page file whose trailer names an encryption dictionary and a file ID. With an empty
// password, the tests below expect the join to report zecInputEncrypted and the split to report
// zecWrongPassword.
std::string Protected() {
  return FileOf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                 {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                 {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
                 {4, "<< /Filter /Standard /V 2 /R 3 /Length 128 /O <00> /U <00> /P -4 >>"}},
                "/Root 1 0 R /Encrypt 4 0 R /ID [<0102> <0102>]");
}

// Pairs a call's return value with LastErrorCode, read straight after that call and before another
// call can change the code.
struct Outcome {
  int32_t result;
  int32_t code;
};

// The split returns 1 when it writes, and also when the list names no page of the file
// (zecNoPagesListed, nothing written). It returns 0 only when the input cannot be loaded or is
// damaged.
TEST(SplitJoinEdgesTest, ResultsAndCodesOfTheSplit) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "five.pdf", FivePages());
  testenv::WriteFile(dir / "text.pdf", "just text, no PDF");
  // No "%PDF-" line (same length, so every offset holds): read by its table, as qpdf and poppler do.
  std::string headerless = FivePages();
  headerless.replace(0, 8, "%comment");
  testenv::WriteFile(dir / "headerless.pdf", headerless);
  struct Case {
    const char* name;
    fs::path input;
    const char16_t* range;
    Outcome expected;
    bool outputWritten;
  };
  // "3-1" is still read as a range and written. "7-9" and "a-b" select nothing from a five-page
  // file.
  const Case cases[] = {
      {"page 0", dir / "five.pdf", u"0", {1, zecNoPagesListed}, false},
      {"beyond the last page", dir / "five.pdf", u"7-9", {1, zecNoPagesListed}, false},
      {"nothing readable", dir / "five.pdf", u"a-b", {1, zecNoPagesListed}, false},
      {"pages out of order", dir / "five.pdf", u"3-1", {1, zecNone}, true},
      {"no header line", dir / "headerless.pdf", u"2-3", {1, zecNone}, true},
      {"missing input", dir / "missing.pdf", u"1", {0, zecInputNotLoaded}, false},
      {"not a PDF file", dir / "text.pdf", u"1", {0, zecInputDamaged}, false},
  };
  for (const Case& c : cases) {
    const fs::path output = dir / "out.pdf";
    // The previous output is removed first so that the exists check reflects only this case.
    fs::remove(output);
    TZentaPDF pdf;
    EXPECT_EQ(pdf.ExtractFilePages(W(c.input), u"", W(output), c.range), c.expected.result) << c.name;
    EXPECT_EQ(pdf.LastErrorCode(), c.expected.code) << c.name;
    EXPECT_EQ(fs::exists(output), c.outputWritten) << c.name;
    // The folder holds five.pdf, text.pdf and headerless.pdf; missing.pdf is never created. A
    // written output therefore makes four names, and any more would be a stray file.
    EXPECT_EQ(FolderNames(dir.Path()).size(), c.outputWritten ? 4u : 3u) << c.name;  // three inputs
  }
  {
    // The pages of a file without a header line come out whole.
    TZentaPDF pdf;
    // Pages 2 and 3 give a two-page file whose first page carries the label of source page 2.
    ASSERT_EQ(pdf.ExtractFilePages(W(dir / "headerless.pdf"), u"", W(dir / "out.pdf"), u"2-3"), 1);
    EXPECT_TRUE(pdforacle::QpdfCheck(dir / "out.pdf").ok);
    EXPECT_EQ(pdforacle::PageCount(dir / "out.pdf"), 2);
    EXPECT_NE(pdforacle::PageText(dir / "out.pdf", 1).find("page 2"), std::string::npos);
  }
  // A list that names no page leaves a file that was there as it was.
  const std::string before = testenv::ReadFile(dir / "out.pdf");
  TZentaPDF pdf;
  EXPECT_EQ(pdf.ExtractFilePages(W(dir / "five.pdf"), u"", W(dir / "out.pdf"), u"9-12"), 1);
  EXPECT_EQ(pdf.LastErrorCode(), zecNoPagesListed);
  EXPECT_EQ(testenv::ReadFile(dir / "out.pdf"), before);
  EXPECT_EQ(FolderNames(dir.Path()).size(), 4u);
}

// Both the join and the split must refuse each output below with zecOutputNotReplaceable: an input
// by its own name, through a symbolic link, through a hard link, through a path with "..", and a
// folder.
TEST(SplitJoinEdgesTest, NoOutputEverReplacesAnInput) {
  testenv::ScratchDir dir;
  const std::string five = FivePages();
  testenv::WriteFile(dir / "a.pdf", five);
  testenv::WriteFile(dir / "b.pdf", five);
  fs::create_symlink(dir / "a.pdf", dir / "link.pdf");
  fs::create_hard_link(dir / "b.pdf", dir / "hard.pdf");
  fs::create_directory(dir / "folder");
  const auto before = FolderNames(dir.Path());
  struct Case {
    const char* name;
    fs::path output;
  };
  const Case cases[] = {
      {"the first input", dir / "a.pdf"},
      {"the first input through a link", dir / "link.pdf"},
      {"the second input", dir / "b.pdf"},
      {"the second input under another name", dir / "hard.pdf"},
      {"the first input, spelt longer", dir / "folder" / ".." / "a.pdf"},
      {"a folder", dir / "folder"},
  };
  for (const Case& c : cases) {
    TZentaPDF pdf;
    EXPECT_EQ(pdf.MergeFiles(W(dir / "a.pdf"), W(dir / "b.pdf"), W(c.output)), 0) << c.name;
    EXPECT_EQ(pdf.LastErrorCode(), zecOutputNotReplaceable) << c.name;
    // Cases whose name contains "first" split a.pdf and all others split b.pdf, so the output
    // aliases the split's own input; the folder case also splits b.pdf.
    const fs::path input =
        std::string(c.name).find("first") != std::string::npos ? dir / "a.pdf" : dir / "b.pdf";
    EXPECT_EQ(pdf.ExtractFilePages(W(input), u"", W(c.output), u"1"), 0) << c.name;
    EXPECT_EQ(pdf.LastErrorCode(), zecOutputNotReplaceable) << c.name;
  }
  EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), five);
  EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), five);
  // The names match the earlier listing, so no temporary file was left behind and both links still
  // exist.
  EXPECT_EQ(FolderNames(dir.Path()), before);
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(SplitJoinEdgesTest, AFailedWriteKeepsTheOldTargetAndLeavesNothingBehind) {
  testenv::ScratchDir dir;
  // Pages large enough that the output cannot be written below the cap.
  testenv::WriteFile(dir / "big.pdf", LabelledPages(60));
  testenv::WriteFile(dir / "out.pdf", "the old target");
  const auto before = FolderNames(dir.Path());
  TZentaPDF pdf;
  Outcome split{}, join{};
  {
    // The cap lives only for this block, so both calls run under it.
    FileSizeCap cap(4000);
    // One TZentaPDF serves both calls, and each Outcome reads LastErrorCode before the next call
    // replaces it. On a failed write the split still returns 1, while the join returns 0.
    split = {pdf.ExtractFilePages(W(dir / "big.pdf"), u"", W(dir / "out.pdf"), u"1-60"), pdf.LastErrorCode()};
    join = {pdf.MergeFiles(W(dir / "big.pdf"), W(dir / "big.pdf"), W(dir / "out.pdf")), pdf.LastErrorCode()};
  }
  EXPECT_EQ(split.result, 1);
  EXPECT_EQ(split.code, zecOutputNotWritten);
  EXPECT_EQ(join.result, 0);
  EXPECT_EQ(join.code, zecOutputNotWritten);
  EXPECT_EQ(testenv::ReadFile(dir / "out.pdf"), "the old target");
  EXPECT_EQ(FolderNames(dir.Path()), before);
}

TEST(SplitJoinEdgesTest, AProtectedInputRefusesTheJoin) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "plain.pdf", FivePages());
  testenv::WriteFile(dir / "protected.pdf", Protected());
  testenv::WriteFile(dir / "out.pdf", "the old target");
  // Both orders are tried, so the refusal must not depend on which input is protected.
  for (const auto& [first, second] :
       {std::pair{"plain.pdf", "protected.pdf"}, std::pair{"protected.pdf", "plain.pdf"}}) {
    TZentaPDF pdf;
    EXPECT_EQ(pdf.MergeFiles(W(dir / first), W(dir / second), W(dir / "out.pdf")), 0) << first;
    EXPECT_EQ(pdf.LastErrorCode(), zecInputEncrypted) << first;
  }
  EXPECT_EQ(testenv::ReadFile(dir / "out.pdf"), "the old target");
  // Only the three files written above exist: there is no output and no stray file.
  EXPECT_EQ(FolderNames(dir.Path()).size(), 3u);
  // The split opens a protected file only with a password that passes; none does here.
  TZentaPDF pdf;
  // The password argument is empty, so the protected file has no password that passes.
  EXPECT_EQ(pdf.ExtractFilePages(W(dir / "protected.pdf"), u"", W(dir / "split.pdf"), u"1"), 0);
  EXPECT_EQ(pdf.LastErrorCode(), zecWrongPassword);
  EXPECT_FALSE(fs::exists(dir / "split.pdf"));
  // Nor does it count the pages of one without such a password, or of a file that is not there.
  EXPECT_EQ(pdf.FilePageCount(W(dir / "protected.pdf"), u""), 0);
  EXPECT_EQ(pdf.LastErrorCode(), zecWrongPassword);
  EXPECT_EQ(pdf.FilePageCount(W(dir / "missing.pdf"), u""), 0);
  EXPECT_EQ(pdf.LastErrorCode(), zecInputNotLoaded);
}

// A split calls ExtractFilePages once per page, and the calls share what the first one learnt of
// the tree (each node's kids, the root node less its kids). Over trees of odd shapes every page
// must come out as a split that learnt nothing before it makes it: the same text, size and
// rotation, inherited from whichever node holds them.
TEST(SplitJoinEdgesTest, SplitCallsSharingThePageIndexGiveEachPageAsAFreshCall) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  // The content of page Number is object Number + 100. Streams showing "pN" are added to every
  // case after the list is built.
  auto page = [](int32_t Number, int32_t Parent, const std::string& Extra) {
    return std::pair<const int32_t, std::string>{
        Number, "<< /Type /Page /Parent " + std::to_string(Parent) + " 0 R /Contents " +
                    std::to_string(Number + 100) + " 0 R " + Extra + " >>"};
  };
  struct Case {
    const char* name;
    std::map<int32_t, std::string> objects;
    std::vector<std::string> texts;  // of the pages in order
    bool wellFormed;                 // readers agree on the pages
  };
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  const std::string resources = "/Resources << /Font << /F1 3 0 R >> >>";
  // In the first case, page 10 inherits Rotate 90 from node 4 and the 200 x 200 box from the root.
  // Page 11 takes the 300 x 100 box from node 5 and Rotate 90 from node 4. Page 12 overrides the
  // rotation with 0. In the second case, array 20 yields p10, the number 5, the inline dictionary,
  // node 4 (p12, p13), p11, a skipped repeat of node 4, p10 again, the missing 99 and p12. That is
  // nine pages, matching /Count 9.
  std::vector<Case> cases = {
      {"attributes inherited at every level of a deep tree",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [4 0 R 13 0 R] /Count 4 /MediaBox [0 0 200 200] " + resources + " >>"},
        {3, font},
        {4, "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R 5 0 R] /Count 3 /Rotate 90 >>"},
        {5, "<< /Type /Pages /Parent 4 0 R /Kids [11 0 R 12 0 R] /Count 2 /MediaBox [0 0 300 100] >>"},
        page(10, 4, ""),
        page(11, 5, ""),
        page(12, 5, "/Rotate 0"),
        page(13, 2, "/Rotate 180 /MediaBox [0 0 50 80]")},
       {"p10", "p11", "p12", "p13"},
       true},
      {"kids by reference, items that are no pages, a node and a page listed twice",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids 20 0 R /Count 9 /MediaBox [0 0 200 200] " + resources + " >>"},
        {3, font},
        {4, "<< /Type /Pages /Parent 2 0 R /Kids [12 0 R 13 0 R] /Count 2 /Rotate 270 >>"},
        {20, "[10 0 R 5 << /Type /Page >> 4 0 R 11 0 R 4 0 R 10 0 R 99 0 R 12 0 R]"},
        page(10, 2, ""),
        page(11, 2, "/MediaBox [0 0 120 90]"),
        page(12, 4, ""),
        page(13, 4, "")},
       // The number and the missing kid are blank pages, as /Count counts them; so is the page
       // written in /Kids, which has no content.
       {"p10", "", "", "p12", "p13", "p11", "p10", "", "p12"},
       false},
  };
  // Adds streams 110 to 113, showing p10 to p13, to each case; this is why cases is not const.
  for (Case& c : cases)
    for (int32_t number = 10; number <= 13; ++number) {
      const std::string text = "BT /F1 12 Tf 20 20 Td (p" + std::to_string(number) + ") Tj ET";
      c.objects[number + 100] =
          "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
    }
  for (const Case& c : cases) {
    testenv::WriteFile(dir / "tree.pdf", FileOf(c.objects));
    // A single object serves every page of a case, so each call after the first reuses what
    // earlier calls learnt of the tree. fresh starts from nothing on every page, for comparison.
    TZentaPDF shared;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      const std::u16string number = W(std::to_string(i + 1));
      const std::string what = std::string(c.name) + ", page " + std::to_string(i + 1);
      // Page numbers are passed as 1-based strings. warm.pdf and cold.pdf are overwritten on every
      // page.
      ASSERT_EQ(shared.ExtractFilePages(W(dir / "tree.pdf"), u"", W(dir / "warm.pdf"), number), 1) << what;
      ASSERT_EQ(shared.LastErrorCode(), zecNone) << what;
      TZentaPDF fresh;
      ASSERT_EQ(fresh.ExtractFilePages(W(dir / "tree.pdf"), u"", W(dir / "cold.pdf"), number), 1) << what;
      EXPECT_TRUE(pdforacle::QpdfCheck(dir / "warm.pdf").ok) << what;
      EXPECT_EQ(pdforacle::PageTexts(dir / "warm.pdf"), std::vector<std::string>{c.texts[i]}) << what;
      EXPECT_EQ(pdforacle::PageTexts(dir / "warm.pdf"), pdforacle::PageTexts(dir / "cold.pdf")) << what;
      EXPECT_EQ(pdforacle::PageSizes(dir / "warm.pdf"), pdforacle::PageSizes(dir / "cold.pdf")) << what;
      EXPECT_EQ(pdforacle::Rotations(dir / "warm.pdf"), pdforacle::Rotations(dir / "cold.pdf")) << what;
      // In the malformed case, readers disagree about the source's pages, so only warm is compared
      // with cold.
      if (!c.wellFormed) continue;
      // poppler reads the source's inheritance itself.
      EXPECT_EQ(pdforacle::PageSizes(dir / "warm.pdf")[0], pdforacle::PageSizes(dir / "tree.pdf")[i]) << what;
      EXPECT_EQ(pdforacle::Rotations(dir / "warm.pdf")[0], pdforacle::Rotations(dir / "tree.pdf")[i]) << what;
    }
    // A page past the end fails alike.
    const std::u16string past = W(std::to_string(c.texts.size() + 1));
    EXPECT_EQ(shared.ExtractFilePages(W(dir / "tree.pdf"), u"", W(dir / "warm.pdf"), past), 1) << c.name;
    EXPECT_EQ(shared.LastErrorCode(), zecNoPagesListed) << c.name;
  }
}

// Page trees that loop, lie or repeat: every operation ends at once and counts the pages the tree
// holds (a node met again is skipped, a page listed again is shown again as a copy of its own),
// whatever its /Count says; qpdf and poppler read every output alike and without complaint.
TEST(SplitJoinEdgesTest, HostilePageTreesEndQuicklyWithACode) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>";
  std::string fiftyTimes;
  // Fifty references to the same page object, 10.
  for (int i = 0; i < 50; ++i) fiftyTimes += "10 0 R ";
  struct Case {
    const char* name;
    std::map<int32_t, std::string> objects;
    const char16_t* range;
    Outcome split;
    int splitPages;  // when the split succeeds
    Outcome join;
    int joinedPages;  // of the join with a five-page file, when it succeeds
  };
  // joinedPages is five plus the split's page count. In the kids cycle, node 2 is met again
  // through node 3 and skipped, which leaves one page and 6 joined pages. The lying count yields
  // its two real pages and 7. Fifty listings of one page give 50 and 55. A count of 2^31, split
  // with a range up to 2147483647, still yields only the one page present.
  const Case cases[] = {
      {"kids cycle",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R 3 0 R] /Count 3 >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 2 >>"},
        {10, page}},
       u"1-3",
       {1, zecNone},
       1,
       {1, zecNone},
       6},
      {"a deep chain that comes back to a node",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>"},
        {4, "<< /Type /Pages /Parent 3 0 R /Kids [5 0 R] /Count 1 >>"},
        {5, "<< /Type /Pages /Parent 4 0 R /Kids [10 0 R 3 0 R] /Count 1 >>"},
        {10, "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 100 100] >>"}},
       u"1",
       {1, zecNone},
       1,
       {1, zecNone},
       6},
      {"a node listed twice",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R] /Count 1 >>"},
        {10, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] >>"}},
       u"1-2",
       {1, zecNone},
       1,
       {1, zecNone},
       6},
      {"a page listed fifty times",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [" + fiftyTimes + "] /Count 50 >>"},
        {10, page}},
       u"1-50",
       {1, zecNone},
       50,
       {1, zecNone},
       55},
      {"parent loop",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 3 0 R >>"},
        {3, "<< /Type /Pages /Kids [10 0 R] /Count 1 /Parent 3 0 R >>"},
        {10, "<< /Type /Page /Parent 10 0 R /MediaBox [0 0 100 100] >>"}},
       u"1",
       {1, zecNone},
       1,
       {1, zecNone},
       6},
      {"count that lies",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 7 >>"},
        {10, page},
        {11, page}},
       u"1-7",
       {1, zecNone},
       2,
       {1, zecNone},
       7},
      {"negative count",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count -3 >>"},
        {10, page},
        {11, page}},
       u"1-2",
       {1, zecNone},
       2,
       {1, zecNone},
       7},
      {"count of 2^31",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R] /Count 2147483648 >>"},
        {10, page}},
       u"1-2147483647",
       {1, zecNone},
       1,
       {1, zecNone},
       6},
      {"object number of 2^31",
       {{1, "<< /Type /Catalog /Pages 2 0 R /Extra 2147483648 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R 2147483647 0 R] /Count 1 >>"},
        {10, "<< /Type /Page /Parent 2 0 R /Contents 2147483647 0 R >>"}},
       u"1",
       {1, zecNone},
       1,
       {1, zecNone},
       6},
      {"a reference past the last object",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"},
        {10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 9999 0 R >>"}},
       u"1",
       {1, zecNone},
       1,
       {1, zecNone},
       6},
  };
  testenv::WriteFile(dir / "five.pdf", FivePages());
  // qpdf's and poppler's view of an output.
  auto expectReadable = [](const fs::path& file, int pages, const std::string& what) {
    const auto check = pdforacle::QpdfCheck(file);
    EXPECT_TRUE(check.ok) << what << "\n" << check.output;
    EXPECT_EQ(pdforacle::PageCount(file), pages) << what;
    EXPECT_EQ(pdforacle::PopplerPageCount(file), pages) << what;
    EXPECT_EQ(pdforacle::PopplerComplaints(file), "") << what;
  };
  for (const Case& c : cases) {
    testenv::WriteFile(dir / "hostile.pdf", FileOf(c.objects));
    // A single clock covers the split and the join together, and both must finish within 5
    // seconds.
    const auto start = std::chrono::steady_clock::now();
    TZentaPDF pdf;
    // The same TZentaPDF makes both calls; each Outcome takes the code right after its own call.
    const Outcome split{pdf.ExtractFilePages(W(dir / "hostile.pdf"), u"", W(dir / "split.pdf"), c.range),
                        pdf.LastErrorCode()};
    const Outcome join{pdf.MergeFiles(W(dir / "five.pdf"), W(dir / "hostile.pdf"), W(dir / "join.pdf")),
                       pdf.LastErrorCode()};
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    EXPECT_EQ(split.result, c.split.result) << c.name;
    EXPECT_EQ(split.code, c.split.code) << c.name;
    EXPECT_EQ(join.result, c.join.result) << c.name;
    EXPECT_EQ(join.code, c.join.code) << c.name;
    // The split's file is checked only when its code is zecNone, because the split returns 1 even
    // when it writes nothing. The join's file is checked only when the join returns 1.
    if (split.code == zecNone)
      expectReadable(dir / "split.pdf", c.splitPages, std::string(c.name) + ", split");
    if (join.result == 1) expectReadable(dir / "join.pdf", c.joinedPages, std::string(c.name) + ", join");
    // Removing both outputs keeps a case from checking the files left by the case before it.
    fs::remove(dir / "split.pdf");
    fs::remove(dir / "join.pdf");
  }
}

}  // namespace
}  // namespace zenta
