// Page ranges removed from real files and saved as the remove mode saves them, checked by the PDF
// tools: kept pages render as their source pages and keep their geometry, outlines, links and
// fields lead where they led unless their page is gone, and nothing only the deleted pages used
// is left in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfJson.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using pdforacle::FormField;
using pdforacle::OutlineTarget;

// Builds a stream object body whose /Length is the byte count of Data. For example, "abc" gives
// "<<  /Length 3 >>\nstream\nabc\nendstream". Data containing NUL bytes must arrive as a
// std::string built with an explicit length, as at the image below.
std::string StreamBody(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Page 2 shares its content with page 1 and draws an image that page 1 reaches only through a
// form XObject and an annotation's appearance.
void SharedResourcesFile(const fs::path& out) {
  // Objects 3, 4 and 5 are pages 1, 2 and 3. Deleting page 2 alone must keep 6, 7 and 8, because
  // page 1 still reaches them through its content, its form 7 and its annotation appearance 11.
  // Only 9 is used by page 2 alone.
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 400 400] >>");
  pdf.Object(3,
             "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /XObject << /Fm 7 0 R >> >> "
             "/Annots [10 0 R] >>");
  pdf.Object(4,
             "<< /Type /Page /Parent 2 0 R /Contents [6 0 R 9 0 R] "
             "/Resources << /XObject << /Fm 7 0 R /Im 8 0 R >> >> >>");
  pdf.Object(5, "<< /Type /Page /Parent 2 0 R /Contents 12 0 R >>");
  pdf.Object(6, StreamBody("", "0 0 1 rg 10 10 50 50 re f q 1 0 0 1 100 100 cm /Fm Do Q"));
  pdf.Object(
      7, StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Im 8 0 R "
                    ">> >>",
                    "q 80 0 0 80 10 10 cm /Im Do Q"));
  pdf.Object(8, StreamBody("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8",
                           std::string("\x00\x80\x40\xff", 4)));
  pdf.Object(9, StreamBody("", "q 50 0 0 50 250 250 cm /Im Do Q"));
  pdf.Object(10, "<< /Type /Annot /Subtype /Square /Rect [250 30 350 130] /F 4 /AP << /N 11 0 R >> >>");
  pdf.Object(11,
             StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Im 8 "
                        "0 R >> >>",
                        "q 100 0 0 100 0 0 cm /Im Do Q"));
  pdf.Object(12, StreamBody("", "1 0 0 rg 0 0 100 100 re f"));
  // One in-use row for each object; /Size 13 counts objects 0 to 12.
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 13 /Root 1 0 R"));
  testenv::WriteFile(out, pdf.bytes);
}

// first and last are 1-based source page numbers, both inclusive, and together name the range that
// is deleted.
struct RemoveCase {
  std::string name;
  std::function<void(const fs::path&)> make;
  int first, last;
  std::vector<int> renderedPages;  // source pages compared by render; empty: every kept page
};

std::vector<RemoveCase> RemoveCases() {
  pdffixture::PdfOptions rich;
  rich.name = "Rich";
  rich.pages = 9;
  rich.deepTree = true;
  rich.mixedSizes = true;
  rich.outlines = 5;
  rich.outlineChildren = 2;
  rich.linksPerPage = 2;
  rich.fields = {{"a", "1", 2}, {"b.c", "2", 4}, {"b.d", "3", 5}, {"e", "4", 7}};
  // The ranges cover the first pages, pages inside the file and a long run. The 2000-page case
  // deletes 1000 pages but renders only four, to keep rendering time bounded.
  return {
      {"deep tree, outlines, links, fields",
       [=](const fs::path& out) { pdffixture::WritePdf(rich, out); },
       3,
       5,
       {}},
      {"object streams",
       [=](const fs::path& out) {
         // The rich file is written beside the target, and its object-stream variant is written to
         // the target path, which is the only file loaded.
         pdffixture::WritePdf(rich, out.string() + ".src.pdf");
         pdffixture::MakeVariant(out.string() + ".src.pdf", pdffixture::Variant::ObjectStreams, out);
       },
       2,
       6,
       {}},
      {"shared content and nested image", SharedResourcesFile, 2, 2, {}},
      {"ghostscript", [](const fs::path& out) { pdffixture::GhostscriptPages("GS", 6, out); }, 1, 2, {}},
      {"2000 pages",
       [](const fs::path& out) { pdffixture::LabelledPages(out, 2000); },
       501,
       1500,
       {1, 500, 1501, 2000}},
  };
}

