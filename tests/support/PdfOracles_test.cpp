// The PDF oracles where they could be wrong: following destinations of every style, telling
// close pages apart, reading the tools' text output.
#include "tests/support/PdfOracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/PdfFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace {

using namespace pdforacle;
using namespace pdffixture;
namespace fs = std::filesystem;

// A copy of a file with one byte run replaced by another of the same length, so that every
// offset of the file stays right.
fs::path Edited(const fs::path& file, const std::string& from, const std::string& to, const fs::path& out) {
  std::string bytes = testenv::ReadFile(file);
  const size_t at = bytes.find(from);
  EXPECT_EQ(from.size(), to.size());
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(bytes.find(from, at + 1), std::string::npos) << from << " is not unique";
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  testenv::WriteFile(out, bytes);
  return out;
}

TEST(PdfOracles, OutlineAndLinkTargetsFollowEveryDestinationStyle) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  // Six items of two children each and three links per page cycle every style over pages of
  // both parities, so named destinations are met both as arrays and as /D dictionaries.
  const PdfOptions options{.name = "Nav", .pages = 7, .outlines = 6, .outlineChildren = 2, .linksPerPage = 3};
  WritePdf(options, dir / "nav.pdf");
  std::vector<OutlineTarget> outline;
  for (int i = 0; i < options.outlines; ++i) {
    outline.push_back({"Nav outline " + std::to_string(i + 1), 0, i % options.pages + 1});
    for (int j = 0; j < options.outlineChildren; ++j)
      outline.push_back({"Nav outline " + std::to_string(i + 1) + "." + std::to_string(j + 1), 1,
                         (i + j + 1) % options.pages + 1});
  }
  std::vector<std::vector<int>> links(options.pages);
  for (int k = 1; k <= options.pages; ++k)
    for (int j = 0; j < options.linksPerPage; ++j) links[k - 1].push_back((k + j) % options.pages + 1);

  for (const auto variant : {Variant::ObjectStreams, Variant::Hybrid, Variant::MutoolClean}) {
    const fs::path file = dir / (VariantName(variant) + ".pdf");
    MakeVariant(dir / "nav.pdf", variant, file);
    EXPECT_EQ(OutlineTargets(file), outline) << VariantName(variant);
    EXPECT_EQ(LinkTargets(file), links) << VariantName(variant);
  }
  EXPECT_EQ(OutlineTargets(dir / "nav.pdf"), outline);
  EXPECT_EQ(LinkTargets(dir / "nav.pdf"), links);
}

TEST(PdfOracles, NamedDestinationsMissingFromTheirTableLeadNowhere) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  // Page k links to page k mod 3 + 1 by the name "p<k mod 3 + 1>"; the destination of p2 is a
  // /D dictionary.
  struct Case {
    DestStyle style;
    std::string from, to;
    std::vector<std::vector<int>> links;
  } cases[] = {
      {DestStyle::NameTree, "(p2) <<", "(q2) <<", {{0}, {3}, {1}}},
      // The key is still there, but outside the /Limits a viewer goes by.
      {DestStyle::NameTree, "/Limits [(p1) (p3)]", "/Limits [(p1) (p2)]", {{2}, {0}, {1}}},
      {DestStyle::DestsDict, "/p2 <<", "/q2 <<", {{0}, {3}, {1}}},
      {DestStyle::GoToNamed, "(p2) <<", "(q2) <<", {{0}, {3}, {1}}},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / "named.pdf";
    WritePdf({.name = "N", .pages = 3, .linksPerPage = 1, .destStyles = {c.style}}, file);
    ASSERT_EQ(LinkTargets(file), (std::vector<std::vector<int>>{{2}, {3}, {1}}));
    EXPECT_EQ(LinkTargets(Edited(file, c.from, c.to, dir / "edited.pdf")), c.links)
        << c.from << " -> " << c.to;
  }
}

