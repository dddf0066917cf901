// The direct-access document view: finding pages, the extraction of chosen pages with everything
// they need, one identity per object number, and page trees that lie or loop.
#include "engine/direct/TDizazPDFDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/interactive/TPDFForm.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/direct/DirectAccessTestFiles.h"

namespace zenta {
namespace {

using testfiles::TestPdf;

std::string FileOf(const std::map<int32_t, std::string>& objects,
                   const std::string& trailer = "/Root 1 0 R") {
  TestPdf pdf;
  for (const auto& [number, body] : objects) pdf.Object(number, body);
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(),
                                   "/Size " + std::to_string(objects.rbegin()->first + 1) + " " + trailer));
  return pdf.bytes;
}

// A reader and its view over bytes.
struct Opened {
  explicit Opened(const std::string& bytes)
      : stream(bytes), reader(stream), info(reader, "", false), view(reader) {
    view.DizazInfo = &info;
  }
  TMemoryStream stream;
  TDizazPDFReader reader;
  TDizazPDFInfo info;
  TDizazPDFDocument view;
};

std::vector<int32_t> Extracted(const TDizazPDFDocument& view) {
  std::vector<int32_t> numbers;
  for (int i = 1; i <= view.ExtractObjectCount(); ++i) numbers.push_back(view.GetExtractObjectNumber(i));
  return numbers;
}

