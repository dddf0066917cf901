#pragma once
// What the name tree of a file's named destinations leads to, node by node: for each node that is
// an object of its own, the pages its destinations (its own and those below it) lead to, and
// whether one of them leads to no page of the file or lies beyond what the walk reads (kept in
// every extract). An extract of a few pages then enters only the nodes on the way to their
// destinations; the others leave the tree unread. Never changed once built, it is shared by the
// calls of one split of an unchanged file, as its page index is.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zenta {

struct TDizazPDFDestinationIndex {
  struct TNode {
    std::vector<int32_t> Pages;  // sorted, each once
    bool Always = false;
  };
  std::unordered_map<int32_t, TNode> Nodes;
};

}  // namespace zenta
