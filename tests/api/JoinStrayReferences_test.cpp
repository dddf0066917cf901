// References that name no object of their own file, in the files a join links: written into the
// output, such a reference must become null, never name an object of another file, while every
// link the join makes between the files (page tree parents, outline chains, form fields) leads
// where it should. Checked on hand-made files with qpdf --check and qpdf --json.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/JoinComparison.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using testjson::Json;

// What a hand-made file holds besides its one page.
enum class Kind {
  Full,    // an outline of two items and a form of one text field
  Plain,   // the page (and its link) only
  Hollow,  // an outline root whose /First and /Last are "0 0 R": no outline
};

// The stray references every object of a file carries: one to 0, one to 12, past the last object
// of every file here (in a join, 12 is an object of another file).
const std::string kStrays = " /StrayZero 0 0 R /StrayPast 12 0 R ";

// A one-page file; its page is labelled Label, its outline items are Label1 and Label2 (the last
// one's /Next is a stray) and its field is "name" with the value Label. The form's /Fields lists
// strays too, and the trailer's /Info is one. The page's link goes to the named destination DA,
// which only a full file labelled A holds (a full file has a name of its own otherwise).
std::string StrayFile(Kind FileKind, const std::string& Label) {
  std::map<int32_t, std::string> objects;
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R" + kStrays;
  const int32_t link = FileKind == Kind::Full ? 11 : FileKind == Kind::Hollow ? 6 : 5;
  std::string annots = "/Annots [ " + std::to_string(link) + " 0 R ] ";
  objects[link] = "<< /Type /Annot /Subtype /Link /Rect [ 0 0 50 50 ] /Border [ 0 0 0 ] /Dest /DA >>";
  if (FileKind == Kind::Full) {
    catalog += "/Outlines 5 0 R /AcroForm 8 0 R /Dests << /D" + Label + " [ 3 0 R /Fit ] >> ";
    annots = "/Annots [ 9 0 R 11 0 R ] ";
    objects[5] = "<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 2" + kStrays + ">>";
    objects[6] = "<< /Title (" + Label + "1) /Parent 5 0 R /Next 7 0 R /Dest [ 3 0 R /Fit ]" + kStrays + ">>";
    objects[7] = "<< /Title (" + Label +
                 "2) /Parent 5 0 R /Prev 6 0 R /Next 12 0 R /Dest [ 3 0 R /Fit ] /StrayZero 0 0 R >>";
    objects[8] = "<< /Fields [ 9 0 R 0 0 R 12 0 R ] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 10 0 R >> >>" +
                 kStrays + ">>";
    objects[9] = "<< /FT /Tx /T (name) /V (" + Label + ") /Subtype /Widget /Rect [ 10 10 90 30 ] /P 3 0 R" +
                 kStrays + ">>";
    objects[10] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica" + kStrays + ">>";
  } else if (FileKind == Kind::Hollow) {
    catalog += "/Outlines 5 0 R ";
    objects[5] = "<< /Type /Outlines /First 0 0 R /Last 0 0 R /Count 0 >>";
  }
  objects[1] = catalog + ">>";
  objects[2] = "<< /Type /Pages /Kids [ 3 0 R ] /Count 1" + kStrays + ">>";
  objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 200 ] /Contents 4 0 R /Label (" + Label +
               ") " + annots + kStrays + ">>";
  objects[4] = "<< /Length 8 >>\nstream\n0 0 m S\n\nendstream";
  testfiles::TestPdf pdf;
  for (const auto& [number, body] : objects) pdf.Object(number, body);
  pdf.StartXRef(pdf.ClassicSection(
      pdf.InUseRows(), "/Size " + std::to_string(objects.rbegin()->first + 1) + " /Root 1 0 R /Info 12 0 R"));
  return pdf.bytes;
}

struct Input {
  Kind kind;
  std::string label;
};

bool IsNull(const Json* Value) { return Value == nullptr || Value->type == Json::jNull; }
std::string RefText(const Json* Value) {
  return Value != nullptr && Value->type == Json::jString ? Value->text : "(none)";
}

// Every /StrayZero and /StrayPast anywhere in Value is null.
void ExpectStraysNull(const Json& Value, const std::string& Where) {
  for (const auto& [key, member] : Value.members) {
    if (key == "/StrayZero" || key == "/StrayPast") {
      EXPECT_TRUE(IsNull(&member)) << Where << " " << key << " = " << member.text;
    }
    ExpectStraysNull(member, Where);
  }
  for (const Json& item : Value.items) ExpectStraysNull(item, Where);
}