// The objects of the file its trailer does not reach (qpdf's view).
std::set<std::string> UnreachableObjects(const fs::path& file) {
  // Collects every object key as "n g R", then walks depth-first from the trailer through arrays,
  // dictionaries and string references. Whatever is never reached is returned.
  const qpdfjson::Json objects = qpdfjson::QpdfObjects(file);
  std::set<std::string> all;
  for (const auto& [key, value] : objects.members)
    if (key.rfind("obj:", 0) == 0) all.insert(key.substr(4));
  std::set<std::string> reached;
  std::vector<const qpdfjson::Json*> pending{objects.Find("trailer")};
  while (!pending.empty()) {
    const qpdfjson::Json* json = pending.back();
    pending.pop_back();
    // A reference to an absent object, or a file without a trailer, yields null here and is
    // skipped.
    if (json == nullptr) continue;
    int number = 0, generation = 0;
    if (json->type == qpdfjson::Json::jString && qpdfjson::ReadReference(json->text, number, generation)) {
      const std::string ref = std::to_string(number) + " " + std::to_string(generation) + " R";
      // insert reports false for a reference already seen, so each object is queued once even when
      // objects refer to each other in a cycle.
      if (reached.insert(ref).second) pending.push_back(objects.Find("obj:" + ref));
    }
    for (const auto& item : json->items) pending.push_back(&item);
    for (const auto& [key, value] : json->members) pending.push_back(&value);
  }
  for (const std::string& ref : reached) all.erase(ref);
  return all;
}

// The leaves of the form's field tree (widgets, and fields with their widget merged in).
int FieldTreeLeaves(const fs::path& file) {
  const qpdfjson::Json objects = qpdfjson::QpdfObjects(file);
  // Returns its argument unchanged unless it is a string that reads as a reference. A reference to
  // an object absent from the file gives null.
  const auto resolve = [&](const qpdfjson::Json* json) -> const qpdfjson::Json* {
    int number = 0, generation = 0;
    if (json == nullptr || json->type != qpdfjson::Json::jString ||
        !qpdfjson::ReadReference(json->text, number, generation))
      return json;
    const qpdfjson::Json* object =
        objects.Find("obj:" + std::to_string(number) + " " + std::to_string(generation) + " R");
    return object != nullptr ? object->Find("value") : nullptr;
  };
  const qpdfjson::Json* trailer = objects.Find("trailer");
  const qpdfjson::Json* root = resolve(trailer != nullptr ? trailer->Find("value")->Find("/Root") : nullptr);
  const qpdfjson::Json* form = root != nullptr ? resolve(root->Find("/AcroForm")) : nullptr;
  const qpdfjson::Json* fields = form != nullptr ? resolve(form->Find("/Fields")) : nullptr;
  if (fields == nullptr) return 0;
  int leaves = 0;
  std::vector<const qpdfjson::Json*> pending;
  for (const auto& item : fields->items) pending.push_back(&item);
  // Each field is resolved, then either counted or replaced on the stack by its kids.
  while (!pending.empty()) {
    const qpdfjson::Json* field = resolve(pending.back());
    pending.pop_back();
    const qpdfjson::Json* kids = field != nullptr ? resolve(field->Find("/Kids")) : nullptr;
    // A field with no /Kids, with empty /Kids, or one that resolved to null counts as one leaf.
    if (kids == nullptr || kids->items.empty()) {
      ++leaves;
      continue;
    }
    for (const auto& item : kids->items) pending.push_back(&item);
  }
  return leaves;
}

