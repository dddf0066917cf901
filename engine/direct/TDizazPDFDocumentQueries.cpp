// The small questions the engine API asks a direct-access view: page sizes, catalog entries, the
// view's arena, the renderer's scratch objects, fonts and image lists.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {

// Answers the small queries a direct-access view gets: page sizes, catalog entries, a status
// figure, scratch objects, font collections and image lists. Page width and height both go through
// MediaBoxExtent, which reads the four numbers of the /MediaBox that InheritedMediaBox finds on
// the page or on a page-tree node above it. InheritedMediaBox locates those nodes through the page
// index. Font collections made here fetch objects through FindTempObject, which reads into
// TempStructure and yields null while it is unset. Image lists are owned by FImageListArray, and
// HasImageList tells whether a pointer is one of them.
TPDFArray* TDizazPDFDocument::InheritedMediaBox(TPDFIndRef* PageRef) {
  if (PageRef == nullptr) return nullptr;
  auto* page = PDFCast<TPDFDictionary>(TreeObject(PageRef->ObjNum));
  if (page == nullptr) return nullptr;
  TPageLocation location;
  location.Page = page;
  location.ObjNum = PageRef->ObjNum;
  // The nodes above the page where the walk met it (the node of lowest key, when several list it);
  // a page the tree does not show inherits nothing.
  if (EnsurePageIndex() && FPageIndex->Pages.contains(PageRef->ObjNum)) {
    // A sentinel above every real key. If no node lists the page as a kid whose Made is kNone,
    // holder keeps this value and the path stays empty.
    const int32_t none = std::numeric_limits<int32_t>::max();
    int32_t holder = none;
    for (const auto& [key, node] : FPageIndex->Nodes)
      if (key < holder &&
          std::any_of(node.Kids.begin(), node.Kids.end(), [&](const TDizazPDFPageIndex::TKid& Kid) {
            return Kid.ObjNum == PageRef->ObjNum && Kid.Made == TDizazPDFPageIndex::TMade::kNone;
          }))
        holder = key;
    if (holder != none) location.Path = FPageIndex->PathTo(holder);
  }
  // FindInherited looks for /MediaBox on the page and on the nodes NodesAbove returns, resolving
  // each candidate through ResolveTreeValue. The value found is resolved once more before the cast
  // to an array.
  const TInheritedValue box = FindInherited(*page, NodesAbove(location), "MediaBox",
                                            [this](TPDFObject* Value) { return ResolveTreeValue(Value); });
  return PDFCast<TPDFArray>(ResolveTreeValue(box.Value));
}

double TDizazPDFDocument::MediaBoxExtent(TPDFIndRef* PageRef, bool Vertical) {
  TPDFArray* box = InheritedMediaBox(PageRef);
  // A missing box, or one with other than four entries, gives 0 rather than a partial size. A
  // non-numeric entry does the same.
  if (box == nullptr || box->Count() != 4) return 0;
  double corners[4] = {};
  for (int i = 0; i < 4; ++i) {
    auto* number = PDFCast<TPDFNumeric>(ResolveTreeValue(box->GetItem(i)));
    if (number == nullptr) return 0;
    corners[i] = number->AsDouble();
  }
  // With [0 0 612 792] the width is |612-0| = 612 and the height is |792-0| = 792. fabs keeps a
  // box with swapped corners, such as [612 0 0 792], positive.
  return Vertical ? std::fabs(corners[3] - corners[1]) : std::fabs(corners[2] - corners[0]);
}

double TDizazPDFDocument::GetPageWidth(TPDFIndRef* PageRef) { return MediaBoxExtent(PageRef, false); }

double TDizazPDFDocument::GetPageHeight(TPDFIndRef* PageRef) { return MediaBoxExtent(PageRef, true); }

bool TDizazPDFDocument::HasCatalogEntry(std::string_view EntryName) const {
  return FRootDict != nullptr && FRootDict->FindIndexByKeyName(EntryName) >= 0;
}

// The status is the reader structure's object count in decimal, for example "42".
std::string TDizazPDFDocument::Status() const { return std::to_string(ReaderStructure().ObjectCount()); }

TPDFObject* TDizazPDFDocument::FindTempObject(TPDFIndRef* Ref) {
  if (TempStructure == nullptr || Ref == nullptr) return nullptr;
  // The object is read by number alone; the reference's generation is not used.
  return FReader.GetObject(Ref->ObjNum, TempStructure);
}

std::unique_ptr<TPDFFontCollection> TDizazPDFDocument::NewFontCollection() {
  auto collection = std::make_unique<TPDFFontCollection>();
  collection->InstallFonts = true;
  // The lambda captures this, so the collection must not outlive the document.
  collection->OnFindObject = [this](TPDFIndRef* Ref) { return FindTempObject(Ref); };
  return collection;
}

TPDFImageList* TDizazPDFDocument::NewImageList() {
  // The document keeps ownership. The raw pointer stays valid while FImageListArray holds the
  // entry, because growing the vector moves the unique_ptrs, not the lists.
  return FImageListArray.emplace_back(std::make_unique<TPDFImageList>()).get();
}

bool TDizazPDFDocument::HasImageList(const TPDFImageList* ImageList) const {
  return ImageList != nullptr && std::any_of(FImageListArray.begin(), FImageListArray.end(),
                                             [&](const auto& list) { return list.get() == ImageList; });
}

int32_t TDizazPDFDocument::GetImageIntProperty(const TPDFImageList* ImageList, int ImageIndex,
                                               int PropertyID) {
  // A null list gives 0 for any property.
  return ImageList != nullptr ? ImageList->IntProperty(ImageIndex, PropertyID) : 0;
}

}  // namespace zenta
