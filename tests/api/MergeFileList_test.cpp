// The join of a whole file list in one pass: the same objects under the same numbers as joining
// the files pairwise, file after file, through files written in between; its results and failures;
// and the split and the join end to end on files of many producers, checked with the real tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/direct/TDizazPDFReader.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/JoinComparison.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::FolderNames;
using apitest::W;
using jointest::FirstId;
using jointest::JoinList;
using jointest::JoinPairwise;
using jointest::kList;
using jointest::SameObjects;

// ---- Files of many producers, made once for the suite ----

class MergeFileListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testenv::HaveTool("python3") || !testenv::HaveTool("qpdf") || !testenv::HaveTool("gs") ||
        !testenv::HaveTool("pdftocairo") || !testenv::HaveTool("mutool"))
      return;
    folder_ = std::make_unique<testenv::ScratchDir>();
    for (const pdffixture::ProducedFile& file : pdffixture::MakeProducerSet(folder_->Path()))
      set_[file.label] = file;
  }
  static void TearDownTestSuite() {
    set_.clear();
    folder_.reset();
  }
  void SetUp() override {
    REQUIRE_FIXTURE_TOOLS();
    ASSERT_EQ(set_.size(), 20u);
  }

  static std::vector<fs::path> Files(const std::vector<std::string>& Labels) {
    std::vector<fs::path> files;
    for (const std::string& label : Labels) files.push_back(set_.at(label).file);
    return files;
  }

  static std::unique_ptr<testenv::ScratchDir> folder_;
  static std::map<std::string, pdffixture::ProducedFile> set_;
};

std::unique_ptr<testenv::ScratchDir> MergeFileListTest::folder_;
std::map<std::string, pdffixture::ProducedFile> MergeFileListTest::set_;

TEST_F(MergeFileListTest, WritesWhatPairwiseJoinsWrite) {
  // Each list mixes the cases where the one-pass join keeps objects back: an outline that is the
  // first file's, one that a later file brings to a first file without one, forms whose fields
  // share names (the same file twice), named destinations, object streams, a hybrid file.
  const std::vector<std::vector<std::string>> lists = {
      {"J01", "J03", "J04", "J05"},
      {"J13", "J07", "J16", "J04", "J19"},
      {"J06", "J09", "J12", "J03", "J03", "J20"},
      {"J11", "J15", "J02", "J08", "J10"},
      {"J19", "J17", "J05", "J18"},
  };
  for (const auto& labels : lists) {
    std::string name;
    for (const auto& label : labels) name += label + " ";
    SCOPED_TRACE(name);
    testenv::ScratchDir dir;
    const std::vector<fs::path> files = Files(labels);
    ASSERT_EQ(JoinPairwise(files, dir / "pairwise.pdf", dir.Path()), static_cast<int32_t>(files.size()));
    TZentaPDF pdf;
    pdf.SetTempPath(W(dir.Path()));
    ASSERT_EQ(JoinList(pdf, files, dir / "one-pass.pdf"), static_cast<int32_t>(files.size()));
    EXPECT_EQ(pdf.LastErrorCode(), zecNone);
    EXPECT_TRUE(SameObjects(dir / "pairwise.pdf", dir / "one-pass.pdf"));
    EXPECT_EQ(FirstId(dir / "pairwise.pdf"), FirstId(dir / "one-pass.pdf"));
    const auto check = pdforacle::QpdfCheck(dir / "one-pass.pdf");
    EXPECT_TRUE(check.ok) << check.output;
  }
}

