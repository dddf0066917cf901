#pragma once
// The one walk of a page tree, under the document and the direct-access view alike: each fetches
// the objects its own way (a TPageTreeSource), the walk decides which pages the tree shows, and
// MendPageTree makes the tree say so. Without recursion and with every node entered once, so that
// memory grows with the nodes and pages, never with a depth, and no depth makes pages vanish.
//
// The rule, chosen to show the pages that qpdf, poppler and mupdf agree on:
// - a dictionary of /Type /Pages, or without /Type but with /Kids, is a node; /Type /Page, or no
//   /Type and no /Kids, is a page; either also when written directly in /Kids;
// - a node met again (a cycle, a node listed twice, a second node sharing one /Kids array) shows
//   nothing more, also where it is typed as a page (a root of /Type /Page listed in its own /Kids);
//   so does a kid naming the catalog, which stands above the root whatever it looks like; a page
//   listed again is shown again;
// - any other kid (a reference to nothing, a number, another kind of object) is a blank page
//   where its parent's /Count counts it (the first such kids of the node, as many as /Count
//   exceeds the pages found below it), and is passed over where /Count leaves it out;
// - otherwise /Count is not trusted: a node shows the pages found below it.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zenta {

class TPDFArray;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFStructure;

// What a walk found out of order in a tree, by kind.
struct TPageTreeMendings {
  int BlankPages = 0;      // kids naming no page or node, counted by /Count: shown as blank pages
  int PassedOver = 0;      // such kids /Count leaves out: passed over
  int DirectPages = 0;     // pages written directly in /Kids
  int DirectNodes = 0;     // nodes written directly in /Kids
  int NodesMetAgain = 0;   // nodes met again: skipped
  int WrongCounts = 0;     // nodes whose /Count is not the number of pages shown below them
  int NodesTypedPage = 0;  // nodes of /Type /Page (only a root can be one): typed /Pages
  bool Any() const {
    return BlankPages + PassedOver + DirectPages + DirectNodes + NodesMetAgain + WrongCounts +
               NodesTypedPage >
           0;
  }
};

struct TPageTreeShape {
  struct TNode {
    TPDFDictionary* Dict = nullptr;
    int32_t ObjNum = 0;  // 0: a node without a number of its own (written in /Kids, or such a root)
    int32_t GenNum = 0;
    TPDFArray* Kids = nullptr;  // nil when there is none to walk
    int Parent = -1;            // index in Nodes; -1 for the root
    int Place = -1;             // its place among the parent's kids
    int64_t Pages = 0;          // pages shown below it
    bool CountHolds = false;    // its /Count says so
    bool KidsCut = false;       // its /Kids, an array another node entered first, shows nothing
  };
  enum class TKind : uint8_t { kPage, kDirectPage, kBlank };
  struct TSlot {
    TKind Kind = TKind::kPage;
    int32_t ObjNum = 0;  // the kid's reference; 0 for a direct page and a blank that names nothing
    int32_t GenNum = 0;
    TPDFIndRef* Kid = nullptr;       // the /Kids item when a reference (after mending: always)
    TPDFDictionary* Page = nullptr;  // the page as fetched (see TPageTreeSource); nil for a blank
    int Node = 0;                    // index in Nodes
    int Place = 0;                   // place among the node's kids, as the walk met them
  };
  struct TPlace {
    int Node = 0;
    int Place = 0;
  };
  enum class TKidKind : uint8_t { kPage, kNode, kOther };

  std::vector<TNode> Nodes;        // Nodes[0] is the root
  std::vector<TSlot> Slots;        // the pages shown, in order
  std::vector<TPlace> PassedOver;  // kids that show nothing, by node, places descending
  TPageTreeMendings Mendings;

  static TKidKind Classify(const TPDFObject* Kid);
  // Classify's answer for an object's text after "obj", read without parsing it (PDFTextSkim.h);
  // nothing when only a parse can tell.
  static std::optional<TKidKind> ClassifyText(std::string_view Body);
};

struct TPageTreeSource {
  // Value itself, or the object the reference names; nil for a missing object.
  std::function<TPDFObject*(TPDFObject* Value)> Resolve;
  // The object a /Kids reference names; nil for a missing object. A node must stay valid until
  // the walk leaves it (through the walk when there is no Leave); a page need not (only the last
  // one fetched is looked at).
  std::function<TPDFObject*(TPDFIndRef& Kid)> FetchKid;
  // Told when the walk is done with a node (its pages counted, its /Count judged), which then
  // need not stay valid: the shape's Dict and Kids of it are nil from then on. Without it every
  // node stays as fetched, for a mending or a visit of the pages after the walk.
  std::function<void(int Index, const TPageTreeShape::TNode& Node)> Leave;
  // Optional: true when the kid is surely a page, told without fetching it (its slot's Page then
  // stays nil), for a walk that only counts and places pages; false: the kid is fetched.
  std::function<bool(TPDFIndRef& Kid)> IsPage;
};

// The attributes a page takes from the nodes above it, in the order they are copied into a page.
inline constexpr std::array<std::string_view, 4> kInheritedPageKeys = {"Resources", "MediaBox", "CropBox",
                                                                       "Rotate"};

// The nodes from the root down to Nodes[Node], climbed by the walk's own parents (each node was
// entered before its kids): no depth is too deep, and no /Parent a file states, looping or naming
// a node elsewhere, leads anywhere else. An entry is nil for a node the walk has let go.
std::vector<TPDFDictionary*> NodesDownTo(std::span<const TPageTreeShape::TNode> Nodes, int Node);

struct TInheritedValue {
  TPDFObject* Value = nullptr;       // as written (a reference not followed); nil: none
  TPDFDictionary* Holder = nullptr;  // the page, or the node holding it
};
// Key as a page shows it: its own, else the nearest node's of Nodes (the nodes above it, the root
// first and its parent last, as NodesDownTo gives them; a nil entry holds nothing). A null value
// counts as none, as in the file format, and so does a reference Resolve (when given) finds
// naming nothing or null.
TInheritedValue FindInherited(TPDFDictionary& Page, std::span<TPDFDictionary* const> Nodes,
                              std::string_view Key,
                              const std::function<TPDFObject*(TPDFObject* Value)>& Resolve = {});

// Walks the tree below Root, numbered RootNum RootGen (0 0 when it has no number), of the catalog
// numbered CatalogNum (0: none known).
TPageTreeShape ReadPageTree(TPDFDictionary& Root, int32_t RootNum, int32_t RootGen, int32_t CatalogNum,
                            const TPageTreeSource& Source);

// A blank 612 x 792 page in Arena, its /Parent Parent (none when 0).
TPDFDictionary* NewBlankPage(TPDFStructure& Arena, int32_t ParentNum, int32_t ParentGen);

struct TPageTreeMender {
  // Makes Dict an object of its own; a reference to it in the arena, nil when it cannot be.
  std::function<TPDFIndRef*(TPDFDictionary& Dict)> OwnObject;
  // Told of every object changed (a node, a page, an array of kids held by reference).
  std::function<void(TPDFObject& Changed)> Changed;
};

// Makes the tree show what Shape says, with Arena's objects: a blank becomes a page object of its
// own and a direct page or node an object of its own in its place in /Kids, kids passed over leave
// /Kids, a node whose /Kids array another node holds gets an empty one, every node's /Count is its
// pages and a node typed /Page is typed /Pages, every page and node below the root names its node
// as /Parent, the root names none.
// Shape's slots then all name their /Kids reference.
void MendPageTree(TPageTreeShape& Shape, TPDFStructure& Arena, const TPageTreeMender& Mender);

}  // namespace zenta
