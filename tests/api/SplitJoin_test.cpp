// Split and join end to end on real files, checked by real readers: every page of an output looks
// exactly like its source page (text, size, rotation, pixels), qpdf finds nothing wrong, and
// bookmarks, links and form fields lead where they led and keep their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/SplitJoinTestSupport.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using splitjoin::BuildDocument;
using splitjoin::DestKind;
using splitjoin::DocumentSpec;
using splitjoin::PageView;
using splitjoin::Variant;

#define REQUIRE_READERS()      \
  REQUIRE_TOOL("qpdf");        \
  REQUIRE_TOOL("pdftotext");   \
  REQUIRE_TOOL("pdfinfo");     \
  REQUIRE_TOOL("pdftoppm");    \
  REQUIRE_TOOL("mutool")

void ExpectSamePages(const std::vector<PageView>& actual, const std::vector<PageView>& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].text, expected[i].text) << what << ", page " << i + 1;
    EXPECT_EQ(actual[i].geometry, expected[i].geometry) << what << ", page " << i + 1;
    EXPECT_TRUE(actual[i].pixels == expected[i].pixels && !actual[i].pixels.empty())
        << what << ", page " << i + 1 << " is not drawn like its source page";
  }
}

// Nine pages in a two-level tree whose nodes hold boxes, rotations and fonts; seven pages in
// groups of three under nodes that turn them.
std::vector<DocumentSpec> SplitFixtures() {
  DocumentSpec deep;
  deep.label = "Deep";
  deep.pages = 9;
  deep.pagesPerNode = 2;
  deep.twoLevels = true;
  deep.title = "deep tree";
  DocumentSpec turned;
  turned.label = "Turned";
  turned.pages = 7;
  turned.pagesPerNode = 3;
  turned.outline = {{"first", 1, DestKind::kNamedString}, {"last", 7, DestKind::kExplicit}};
  turned.namedLinks = true;
  return {deep, turned};
}

TEST(SplitTest, ChosenPagesLookExactlyLikeTheirSourcePages) {
  REQUIRE_READERS();
  testenv::ScratchDir dir;
  struct Range {
    const char* text;
    std::vector<int> pages;
  };
  const Range ranges[] = {{"2-3", {2, 3}}, {"5", {5}}, {"3-1", {3, 2, 1}}, {"1,1", {1, 1}}};
  const Variant variants[] = {Variant::kPlain, Variant::kObjectStreams, Variant::kHybrid, Variant::kLinearized,
                              Variant::kDamaged};
  for (const DocumentSpec& spec : SplitFixtures()) {
    const auto document = BuildDocument(spec);
    const std::vector<PageView> source = splitjoin::Pages(splitjoin::WriteVariant(document, Variant::kPlain, dir.Path(), spec.label));
    ASSERT_EQ(static_cast<int>(source.size()), spec.pages);
    for (Variant variant : variants) {
      const fs::path input = splitjoin::WriteVariant(document, variant, dir.Path(), spec.label);
      for (const Range& range : ranges) {
        const std::string what = spec.label + " " + splitjoin::VariantName(variant) + " \"" + range.text + "\"";
        const fs::path output = dir / "split.pdf";
        TZentaPDF pdf;
        EXPECT_EQ(pdf.ExtractFilePages(W(input), u"", W(output), WideFromUtf8(range.text)), 1) << what;
        ASSERT_EQ(pdf.LastErrorCode(), 0) << what;
        const auto check = splitjoin::QpdfCheck(output);
        EXPECT_EQ(check.exitCode, 0) << what << "\n" << check.output;
        std::vector<PageView> expected;
        for (int page : range.pages) expected.push_back(source[static_cast<size_t>(page - 1)]);
        ExpectSamePages(splitjoin::Pages(output), expected, what);
        // Outlines stay out of split files; the document's other data comes along.
        EXPECT_TRUE(splitjoin::OutlineTargets(output).empty()) << what;
        if (!spec.title.empty()) {
          EXPECT_NE(testenv::RunCommand({"pdfinfo", output.string()}).output.find(spec.title), std::string::npos) << what;
        }
      }
    }
  }
}

// The targets of a file's outline items, links and fields as they must read once the file is
// joined after others holding FirstPages pages.
std::vector<std::string> MovedTargets(const std::vector<std::string>& targets, int firstPages, const std::string& separator) {
  std::vector<std::string> moved;
  for (const std::string& target : targets) {
    const size_t at = target.rfind(separator);
    moved.push_back(target.substr(0, at + separator.size()) + std::to_string(std::stoi(target.substr(at + separator.size())) + firstPages));
  }
  return moved;
}

// Links "page: target" of a file joined after FirstPages pages.
std::vector<std::string> MovedLinks(const std::vector<std::string>& links, int firstPages) {
  std::vector<std::string> moved;
  for (const std::string& link : links) {
    const size_t colon = link.find(": ");
    moved.push_back(std::to_string(std::stoi(link.substr(0, colon)) + firstPages) + ": " +
                    std::to_string(std::stoi(link.substr(colon + 2)) + firstPages));
  }
  return moved;
}

