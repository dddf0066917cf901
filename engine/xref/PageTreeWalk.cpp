#include "engine/xref/PageTreeWalk.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFTextSkim.h"

namespace zenta {

TPageTreeShape::TKidKind TPageTreeShape::Classify(const TPDFObject* Kid) {
  const auto* dict = PDFCast<TPDFDictionary>(Kid);
  if (dict == nullptr) return TKidKind::kOther;
  const std::string type = dict->DictType();
  if (type == "Pages") return TKidKind::kNode;
  if (type == "Page") return TKidKind::kPage;
  if (type.empty()) return dict->FindIndexByKeyName("Kids") >= 0 ? TKidKind::kNode : TKidKind::kPage;
  return TKidKind::kOther;
}

std::optional<TPageTreeShape::TKidKind> TPageTreeShape::ClassifyText(std::string_view Body) {
  static constexpr std::string_view kKeys[] = {"Type", "Kids"};
  const std::optional<TPDFSkim> skim = SkimObjectBody(Body, kKeys);
  if (!skim) return std::nullopt;
  if (skim->Value.Kind != TPDFSkimValue::TKind::kDictionary) return TKidKind::kOther;
  const TPDFSkimValue& type = skim->Entries[0];
  // As TPDFDictionary::DictType: a /Type that is no name counts as none.
  const std::string_view name = type.Kind == TPDFSkimValue::TKind::kName ? type.Name : std::string_view();
  if (name == "Pages") return TKidKind::kNode;
  if (name == "Page") return TKidKind::kPage;
  if (name.empty())
    return skim->Entries[1].Kind != TPDFSkimValue::TKind::kAbsent ? TKidKind::kNode : TKidKind::kPage;
  return TKidKind::kOther;
}

TPageTreeShape ReadPageTree(TPDFDictionary& Root, int32_t RootNum, int32_t RootGen, int32_t CatalogNum,
                            const TPageTreeSource& Source) {
  using TKind = TPageTreeShape::TKind;
  using TKidKind = TPageTreeShape::TKidKind;
  TPageTreeShape shape;
  struct TFrame {
    int Node;
    int Next;
    std::vector<size_t> Strays;  // slots of kids that name no page or node, not yet decided
  };
  std::unordered_set<int32_t> enteredNodes;
  // /Kids arrays of their own, by number: one shared by two nodes is walked once. (An array
  // written in its node lies in one place only.)
  std::unordered_set<int32_t> enteredKids;
  // A page met before is known without a fetch (a page may be listed a great many times).
  std::unordered_map<int32_t, TPDFDictionary*> pagesMet;
  std::vector<TFrame> stack;
  std::vector<bool> dropped;
  const auto enter = [&](TPDFDictionary& Dict, int32_t Num, int32_t Gen, int Parent, int Place) {
    TPDFObject* kidsValue = Dict.FindValueByKeyName("Kids", false);
    auto* kids = PDFCast<TPDFArray>(Source.Resolve(kidsValue));
    const auto* kidsRef = PDFCast<TPDFIndRef>(kidsValue);
    const bool cut = kids != nullptr && kidsRef != nullptr && !enteredKids.insert(kidsRef->ObjNum).second;
    if (cut) {
      ++shape.Mendings.NodesMetAgain;
      kids = nullptr;
    }
    // Readers differ on a root of /Type /Page: some show it as the only page.
    if (Dict.DictType() == "Page") ++shape.Mendings.NodesTypedPage;
    shape.Nodes.push_back({&Dict, Num, Gen, kids, Parent, Place, 0, false, cut});
    stack.push_back({static_cast<int>(shape.Nodes.size()) - 1, 0, {}});
  };
  if (RootNum > 0) enteredNodes.insert(RootNum);
  // The catalog is entered before the root: a catalog without /Type listed in /Kids would pass for
  // a page, and deleting that page would take the catalog with it.
  if (CatalogNum > 0) enteredNodes.insert(CatalogNum);
  enter(Root, RootNum, RootGen, -1, -1);
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    const int nodeIndex = frame.Node;
    TPDFArray* kids = shape.Nodes[static_cast<size_t>(nodeIndex)].Kids;
    if (kids == nullptr || frame.Next >= kids->Count()) {
      // The node is done: its /Count decides which of its stray kids are blank pages.
      TPageTreeShape::TNode& node = shape.Nodes[static_cast<size_t>(nodeIndex)];
      const auto* count = PDFCast<TPDFNumeric>(Source.Resolve(node.Dict->FindValueByKeyName("Count", false)));
      const double stated = count != nullptr && std::isfinite(count->AsDouble()) ? count->AsDouble() : 0;
      const double room = std::max(0.0, stated - static_cast<double>(node.Pages));
      const size_t blanks = std::min(frame.Strays.size(), static_cast<size_t>(std::min(room, 1e15)));
      for (size_t i = 0; i < frame.Strays.size(); ++i) {
        if (i < blanks) {
          ++shape.Mendings.BlankPages;
        } else {
          dropped[frame.Strays[i]] = true;
          shape.PassedOver.push_back({nodeIndex, shape.Slots[frame.Strays[i]].Place});
          ++shape.Mendings.PassedOver;
        }
      }
      node.Pages += static_cast<int64_t>(blanks);
      node.CountHolds = count != nullptr && stated == static_cast<double>(node.Pages);
      if (!node.CountHolds) ++shape.Mendings.WrongCounts;
      if (node.Parent >= 0) shape.Nodes[static_cast<size_t>(node.Parent)].Pages += node.Pages;
      if (Source.Leave) {
        Source.Leave(nodeIndex, node);
        node.Dict = nullptr;
        node.Kids = nullptr;
      }
      stack.pop_back();
      continue;
    }
    const int place = frame.Next++;
    TPDFObject* item = kids->GetItem(place);
    auto* ref = PDFCast<TPDFIndRef>(item);
    const auto addSlot = [&](TKind Kind, TPDFDictionary* Page) {
      shape.Slots.push_back({Kind, ref != nullptr ? ref->ObjNum : 0, ref != nullptr ? ref->GenNum : 0, ref,
                             Page, nodeIndex, place});
      dropped.push_back(false);
      if (Kind != TKind::kBlank) ++shape.Nodes[static_cast<size_t>(nodeIndex)].Pages;
    };
    // A kid naming a node the walk entered (or the catalog) is a node met again, whatever it is
    // typed: a root typed /Page that lists itself would otherwise show itself as one of its own
    // pages.
    if (ref != nullptr && enteredNodes.contains(ref->ObjNum)) {
      ++shape.Mendings.NodesMetAgain;
      shape.PassedOver.push_back({nodeIndex, place});
      continue;
    }
    if (ref != nullptr) {
      if (auto met = pagesMet.find(ref->ObjNum); met != pagesMet.end()) {
        addSlot(TKind::kPage, met->second);
        continue;
      }
    }
    if (ref != nullptr && Source.IsPage && Source.IsPage(*ref)) {
      pagesMet.emplace(ref->ObjNum, nullptr);
      addSlot(TKind::kPage, nullptr);
      continue;
    }
    TPDFObject* kid = ref != nullptr ? Source.FetchKid(*ref) : item;
    const TKidKind kind = TPageTreeShape::Classify(kid);
    auto* dict = PDFCast<TPDFDictionary>(kid);
    if (kind == TKidKind::kNode) {
      // A node written directly in /Kids lies in one place only: it cannot be met again.
      if (ref != nullptr)
        enteredNodes.insert(ref->ObjNum);
      else
        ++shape.Mendings.DirectNodes;
      // frame may move with the stack's storage from here on.
      enter(*dict, ref != nullptr ? ref->ObjNum : 0, ref != nullptr ? ref->GenNum : 0, nodeIndex, place);
      continue;
    }
    if (kind == TKidKind::kPage) {
      if (ref != nullptr) {
        pagesMet.emplace(ref->ObjNum, dict);
        addSlot(TKind::kPage, dict);
      } else {
        ++shape.Mendings.DirectPages;
        addSlot(TKind::kDirectPage, dict);
      }
      continue;
    }
    stack.back().Strays.push_back(shape.Slots.size());
    addSlot(TKind::kBlank, nullptr);
  }
  size_t kept = 0;
  for (size_t i = 0; i < shape.Slots.size(); ++i)
    if (!dropped[i]) shape.Slots[kept++] = shape.Slots[i];
  shape.Slots.resize(kept);
  std::sort(shape.PassedOver.begin(), shape.PassedOver.end(),
            [](const TPageTreeShape::TPlace& A, const TPageTreeShape::TPlace& B) {
              return A.Node != B.Node ? A.Node < B.Node : A.Place > B.Place;
            });
  return shape;
}

