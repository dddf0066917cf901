// Split and join end to end on real files, checked by real readers: every page of an output looks
// exactly like its source page (text, boxes, rotation, pixels), qpdf finds nothing wrong, and
// bookmarks, links and form fields lead where they led and keep their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using pdffixture::PdfOptions;
using pdffixture::Variant;

#define REQUIRE_READERS()    \
  REQUIRE_FIXTURE_TOOLS();   \
  REQUIRE_TOOL("pdftotext"); \
  REQUIRE_TOOL("pdfinfo");   \
  REQUIRE_TOOL("pdftoppm")

// Damage the file-level reader reads through: bytes before the header (offsets counting from the
// header) and stream lengths that overshoot their data (written with as many digits, so that no
// offset moves).
void DamagedCopy(const fs::path& source, const fs::path& out) {
  std::string bytes = testenv::ReadFile(source);
  for (size_t at = bytes.find("/Length "); at != std::string::npos; at = bytes.find("/Length ", at + 1)) {
    const size_t digits = at + 8;
    const size_t end = bytes.find_first_not_of("0123456789", digits);
    if (end > digits) bytes.replace(digits, end - digits, std::string(end - digits, '9'));
  }
  testenv::WriteFile(out, "leading junk\n\n" + bytes);
}

// Every page of Output against the source page it was made from.
void ExpectSamePages(const fs::path& output, const std::vector<std::pair<fs::path, int>>& sources,
                     const std::string& what) {
  ASSERT_EQ(pdforacle::PageCount(output), static_cast<int>(sources.size())) << what;
  const auto texts = pdforacle::PageTexts(output);
  const auto geometries = pdforacle::PageGeometries(output);
  const auto rasters = pdforacle::RenderPages(output, 1, static_cast<int>(sources.size()));
  std::map<fs::path, std::vector<std::string>> sourceTexts;
  std::map<fs::path, std::vector<pdforacle::PageGeometry>> sourceGeometries;
  for (size_t i = 0; i < sources.size(); ++i) {
    const auto& [file, page] = sources[i];
    if (!sourceTexts.contains(file)) {
      sourceTexts[file] = pdforacle::PageTexts(file);
      sourceGeometries[file] = pdforacle::PageGeometries(file);
    }
    const auto index = static_cast<size_t>(page - 1);
    EXPECT_EQ(texts[i], sourceTexts[file][index]) << what << ", page " << i + 1;
    EXPECT_EQ(geometries[i], sourceGeometries[file][index]) << what << ", page " << i + 1;
    EXPECT_TRUE(pdforacle::SameRaster(rasters[i], pdforacle::RenderPage(file, page)))
        << what << ", page " << i + 1;
  }
}