std::string Text(TPDFObject* object) {
  std::string text = object == nullptr ? "nil" : object->Output();
  std::string squeezed;
  for (char c : text) {
    if (c == '\n') c = ' ';
    if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
    squeezed += c;
  }
  while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

// Five pages (objects 20..24, contents 30..34) under two intermediate nodes: node 3 holds pages
// 1-3 with its own box, rotation and resources; node 4 holds pages 4-5 and inherits the root's.
// Page 3 carries an annotation that names page 5; the information dictionary is object 9.
std::map<int32_t, std::string> FivePages() {
  std::map<int32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R /PageLabels << /Nums [0 << /S /r >>] >> >>"},
      {2,
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 "
       "R >> >> "
       ">>"},
      {3,
       "<< /Type /Pages /Parent 2 0 R /Kids [20 0 R 21 0 R 22 0 R] /Count 3 /MediaBox [0 0 300 400] /Rotate "
       "90 "
       "/Resources << /Font << /F1 6 0 R >> >> >>"},
      {4, "<< /Type /Pages /Parent 2 0 R /Kids [23 0 R 24 0 R] /Count 2 >>"},
      {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
      {7, "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /Dest [24 0 R /Fit] >>"},
      {8, "<< /Type /Outlines >>"},
      {9, "<< /Title (five) >>"},
  };
  for (int p = 0; p < 5; ++p) {
    const int parent = p < 3 ? 3 : 4;
    std::string page = "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /Contents " +
                       std::to_string(30 + p) + " 0 R";
    if (p == 2) page += " /Annots [7 0 R] /Rotate 0";
    objects[20 + p] = page + " >>";
    objects[30 + p] = "<< /Length 2 >>\nstream\nq \nendstream";
  }
  return objects;
}

TEST(TDizazPDFDocumentTest, ExtractedPagesHangFlatUnderTheRootWithWhatTheyInherited) {
  Opened file(FileOf(FivePages(), "/Root 1 0 R /Info 9 0 R"));
  std::vector<int32_t> progress;
  file.view.OnProgress = [&progress](int32_t Percent) { progress.push_back(Percent); };
  ASSERT_TRUE(file.view.ExtractObjects({3, 4, 2}, true));

  TPDFDictionary* root = file.view.PagesDict();
  EXPECT_EQ(Text(root->FindValueByKeyName("Kids", false)), "[ 22 0 R 23 0 R 21 0 R ]");
  EXPECT_EQ(Text(root->FindValueByKeyName("Count", false)), "3");
  for (int32_t page : {21, 22, 23}) {
    auto* dict = PDFCast<TPDFDictionary>(file.view.GetObject(page, nullptr));
    EXPECT_EQ(Text(dict->FindValueByKeyName("Parent", false)), "2 0 R") << page;
  }
  // Pages of node 3 keep its box, rotation (unless they have their own) and resources; node 4
  // held nothing, so its page still inherits from the root and is not changed for it.
  auto* page2 = PDFCast<TPDFDictionary>(file.view.GetObject(21, nullptr));
  EXPECT_EQ(Text(page2->FindValueByKeyName("MediaBox", false)), "[ 0 0 300 400 ]");
  EXPECT_EQ(Text(page2->FindValueByKeyName("Rotate", false)), "90");
  EXPECT_EQ(Text(page2->FindValueByKeyName("Resources", false)), "<< /Font << /F1 6 0 R >> >>");
  auto* page3 = PDFCast<TPDFDictionary>(file.view.GetObject(22, nullptr));
  EXPECT_EQ(Text(page3->FindValueByKeyName("Rotate", false)), "0");
  auto* page4 = PDFCast<TPDFDictionary>(file.view.GetObject(23, nullptr));
  EXPECT_EQ(page4->FindIndexByKeyName("MediaBox"), -1);
  EXPECT_EQ(page4->FindIndexByKeyName("Resources"), -1);

  // The closure, depth first in text order: the catalog's own data, the kept pages with contents
  // and fonts, page 5 named by the link (but not its contents), the information dictionary; no
  // intermediate node, no outline.
  EXPECT_EQ(Extracted(file.view), (std::vector<int32_t>{1, 2, 22, 32, 7, 24, 6, 23, 33, 21, 31, 5, 9}));
  EXPECT_EQ(file.view.RootDict()->FindIndexByKeyName("Outlines"), -1);
  EXPECT_EQ(progress, (std::vector<int32_t>{0, 11, 22, 33, 33, 44, 55, 88, 100}));
}

TEST(TDizazPDFDocumentTest, APageListedAgainIsPlacedAgainAsACopy) {
  Opened file(FileOf(FivePages()));
  const int32_t count = file.view.ObjectCount();
  ASSERT_TRUE(file.view.ExtractObjects({1, 1}, true));
  EXPECT_EQ(Text(file.view.PagesDict()->FindValueByKeyName("Kids", false)),
            "[ 20 0 R " + std::to_string(count + 1) + " 0 R ]");
  auto* copy = PDFCast<TPDFDictionary>(file.view.GetObject(count + 1, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Text(copy->FindValueByKeyName("Contents", false)), "30 0 R");
  EXPECT_EQ(Text(copy->FindValueByKeyName("MediaBox", false)), "[ 0 0 300 400 ]");
  const std::vector<int32_t> numbers = Extracted(file.view);
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), count + 1), numbers.end());
}

TEST(TDizazPDFDocumentTest, AProtectedFileCarriesItsEncryptionDictionaryFirst) {
  std::map<int32_t, std::string> objects = FivePages();
  objects[40] = "<< /Filter /Standard /V 2 /R 3 /O <00> /U <00> /P -4 >>";
  Opened file(FileOf(objects, "/Root 1 0 R /Encrypt 40 0 R /ID [<01> <02>]"));
  ASSERT_TRUE(file.view.ExtractObjects({1}, true));
  EXPECT_EQ(file.view.GetExtractObjectNumber(1), 40);
}

TEST(TDizazPDFDocumentTest, ADirectFormBecomesAnObjectOfItsOwn) {
  std::map<int32_t, std::string> objects = FivePages();
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DA (/Helv 0 Tf 0 g) >> >>";
  Opened file(FileOf(objects));
  EXPECT_EQ(file.view.ObjectCount(), 35);
  EXPECT_EQ(Text(file.view.RootDict()->FindValueByKeyName("AcroForm", false)), "35 0 R");
  EXPECT_EQ(Text(file.view.GetObject(35, nullptr)),
            "<< /Fields [ ] /DA (/Helv 0 Tf 0 g) /CO [ ] /DR << >> >>");
  ASSERT_NE(file.view.AcroForm(), nullptr);
}

