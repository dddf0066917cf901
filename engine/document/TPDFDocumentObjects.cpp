// A document's own objects: the blank document, the catalog and page-tree root, and the numbering
// of new indirect objects.
#include <limits>

#include "engine/base/EngineExceptions.h"
#include "engine/document/HeaderVersion.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

// The value goes through HeaderVersionOrDefault before it is stored, and the document is marked
// changed.
void TPDFDocument::SetVersion(std::string Value) {
  FVersion = HeaderVersionOrDefault(Value);
  FChanged = true;
}

// ClearDocument runs first, so the four new indirect objects (page-tree root, page, catalog, empty
// info) are numbered in that order from an empty document.
bool TPDFDocument::CreateBlank() {
  ClearDocument();
  FVersion = "1.4";
  TPDFDictionary* pages = FStructure.NewDictionary();
  TPDFIndRef* pagesRef = NewObjRef(pages);
  TPDFDictionary* page = FStructure.NewDictionary();
  TPDFIndRef* pageRef = NewObjRef(page);
  TPDFDictionary* catalog = FStructure.NewDictionary();
  TPDFIndRef* catalogRef = NewObjRef(catalog);
  TPDFIndRef* infoRef = NewEmptyDictRef();

  page->Add("Type", FStructure.NewName("Page"));
  page->Add("Parent", FStructure.NewIndirectRef(pagesRef->ObjNum, pagesRef->GenNum));
  // 612 by 792 points is a US Letter page. The same box serves as the media box and the crop box.
  page->Add("MediaBox", FStructure.NewIntArray({0, 0, 612, 792}));
  page->Add("CropBox", FStructure.NewIntArray({0, 0, 612, 792}));
  TPDFDictionary* resources = FStructure.NewDictionary();
  resources->Add("ProcSet", FStructure.NewArray({FStructure.NewName("PDF"), FStructure.NewName("Text"),
                                                 FStructure.NewName("ImageB"), FStructure.NewName("ImageC"),
                                                 FStructure.NewName("ImageI")}));
  page->Add("Resources", resources);

  pages->Add("Type", FStructure.NewName("Pages"));
  pages->Add("Count", FStructure.NewNumeric(1));
  // /Kids and /Pages hold the references returned by NewObjRef, while the page's /Parent gets a
  // fresh reference of its own.
  pages->Add("Kids", FStructure.NewArray({pageRef}));
  catalog->Add("Type", FStructure.NewName("Catalog"));
  catalog->Add("Pages", pagesRef);

  FTrailer->Add("Root", catalogRef);
  FTrailer->Add("Info", infoRef);
  FTrailer->Add("ID", NewIdentifier());
  FPDFAMode = 0;
  return true;
}

TPDFDictionary* TPDFDocument::GetRootDict() {
  // When the trailer's /Root does not resolve to a dictionary, a new empty indirect dictionary is
  // added under /Root and returned. Callers therefore always get a catalog.
  if (auto* root = PDFCast<TPDFDictionary>(TrailerValue("Root"))) return root;
  FTrailer->Add("Root", NewEmptyDictRef());
  return PDFCast<TPDFDictionary>(TrailerValue("Root"));
}

TPDFDictionary* TPDFDocument::GetPagesDict() {
  return PDFCast<TPDFDictionary>(GetRootDict()->FindValueByKeyName("Pages", true));
}

TPDFObject* TPDFDocument::TrailerValue(std::string_view Key) const {
  return FTrailer->FindValueByKeyName(Key, true);
}

TPDFIndObj* TPDFDocument::NewIndObj(TPDFObject* Obj) {
  // Only a direct object of this document's arena can be made indirect. Anything else throws.
  if (Obj == nullptr || Obj->Owner() != &FStructure || Obj->IsIndirect())
    throw EInternalError("A new indirect object must be a direct object of the document");
  // The largest number held so far: the file's table, the objects loaded and those made since.
  // New numbers only grow, so the sorted index takes each at its end.
  int32_t largest = FMaxObjNum;
  if (!FIndObjIndex.empty()) largest = std::max(largest, FIndObjIndex.back());
  // The check stops one short of the int32 maximum. The highest number handed out is therefore max
  // − 1, and /Size, at number + 1, still fits.
  if (largest >= std::numeric_limits<int32_t>::max() - 1)
    throw EInternalError("No object number is left for a new object");
  const int32_t number = largest + 1;

  auto indirect = std::make_unique<TPDFIndObj>(*this);
  indirect->FObjNum = number;
  indirect->FGenNum = 0;
  indirect->FDecoded = true;
  indirect->FDecrypted = true;
  indirect->FObj = Obj;
  Obj->Own(number, 0);
  FIndObjIndex.push_back(number);
  FIndObjKey.push_back(static_cast<int32_t>(FIndObjList.size()));
  FIndObjList.push_back(std::move(indirect));
  FMaxObjNum = number;
  if (auto* size = PDFCast<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", false)))
    size->SetTo(double(number) + 1);
  else
    FTrailer->Add("Size", FStructure.NewNumeric(double(number) + 1));
  return FIndObjList.back().get();
}

// The reference is new and separate from the indirect object. Its generation is 0, matching
// NewIndObj.
TPDFIndRef* TPDFDocument::NewObjRef(TPDFObject* AObj) {
  const TPDFIndObj* indirect = NewIndObj(AObj);
  return FStructure.NewIndirectRef(indirect->ObjNum(), 0);
}

TPDFIndRef* TPDFDocument::NewEmptyDictRef() { return NewObjRef(FStructure.NewDictionary()); }

}  // namespace zenta