TEST_F(MergeFileListTest, JoinsTwentyProducersEndToEnd) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdftoppm");
  using namespace pdforacle;
  testenv::ScratchDir dir;
  std::vector<pdffixture::ProducedFile> sources;
  for (const auto& [label, file] : set_) sources.push_back(file);
  std::vector<fs::path> files;
  for (const auto& source : sources) files.push_back(source.file);
  const fs::path out = dir / "joined.pdf";
  TZentaPDF pdf;
  pdf.SetTempPath(W(dir.Path()));
  ASSERT_EQ(JoinList(pdf, files, out), 20);
  ASSERT_EQ(pdf.LastErrorCode(), zecNone);
  const auto check = QpdfCheck(out);
  EXPECT_TRUE(check.ok) << check.output;

  // Pages in list order, each the same as its source page; outline items, links and form fields
  // lead to the pages they led to, moved by the pages of the files before.
  std::vector<std::string> texts;
  std::vector<Raster> renders;
  std::vector<OutlineTarget> outline;
  std::vector<std::vector<int>> links;
  std::vector<FormField> fields;
  int offset = 0;
  const auto moved = [&offset](int page) { return page > 0 ? page + offset : 0; };
  for (const auto& source : sources) {
    SCOPED_TRACE(source.label + " (" + source.producer + ")");
    ASSERT_EQ(PageCount(source.file), source.pages);
    for (std::string& text : PageTexts(source.file)) texts.push_back(std::move(text));
    for (Raster& raster : RenderPages(source.file, 1, source.pages)) renders.push_back(std::move(raster));
    for (OutlineTarget item : OutlineTargets(source.file)) {
      item.page = moved(item.page);
      outline.push_back(item);
    }
    for (std::vector<int> page : LinkTargets(source.file)) {
      for (int& target : page) target = moved(target);
      links.push_back(page);
    }
    for (FormField field : FormFields(source.file)) {
      field.page = moved(field.page);
      fields.push_back(field);
    }
    offset += source.pages;
  }
  ASSERT_EQ(PageCount(out), offset);
  EXPECT_EQ(PageTexts(out), texts);
  const std::vector<Raster> joined = RenderPages(out, 1, offset);
  ASSERT_EQ(joined.size(), renders.size());
  for (size_t k = 0; k < joined.size(); ++k)
    EXPECT_TRUE(SameRaster(joined[k], renders[k])) << "page " << k + 1;
  EXPECT_EQ(OutlineTargets(out), outline);
  EXPECT_EQ(LinkTargets(out), links);

  // Fields keep their values and pages; a top-level name that an earlier file holds already is
  // made unique by a suffix, so that every field keeps its own value.
  const std::vector<FormField> joinedFields = FormFields(out);
  ASSERT_EQ(joinedFields.size(), fields.size());
  std::set<std::string> names;
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(joinedFields[i].value, fields[i].value) << fields[i];
    EXPECT_EQ(joinedFields[i].page, fields[i].page) << fields[i];
    const std::string& name = fields[i].fullName;
    const std::string& joinedName = joinedFields[i].fullName;
    const size_t top = name.find('.');
    const std::string head = name.substr(0, top);
    const std::string tail = top == std::string::npos ? "" : name.substr(top);
    EXPECT_TRUE(joinedName == name || (joinedName.starts_with(head + "_") && joinedName.ends_with(tail) &&
                                       joinedName.size() > head.size() + 1 + tail.size()))
        << joinedName << " for " << name;
    EXPECT_TRUE(names.insert(joinedName).second) << joinedName;
  }
  EXPECT_FALSE(fields.empty());
}

// ---- Hand-made files for what each pairwise step wrote and read back ----

// A one-page file: objects 1 catalog, 2 root node, 3 page, 4 contents, then Extra (numbered from
// 5). FreeAfter free numbers follow in the table.
std::string SmallPdf(const std::string& CatalogEntries, const std::string& PageEntries,
                     const std::vector<std::string>& Extra, int FreeAfter = 0) {
  testfiles::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R " + CatalogEntries + " >>");
  pdf.Object(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
  pdf.Object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 200 ] /Contents 4 0 R " + PageEntries + " >>");
  pdf.Object(4, "<< /Length 8 >>\nstream\n0 0 m S\n\nendstream");
  for (size_t i = 0; i < Extra.size(); ++i) pdf.Object(static_cast<int32_t>(5 + i), Extra[i]);
  std::vector<testfiles::XRefRow> rows = pdf.InUseRows();
  const auto last = static_cast<int32_t>(4 + Extra.size());
  for (int32_t k = 1; k <= FreeAfter; ++k) rows.push_back({last + k, 0, 1, 'f'});
  const int64_t table =
      pdf.ClassicSection(rows, "/Size " + std::to_string(last + FreeAfter + 1) + " /Root 1 0 R");
  pdf.StartXRef(table);
  return pdf.bytes;
}

