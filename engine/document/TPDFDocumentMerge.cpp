// Merging a second document into this one: its objects copied in under raised numbers, its page
// tree hung under this root, its form fields and form fonts joined to this form.
#include <algorithm>
#include <limits>

#include "engine/base/EngineExceptions.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceWalk.h"
#include "engine/xref/TPDFOutputWriter.h"

namespace zenta {
namespace {

// A copy of Source (of another arena) in Arena, its references raised by Offset, generation 0.
TPDFObject* ShiftedCopy(const TPDFObject* Source, TPDFStructure& Arena, int32_t Offset) {
  // The copy travels through the object's serialized form: Output() writes the source out and
  // Arena.Decode parses it back, so nothing in the copy points into the other document's arena.
  TPDFObject* copy = nullptr;
  // A stream is handled apart: only its dictionary is rebuilt through Output/Decode, and its data
  // goes to the new stream as it is. If the dictionary is missing or does not decode to a
  // dictionary, an empty one takes its place.
  if (const auto* stream = PDFCast<TPDFStream>(Source)) {
    auto* dict = stream->Dictionary() != nullptr
                     ? PDFCast<TPDFDictionary>(Arena.Decode(stream->Dictionary()->Output()))
                     : Arena.NewDictionary();
    if (dict == nullptr) dict = Arena.NewDictionary();
    copy = Arena.NewStreamWithDict(stream->Stream(), dict);
  } else {
    copy = Source != nullptr ? Arena.Decode(Source->Output()) : Arena.NewNull();
  }
  // Each reference inside the copy is then raised, e.g. with Offset 100, "5 0 R" becomes "105 0
  // R". The generation is set to 0 because every copied object is added under generation 0.
  std::vector<TPDFIndRef*> references;
  CollectReferences(copy, references);
  for (TPDFIndRef* reference : references) {
    reference->ShiftIndRef(Offset);
    reference->GenNum = 0;
  }
  return copy;
}

}  // namespace

// Like NewIndObj, but the caller picks the number. It must be above every number held, so that
// appending to FIndObjIndex keeps it sorted. For example, with 120 the largest number held, 121 is
// accepted and 120 throws.
TPDFIndObj* TPDFDocument::AddIndObjAt(int32_t Number, TPDFObject* Obj) {
  const int32_t largest = std::max(FMaxObjNum, FIndObjIndex.empty() ? 0 : FIndObjIndex.back());
  if (Number <= largest) throw EInternalError("An object may only be added above every number held");
  auto indirect = std::make_unique<TPDFIndObj>(*this);
  indirect->FObjNum = Number;
  indirect->FDecoded = true;
  indirect->FDecrypted = true;
  indirect->FObj = Obj;
  Obj->Own(Number, 0);
  FIndObjIndex.push_back(Number);
  FIndObjKey.push_back(static_cast<int32_t>(FIndObjList.size()));
  FIndObjList.push_back(std::move(indirect));
  FMaxObjNum = Number;
  // The trailer's /Size is kept at one more than the largest number, e.g. 122 after adding 121.
  if (auto* size = PDFCast<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", false)))
    size->SetTo(double(Number) + 1);
  else
    FTrailer->Add("Size", FStructure.NewNumeric(double(Number) + 1));
  return FIndObjList.back().get();
}

bool TPDFDocument::Merge(TPDFDocument& Next) {
  // Merging a document into itself is refused, as is any merge where either document lacks a
  // page-tree root reachable by reference.
  if (&Next == this) return false;
  const TPDFIndRef* nextPagesRef = Next.GetPagesRef();
  TPDFIndRef* pagesRef = GetPagesRef();
  TPDFDictionary* pages = GetPagesDict();
  if (nextPagesRef == nullptr || pagesRef == nullptr || pages == nullptr) return false;
  // Runs CloneResources on every page of Next before its objects are read for copying.
  Next.FixPageResources();
  const int nextPages = Next.PageTree().PageCount();
  const int32_t nextLargest =
      std::max(Next.FMaxObjNum, Next.FIndObjIndex.empty() ? 0 : Next.FIndObjIndex.back());
  const auto largest = [this] {
    return std::max(FMaxObjNum, FIndObjIndex.empty() ? 0 : FIndObjIndex.back());
  };
  // One number more for a form this document may get.
  if (static_cast<int64_t>(largest()) + 1 + nextLargest >= std::numeric_limits<int32_t>::max())
    throw EInternalError("The merged document would need object numbers beyond the largest");

  // The form is made before the offset is taken, so the new form's number sits below every copied
  // number. A form that Next marks with NeedAppearances keeps that flag here.
  if (!HasFormData() && Next.HasFormData()) {
    NewAcroForm();
    if (HasFormData() && Next.AcroForm()->GetNeedAppearances() == "true") FAcroForm->NeedAppearances(true);
  }
  // Every copied object gets its old number plus this offset. For example, with 100 the largest
  // number here, Next's objects 1..50 become 101..150.
  const int32_t offset = largest();
  // Taken before any copying, because the /Count written at the end is this value plus Next's page
  // count.
  const int pagesBefore = PageTree().PageCount();

  // Next's objects in number order, each under its number raised by the offset.
  std::vector<int32_t> numbers;
  // The numbers are sorted and made unique because AddIndObjAt accepts only numbers that climb.
  // Number 0 and below are skipped.
  for (const auto& indirect : Next.FIndObjList)
    if (indirect->FObjNum > 0) numbers.push_back(indirect->FObjNum);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (int32_t number : numbers) {
    const TPDFObject* source = Next.FindObj(number)->Obj();
    if (IsObjectOrXRefStream(source)) continue;  // the save would drop it
    AddIndObjAt(offset + number, ShiftedCopy(source, FStructure, offset));
  }

  // The copy of Next's page-tree root, found under its raised number. This is why ShiftedCopy uses
  // generation 0, and why the new /Kids entry below refers to generation 0.
  auto* nextRoot = PDFCast<TPDFDictionary>(FindObj(offset + nextPagesRef->ObjNum) != nullptr
                                               ? FindObj(offset + nextPagesRef->ObjNum)->Obj()
                                               : nullptr);
  if (nextRoot == nullptr) return false;
  // Next's root becomes an intermediate node: it gets a /Parent to this root and is appended to
  // /Kids. /Count becomes the sum of both documents' page counts.
  nextRoot->Add("Parent", FStructure.NewIndirectRef(pagesRef->ObjNum, pagesRef->GenNum));
  auto* kids = PDFCast<TPDFArray>(pages->FindValueByKeyName("Kids", true));
  if (kids == nullptr) {
    kids = FStructure.NewArray();
    pages->Add("Kids", kids);
  }
  kids->Add(FStructure.NewIndirectRef(offset + nextPagesRef->ObjNum, 0));
  pages->Add("Count", FStructure.NewNumeric(pagesBefore + nextPages));

  MergeForm(Next, offset);
  // The page tree drops its cached pages so that later lookups see the grafted pages.
  FPageTree->ForgetPages();
  FChanged = true;
  return true;
}

void TPDFDocument::MergeForm(TPDFDocument& Next, int32_t Offset) {
  // Does nothing unless both documents have form data. In Merge, that means Next had a form, since
  // a missing form here was created just before.
  if (!HasFormData() || !Next.HasFormData()) return;
  TPDFForm& nextForm = *Next.AcroForm();
  // Only reference items are carried over, each raised by Offset, since they point at the copies
  // Merge made. Direct items in the source array are left out.
  const auto appendShifted = [&](TPDFArray* Into, const TPDFArray* From) {
    if (Into == nullptr || From == nullptr) return;
    for (const TPDFObject* item : From->Items())
      if (const auto* reference = PDFCast<TPDFIndRef>(item))
        Into->Add(FStructure.NewIndirectRef(Offset + reference->ObjNum, 0));
  };
  appendShifted(FAcroForm->FieldsArray(), nextForm.FieldsArray());
  appendShifted(FAcroForm->COArray(), nextForm.COArray());

  // Fields take their default appearance and alignment from the form when they have none: Next's
  // fields keep Next's, so that viewers draw them as before.
  const TPDFDictionary* nextFormDict = nextForm.FormDict();
  // otherDA holds only when Next's form has a non-empty /DA that differs from this form's. otherQ
  // holds whenever the /Q values differ, with a missing /Q read as 0.
  const std::string nextDA = nextFormDict->StringValue("DA");
  const bool otherDA = !nextDA.empty() && nextDA != FAcroForm->FormDict()->StringValue("DA");
  const int32_t nextQ = nextFormDict->IntValue("Q", 0);
  const bool otherQ = nextQ != FAcroForm->FormDict()->IntValue("Q", 0);
  if ((otherDA || otherQ) && nextForm.FieldsArray() != nullptr) {
    // Only the top-level fields listed in Next's /Fields array are visited. A field that already
    // carries its own /DA or /Q keeps it.
    for (const TPDFObject* item : nextForm.FieldsArray()->Items()) {
      const auto* reference = PDFCast<TPDFIndRef>(item);
      TPDFIndObj* copy = reference != nullptr ? FindObj(Offset + reference->ObjNum) : nullptr;
      auto* field = copy != nullptr ? PDFCast<TPDFDictionary>(copy->Obj()) : nullptr;
      if (field == nullptr) continue;
      if (otherDA && field->FindIndexByKeyName("DA") < 0) field->Add("DA", FStructure.NewString(nextDA));
      if (otherQ && field->FindIndexByKeyName("Q") < 0) field->Add("Q", FStructure.NewNumeric(nextQ));
    }
  }

  const TPDFDictionary* nextResources = nextForm.DRDict();
  const auto* nextFonts = nextResources != nullptr
                              ? PDFCast<TPDFDictionary>(nextResources->FindValueByKeyName("Font", true))
                              : nullptr;
  TPDFDictionary* resources = FAcroForm->DRDict();
  if (nextFonts != nullptr && resources != nullptr) {
    auto* fonts = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("Font", true));
    if (fonts == nullptr) {
      fonts = FStructure.NewDictionary();
      resources->Add("Font", fonts);
    }
    // Each of Next's form fonts is copied under its own name, with its references raised so that
    // they reach the copied objects.
    for (const TPDFEntry& entry : nextFonts->Entries())
      fonts->Add(entry.Key->Name(), ShiftedCopy(entry.Value, FStructure, Offset));
  }
  // Called last, after /Fields, /CO, the field defaults and the fonts have all been edited.
  ResetForm();
}

}  // namespace zenta