TEST(SplitTest, ChosenPagesLookExactlyLikeTheirSourcePages) {
  REQUIRE_READERS();
  testenv::ScratchDir dir;
  // A deep tree whose inner nodes hold what the pages inherit, some pages overriding it; a flat
  // file of pages of mixed sizes and rotations, with outlines and links.
  const std::vector<PdfOptions> fixtures = {
      {.name = "Deep", .pages = 9, .deepTree = true, .mixedSizes = true, .title = "deep tree"},
      {.name = "Mixed",
       .pages = 7,
       .mixedSizes = true,
       .outlines = 3,
       .linksPerPage = 2,
       .title = "mixed pages"},
  };
  struct Range {
    const char* text;
    std::vector<int> pages;
  };
  const Range ranges[] = {{"2-3", {2, 3}}, {"5", {5}}, {"3-1", {3, 2, 1}}, {"1,1", {1, 1}}};
  for (const PdfOptions& options : fixtures) {
    const fs::path source = dir / (options.name + ".pdf");
    pdffixture::WritePdf(options, source);
    std::vector<std::pair<std::string, fs::path>> inputs = {{"plain", source}};
    for (Variant variant : {Variant::ObjectStreams, Variant::Hybrid, Variant::Linearized}) {
      inputs.emplace_back(pdffixture::VariantName(variant),
                          dir / (options.name + "-" + pdffixture::VariantName(variant) + ".pdf"));
      pdffixture::MakeVariant(source, variant, inputs.back().second);
    }
    inputs.emplace_back("damaged", dir / (options.name + "-damaged.pdf"));
    DamagedCopy(source, inputs.back().second);
    for (const auto& [variant, input] : inputs) {
      for (const Range& range : ranges) {
        const std::string what = options.name + " " + variant + " \"" + range.text + "\"";
        const fs::path output = dir / "split.pdf";
        TZentaPDF pdf;
        EXPECT_EQ(pdf.ExtractFilePages(W(input), u"", W(output), WideFromUtf8(range.text)), 1) << what;
        ASSERT_EQ(pdf.LastErrorCode(), 0) << what;
        const auto check = pdforacle::QpdfCheck(output);
        EXPECT_TRUE(check.ok) << what << "\n" << check.output;
        std::vector<std::pair<fs::path, int>> expected;
        for (int page : range.pages) expected.emplace_back(source, page);
        ExpectSamePages(output, expected, what);
        // Outlines stay out of split files; the document's other data comes along.
        EXPECT_TRUE(pdforacle::OutlineTargets(output).empty()) << what;
        EXPECT_NE(testenv::RunCommand({"pdfinfo", output.string()}).output.find(options.title),
                  std::string::npos)
            << what;
      }
    }
  }
}

// Damage that only a repair scan reads through: the split and the join read such files as the
// document loader does, and their outputs look like the source. A file cut inside its objects has
// lost data: it is refused, and nothing is written.
TEST(SplitTest, DamagedFilesSplitAndJoinThroughTheRepairScan) {
  REQUIRE_READERS();
  testenv::ScratchDir dir;
  const fs::path source = dir / "source.pdf";
  pdffixture::WritePdf({.name = "Broken", .pages = 4, .mixedSizes = true}, source);
  const std::string bytes = testenv::ReadFile(source);
  std::vector<std::pair<std::string, fs::path>> inputs;
  for (Variant variant : {Variant::DamagedNoXref, Variant::DamagedShifted}) {
    inputs.emplace_back(pdffixture::VariantName(variant), dir / (pdffixture::VariantName(variant) + ".pdf"));
    pdffixture::MakeVariant(source, variant, inputs.back().second);
  }
  const auto add = [&](const std::string& name, const std::string& damaged) {
    inputs.emplace_back(name, dir / (name + ".pdf"));
    testenv::WriteFile(inputs.back().second, damaged);
  };
  add("junk29", std::string(28, '#') + "\n" + bytes);
  add("junk3000", std::string(3000, '#') + "\n" + bytes);
  add("cut-tail", bytes.substr(0, bytes.rfind("\nxref") + 1));  // every object, no table, no trailer
  // Object streams and a cross-reference stream whose startxref is lost.
  pdffixture::MakeVariant(source, Variant::ObjectStreams, dir / "objstm.pdf");
  std::string compressed = testenv::ReadFile(dir / "objstm.pdf");
  const size_t startxref = compressed.rfind("startxref");
  ASSERT_NE(startxref, std::string::npos);
  add("object-streams-lost-startxref", compressed.substr(0, startxref) + "startxref\n0\n%%EOF\n");

  for (const auto& [name, input] : inputs) {
    TZentaPDF pdf;
    ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(dir / "split.pdf"), u"3-1,4"), 1) << name;
    ASSERT_EQ(pdf.LastErrorCode(), 0) << name;
    const auto splitCheck = pdforacle::QpdfCheck(dir / "split.pdf");
    EXPECT_TRUE(splitCheck.ok) << name << "\n" << splitCheck.output;
    ExpectSamePages(dir / "split.pdf", {{source, 3}, {source, 2}, {source, 1}, {source, 4}}, name + " split");

    ASSERT_EQ(pdf.MergeFiles(W(input), W(source), W(dir / "joined.pdf")), 1) << name;
    const auto joinCheck = pdforacle::QpdfCheck(dir / "joined.pdf");
    EXPECT_TRUE(joinCheck.ok) << name << "\n" << joinCheck.output;
    std::vector<std::pair<fs::path, int>> twice;
    for (int round = 0; round < 2; ++round)
      for (int page = 1; page <= 4; ++page) twice.emplace_back(source, page);
    ExpectSamePages(dir / "joined.pdf", twice, name + " join");
  }

  const fs::path truncated = dir / "truncated.pdf";
  pdffixture::MakeVariant(source, Variant::Truncated, truncated);
  fs::remove(dir / "split.pdf");
  fs::remove(dir / "joined.pdf");
  TZentaPDF pdf;
  EXPECT_EQ(pdf.ExtractFilePages(W(truncated), u"", W(dir / "split.pdf"), u"1-2"), 0);
  EXPECT_EQ(pdf.LastErrorCode(), zecInputDamaged);
  EXPECT_EQ(pdf.MergeFiles(W(source), W(truncated), W(dir / "joined.pdf")), 0);
  EXPECT_EQ(pdf.LastErrorCode(), zecInputDamaged);
  EXPECT_FALSE(fs::exists(dir / "split.pdf"));
  EXPECT_FALSE(fs::exists(dir / "joined.pdf"));
}