TEST(DeletePagesOnRealFiles, KeptPagesStayAsTheyWereAndNothingLeadsToADeletedPage) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("pdftoppm");
  for (const RemoveCase& c : RemoveCases()) {
    SCOPED_TRACE(c.name);
    testenv::ScratchDir dir;
    const fs::path source = dir / "source.pdf";
    const fs::path output = dir / "output.pdf";
    c.make(source);
    const int pages = pdforacle::PageCount(source);

    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
    ASSERT_EQ(doc.PageTree().PageCount(), pages);
    // DeletePages takes a first page and a count, and returns how many pages it removed. For
    // example, range 3 to 5 passes 3 and 3.
    EXPECT_EQ(doc.DeletePages(c.first, c.last - c.first + 1), c.last - c.first + 1);
    ASSERT_TRUE(doc.SaveToFile(output.u16string()));

    const pdforacle::CheckResult check = pdforacle::QpdfCheck(output);
    EXPECT_TRUE(check.ok) << check.output;
    std::vector<int> kept;  // source page of each output page
    // Maps each source page to its output page, with 0 for a deleted page; index 0 stays 0. With 9
    // pages and 3 to 5 deleted, kept is 1, 2, 6, 7, 8, 9, outputOf[6] is 3 and outputOf[9] is 6.
    std::vector<int> outputOf(static_cast<size_t>(pages) + 1, 0);
    for (int p = 1; p <= pages; ++p) {
      if (p >= c.first && p <= c.last) continue;
      kept.push_back(p);
      outputOf[static_cast<size_t>(p)] = static_cast<int>(kept.size());
    }
    ASSERT_EQ(pdforacle::PageCount(output), static_cast<int>(kept.size()));

    const auto sourceGeometry = pdforacle::PageGeometries(source);
    const auto outputGeometry = pdforacle::PageGeometries(output);
    // Output page i+1 must have the geometry of the source page it came from.
    for (size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(outputGeometry[i], sourceGeometry[static_cast<size_t>(kept[i]) - 1]) << "page " << i + 1;

    // An empty list renders every kept page. For the 2000-page case, source pages 1, 500, 1501 and
    // 2000 are compared with output pages 1, 500, 501 and 1000.
    std::vector<int> rendered = c.renderedPages.empty() ? kept : c.renderedPages;
    for (int p : rendered)
      EXPECT_TRUE(pdforacle::SamePage(source, p, output, outputOf[static_cast<size_t>(p)]))
          << "source page " << p;

    // Outline items keep their place; those leading to a deleted page lead nowhere.
    std::vector<OutlineTarget> outlines = pdforacle::OutlineTargets(source);
    // A target of 0 (no page) maps through outputOf[0] and stays 0. A target that was deleted also
    // becomes 0, so the item stays in the outline but leads nowhere.
    for (OutlineTarget& item : outlines) item.page = outputOf[static_cast<size_t>(item.page)];
    EXPECT_EQ(pdforacle::OutlineTargets(output), outlines);

    // Links to deleted pages are gone; the others lead to the same pages.
    const auto sourceLinks = pdforacle::LinkTargets(source);
    std::vector<std::vector<int>> links;
    for (int p : kept) {
      links.emplace_back();
      // Unlike outline items, a link whose target page was deleted is dropped entirely. A link
      // with target 0 is kept as 0.
      for (int target : sourceLinks[static_cast<size_t>(p) - 1])
        if (target == 0 || outputOf[static_cast<size_t>(target)] != 0)
          links.back().push_back(outputOf[static_cast<size_t>(target)]);
    }
    EXPECT_EQ(pdforacle::LinkTargets(output), links);

    std::vector<FormField> fields;
    for (FormField field : pdforacle::FormFields(source)) {
      // A field that has no page (0) is kept. A field whose page was deleted is dropped, and every
      // other field takes its page's output number.
      if (field.page != 0 && outputOf[static_cast<size_t>(field.page)] == 0) continue;
      field.page = outputOf[static_cast<size_t>(field.page)];
      fields.push_back(field);
    }
    EXPECT_EQ(pdforacle::FormFields(output), fields);
    // No widget is left in the form without a page.
    EXPECT_EQ(FieldTreeLeaves(output), static_cast<int>(fields.size()));

    // Objects a plain save leaves unused stay (unused in the source, lengths written direct);
    // nothing else is left unused.
    const fs::path resaved = dir / "resaved.pdf";
    // A plain load and save of the same source gives the baseline of unreachable objects. The
    // deletion may leave only those unreachable, never objects that the removed pages alone used.
    TPDFDocument plain;
    ASSERT_EQ(plain.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
    ASSERT_TRUE(plain.SaveToFile(resaved.u16string()));
    const std::set<std::string> unusedBefore = UnreachableObjects(resaved);
    for (const std::string& ref : UnreachableObjects(output)) EXPECT_TRUE(unusedBefore.contains(ref)) << ref;
  }
}

}  // namespace
}  // namespace zenta
