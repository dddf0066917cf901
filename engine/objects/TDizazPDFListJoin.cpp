#include "engine/objects/TDizazPDFListJoin.h"

#include <algorithm>

#include "engine/objects/EngineExceptions.h"
#include "engine/objects/PDFObjects.h"
#include "engine/objects/PDFReferenceWalk.h"
#include "engine/objects/TDizazPDFDocument.h"
#include "engine/objects/TDizazPDFReader.h"
#include "engine/objects/TDizazPDFWriter.h"

namespace zenta {
namespace {

bool InRange(int64_t Number, int64_t Largest) { return Number >= 1 && Number <= Largest; }

// Every reference inside Object (a dictionary or an array) to a number outside 1..Largest becomes
// null, as it does when the object is written and read back.
void NullForeignReferences(TPDFObject* Object, int64_t Largest) {
  ForEachContainer(Object, [&](TPDFObject& Container) {
    if (auto* dict = PDFCast<TPDFDictionary>(&Container)) {
      for (const TPDFEntry& entry : std::vector<TPDFEntry>(dict->Entries()))
        if (auto* reference = PDFCast<TPDFIndRef>(entry.Value); reference != nullptr && !InRange(reference->ObjNum, Largest))
          dict->AddEntry({entry.Key, dict->Owner()->NewNull()});
    } else if (auto* array = PDFCast<TPDFArray>(&Container)) {
      for (int i = 0; i < array->Count(); ++i)
        if (auto* reference = PDFCast<TPDFIndRef>(array->GetItem(i)); reference != nullptr && !InRange(reference->ObjNum, Largest))
          array->ReplaceNoKill(i, array->Owner()->NewNull());
    }
  });
}

// A reference to Number Gen in Arena, or null when it names nothing in an output of Largest objects.
TPDFObject* ReferenceOrNull(TPDFStructure& Arena, int64_t Number, int32_t Gen, int64_t Largest) {
  if (!InRange(Number, Largest)) return Arena.NewNull();
  return Arena.NewIndirectRef(static_cast<int32_t>(Number), Gen);
}

}  // namespace

// The outline objects one step works on: those of the first view through its reader (changes
// recorded there), kept ones parsed from their text into a scratch arena and stored back as text.
// A number asked twice gives the same object.
class TDizazPDFListJoin::TOutlineObjects {
 public:
  TOutlineObjects(TDizazPDFDocument& First, std::map<int32_t, THeldObject>& Held) : FFirst(First), FHeld(Held) {}

  TPDFDictionary* Find(const TPlace& Place) {
    if (!Place.Known) return nullptr;
    if (Place.InFirst) return PDFCast<TPDFDictionary>(FFirst.Reader().GetCachedObject(Place.Number));
    if (auto parsed = FParsed.find(Place.Number); parsed != FParsed.end()) return parsed->second;
    auto held = FHeld.find(Place.Number);
    auto* dict = held == FHeld.end() ? nullptr : PDFCast<TPDFDictionary>(FScratch.Decode(held->second.Text));
    FParsed[Place.Number] = dict;
    return dict;
  }

  void Save(const TPlace& Place, TPDFDictionary& Dict) {
    if (Place.InFirst)
      FFirst.MarkChanged(&Dict);
    else if (auto held = FHeld.find(Place.Number); held != FHeld.end())
      held->second.Text = Dict.Output();
  }

