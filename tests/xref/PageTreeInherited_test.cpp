// What a page inherits, found over the nodes the walk met it under: never by the /Parent a file
// states, at any depth, and separately for each place a page is listed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/syntax/PDFObjects.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {
namespace {

// Objects by number, parsed into one arena; the tree's root is object 2.
class Objects {
 public:
  void Add(int32_t Number, const std::string& Text) { objects_[Number] = arena_.Decode(Text); }
  TPDFObject* Find(int32_t Number) const {
    auto found = objects_.find(Number);
    return found != objects_.end() ? found->second : nullptr;
  }
  TPageTreeShape Walk() const {
    TPageTreeSource source;
    source.Resolve = [this](TPDFObject* Value) -> TPDFObject* {
      auto* ref = PDFCast<TPDFIndRef>(Value);
      return ref != nullptr ? Find(ref->ObjNum) : Value;
    };
    source.FetchKid = [this](TPDFIndRef& Kid) { return Find(Kid.ObjNum); };
    return ReadPageTree(*PDFCast<TPDFDictionary>(Find(2)), 2, 0, 1, source);
  }
  // Key as page Slot of Shape shows it, as text; "-" when nothing holds it.
  std::string Shown(const TPageTreeShape& Shape, size_t Slot, std::string_view Key) const {
    const TPageTreeShape::TSlot& slot = Shape.Slots.at(Slot);
    const TInheritedValue found =
        FindInherited(*slot.Page, NodesDownTo(Shape.Nodes, slot.Node), Key,
                      [this](TPDFObject* Value) { return Find(PDFCast<TPDFIndRef>(Value)->ObjNum); });
    return found.Value != nullptr ? found.Value->Output() : "-";
  }

 private:
  TPDFStructure arena_;
  std::map<int32_t, TPDFObject*> objects_;
};

std::string Node(const std::string& Kids, int Count, const std::string& Extra = "") {
  return "<< /Type /Pages /Kids [" + Kids + "] /Count " + std::to_string(Count) + " " + Extra + " >>";
}

TEST(PageTreeInherited, EachPlaceOfAPageShowsWhatTheNodesAboveItHold) {
  struct Case {
    const char* name;
    std::map<int32_t, std::string> objects;
    std::vector<std::map<std::string, std::string>> shown;  // by page: key -> value shown
  };
  const Case cases[] = {
      // The page's /CropBox is null and its node's names nothing: both are passed over.
      {"the page's own first, then the nearest node's",
       {{2, Node("3 0 R", 1, "/Rotate 90 /MediaBox [0 0 1 1] /Resources 9 0 R")},
        {3, Node("10 0 R", 1, "/MediaBox [0 0 2 2] /CropBox 8 0 R")},
        {10, "<< /Type /Page /Parent 3 0 R /CropBox null /Rotate 180 >>"},
        {9, "<< >>"}},
       {{{"Rotate", "180"}, {"MediaBox", "[ 0 0 2 2 ]"}, {"CropBox", "-"}, {"Resources", "9 0 R"}}}},
      {"a page listed under two nodes shows each node's attributes in its place",
       {{2, Node("3 0 R 4 0 R", 2, "/Rotate 270")},
        {3, Node("10 0 R", 1, "/Rotate 90")},
        {4, Node("10 0 R", 1)},
        {10, "<< /Type /Page /Parent 3 0 R >>"}},
       {{{"Rotate", "90"}}, {{"Rotate", "270"}}}},
      {"a /Parent that loops or names a node outside the tree is no matter",
       {{2, Node("3 0 R 11 0 R", 2, "/MediaBox [0 0 5 5]")},
        {3, Node("10 0 R", 1, "/Parent 3 0 R")},
        {10, "<< /Type /Page /Parent 10 0 R >>"},
        {11, "<< /Type /Page /Parent 12 0 R >>"},
        {12, Node("11 0 R", 1, "/MediaBox [0 0 7 7]")}},
       {{{"MediaBox", "[ 0 0 5 5 ]"}}, {{"MediaBox", "[ 0 0 5 5 ]"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Objects objects;
    for (const auto& [number, text] : c.objects) objects.Add(number, text);
    const TPageTreeShape shape = objects.Walk();
    ASSERT_EQ(shape.Slots.size(), c.shown.size());
    for (size_t page = 0; page < c.shown.size(); ++page)
      for (const auto& [key, value] : c.shown[page]) EXPECT_EQ(objects.Shown(shape, page, key), value) << key;
  }
}

TEST(PageTreeInherited, APageDeepDownShowsWhatTheRootHolds) {
  // A chain of 5000 nodes whose every node names the one below as its /Parent: only the walk's
  // own parents lead to the root.
  constexpr int32_t kDepth = 5000;
  Objects objects;
  for (int32_t level = 0; level < kDepth; ++level) {
    const int32_t node = level == 0 ? 2 : 100 + level;
    const std::string below = std::to_string(level + 1 < kDepth ? 101 + level : 99) + " 0 R";
    objects.Add(node, Node(below, 1,
                           "/Parent " + below + (level == 0 ? " /Resources 5 0 R /Rotate 90" : "") +
                               (level == kDepth / 2 ? " /MediaBox [0 0 3 4]" : "")));
  }
  objects.Add(99, "<< /Type /Page >>");
  objects.Add(5, "<< /XObject << >> >>");
  const TPageTreeShape shape = objects.Walk();
  ASSERT_EQ(shape.Slots.size(), 1u);
  EXPECT_EQ(NodesDownTo(shape.Nodes, shape.Slots[0].Node).size(), static_cast<size_t>(kDepth));
  EXPECT_EQ(objects.Shown(shape, 0, "Resources"), "5 0 R");
  EXPECT_EQ(objects.Shown(shape, 0, "Rotate"), "90");
  EXPECT_EQ(objects.Shown(shape, 0, "MediaBox"), "[ 0 0 3 4 ]");
  EXPECT_EQ(objects.Shown(shape, 0, "CropBox"), "-");
}

}  // namespace
}  // namespace zenta
