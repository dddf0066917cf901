// The small questions the engine API asks a direct-access view: page sizes, catalog entries, the
// view's arena, the renderer's scratch objects, fonts and image lists.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

TPDFArray* TDizazPDFDocument::InheritedMediaBox(TPDFIndRef* PageRef) {
  if (PageRef == nullptr) return nullptr;
  auto* node = PDFCast<TPDFDictionary>(TreeObject(PageRef->ObjNum));
  // Nodes are told apart by number; a /Parent chain that comes back ends the search.
  std::unordered_set<int32_t> visited{PageRef->ObjNum};
  while (node != nullptr) {
    if (node->FindIndexByKeyName("MediaBox") >= 0)
      return PDFCast<TPDFArray>(ResolveTreeValue(node->FindValueByKeyName("MediaBox", false)));
    auto* parent = PDFCast<TPDFIndRef>(node->FindValueByKeyName("Parent", false));
    if (parent == nullptr || !visited.insert(parent->ObjNum).second) return nullptr;
    node = PDFCast<TPDFDictionary>(TreeObject(parent->ObjNum));
  }
  return nullptr;
}

double TDizazPDFDocument::MediaBoxExtent(TPDFIndRef* PageRef, bool Vertical) {
  TPDFArray* box = InheritedMediaBox(PageRef);
  if (box == nullptr || box->Count() != 4) return 0;
  double corners[4] = {};
  for (int i = 0; i < 4; ++i) {
    auto* number = PDFCast<TPDFNumeric>(ResolveTreeValue(box->GetItem(i)));
    if (number == nullptr) return 0;
    corners[i] = number->AsDouble();
  }
  return Vertical ? std::fabs(corners[3] - corners[1]) : std::fabs(corners[2] - corners[0]);
}

double TDizazPDFDocument::GetPageWidth(TPDFIndRef* PageRef) { return MediaBoxExtent(PageRef, false); }

double TDizazPDFDocument::GetPageHeight(TPDFIndRef* PageRef) { return MediaBoxExtent(PageRef, true); }

bool TDizazPDFDocument::HasCatalogEntry(std::string_view EntryName) const {
  return FRootDict != nullptr && FRootDict->FindIndexByKeyName(EntryName) >= 0;
}

std::string TDizazPDFDocument::Status() const { return std::to_string(ReaderStructure().ObjectCount()); }

TPDFObject* TDizazPDFDocument::FindTempObject(TPDFIndRef* Ref) {
  if (TempStructure == nullptr || Ref == nullptr) return nullptr;
  return FReader.GetObject(Ref->ObjNum, TempStructure);
}

std::unique_ptr<TPDFFontCollection> TDizazPDFDocument::NewFontCollection() {
  auto collection = std::make_unique<TPDFFontCollection>();
  collection->InstallFonts = true;
  collection->OnFindObject = [this](TPDFIndRef* Ref) { return FindTempObject(Ref); };
  return collection;
}

TPDFImageList* TDizazPDFDocument::NewImageList() {
  return FImageListArray.emplace_back(std::make_unique<TPDFImageList>()).get();
}

bool TDizazPDFDocument::HasImageList(const TPDFImageList* ImageList) const {
  return ImageList != nullptr && std::any_of(FImageListArray.begin(), FImageListArray.end(),
                                             [&](const auto& list) { return list.get() == ImageList; });
}

int32_t TDizazPDFDocument::GetImageIntProperty(const TPDFImageList* ImageList, int ImageIndex,
                                               int PropertyID) {
  return ImageList != nullptr ? ImageList->IntProperty(ImageIndex, PropertyID) : 0;
}

}  // namespace zenta