// A split window calls ExtractFilePages once per output of one file. The API object keeps what it
// read of the file for the next call while the file stays the same, and reads it anew when the file
// changed: rewritten in place with its modification time set back, or replaced by another file.
// The outputs of a file of many objects list only the numbers they hold.
TEST(SplitTest, RepeatedSplitsOfOneFileSeeEveryChange) {
  REQUIRE_READERS();
  testenv::ScratchDir dir;
  pdffixture::LabelledPages(dir / "a.pdf", 600, "AA");
  pdffixture::LabelledPages(dir / "b.pdf", 600, "BB");
  pdffixture::LabelledPages(dir / "c.pdf", 600, "CC");
  // The first two of the same size (a comment after the end pads the shorter), their objects at
  // other offsets: a split that kept reading the first file's table would show wrong pages.
  std::string a = testenv::ReadFile(dir / "a.pdf");
  std::string b = testenv::ReadFile(dir / "b.pdf");
  std::string& shorter = a.size() < b.size() ? a : b;
  if (a.size() != b.size())
    shorter += "%" + std::string(std::max(a.size(), b.size()) - shorter.size() - 1, ' ');
  testenv::WriteFile(dir / "a.pdf", a);
  testenv::WriteFile(dir / "b.pdf", b);
  const fs::path input = dir / "input.pdf";
  fs::copy_file(dir / "a.pdf", input);
  TZentaPDF pdf;
  const auto split = [&](int page, const fs::path& source, const std::string& what) {
    const fs::path output = dir / ("page" + std::to_string(page) + ".pdf");
    ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(output), WideFromUtf8(std::to_string(page))), 1) << what;
    ASSERT_EQ(pdf.LastErrorCode(), 0) << what;
    const auto check = pdforacle::QpdfCheck(output);
    EXPECT_TRUE(check.ok) << what << "\n" << check.output;
    EXPECT_EQ(testenv::ReadFile(output).find(" 00001 f"), std::string::npos)
        << what << ": a table of free entries";
    ExpectSamePages(output, {{source, page}}, what);
  };
  for (int page : {1, 250, 600}) split(page, dir / "a.pdf", "first file, page " + std::to_string(page));

  const auto written = fs::last_write_time(input);
  testenv::WriteFile(input, testenv::ReadFile(dir / "b.pdf"));
  fs::last_write_time(input, written);
  for (int page : {250, 3}) split(page, dir / "b.pdf", "rewritten in place, page " + std::to_string(page));

  fs::rename(dir / "c.pdf", input);
  split(599, input, "replaced");
  EXPECT_EQ(pdforacle::PageText(dir / "page599.pdf", 1), "CC p599");
}

