#pragma once
// What the named destinations of a file lead to. For the name tree, node by node: for each node
// that is an object of its own, the pages its destinations (its own and those below it) lead to,
// and whether one of them leads to no page of the file or lies beyond what the walk reads (kept in
// every extract). An extract of a few pages then enters only the nodes on the way to their
// destinations; the others leave the tree unread. For the catalog's /Dests dictionary, when it is
// an object of its own in a file that is not protected, its entries by the page each leads to: an
// extract then makes the dictionary of its pages' entries without parsing every entry of the
// file. Never changed once built, it is shared by the calls of one split of an unchanged file, as
// its page index is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zenta {

struct TDizazPDFDestinationIndex {
  struct TNode {
    std::vector<int32_t> Pages;  // sorted, each once
    bool Always = false;
  };
  std::unordered_map<int32_t, TNode> Nodes;

  struct TDestsDictionary {
    int32_t Number = 0;                // the dictionary's object number
    std::vector<std::string> Entries;  // each entry's text, key and value, in the dictionary's order
    std::vector<size_t> Always;        // entries that lead to no page of the file, ascending
    std::unordered_map<int32_t, std::vector<size_t>> ByPage;  // page number -> its entries, ascending
  };
  std::optional<TDestsDictionary> Dests;
};

}  // namespace zenta