std::vector<TPDFDictionary*> NodesDownTo(std::span<const TPageTreeShape::TNode> Nodes, int Node) {
  std::vector<TPDFDictionary*> chain;
  // A parent comes before its kid in Nodes: the climb ends at the root.
  for (int at = Node; at >= 0 && static_cast<size_t>(at) < Nodes.size();) {
    chain.push_back(Nodes[static_cast<size_t>(at)].Dict);
    const int parent = Nodes[static_cast<size_t>(at)].Parent;
    at = parent < at ? parent : -1;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

TInheritedValue FindInherited(TPDFDictionary& Page, std::span<TPDFDictionary* const> Nodes,
                              std::string_view Key,
                              const std::function<TPDFObject*(TPDFObject* Value)>& Resolve) {
  const auto held = [&](const TPDFDictionary& Dict) -> TPDFObject* {
    TPDFObject* value = Dict.FindValueByKeyName(Key, false);
    if (value == nullptr) return nullptr;
    const TPDFObject* resolved = Resolve && PDFCast<TPDFIndRef>(value) != nullptr ? Resolve(value) : value;
    return resolved != nullptr && PDFCast<TPDFNull>(resolved) == nullptr ? value : nullptr;
  };
  if (TPDFObject* own = held(Page)) return {own, &Page};
  for (auto node = Nodes.rbegin(); node != Nodes.rend(); ++node)
    if (*node != nullptr)
      if (TPDFObject* value = held(**node)) return {value, *node};
  return {};
}

TPDFDictionary* NewBlankPage(TPDFStructure& Arena, int32_t ParentNum, int32_t ParentGen) {
  TPDFDictionary* page = Arena.NewDictionary();
  page->Add("Type", Arena.NewName("Page"));
  if (ParentNum > 0) page->Add("Parent", Arena.NewIndirectRef(ParentNum, ParentGen));
  page->Add("Resources", Arena.NewDictionary());
  page->Add("MediaBox", Arena.NewIntArray({0, 0, 612, 792}));
  page->Add("CropBox", Arena.NewIntArray({0, 0, 612, 792}));
  page->Add("Rotate", Arena.NewNumeric(0));
  return page;
}

void MendPageTree(TPageTreeShape& Shape, TPDFStructure& Arena, const TPageTreeMender& Mender) {
  using TKind = TPageTreeShape::TKind;
  const auto changed = [&](TPDFObject& Obj) {
    if (Mender.Changed) Mender.Changed(Obj);
  };
  // What holds a node's kids: the array when it is an object of its own.
  const auto kidsHolder = [](const TPageTreeShape::TNode& Node) -> TPDFObject& {
    if (PDFCast<TPDFIndRef>(Node.Dict->FindValueByKeyName("Kids", false)) != nullptr) return *Node.Kids;
    return *Node.Dict;
  };
  const auto nameParent = [&](TPDFDictionary& Dict, const TPageTreeShape::TNode* Parent) {
    auto* stated = PDFCast<TPDFIndRef>(Dict.FindValueByKeyName("Parent", false));
    if (Parent == nullptr) {
      if (Dict.FindIndexByKeyName("Parent") < 0) return;
      Dict.DeleteEntryByKeyName("Parent");
    } else if (Parent->ObjNum < 1 ||
               (stated != nullptr && stated->ObjNum == Parent->ObjNum && stated->GenNum == Parent->GenNum)) {
      return;
    } else {
      Dict.Add("Parent", Arena.NewIndirectRef(Parent->ObjNum, Parent->GenNum));
    }
    changed(Dict);
  };

  // Nodes written directly in /Kids first, parents before their kids, so that what hangs below
  // them can name them.
  for (TPageTreeShape::TNode& node : Shape.Nodes) {
    if (node.Parent < 0 || node.ObjNum > 0) continue;
    const TPageTreeShape::TNode& parent = Shape.Nodes[static_cast<size_t>(node.Parent)];
    TPDFIndRef* ref = Mender.OwnObject(*node.Dict);
    if (ref == nullptr) continue;
    parent.Kids->ReplaceNoKill(node.Place, ref);
    changed(kidsHolder(parent));
    node.ObjNum = ref->ObjNum;
    node.GenNum = ref->GenNum;
  }
  // A dictionary taken for a page without saying so says so: readers warn about a page without
  // /Type.
  const auto typePage = [&](TPDFDictionary& Page) {
    if (Page.DictType() == "Page") return;
    Page.Add("Type", Arena.NewName("Page"));
    changed(Page);
  };
  for (TPageTreeShape::TSlot& slot : Shape.Slots) {
    const TPageTreeShape::TNode& node = Shape.Nodes[static_cast<size_t>(slot.Node)];
    if (slot.Kind == TKind::kPage) {
      if (slot.Page != nullptr) {
        typePage(*slot.Page);
        nameParent(*slot.Page, &node);
      }
      continue;
    }
    TPDFDictionary* page =
        slot.Kind == TKind::kBlank ? NewBlankPage(Arena, node.ObjNum, node.GenNum) : slot.Page;
    TPDFIndRef* ref = page != nullptr ? Mender.OwnObject(*page) : nullptr;
    if (ref == nullptr) continue;
    if (slot.Kind == TKind::kBlank)
      node.Kids->Replace(slot.Place, ref);
    else
      node.Kids->ReplaceNoKill(slot.Place, ref);
    changed(kidsHolder(node));
    slot = {TKind::kPage, ref->ObjNum, ref->GenNum, ref, page, slot.Node, slot.Place};
    typePage(*page);
    nameParent(*page, &node);
  }
  for (const TPageTreeShape::TPlace& passed : Shape.PassedOver) {
    const TPageTreeShape::TNode& node = Shape.Nodes[static_cast<size_t>(passed.Node)];
    node.Kids->Delete(passed.Place);
    changed(kidsHolder(node));
  }
  for (TPageTreeShape::TNode& node : Shape.Nodes) {
    nameParent(*node.Dict, node.Parent >= 0 ? &Shape.Nodes[static_cast<size_t>(node.Parent)] : nullptr);
    if (node.KidsCut) {
      // Left naming the array, the node would show its pages to every other reader a second time.
      node.Dict->Add("Kids", Arena.NewArray());
      changed(*node.Dict);
    }
    if (node.Dict->DictType() == "Page") {
      node.Dict->Add("Type", Arena.NewName("Pages"));
      changed(*node.Dict);
    }
    if (!node.CountHolds) {
      node.Dict->Add("Count",
                     Arena.NewNumeric(static_cast<double>(std::min<int64_t>(node.Pages, INT32_MAX))));
      changed(*node.Dict);
    }
  }
}

}  // namespace zenta