// The output of a join of Inputs, in order, asked of qpdf: no stray survives, and every link of
// the page tree, the outline and the form leads where it should.
void ExpectSoundJoin(const fs::path& File, const std::vector<Input>& Inputs) {
  using namespace pdforacle;
  const CheckResult check = QpdfCheck(File);
  EXPECT_TRUE(check.ok) << check.output;

  QpdfObjectView view(File, {"qpdf", "pages"});
  const Json* objects = view.Root().Find("qpdf");
  ASSERT_TRUE(objects != nullptr && objects->items.size() == 2);
  for (const auto& [key, entry] : objects->items[1].members) ExpectStraysNull(entry, key);
  const Json* trailer = objects->items[1].Find("trailer");
  ASSERT_NE(trailer, nullptr);
  EXPECT_TRUE(IsNull(trailer->Find("value")->Find("/Info")))
      << RefText(trailer->Find("value")->Find("/Info"));

  // Pages in order, each hanging under the nodes that list it, up to the catalog's root node.
  const std::string rootNode = RefText(view.Catalog()->Find("/Pages"));
  ASSERT_EQ(view.PageObjects().size(), Inputs.size());
  for (size_t i = 0; i < Inputs.size(); ++i) {
    const std::string page = view.PageObjects()[i];
    EXPECT_EQ(JsonStringText(*view.Object(page)->Find("/Label")), Inputs[i].label) << "page " << i + 1;
    std::string node = page;
    for (int depth = 0; node != rootNode && depth < 8; ++depth) {
      const std::string parent = RefText(view.Object(node)->Find("/Parent"));
      const Json* kids = view.Get(view.Object(parent), "/Kids");
      ASSERT_NE(kids, nullptr) << node << " hangs under " << parent;
      bool listed = false;
      for (const Json& kid : kids->items) listed = listed || kid.text == node;
      EXPECT_TRUE(listed) << parent << " does not list " << node;
      node = parent;
    }
    EXPECT_EQ(node, rootNode) << "page " << i + 1;
  }

  // The outline: one chain of the inputs' items, each under the root, linked both ways.
  std::vector<OutlineTarget> expectedOutline;
  std::vector<FormField> expectedFields;
  for (size_t i = 0; i < Inputs.size(); ++i) {
    if (Inputs[i].kind != Kind::Full) continue;
    const int page = static_cast<int>(i) + 1;
    expectedOutline.push_back({Inputs[i].label + "1", 0, page});
    expectedOutline.push_back({Inputs[i].label + "2", 0, page});
    const std::string name =
        expectedFields.empty() ? "name" : "name_" + std::to_string(expectedFields.size() + 1);
    expectedFields.push_back({name, Inputs[i].label, page});
  }
  EXPECT_EQ(OutlineTargets(File), expectedOutline);
  if (!expectedOutline.empty()) {
    const std::string root = RefText(view.Catalog()->Find("/Outlines"));
    std::string item = RefText(view.Object(root)->Find("/First"));
    std::string previous;
    for (const OutlineTarget& expected : expectedOutline) {
      const Json* dict = view.Object(item);
      ASSERT_NE(dict, nullptr) << item << " before " << expected.title;
      EXPECT_EQ(JsonStringText(*dict->Find("/Title")), expected.title);
      EXPECT_EQ(RefText(dict->Find("/Parent")), root) << expected.title;
      if (previous.empty())
        EXPECT_TRUE(IsNull(dict->Find("/Prev"))) << expected.title;
      else
        EXPECT_EQ(RefText(dict->Find("/Prev")), previous) << expected.title;
      previous = item;
      item = dict->Find("/Next") == nullptr ? "" : RefText(dict->Find("/Next"));
    }
    EXPECT_TRUE(IsNull(view.Object(previous)->Find("/Next")));
    EXPECT_EQ(RefText(view.Object(root)->Find("/Last")), previous);
  }

  EXPECT_EQ(FormFields(File), expectedFields);

  // A link leads where it led in its file: to its page in a file that holds the name, else nowhere.
  std::vector<std::vector<int>> expectedLinks;
  for (size_t i = 0; i < Inputs.size(); ++i)
    expectedLinks.push_back(
        {Inputs[i].kind == Kind::Full && Inputs[i].label == "A" ? static_cast<int>(i) + 1 : 0});
  EXPECT_EQ(LinkTargets(File), expectedLinks);
}

class JoinStrayReferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_TOOL("qpdf"); }

  fs::path Make(const Input& In) {
    const fs::path file = dir_ / (In.label + ".pdf");
    if (!fs::exists(file)) testenv::WriteFile(file, StrayFile(In.kind, In.label));
    return file;
  }

  testenv::ScratchDir dir_;
};

const Input A{Kind::Full, "A"};
const Input B{Kind::Full, "B"};
const Input P{Kind::Plain, "P"};
const Input H{Kind::Hollow, "H"};

TEST_F(JoinStrayReferencesTest, StraysOfEitherFileComeOutNullAndLinksLeadWhereTheyShould) {
  // Two files with an outline and a form each; a first file without either, whose strays name
  // the form of the second; a first file whose outline root names no item.
  const std::vector<std::vector<Input>> pairs = {{A, B}, {P, A}, {H, B}, {A, H}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0].label + " + " + pair[1].label);
    const fs::path out = dir_ / ("joined-" + pair[0].label + pair[1].label + ".pdf");
    TZentaPDF pdf;
    ASSERT_EQ(pdf.MergeFiles(W(Make(pair[0])), W(Make(pair[1])), W(out)), 1);
    ExpectSoundJoin(out, pair);
  }
}

TEST_F(JoinStrayReferencesTest, AListJoinedInOnePassWritesWhatPairwiseJoinsWrite) {
  const std::vector<std::vector<Input>> lists = {{A, B, A}, {P, A, B}, {H, A, P, B}};
  for (const auto& list : lists) {
    std::vector<fs::path> files;
    std::string name;
    for (const Input& in : list) {
      files.push_back(Make(in));
      name += in.label;
    }
    SCOPED_TRACE(name);
    const testenv::ScratchDir steps;
    ASSERT_EQ(jointest::JoinPairwise(files, dir_ / (name + "-pairwise.pdf"), steps.Path()),
              static_cast<int32_t>(files.size()));
    TZentaPDF pdf;
    pdf.SetTempPath(W(dir_.Path()));
    ASSERT_EQ(jointest::JoinList(pdf, files, dir_ / (name + ".pdf")), static_cast<int32_t>(files.size()));
    EXPECT_TRUE(jointest::SameObjects(dir_ / (name + "-pairwise.pdf"), dir_ / (name + ".pdf")));
    ExpectSoundJoin(dir_ / (name + ".pdf"), list);
  }
}

}  // namespace
}  // namespace zenta