template <typename T>
std::vector<T> Joined(std::vector<T> first, const std::vector<T>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<splitjoin::OutlineItem> Bookmarks(int count, int pages) {
  const DestKind kinds[] = {DestKind::kExplicit, DestKind::kNamedString, DestKind::kNamedName, DestKind::kGoToAction};
  std::vector<splitjoin::OutlineItem> items;
  for (int i = 0; i < count; ++i) items.push_back({"mark " + std::to_string(i + 1), i % pages + 1, kinds[i % 4]});
  return items;
}

TEST(JoinTest, PagesBookmarksLinksAndFieldsOfBothFilesSurvive) {
  REQUIRE_READERS();
  testenv::ScratchDir dir;
  struct Pair {
    const char* name;
    DocumentSpec first, second;
    Variant firstVariant = Variant::kPlain, secondVariant = Variant::kPlain;
  };
  std::vector<Pair> pairs;
  {
    // Two filled copies of one form: each keeps its values under its own names.
    Pair pair{"same-name fields", {}, {}};
    pair.first.label = "FormA";
    pair.first.pages = 2;
    pair.first.fields = {{"name", "Ann", 1}, {"email", "ann at a", 2}};
    pair.second = pair.first;
    pair.second.label = "FormB";
    pair.second.pages = 3;
    pair.second.fields = {{"name", "Bob", 2}, {"email", "bob at b", 3}, {"name_2", "taken", 1}};
    pairs.push_back(pair);
  }
  {
    // The same destination names in both files, used by outline items of every kind and links.
    Pair pair{"named destinations", {}, {}};
    pair.first.label = "DestA";
    pair.first.pages = 4;
    pair.first.outline = Bookmarks(6, 4);
    pair.first.namedLinks = true;
    pair.second.label = "DestB";
    pair.second.pages = 5;
    pair.second.outline = Bookmarks(7, 5);
    std::reverse(pair.second.outline.begin(), pair.second.outline.end());
    pair.second.namedLinks = true;
    pairs.push_back(pair);
  }
  {
    // More top-level bookmarks than the reader's cache holds objects.
    Pair pair{"150 bookmarks", {}, {}};
    pair.first.label = "Few";
    pair.first.pages = 3;
    pair.first.outline = Bookmarks(2, 3);
    pair.second.label = "Many";
    pair.second.pages = 6;
    pair.second.outline = Bookmarks(150, 6);
    pairs.push_back(pair);
  }
  {
    Pair pair{"object streams and a hybrid file", {}, {}, Variant::kObjectStreams, Variant::kHybrid};
    pair.first.label = "Packed";
    pair.first.pages = 5;
    pair.first.pagesPerNode = 2;
    pair.first.outline = Bookmarks(3, 5);
    pair.second.label = "Hybrid";
    pair.second.pages = 4;
    pair.second.pagesPerNode = 3;
    pair.second.outline = Bookmarks(4, 4);
    pair.second.fields = {{"only", "here", 2}};
    pairs.push_back(pair);
  }
  for (const Pair& pair : pairs) {
    const auto firstDocument = BuildDocument(pair.first);
    const auto secondDocument = BuildDocument(pair.second);
    const fs::path firstPlain = splitjoin::WriteVariant(firstDocument, Variant::kPlain, dir.Path(), pair.first.label);
    const fs::path secondPlain = splitjoin::WriteVariant(secondDocument, Variant::kPlain, dir.Path(), pair.second.label);
    const fs::path first = splitjoin::WriteVariant(firstDocument, pair.firstVariant, dir.Path(), pair.first.label);
    const fs::path second = splitjoin::WriteVariant(secondDocument, pair.secondVariant, dir.Path(), pair.second.label);
    const fs::path output = dir / "joined.pdf";
    TZentaPDF pdf;
    EXPECT_EQ(pdf.MergeFiles(W(first), W(second), W(output)), 1) << pair.name;
    ASSERT_EQ(pdf.LastErrorCode(), 0) << pair.name;

    const auto check = splitjoin::QpdfCheck(output);
    EXPECT_EQ(check.exitCode, 0) << pair.name << "\n" << check.output;
    ExpectSamePages(splitjoin::Pages(output), Joined(splitjoin::Pages(firstPlain), splitjoin::Pages(secondPlain)), pair.name);
    const int firstPages = pair.first.pages;
    EXPECT_EQ(splitjoin::OutlineTargets(output),
              Joined(splitjoin::OutlineTargets(firstPlain), MovedTargets(splitjoin::OutlineTargets(secondPlain), firstPages, "-> ")))
        << pair.name;
    EXPECT_EQ(splitjoin::OutlineLinkProblems(output), std::vector<std::string>()) << pair.name;
    EXPECT_EQ(splitjoin::LinkTargets(output),
              Joined(splitjoin::LinkTargets(firstPlain), MovedLinks(splitjoin::LinkTargets(secondPlain), firstPages)))
        << pair.name;

    // Fields: the first file's as they were; the second file's after them, renamed where the
    // first file already held the name, with their own values and pages.
    std::vector<std::string> expectedFields = splitjoin::FieldValues(firstPlain);
    std::vector<std::string> names;
    for (const std::string& field : expectedFields) names.push_back(field.substr(0, field.find(" = ")));
    for (const std::string& field : MovedTargets(splitjoin::FieldValues(secondPlain), firstPages, "@ ")) {
      std::string name = field.substr(0, field.find(" = "));
      if (std::find(names.begin(), names.end(), name) != names.end()) {
        int suffix = 2;
        auto used = [&](const std::string& candidate) {
          for (const std::string& other : splitjoin::FieldValues(secondPlain))
            if (other.substr(0, other.find(" = ")) == candidate) return true;
          return std::find(names.begin(), names.end(), candidate) != names.end();
        };
        while (used(name + "_" + std::to_string(suffix))) ++suffix;
        name += "_" + std::to_string(suffix);
      }
      names.push_back(name);
      expectedFields.push_back(name + field.substr(field.find(" = ")));
    }
    EXPECT_EQ(splitjoin::FieldValues(output), expectedFields) << pair.name;
  }
}

}  // namespace
}  // namespace zenta