TEST(TDizazPDFDocumentTest, PagesAreFoundByTheirPlaceInAnyTree) {
  // Flat kids with counts that match, an empty node, a node of two pages, a direct kid, and a
  // root whose /Count is held in an object of its own.
  std::map<int32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [10 0 R 3 0 R 4 0 R << /Type /Page >> 11 0 R] /Count 9 0 R >>"},
      {3, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {4, "<< /Type /Pages /Kids [12 0 R 5 0 R] /Count 3 >>"},
      {5, "<< /Kids [13 0 R 14 0 R] /Count 2 >>"},  // no /Type: a node, since it has kids
      {9, "5"},
  };
  for (int32_t page = 10; page <= 14; ++page) objects[page] = "<< /Type /Page >>";
  Opened file(FileOf(objects));
  EXPECT_EQ(file.view.PageCount(), 6);
  // The direct kid is a page of the view's own, made when it is first found.
  const int32_t made = file.view.ObjectCount() + 1;
  const int32_t expected[] = {10, 12, 13, 14, made, 11};
  for (int32_t page = 1; page <= 6; ++page) {
    TPDFIndRef* ref = file.view.FindPageRef(page);
    ASSERT_NE(ref, nullptr) << page;
    EXPECT_EQ(ref->ObjNum, expected[page - 1]) << page;
  }
  EXPECT_EQ(Text(file.view.GetObject(made, nullptr)), "<< /Type /Page >>");
  EXPECT_EQ(file.view.PageTreeMendings().DirectPages, 1);
  EXPECT_EQ(file.view.PageTreeMendings().WrongCounts, 1);  // the root's: 5 for 6 pages
  EXPECT_EQ(file.view.FindPageRef(5)->ObjNum, made);
  EXPECT_EQ(file.view.FindPageRef(7), nullptr);
  EXPECT_EQ(file.view.FindPageRef(0), nullptr);
  // The step to the next page stays among the same parent's kids.
  TPDFIndRef* next = file.view.GetNextPageRef(4, file.view.FindPageRef(3));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->ObjNum, 14);
}

TEST(TDizazPDFDocumentTest, AChangedObjectKeepsItsIdentityAfterTheCacheLetsItGo) {
  std::map<int32_t, std::string> objects = FivePages();
  for (int32_t number = 100; number < 400; ++number)
    objects[number] = "<< /Filler " + std::to_string(number) + " >>";
  Opened file(FileOf(objects));
  auto* page = PDFCast<TPDFDictionary>(file.reader.GetCachedObject(20));
  page->Add("Marked", file.view.ReaderStructure().NewBoolean(true));
  file.view.MarkChanged(page);
  for (int32_t number = 100; number < 400; ++number) file.reader.GetCachedObject(number);
  EXPECT_EQ(file.reader.GetCachedObject(20), page);
  EXPECT_EQ(file.view.GetObject(20, nullptr), page);
  // References resolved in the reader's arena go the same way.
  auto* node = PDFCast<TPDFDictionary>(file.reader.GetCachedObject(3));
  auto* kids = PDFCast<TPDFArray>(node->FindValueByKeyName("Kids", false));
  EXPECT_EQ(PDFCast<TPDFIndRef>(kids->GetItem(0))->Obj(), page);
}