TEST(MergeFileListSmallFilesTest, KeepsWhatEachStepWroteAndReadBack) {
  testenv::ScratchDir dir;
  // A form, and a catalog reference naming no object of its file: the first step writes it as
  // null, and a later step changes the catalog as read back.
  testenv::WriteFile(
      dir / "form.pdf",
      SmallPdf("/AcroForm 5 0 R /Junk 9 0 R", "/Annots [ 6 0 R ]",
               {"<< /Fields [ 6 0 R ] >>",
                "<< /FT /Tx /T (a) /V (x) /Subtype /Widget /Rect [ 10 10 90 30 ] /P 3 0 R >>"}));
  // Free numbers at the end of the table: the step that joins it ends with a null object there.
  testenv::WriteFile(dir / "plain.pdf", SmallPdf("", "", {}, 3));
  // An outline and a form without /DR: joined third, it changes the catalog (to point at its
  // outline) and the form the first step made, which a step reading it back holds with a /DR.
  // Its second field names nothing in it, and must name nothing in the output.
  testenv::WriteFile(
      dir / "outline.pdf",
      SmallPdf("/Outlines 5 0 R /AcroForm 7 0 R", "/Annots [ 8 0 R ]",
               {"<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>",
                "<< /Title (o) /Parent 5 0 R /Dest [ 3 0 R /Fit ] >>", "<< /Fields [ 8 0 R 12 0 R ] >>",
                "<< /FT /Tx /T (b) /V (y) /Subtype /Widget /Rect [ 10 40 90 60 ] /P 3 0 R >>"}));
  const std::vector<std::vector<std::string>> lists = {
      {"form.pdf", "plain.pdf", "outline.pdf"},
      {"plain.pdf", "plain.pdf", "outline.pdf", "form.pdf"},
  };
  for (const auto& names : lists) {
    std::vector<fs::path> files;
    std::string trace;
    for (const auto& name : names) {
      files.push_back(dir / name);
      trace += name + " ";
    }
    SCOPED_TRACE(trace);
    ASSERT_EQ(JoinPairwise(files, dir / "pairwise.pdf", dir.Path()), static_cast<int32_t>(files.size()));
    TZentaPDF pdf;
    pdf.SetTempPath(W(dir.Path()));
    ASSERT_EQ(JoinList(pdf, files, dir / "one-pass.pdf"), static_cast<int32_t>(files.size()));
    EXPECT_TRUE(SameObjects(dir / "pairwise.pdf", dir / "one-pass.pdf"));
  }
}

// ---- Results and failures ----