// What is wrong with the links between outline items (every level): each item must name its
// parent and its previous sibling, and be reached through its parent's /First ... /Last chain.
std::vector<std::string> OutlineLinkProblems(const fs::path& file) {
  const pdforacle::QpdfObjectView view(file, {"qpdf"});
  std::vector<std::string> problems;
  auto reference = [&view](const testjson::Json* dict, const char* key) {
    const auto* value = dict == nullptr ? nullptr : dict->Find(key);
    return value == nullptr ? std::string() : value->text;
  };
  std::vector<std::string> parents = {reference(view.Catalog(), "/Outlines")};
  std::set<std::string> seen;
  while (!parents.empty()) {
    const std::string parent = parents.back();
    parents.pop_back();
    if (parent.empty() || !seen.insert(parent).second) continue;
    std::string previous;
    for (std::string item = reference(view.Object(parent), "/First"); !item.empty();
         item = reference(view.Object(item), "/Next")) {
      if (!seen.insert(item).second) {
        problems.push_back(item + " met twice");
        break;
      }
      const auto* dict = view.Object(item);
      if (reference(dict, "/Parent") != parent)
        problems.push_back(item + " names parent " + reference(dict, "/Parent"));
      if (reference(dict, "/Prev") != previous)
        problems.push_back(item + " names previous " + reference(dict, "/Prev"));
      if (!reference(dict, "/First").empty()) parents.push_back(item);
      previous = item;
    }
    if (reference(view.Object(parent), "/Last") != previous)
      problems.push_back(parent + " names last " + reference(view.Object(parent), "/Last"));
  }
  return problems;
}

// Where a second file's outline items and links lead once FirstPages pages come before it (0,
// "no page of the file", stays 0).
int Moved(int page, int firstPages) { return page == 0 ? 0 : page + firstPages; }