// Hostile trees: every walk ends at once, a node met again is skipped, and nothing is sized by a
// count the file states: the page count is what the walk finds.
TEST(TDizazPDFDocumentTest, TreesThatLoopOrLieEndInBoundedTime) {
  struct Case {
    const char* name;
    std::map<int32_t, std::string> objects;
    int32_t listedPage;  // a page the tree does not hold
    int32_t pages;
    int32_t leaf = 10;     // a page of the file
    double leafWidth = 0;  // its width, inherited where the walk met it
  };
  const std::string page = "<< /Type /Page /Parent 2 0 R >>";
  std::vector<Case> cases = {
      {"kids cycle through the root",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 3 >>"},
        {3, "<< /Type /Pages /Kids [2 0 R] /Count 2 >>"},
        {10, page}},
       2,
       1},
      {"kids cycle below the root",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 5 >>"},
        {3, "<< /Type /Pages /Kids [4 0 R] /Count 5 >>"},
        {4, "<< /Type /Pages /Kids [3 0 R] /Count 5 >>"}},
       4,
       0},
      {"count far beyond the pages",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R] /Count 2147483647 >>"},
        {10, page}},
       2000000000,
       1},
      {"parent loop",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 3 0 R >>"},
        {3, "<< /Type /Pages /Kids [10 0 R] /Count 1 /Parent 2 0 R >>"},
        {10, "<< /Type /Page /Parent 3 0 R >>"}},
       2,
       1},
  };
  // A chain of nodes deeper than any tree a writer makes, its one page at the bottom: still shown,
  // and still sized by the root's box.
  constexpr int32_t kChain = 1026;
  std::map<int32_t, std::string> deep = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2 + kChain, page}};
  for (int32_t node = 2; node < 2 + kChain; ++node)
    deep[node] = "<< /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R] /Count 1" +
                 (node == 2 ? " /MediaBox [0 0 200 100]" : "") + " >>";
  cases.push_back({"a chain of 1026 nodes", deep, 2, 1, 2 + kChain, 200});
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    Opened file(FileOf(c.objects));
    EXPECT_EQ(file.view.PageCount(), c.pages) << c.name;
    EXPECT_EQ(file.view.FindPageRef(c.listedPage), nullptr) << c.name;
    EXPECT_FALSE(file.view.ExtractObjects({1, c.listedPage}, true)) << c.name;
    EXPECT_EQ(file.view.GetPageWidth(file.reader.ReaderStructure().NewIndirectRef(c.leaf, 0)), c.leafWidth)
        << c.name;
    int32_t pages = 0;
    EXPECT_TRUE(file.view.WalkPageTree(nullptr, pages)) << c.name;
    EXPECT_EQ(pages, c.pages) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
  }
}

// A later view of the same unchanged file takes what the first view's page walk met instead of
// walking the tree again, and finds the same pages by it; a view hands out nothing once it changed
// its tree.
TEST(TDizazPDFDocumentTest, APageIndexServesLaterViewsOfTheSameFile) {
  const std::string bytes = FileOf(FivePages());
  Opened first(bytes);
  const auto index = first.view.PageIndex();
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->PageCount, 5);
  Opened later(bytes);
  later.view.UsePageIndex(index);
  EXPECT_EQ(later.view.PageIndex(), index);
  EXPECT_EQ(later.view.PageCount(), 5);
  for (int32_t page = 1; page <= 5; ++page) {
    TPDFIndRef* found = later.view.FindPageRef(page);
    ASSERT_NE(found, nullptr) << page;
    EXPECT_EQ(found->ObjNum, 19 + page);
  }
  ASSERT_TRUE(later.view.ExtractObjects({2}, true));
  EXPECT_EQ(later.view.PageIndex(), nullptr);
  EXPECT_EQ(later.view.PageCount(), 1);
}

// Every page lookup descends from the root: in a tree far deeper than the reader's cache, the
// nodes it meets are parsed once, not once per page below them (the reader's arena keeps every
// parse, so the split of a small file would take memory by the square of the tree's depth).
TEST(TDizazPDFDocumentTest, ADeepTreeIsParsedOnceForAllItsPages) {
  constexpr int32_t kDepth = 600;
  std::map<int32_t, std::string> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
  TZentaPDFPageList pages;
  for (int32_t level = 0; level < kDepth; ++level) {
    const int32_t node = 2 + level;
    const int32_t page = 2 + kDepth + level;
    std::string kids = std::to_string(page) + " 0 R";
    if (level + 1 < kDepth) kids += " " + std::to_string(node + 1) + " 0 R";
    objects[node] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kDepth - level) + " >>";
    objects[page] = "<< /Type /Page /Parent " + std::to_string(node) + " 0 R >>";
    pages.push_back(level + 1);
  }
  Opened file(FileOf(objects));
  ASSERT_TRUE(file.view.ExtractObjects(pages, true));
  EXPECT_EQ(file.view.ExtractObjectCount(), 2 + kDepth);  // the catalog, the root and the pages
  // About ten objects (a dictionary and its parts) for each of the file's objects.
  EXPECT_LT(file.view.ReaderStructure().ObjectCount(), 20 * (1 + 2 * kDepth))
      << "the reader parsed again and again";
}