TEST(MergeFileListResultsTest, ResultsFailuresAndWhatIsLeftBehind) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  const fs::path a = dir / "a.pdf";
  const fs::path b = dir / "b.pdf";
  pdffixture::WritePdf({.name = "A", .pages = 3, .outlines = 2}, a);
  pdffixture::WritePdf({.name = "B", .pages = 2, .fields = {{"name", "Bob", 1}}}, b);
  const fs::path encrypted = dir / "encrypted.pdf";
  const fs::path truncated = dir / "truncated.pdf";
  const fs::path missing = dir / "missing.pdf";
  ASSERT_EQ(
      testenv::RunCommand({"qpdf", "--encrypt", "", "owner", "256", "--", a.string(), encrypted.string()})
          .exitCode,
      0);
  pdffixture::MakeVariant(a, pdffixture::Variant::Truncated, truncated);
  fs::create_symlink(b, dir / "link-to-b.pdf");
  const std::string aBytes = testenv::ReadFile(a);
  const std::string bBytes = testenv::ReadFile(b);
  const std::set<std::string> inputs = FolderNames(dir.Path());

  enum class Output { None, CopyOfA, Joined };
  struct Case {
    const char* name;
    std::vector<fs::path> files;  // empty: no list at all
    fs::path output;
    bool missingTempFolder;
    int32_t result;
    int32_t code;
    Output written;
    rlim_t sizeCap = 0;  // writes beyond this many bytes fail (as on a full disk); 0 for none
  };
  const fs::path out = dir / "out.pdf";
  const Case cases[] = {
      {"three files", {a, b, a}, out, false, 3, zecNone, Output::Joined},
      {"one file is copied", {a}, out, false, 1, zecNone, Output::CopyOfA},
      {"no list", {}, out, false, 0, zecNone, Output::None},
      {"the second merge of three fails", {a, b, encrypted}, out, false, 2, zecInputEncrypted, Output::None},
      {"the first merge fails", {a, encrypted, b}, out, false, 0, zecInputEncrypted, Output::None},
      {"a damaged fourth file", {a, b, a, truncated}, out, false, 3, zecInputDamaged, Output::None},
      {"a missing second file", {a, missing, b}, out, false, 0, zecInputNotLoaded, Output::None},
      {"a missing temporary folder", {a, b}, out, true, 0, zecNone, Output::None},
      {"the output is an input", {a, b}, b, false, 0, zecOutputNotReplaceable, Output::None},
      {"the output leads to an input",
       {a, b},
       dir / "link-to-b.pdf",
       false,
       0,
       zecOutputNotReplaceable,
       Output::None},
      {"the only file is the output", {a}, a, false, 0, zecOutputNotReplaceable, Output::None},
      {"writing fails", {a, b, a}, out, false, 0, zecOutputNotWritten, Output::None, 3000},
  };
  // Written as saved, every case has the same results; one file is saved as a document instead of
  // copied, and the output carries the date of the change.
  for (const bool asSaved : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (asSaved ? ", as saved" : ""));
      fs::remove(out);
      testenv::ScratchDir temp;
      TZentaPDF pdf;
      pdf.SetTempPath(W(c.missingTempFolder ? temp / "missing" : temp.Path()));
      std::vector<int32_t> progress;
      pdf.SetOnProgress([&progress](int32_t Percent) { progress.push_back(Percent); });
      for (const fs::path& file : c.files) pdf.AddToFileList(W(kList), W(file));
      {
        std::unique_ptr<apitest::FileSizeCap> cap;
        if (c.sizeCap > 0) cap = std::make_unique<apitest::FileSizeCap>(c.sizeCap);
        EXPECT_EQ(asSaved ? pdf.MergeFileListAsSaved(W(kList), W(c.output))
                          : pdf.MergeFileList(W(kList), W(c.output)),
                  c.result);
      }
      EXPECT_EQ(pdf.LastErrorCode(), c.code);

      // Inputs intact, nothing left in the temporary folder or beside the output.
      EXPECT_EQ(testenv::ReadFile(a), aBytes);
      EXPECT_EQ(testenv::ReadFile(b), bBytes);
      if (!c.missingTempFolder) {
        EXPECT_TRUE(FolderNames(temp.Path()).empty());
      }
      std::set<std::string> expected = inputs;
      if (c.written != Output::None) expected.insert("out.pdf");
      EXPECT_EQ(FolderNames(dir.Path()), expected);
      if (c.written == Output::CopyOfA && !asSaved) {
        EXPECT_EQ(testenv::ReadFile(out), aBytes);
      }
      if (c.written != Output::None && asSaved) {
        const std::string info = testenv::RunCommand({"pdfinfo", "-isodates", out.string()}).output;
        EXPECT_NE(info.find("ModDate:"), std::string::npos) << info;
      }
      if (c.written == Output::CopyOfA && asSaved) {
        EXPECT_TRUE(pdforacle::QpdfCheck(out).ok);
        EXPECT_EQ(pdforacle::PageTexts(out), pdforacle::PageTexts(a));
      }
      if (c.written == Output::Joined) {
        const auto check = pdforacle::QpdfCheck(out);
        EXPECT_TRUE(check.ok) << check.output;
        EXPECT_EQ(pdforacle::PageCount(out), 8);
        // Progress runs through every step of the join and never back.
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_LT(progress.front(), 50);
        EXPECT_EQ(progress.back(), 100);
      }
    }
}

// ---- The command line ----

TEST(MergeFileListCliTest, MergelistAndSplitpages) {
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  const fs::path cli =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "folivane-cli";
  if (!fs::exists(cli)) {
    if (testenv::UnderCI()) FAIL() << "folivane-cli not built: " << cli;
    GTEST_SKIP() << "folivane-cli not built";
  }
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "A", .pages = 3}, dir / "a.pdf");
  pdffixture::WritePdf({.name = "B", .pages = 2}, dir / "b.pdf");
  const auto merge =
      testenv::RunCommand({cli.string(), "mergelist", (dir / "ab.pdf").string(), (dir / "a.pdf").string(),
                           (dir / "b.pdf").string(), (dir / "a.pdf").string()});
  EXPECT_EQ(merge.exitCode, 0) << merge.output;
  EXPECT_EQ(merge.output, "result 3\nLastErrorCode 0\n");
  EXPECT_EQ(pdforacle::PageTexts(dir / "ab.pdf").size(), 8u);

  fs::create_directory(dir / "pages");
  const auto split = testenv::RunCommand(
      {cli.string(), "splitpages", (dir / "ab.pdf").string(), (dir / "pages" / "p%d.pdf").string()});
  EXPECT_EQ(split.exitCode, 0) << split.output;
  EXPECT_EQ(split.output, "result 8\nLastErrorCode 0\n");
  const std::vector<std::string> texts = pdforacle::PageTexts(dir / "ab.pdf");
  for (int k = 1; k <= 8; ++k) {
    const fs::path page = dir / "pages" / ("p" + std::to_string(k) + ".pdf");
    ASSERT_EQ(pdforacle::PageCount(page), 1) << k;
    EXPECT_EQ(pdforacle::PageText(page, 1), texts[k - 1]) << k;
  }
}