TEST(PdfOracles, SamePageTellsClosePagesApart) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  const fs::path flat = dir / "flat.pdf";
  const fs::path deep = dir / "deep.pdf";
  WritePdf({.name = "S", .pages = 3}, flat);
  WritePdf({.name = "D", .pages = 4, .deepTree = true}, deep);
  MakeVariant(flat, Variant::ObjectStreams, dir / "objstm.pdf");
  // Page 1's square one percent lighter; the deep tree's second quarter turned the other way.
  Edited(flat, "q 0.35 g", "q 0.36 g", dir / "lighter.pdf");
  Edited(deep, "/Rotate 90 ", "/Rotate 270", dir / "turned.pdf");
  ASSERT_EQ(Rotations(deep), (std::vector<int>{0, 90, 180, 270}));
  struct Case {
    fs::path a;
    int pageA;
    fs::path b;
    int pageB;
    bool same;
  } cases[] = {
      {flat, 1, flat, 1, true},
      {flat, 2, dir / "objstm.pdf", 2, true},
      {flat, 1, flat, 2, false},
      {flat, 1, dir / "lighter.pdf", 1, false},
      {flat, 2, dir / "lighter.pdf", 2, true},
      {deep, 2, dir / "turned.pdf", 2, false},
      {deep, 3, dir / "turned.pdf", 3, true},
  };
  for (const auto& c : cases) {
    const auto result = SamePage(c.a, c.pageA, c.b, c.pageB);
    EXPECT_EQ(static_cast<bool>(result), c.same)
        << c.a.filename() << " " << c.pageA << " / " << c.b.filename() << " " << c.pageB << ": "
        << result.message();
    if (!c.same) {
      EXPECT_NE(std::string(result.message()).find("differ"), std::string::npos) << result.message();
    }
  }
}

TEST(PdfOracles, PageTextsSplitAtPageBoundaries) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  WritePdf({.name = "Text", .pages = 4, .mixedSizes = true}, dir / "t.pdf");
  const auto texts = PageTexts(dir / "t.pdf");
  ASSERT_EQ(texts.size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(texts[k - 1], "Text p" + std::to_string(k));
    EXPECT_EQ(PageText(dir / "t.pdf", k), texts[k - 1]);
  }
}

TEST(PdfOracles, PicturesPerPageCountsWhatEachPagePaints) {
  REQUIRE_TOOL("pdfimages");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  // Page 1 paints its picture twice, page 2 nothing, page 3 a name its resources lack, page 4 the
  // picture once: a page counts what poppler draws.
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2,
             "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R] /Count 4 /MediaBox [0 0 50 50] "
             "/Resources << /XObject << /Im1 3 0 R >> >> >>");
  pdf.Object(
      3,
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
      "/Length 1 >>\nstream\nA\nendstream");
  const char* contents[] = {"/Im1 Do /Im1 Do", "", "/Im2 Do", "/Im1 Do"};
  for (int page = 0; page < 4; ++page) {
    const std::string data = contents[page];
    pdf.Object(10 + page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(20 + page) + " 0 R >>");
    pdf.Object(20 + page,
               "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  }
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 24 /Root 1 0 R"));
  testenv::WriteFile(dir / "pictures.pdf", pdf.bytes);
  EXPECT_EQ(PicturesPerPage(dir / "pictures.pdf"), (std::vector<int>{2, 0, 0, 1}));
}

TEST(PdfOracles, FormFieldsGiveFullNamesValuesAndPages) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  // "name" is written in UTF-16; "nick" is then turned into PDFDocEncoding (EB is e with diaeresis).
  WritePdf({.name = "F",
            .pages = 3,
            .fields = {{"name", "Zo\xc3\xab", 3},
                       {"address.city", "Paris", 2},
                       {"address.street", "Main (1)", 1},
                       {"nick", "Zox", 2}}},
           dir / "form.pdf");
  auto fields = FormFields(Edited(dir / "form.pdf", "/V (Zox)", "/V (Zo\xeb)", dir / "edited.pdf"));
  std::sort(fields.begin(), fields.end(),
            [](const auto& a, const auto& b) { return a.fullName < b.fullName; });
  EXPECT_EQ(fields, (std::vector<FormField>{{"address.city", "Paris", 2},
                                            {"address.street", "Main (1)", 1},
                                            {"name", "Zo\xc3\xab", 3},
                                            {"nick", "Zo\xc3\xab", 2}}));
}

TEST(PdfOracles, QpdfCheckCountsWarningsAsFailureUnlessAllowed) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  WritePdf({}, dir / "clean.pdf");
  MakeVariant(dir / "clean.pdf", Variant::DamagedNoXref, dir / "repairable.pdf");
  MakeVariant(dir / "clean.pdf", Variant::Truncated, dir / "truncated.pdf");
  struct Case {
    const char* file;
    bool strict, lenient;
  } cases[] = {{"clean.pdf", true, true}, {"repairable.pdf", false, true}, {"truncated.pdf", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(QpdfCheck(dir / c.file).ok, c.strict) << c.file << ": " << QpdfCheck(dir / c.file).output;
    EXPECT_EQ(QpdfCheck(dir / c.file, true).ok, c.lenient) << c.file;
  }
  EXPECT_THROW(PageCount(dir / "truncated.pdf"), OracleError);
  EXPECT_THROW(RunTool({"folivane-no-such-tool"}), OracleError);
}

}  // namespace