// Each field of a form looks up its type along its /Parent chain: in a chain of fields far deeper
// than the reader's cache, the fields above are parsed once, not once per field below them.
TEST(TDizazPDFDocumentTest, ADeepFieldChainIsParsedOnceForAllItsFields) {
  constexpr int32_t kDepth = 600;
  std::map<int32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"}};
  for (int32_t level = 0; level < kDepth; ++level) {
    const int32_t field = 4 + level;
    std::string body = "<< /T (f" + std::to_string(level) + ")";
    if (level + 1 < kDepth) body += " /Kids [" + std::to_string(field + 1) + " 0 R]";
    if (level > 0) body += " /Parent " + std::to_string(field - 1) + " 0 R";
    objects[field] = body + " >>";
  }
  Opened file(FileOf(objects));
  ASSERT_NE(file.view.AcroForm(), nullptr);
  EXPECT_EQ(file.view.AcroForm()->FieldCount(), kDepth);
  EXPECT_LT(file.view.ReaderStructure().ObjectCount(), 20 * (3 + kDepth))
      << "the reader parsed again and again";
}

TEST(TDizazPDFDocumentTest, WalkingATreeMendsCountsAndParents) {
  Opened file(FileOf({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 12 0 R] /Count 7 /Parent 1 0 R >>"},
      {3, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 1 /Parent 2 0 R >>"},
      {10, "<< /Type /Page /Parent 3 0 R >>"},
      {11, "<< /Type /Page /Parent 2 0 R >>"},
      {12, "<< /Type /Page >>"},
  }));
  std::vector<std::pair<int32_t, size_t>> visited;  // page, ancestors
  int32_t pages = 0;
  ASSERT_TRUE(file.view.WalkPageTree(
      [&visited](TPDFDictionary& Page, const std::vector<TPDFDictionary*>& Ancestors) {
        visited.emplace_back(Page.IndObjNum(), Ancestors.size());
      },
      pages));
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(visited, (std::vector<std::pair<int32_t, size_t>>{{10, 2}, {11, 2}, {12, 1}}));
  EXPECT_EQ(Text(file.view.ChangedObject(2)), "<< /Type /Pages /Kids [ 3 0 R 12 0 R ] /Count 3 >>");
  EXPECT_EQ(Text(file.view.ChangedObject(3)),
            "<< /Type /Pages /Kids [ 10 0 R 11 0 R ] /Count 2 /Parent 2 0 R >>");
  EXPECT_EQ(Text(file.view.ChangedObject(11)), "<< /Type /Page /Parent 3 0 R >>");
  EXPECT_EQ(Text(file.view.ChangedObject(12)), "<< /Type /Page /Parent 2 0 R >>");
  EXPECT_EQ(file.view.ChangedObject(10), nullptr);
}