std::vector<pdforacle::OutlineTarget> Joined(std::vector<pdforacle::OutlineTarget> first,
                                             std::vector<pdforacle::OutlineTarget> second, int firstPages) {
  for (auto& item : second) item.page = Moved(item.page, firstPages);
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<std::vector<int>> Joined(std::vector<std::vector<int>> first,
                                     std::vector<std::vector<int>> second, int firstPages) {
  for (auto& page : second)
    for (int& target : page) target = Moved(target, firstPages);
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The second file's fields after the first file's: a top-level field whose name the first file
// holds takes the first free name_2, name_3, ...; pages move.
std::vector<pdforacle::FormField> Joined(std::vector<pdforacle::FormField> first,
                                         const std::vector<pdforacle::FormField>& second, int firstPages) {
  auto top = [](const std::string& name) { return name.substr(0, name.find('.')); };
  std::set<std::string> firstTops, taken;
  for (const auto& field : first) firstTops.insert(top(field.fullName));
  taken = firstTops;
  for (const auto& field : second) taken.insert(top(field.fullName));
  std::map<std::string, std::string> renamed;
  for (auto field : second) {
    const std::string name = top(field.fullName);
    if (firstTops.contains(name) && !renamed.contains(name)) {
      int suffix = 2;
      while (taken.contains(name + "_" + std::to_string(suffix))) ++suffix;
      renamed[name] = name + "_" + std::to_string(suffix);
      taken.insert(renamed[name]);
    }
    if (renamed.contains(name)) field.fullName = renamed[name] + field.fullName.substr(name.size());
    field.page = Moved(field.page, firstPages);
    first.push_back(field);
  }
  return first;
}

TEST(JoinTest, PagesBookmarksLinksAndFieldsOfBothFilesSurvive) {
  REQUIRE_READERS();
  testenv::ScratchDir dir;
  struct Pair {
    const char* name;
    PdfOptions first, second;
    Variant firstVariant = Variant::NoObjectStreams, secondVariant = Variant::NoObjectStreams;
  };
  const Pair pairs[] = {
      // Two filled copies of one form: each keeps its values under its own names.
      {"same-name fields",
       {.name = "FormA",
        .pages = 2,
        .fields = {{"name", "Ann", 1}, {"email", "ann at a", 2}, {"addr.city", "Paris", 1}}},
       {.name = "FormB",
        .pages = 3,
        .fields = {{"name", "Bob", 2},
                   {"addr.city", "Rome", 3},
                   {"addr.zip", "00100", 3},
                   {"name_2", "taken", 1}}}},
      // The same destination names "p<k>" in both files, used by outline items and links of every
      // style.
      {"named destinations",
       {.name = "DestA", .pages = 4, .outlines = 6, .outlineChildren = 1, .linksPerPage = 2},
       {.name = "DestB", .pages = 5, .outlines = 7, .outlineChildren = 2, .linksPerPage = 2}},
      // More top-level bookmarks than the reader's cache holds objects.
      {"150 bookmarks",
       {.name = "Few", .pages = 3, .outlines = 2},
       {.name = "Many", .pages = 6, .outlines = 150, .linksPerPage = 1}},
      {"object streams and a hybrid file",
       {.name = "Packed", .pages = 5, .deepTree = true, .outlines = 3, .linksPerPage = 1},
       {.name = "Hybrid", .pages = 4, .mixedSizes = true, .outlines = 4, .fields = {{"only", "here", 2}}},
       Variant::ObjectStreams,
       Variant::Hybrid},
  };
  for (const Pair& pair : pairs) {
    const fs::path firstSource = dir / (pair.first.name + ".pdf");
    const fs::path secondSource = dir / (pair.second.name + ".pdf");
    pdffixture::WritePdf(pair.first, firstSource);
    pdffixture::WritePdf(pair.second, secondSource);
    const fs::path first = dir / (pair.first.name + "-in.pdf");
    const fs::path second = dir / (pair.second.name + "-in.pdf");
    pdffixture::MakeVariant(firstSource, pair.firstVariant, first);
    pdffixture::MakeVariant(secondSource, pair.secondVariant, second);
    const fs::path output = dir / "joined.pdf";
    TZentaPDF pdf;
    EXPECT_EQ(pdf.MergeFiles(W(first), W(second), W(output)), 1) << pair.name;
    ASSERT_EQ(pdf.LastErrorCode(), 0) << pair.name;

    const auto check = pdforacle::QpdfCheck(output);
    EXPECT_TRUE(check.ok) << pair.name << "\n" << check.output;
    std::vector<std::pair<fs::path, int>> pages;
    for (int page = 1; page <= pair.first.pages; ++page) pages.emplace_back(firstSource, page);
    for (int page = 1; page <= pair.second.pages; ++page) pages.emplace_back(secondSource, page);
    ExpectSamePages(output, pages, pair.name);
    const int firstPages = pair.first.pages;
    EXPECT_EQ(pdforacle::OutlineTargets(output), Joined(pdforacle::OutlineTargets(firstSource),
                                                        pdforacle::OutlineTargets(secondSource), firstPages))
        << pair.name;
    EXPECT_EQ(OutlineLinkProblems(output), std::vector<std::string>()) << pair.name;
    EXPECT_EQ(pdforacle::LinkTargets(output),
              Joined(pdforacle::LinkTargets(firstSource), pdforacle::LinkTargets(secondSource), firstPages))
        << pair.name;
    EXPECT_EQ(pdforacle::FormFields(output),
              Joined(pdforacle::FormFields(firstSource), pdforacle::FormFields(secondSource), firstPages))
        << pair.name;
  }
}

}  // namespace
}  // namespace zenta