// ---- A sweep of real-world files ----

// Lists of three files from the corpus, joined both ways: the same objects when every step works,
// the same count and no output when one fails.
TEST(MergeFileListCorpusTest, OnePassAndPairwiseAgreeOnRealFiles) {
  REQUIRE_CORPUS();
  std::vector<fs::path> corpus;
  for (const auto& entry : fs::recursive_directory_iterator(testenv::CorpusDir()))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf" && entry.file_size() < 300000)
      corpus.push_back(entry.path());
  std::sort(corpus.begin(), corpus.end());
  ASSERT_GE(corpus.size(), 30u);
  const size_t n = corpus.size();
  int compared = 0;
  for (size_t i = 0; i < 60; ++i) {
    const std::vector<fs::path> files = {corpus[(i * 37) % n], corpus[(i * 101 + 13) % n],
                                         corpus[(i * 59 + 29) % n]};
    SCOPED_TRACE(files[0].filename().string() + " " + files[1].filename().string() + " " +
                 files[2].filename().string());
    testenv::ScratchDir dir;
    const int32_t pairwise = JoinPairwise(files, dir / "pairwise.pdf", dir.Path());
    TZentaPDF pdf;
    pdf.SetTempPath(W(dir.Path()));
    ASSERT_EQ(JoinList(pdf, files, dir / "one-pass.pdf"), pairwise);
    if (pairwise == 3) {
      EXPECT_TRUE(SameObjects(dir / "pairwise.pdf", dir / "one-pass.pdf"));
      ++compared;
    } else {
      EXPECT_FALSE(fs::exists(dir / "one-pass.pdf"));
    }
  }
  EXPECT_GT(compared, 20);
}

// ---- The split end to end ----

TEST(SplitEndToEndTest, RangesOfTwoHundredPages) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdftoppm");
  using namespace pdforacle;
  testenv::ScratchDir dir;
  const fs::path source = dir / "source.pdf";
  pdffixture::LabelledPages(source, 200);
  const std::vector<std::string> sourceTexts = PageTexts(source);
  ASSERT_EQ(sourceTexts.size(), 200u);
  struct Range {
    const char* text;
    std::vector<int> pages;
  };
  const auto run = [](int first, int last) {
    std::vector<int> pages;
    for (int k = first; first <= last ? k <= last : k >= last; k += first <= last ? 1 : -1)
      pages.push_back(k);
    return pages;
  };
  const Range ranges[] = {
      {"1-50", run(1, 50)}, {"51-199", run(51, 199)}, {"200", {200}}, {"120-111", run(120, 111)}};
  TZentaPDF pdf;
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.text);
    const fs::path out = dir / "part.pdf";
    ASSERT_EQ(pdf.ExtractFilePages(W(source), u"", W(out), WideFromUtf8(range.text)), 1);
    ASSERT_EQ(pdf.LastErrorCode(), zecNone);
    const auto check = QpdfCheck(out);
    EXPECT_TRUE(check.ok) << check.output;
    ASSERT_EQ(PageCount(out), static_cast<int>(range.pages.size()));
    const std::vector<std::string> texts = PageTexts(out);
    for (size_t k = 0; k < range.pages.size(); ++k) EXPECT_EQ(texts[k], sourceTexts[range.pages[k] - 1]) << k;
    // A sample of renders: the first, a middle and the last page.
    for (size_t k : {size_t{0}, range.pages.size() / 2, range.pages.size() - 1})
      EXPECT_TRUE(SamePage(out, static_cast<int>(k) + 1, source, range.pages[k])) << k;
  }
}

}  // namespace
}  // namespace zenta