TEST(TDizazPDFDocumentTest, PageSizesComeFromTheNearestMediaBox) {
  Opened file(FileOf({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 11 0 R] /Count 6 /MediaBox [0 0 612 792] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [10 20 310 420] >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Page /Parent 2 0 R /MediaBox 8 0 R >>"},
      {6, "<< /Type /Page /Parent 2 0 R /MediaBox [100 200 0 0] >>"},
      {7, "<< /Type /Page /Parent 2 0 R /MediaBox (A4) >>"},
      {8, "[0 0 100 9 0 R]"},
      {9, "50"},
      {10, "<< /Type /Pages /Parent 12 0 R /Kids [11 0 R] /Count 1 /MediaBox [0 0 1 1] >>"},
      {11, "<< /Type /Page /Parent 10 0 R >>"},
      {12, "<< /Type /Pages /Parent 10 0 R /Kids [10 0 R] /Count 1 >>"},
      {13, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5] >>"},
  }));
  struct Case {
    int32_t page;
    double width, height;
  } cases[] = {
      {3, 300, 400},   // its own box, not at the origin
      {4, 612, 792},   // inherited from the root
      {5, 100, 50},    // a box and a corner given by reference
      {6, 100, 200},   // corners given the other way round
      {7, 0, 0},       // a box that is no array
      {11, 612, 792},  // the root lists it: its /Parent, looping outside the tree, is no matter
      {13, 0, 0},      // three numbers are no box
      {99, 0, 0},      // no such object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    TPDFIndRef* ref = file.reader.ReaderStructure().NewIndirectRef(c.page, 0);
    EXPECT_EQ(file.view.GetPageWidth(ref), c.width);
    EXPECT_EQ(file.view.GetPageHeight(ref), c.height);
  }
  EXPECT_EQ(file.view.GetPageWidth(nullptr), 0);
  EXPECT_EQ(file.view.GetPageHeight(nullptr), 0);
}

TEST(TDizazPDFDocumentTest, CatalogEntriesAreAnsweredFromTheCatalog) {
  Opened file(FileOf({
      {1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseOutlines /OCProperties << /OCGs [3 0 R] >> >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {3, "<< /Type /OCG /Name (layer) >>"},
  }));
  struct Case {
    const char* key;
    bool present;
  } cases[] = {{"Pages", true}, {"PageMode", true}, {"Type", true}, {"Outlines", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(file.view.HasCatalogEntry(c.key), c.present) << c.key;
  // The view shows no optional content, even of a file that has some.
  EXPECT_TRUE(file.view.GetViewOCGList().empty());

  Opened noCatalog(FileOf({{1, "<< /Title (no catalog) >>"}}, "/Info 1 0 R"));
  EXPECT_EQ(noCatalog.view.RootDict(), nullptr);
  EXPECT_FALSE(noCatalog.view.HasCatalogEntry("Pages"));
}

TEST(TDizazPDFDocumentTest, StatusCountsTheObjectsOfTheViewsArena) {
  Opened file(FileOf(FivePages()));
  EXPECT_FALSE(file.view.UserModDate);
  const std::string before = file.view.Status();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.find_first_not_of("0123456789"), std::string::npos) << before;
  // A new object of the view and its reference: two more.
  file.view.AddLocalObject(file.view.ReaderStructure().NewNull());
  EXPECT_EQ(std::stoi(file.view.Status()), std::stoi(before) + 2);
}

TEST(TDizazPDFDocumentTest, TemporaryObjectsAreParsedIntoTheRenderersArena) {
  Opened file(FileOf(FivePages()));
  TPDFIndRef* ref = file.reader.ReaderStructure().NewIndirectRef(5, 0);
  EXPECT_EQ(file.view.FindTempObject(ref), nullptr);  // no renderer arena

  TPDFStructure scratch;
  file.view.TempStructure = &scratch;
  TPDFObject* font = file.view.FindTempObject(ref);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Owner(), &scratch);
  EXPECT_EQ(Text(font), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // A fresh parse each time, never the view's own objects.
  EXPECT_NE(file.view.FindTempObject(ref), font);
  EXPECT_NE(font, file.view.GetObject(5, nullptr));
  EXPECT_EQ(file.view.FindTempObject(nullptr), nullptr);
  TPDFIndRef* missing = file.reader.ReaderStructure().NewIndirectRef(77, 0);
  EXPECT_EQ(file.view.FindTempObject(missing), nullptr);
}

}  // namespace
}  // namespace zenta