 private:
  TDizazPDFDocument& FFirst;
  std::map<int32_t, THeldObject>& FHeld;
  TPDFStructure FScratch;
  std::map<int32_t, TPDFDictionary*> FParsed;
};

TDizazPDFListJoin::TDizazPDFListJoin(TDizazPDFDocument& First, TDizazPDFWriter& Writer)
    : FFirst(First), FWriter(Writer), FJoin(First) {
  FJoin.OnJoinOutline = [this](TDizazPDFDocument& Next, int32_t Offset) { JoinOutline(Next, Offset); };
  FJoin.OnHoldObject = [this](int32_t Number, int32_t Gen, const std::string& Text) { return Hold(Number, Gen, Text); };
}

TDizazPDFListJoin::~TDizazPDFListJoin() { FFirst.OnChanged = nullptr; }

bool TDizazPDFListJoin::Start() {
  if (!FJoin.Start()) return false;
  if (TPDFIndRef* root = FFirst.GetOutlineRef()) FOutlineRoot = {true, true, root->ObjNum, root->GenNum};
  if (FFirst.HasOutline()) {
    std::vector<TPDFIndRef*> items;
    FFirst.GetTopLevelOutlines(items);
    if (!items.empty()) FOutlineLast = {true, true, items.back()->ObjNum, items.back()->GenNum};
  }
  return true;
}

TPDFArray* TDizazPDFListJoin::FormArray(const char* Key) const {
  TPDFDictionary* form = FFirst.AcroFormDict();
  return form == nullptr ? nullptr : PDFCast<TPDFArray>(FFirst.Resolve(form->FindValueByKeyName(Key, false)));
}

bool TDizazPDFListJoin::Append(TDizazPDFDocument& Next) {
  // The form's arrays are looked at without making them: the join makes them only for a view
  // with a form.
  const TPDFArray* fields = FormArray("Fields");
  const TPDFArray* order = FormArray("CO");
  const int fieldsBefore = fields == nullptr ? 0 : fields->Count();
  const int orderBefore = order == nullptr ? 0 : order->Count();
  FCapture.clear();
  if (!FJoin.Append(Next)) return false;
  // Every object of the first view that a step may change is kept back; one written already
  // cannot take a change any more.
  if (FFirstChangedAfterWrite) throw EListError("A join changed an object written already");
  if (FFirstWritten) {
    // Field references of Next that named nothing in it name nothing in the output either.
    auto nullForeignItems = [this](TPDFArray* Array, const TPDFArray* Before, int BeforeCount) {
      if (Array == nullptr) return;
      for (int i = Array == Before ? BeforeCount : 0; i < Array->Count(); ++i)
        if (auto* reference = PDFCast<TPDFIndRef>(Array->GetItem(i)); reference != nullptr && !InRange(reference->ObjNum, ObjectCount()))
          Array->ReplaceNoKill(i, Array->Owner()->NewNull());
    };
    nullForeignItems(FormArray("Fields"), fields, fieldsBefore);
    nullForeignItems(FormArray("CO"), order, orderBefore);
  }
  return true;
}

// The outline step of the join, with the output's outline root and last top-level item wherever
// they live. Each change is the one the join makes to the first view's outline.
void TDizazPDFListJoin::JoinOutline(TDizazPDFDocument& Next, int32_t Offset) {
  const int64_t largest = int64_t{Offset} + Next.ObjectCount();
  TOutlineObjects objects(FFirst, FHeld);
  std::vector<TPDFIndRef*> sourceItems;
  Next.GetTopLevelOutlines(sourceItems);
  TPDFDictionary* root = objects.Find(FOutlineRoot);
  const bool outputHasOutline = root != nullptr && PDFCast<TPDFIndRef>(root->FindValueByKeyName("First", false)) != nullptr;

  if (!outputHasOutline) {
    // Next's outline becomes the output's.
    TPDFIndRef* sourceRoot = Next.GetOutlineRef();
    if (sourceRoot == nullptr) return;
    FFirst.SetOutline(sourceRoot, Offset);
    FOutlineRoot = {true, false, sourceRoot->ObjNum + Offset, sourceRoot->GenNum};
    FCapture.insert(FOutlineRoot.Number);
    if (!sourceItems.empty()) {
      FOutlineLast = {true, false, sourceItems.back()->ObjNum + Offset, sourceItems.back()->GenNum};
      FCapture.insert(FOutlineLast.Number);
    }
    return;
  }

  Next.SetOutlineParent(sourceItems, FOutlineRoot.Number - Offset, FOutlineRoot.Gen);
  TPDFIndRef* sourceFirst = Next.GetNamedOutlineRef("First");
  if (sourceFirst != nullptr && FOutlineLast.Known) {
    if (auto* first = PDFCast<TPDFDictionary>(Next.FindObject(sourceFirst))) {
      first->Add("Prev", Next.ReaderStructure().NewIndirectRef(FOutlineLast.Number - Offset, FOutlineLast.Gen));
      Next.MarkChanged(first);
    }
    if (TPDFDictionary* last = objects.Find(FOutlineLast)) {
      last->Add("Next", ReferenceOrNull(*last->Owner(), int64_t{sourceFirst->ObjNum} + Offset, sourceFirst->GenNum, largest));
      objects.Save(FOutlineLast, *last);
      // The output's chain now runs on through Next's items.
      if (!sourceItems.empty()) {
        FOutlineLast = {true, false, sourceItems.back()->ObjNum + Offset, sourceItems.back()->GenNum};
        FCapture.insert(FOutlineLast.Number);
      }
    }
  }

  TPDFDictionary* sourceRoot = Next.GetOutlineDict();
  auto* sourceCount = sourceRoot == nullptr ? nullptr : PDFCast<TPDFNumeric>(sourceRoot->FindValueByKeyName("Count", false));
  const double added = sourceCount == nullptr ? 0.0 : sourceCount->AsDouble();
  if (auto* count = PDFCast<TPDFNumeric>(root->FindValueByKeyName("Count", false)))
    count->SetTo(count->AsDouble() + added);
  else
    root->Add("Count", root->Owner()->NewNumeric(added));
  TPDFIndRef* sourceLast = Next.GetNamedOutlineRef("Last");
  if (auto* last = PDFCast<TPDFIndRef>(root->FindValueByKeyName("Last", false)); last != nullptr && sourceLast != nullptr) {
    if (InRange(int64_t{sourceLast->ObjNum} + Offset, largest)) {
      last->ObjNum = sourceLast->ObjNum + Offset;
      last->GenNum = sourceLast->GenNum;
    } else {
      root->Add("Last", root->Owner()->NewNull());
    }
  }
  objects.Save(FOutlineRoot, *root);
}

bool TDizazPDFListJoin::Hold(int32_t OutputNumber, int32_t GenNum, const std::string& Text) {
  if (FWritingFirst) return FFirstKept.contains(OutputNumber);
  if (!FCapture.contains(OutputNumber)) return false;
  FHeld[OutputNumber] = {GenNum, Text};
  return true;
}

// The first view's objects that later files may change are kept back to Finish. Each is written
// as the first step wrote it, unless a later step changes it; a later step changes it as it
// stands after that first write, read back: references that named nothing made null, and the
// form completed as a view completes the form it reads (TPDFForm::Load). The objects are pinned in
// the view's changed table, so that the reader's cache cannot drop them, and from then on every
// change the view records is watched.
void TDizazPDFListJoin::KeepFirstObjects() {
  struct TCandidate {
    int32_t Number;
    TPDFObject* Live;  // the object the join changes: the view's own pointer where it keeps one
  };
  std::vector<TCandidate> candidates;
  auto keep = [&](TPDFObject* Value) {
    if (auto* reference = PDFCast<TPDFIndRef>(Value)) candidates.push_back({reference->ObjNum, nullptr});
  };
  if (FFirst.RootRef() != nullptr) candidates.push_back({FFirst.RootRef()->ObjNum, FFirst.RootDict()});
  if (FFirst.PagesRef() != nullptr) candidates.push_back({FFirst.PagesRef()->ObjNum, FFirst.PagesDict()});
  if (TPDFDictionary* pages = FFirst.PagesDict()) keep(pages->FindValueByKeyName("Kids", false));
  TPDFDictionary* form = FFirst.AcroFormDict();
  if (form != nullptr) {
    if (form->IndObjNum() > 0) candidates.push_back({form->IndObjNum(), form});
    keep(form->FindValueByKeyName("Fields", false));
    keep(form->FindValueByKeyName("CO", false));
    TPDFObject* resources = form->FindValueByKeyName("DR", false);
    keep(resources);
    if (auto* dict = PDFCast<TPDFDictionary>(FFirst.Resolve(resources))) keep(dict->FindValueByKeyName("Font", false));
  }
  if (FOutlineRoot.Known && FOutlineRoot.InFirst) candidates.push_back({FOutlineRoot.Number, nullptr});
  if (FOutlineLast.Known && FOutlineLast.InFirst) candidates.push_back({FOutlineLast.Number, nullptr});

  const int64_t ownLargest = FFirst.ObjectCount();
  TPDFStructure scratch;
  FFirstKept.clear();
  for (const TCandidate& candidate : candidates) {
    const int32_t number = candidate.Number;
    if (!InRange(number, ownLargest) || FFirstKept.contains(number)) continue;
    TPDFObject* changed = FFirst.ChangedObject(number);
    TPDFObject* live = changed != nullptr ? changed : candidate.Live != nullptr ? candidate.Live : FFirst.GetObject(number, nullptr);
    if (live == nullptr || live->IndObjNum() != number ||
        (PDFCast<TPDFDictionary>(live) == nullptr && PDFCast<TPDFArray>(live) == nullptr))
      continue;
    std::string text;
    if (changed != nullptr) {
      NullForeignReferences(live, ObjectCount());
      text = live->Output();
    } else {
      // Unchanged, the first step wrote the file's object.
      TPDFObject* stored = FFirst.Reader().GetObject(number, &scratch);
      if (stored != nullptr) NullForeignReferences(stored, ownLargest);
      text = stored == nullptr || PDFCast<TPDFIndRef>(stored) != nullptr ? "null" : stored->Output();
      NullForeignReferences(live, ownLargest);
    }
    FFirst.MarkChanged(live);
    FFirstKept.emplace(number, std::move(text));
  }
  // The view completes the form it reads in place, unrecorded; a view reading the first step's
  // output does the same to the form written there.
  if (form != nullptr && FFirstKept.contains(form->IndObjNum())) {
    TPDFStructure& arena = FFirst.ReaderStructure();
    if (form->FindIndexByKeyName("Fields") < 0) form->Add("Fields", arena.NewArray());
    if (form->FindIndexByKeyName("CO") < 0) form->Add("CO", arena.NewArray());
    if (form->FindIndexByKeyName("DR") < 0) form->Add("DR", arena.NewDictionary());
  }
  FFirst.OnChanged = [this](int32_t Number) {
    if (FFirstKept.contains(Number))
      FFirstTouched.insert(Number);
    else
      FFirstChangedAfterWrite = true;
  };
}

void TDizazPDFListJoin::WriteFirst(const TProgressEvent& Progress) {
  if (FFirstWritten) return;
  KeepFirstObjects();
  FWritingFirst = true;
  try {
    FJoin.WriteFirst(FWriter, Progress);
  } catch (...) {
    FWritingFirst = false;
    throw;
  }
  FWritingFirst = false;
  FFirstWritten = true;
}

// Writes the kept objects of appended views; with All false only those the outline no longer ends in.
void TDizazPDFListJoin::WriteHeld(bool All) {
  for (auto held = FHeld.begin(); held != FHeld.end();) {
    const int32_t number = held->first;
    const bool current = (FOutlineRoot.Known && !FOutlineRoot.InFirst && FOutlineRoot.Number == number) ||
                         (FOutlineLast.Known && !FOutlineLast.InFirst && FOutlineLast.Number == number);
    if (current && !All) {
      ++held;
      continue;
    }
    FWriter.AddObject(number, held->second.Gen, held->second.Text);
    held = FHeld.erase(held);
  }
}

void TDizazPDFListJoin::WriteAppended(TDizazPDFDocument& Next, const TProgressEvent& Progress) {
  FJoin.WriteAppended(FWriter, Next, Progress);
  FCapture.clear();
  WriteHeld(false);
  FJoin.CloseNumbers(FWriter);
}

void TDizazPDFListJoin::Finish(TPDFDictionary* Trailer) {
  for (const auto& [number, text] : FFirstKept) {
    TPDFObject* object = FFirstTouched.contains(number) ? FFirst.ChangedObject(number) : nullptr;
    FWriter.AddObject(number, FFirst.GetGenNum(number), object != nullptr ? object->Output() : text);
  }
  WriteHeld(true);
  FJoin.Finish(FWriter, Trailer);
}

}  // namespace zenta
