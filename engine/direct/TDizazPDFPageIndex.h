#pragma once
// What one walk of a page tree met (engine/xref/PageTreeWalk.h says by which rule): every node
// it entered with its kids, the pages shown below it and where it entered it, the numbers of the
// pages, and the page count. The page lookups descend by it without reading a node again; never
// changed once built, it may be shared by later views of the same unchanged file, as the split
// window's calls share one file's reader state.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zenta {

struct TDizazPDFPageIndex {
  // A page the view makes in place of a kid: a blank page for a kid that names no page or node
  // where /Count counts it, a page of its own for a page written directly in /Kids.
  enum class TMade : uint8_t { kNone, kBlank, kDirect };
  // An item of a node's /Kids: the object it refers to; number 0 for an item that is no reference.
  struct TKid {
    int32_t ObjNum = 0;
    int32_t GenNum = 0;
    TMade Made = TMade::kNone;
  };
  struct TNode {
    int64_t Pages = 0;       // shown below the node
    int32_t Parent = 0;      // where the walk entered it: its parent's number
    int Index = -1;          // and its place among the parent's kids
    bool AllPages = true;    // every kid of it shows one page
    bool Inherits = false;   // it holds an attribute its pages inherit (/Resources, /MediaBox, ...)
    std::vector<TKid> Kids;  // its /Kids in order, as the walk left them
  };
  std::unordered_map<int32_t, TNode> Nodes;
  std::unordered_set<int32_t> Pages;
  int64_t PageCount = 0;
  // The root node (number RootNum) as the file holds it, less its /Kids (Nodes holds them), as
  // PDF text; empty when the root holds a page or node written in its /Kids. A later reader of
  // the same unchanged file takes it in place of the root's text (TDizazPDFReader::UseStandIn), so
  // that a flat tree of thousands of pages is not parsed again for every output of a split.
  int32_t RootNum = 0;
  std::string RootText;

  // The nodes from the root down to node Key, each where the walk entered it (a parent before
  // its kids: the climb ends at the root); empty when Key names none of them.
  std::vector<int32_t> PathTo(int32_t Key) const {
    std::vector<int32_t> path;
    for (int32_t at = Key;;) {
      auto node = Nodes.find(at);
      if (node == Nodes.end()) return {};
      path.push_back(at);
      if (at == RootNum) break;
      at = node->second.Parent;
    }
    return {path.rbegin(), path.rend()};
  }
  // The kid shows a page: a page object, or one the view makes.
  bool ShowsPage(const TKid& Kid) const { return Kid.Made != TMade::kNone || Pages.contains(Kid.ObjNum); }
  // Pages shown by Kid at Index of node NodeNum: a node shows its pages where the walk entered
  // it, nowhere else.
  int64_t KidPages(int32_t NodeNum, int Index, const TKid& Kid) const {
    if (ShowsPage(Kid)) return 1;
    auto node = Nodes.find(Kid.ObjNum);
    if (node == Nodes.end() || node->second.Parent != NodeNum || node->second.Index != Index) return 0;
    return node->second.Pages;
  }
};

}  // namespace zenta
