#include "engine/direct/TDizazPDFListJoin.h"

#include <algorithm>

#include "engine/base/EngineExceptions.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceMove.h"

namespace zenta {

// The outline objects one step works on: those of the first view through its reader (changes
// recorded there), kept ones parsed from their text into a scratch arena and stored back as text.
// A number asked twice gives the same object.
class TDizazPDFListJoin::TOutlineObjects {
 public:
  TOutlineObjects(TDizazPDFDocument& First, std::map<int32_t, THeldObject>& Held)
      : FFirst(First), FHeld(Held) {}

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
  FJoin.OnHoldObject = [this](int32_t Number, int32_t Gen, const std::function<std::string()>& Text) {
    return Hold(Number, Gen, Text);
  };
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

bool TDizazPDFListJoin::Append(TDizazPDFDocument& Next) {
  FCapture.clear();
  if (!FJoin.Append(Next)) return false;
  // Every object of the first view that a step may change is kept back; one written already
  // cannot take a change any more.
  if (FFirstChangedAfterWrite) throw EInternalError("A join changed an object written already");
  return true;
}

// The outline step of the join, with the output's outline root and last top-level item wherever
// they live. Each change is the one the join makes to the first view's outline.
void TDizazPDFListJoin::JoinOutline(TDizazPDFDocument& Next, int32_t Offset) {
  TOutlineObjects objects(FFirst, FHeld);
  std::vector<TPDFIndRef*> sourceItems;
  Next.GetTopLevelOutlines(sourceItems);
  TPDFDictionary* root = objects.Find(FOutlineRoot);
  // A kept root took its /First from a view that had an outline; the first view's root is asked
  // as the view asks it.
  const bool outputHasOutline =
      root != nullptr &&
      (FOutlineRoot.InFirst ? FFirst.HasOutline()
                            : PDFCast<TPDFIndRef>(root->FindValueByKeyName("First", false)) != nullptr);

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
  if (!sourceItems.empty() && FOutlineLast.Known) {
    const TPDFIndRef& sourceFirst = *sourceItems.front();
    if (auto* first = PDFCast<TPDFDictionary>(Next.FindObject(sourceItems.front()))) {
      TPDFIndRef* prev =
          Next.ReaderStructure().NewIndirectRef(FOutlineLast.Number - Offset, FOutlineLast.Gen);
      Next.MarkLink(prev);
      first->Add("Prev", prev);
      Next.MarkChanged(first);
    }
    if (TPDFDictionary* last = objects.Find(FOutlineLast)) {
      TPDFIndRef* next = last->Owner()->NewIndirectRef(sourceFirst.ObjNum + Offset, sourceFirst.GenNum);
      if (FOutlineLast.InFirst) FFirst.MarkLink(next);
      last->Add("Next", next);
      objects.Save(FOutlineLast, *last);
      // The output's chain now runs on through Next's items.
      FOutlineLast = {true, false, sourceItems.back()->ObjNum + Offset, sourceItems.back()->GenNum};
      FCapture.insert(FOutlineLast.Number);
    }
  }

  TPDFDictionary* sourceRoot = Next.GetOutlineDict();
  auto* sourceCount =
      sourceRoot == nullptr ? nullptr : PDFCast<TPDFNumeric>(sourceRoot->FindValueByKeyName("Count", false));
  const double added = sourceCount == nullptr ? 0.0 : sourceCount->AsDouble();
  if (auto* count = PDFCast<TPDFNumeric>(root->FindValueByKeyName("Count", false)))
    count->SetTo(count->AsDouble() + added);
  else
    root->Add("Count", root->Owner()->NewNumeric(added));
  const TPDFIndRef* sourceLast = Next.LastOutlineItem(sourceItems);
  if (auto* last = PDFCast<TPDFIndRef>(root->FindValueByKeyName("Last", false));
      last != nullptr && sourceLast != nullptr) {
    last->ObjNum = sourceLast->ObjNum + Offset;
    last->GenNum = sourceLast->GenNum;
    if (FOutlineRoot.InFirst) FFirst.MarkLink(last);
  }
  objects.Save(FOutlineRoot, *root);
}

bool TDizazPDFListJoin::Hold(int32_t OutputNumber, int32_t GenNum, const std::function<std::string()>& Text) {
  if (FWritingFirst) return FFirstKept.contains(OutputNumber);
  if (!FCapture.contains(OutputNumber)) return false;
  FHeld[OutputNumber] = {GenNum, Text()};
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
    if (auto* dict = PDFCast<TPDFDictionary>(FFirst.Resolve(resources)))
      keep(dict->FindValueByKeyName("Font", false));
  }
  if (FOutlineRoot.Known && FOutlineRoot.InFirst) candidates.push_back({FOutlineRoot.Number, nullptr});
  if (FOutlineLast.Known && FOutlineLast.InFirst) candidates.push_back({FOutlineLast.Number, nullptr});

  const int64_t ownLargest = FFirst.ObjectCount();
  const std::vector<int32_t>& written = FJoin.FirstNumbers();
  TPDFStructure scratch;
  FFirstKept.clear();
  for (const TCandidate& candidate : candidates) {
    const int32_t number = candidate.Number;
    if (number < 1 || number > ownLargest || FFirstKept.contains(number) ||
        !std::binary_search(written.begin(), written.end(), number))
      continue;
    TPDFObject* changed = FFirst.ChangedObject(number);
    TPDFObject* live = changed != nullptr          ? changed
                       : candidate.Live != nullptr ? candidate.Live
                                                   : FFirst.GetObject(number, nullptr);
    if (live == nullptr || live->IndObjNum() != number ||
        (PDFCast<TPDFDictionary>(live) == nullptr && PDFCast<TPDFArray>(live) == nullptr))
      continue;
    std::string text;
    if (changed != nullptr) {
      MoveReferences(live, 0, ownLargest, &FFirst.Links(), &FJoin.FirstNumbers());
      text = live->Output();
    } else {
      // Unchanged, the first step wrote the file's object.
      TPDFObject* stored = FFirst.Reader().GetObject(number, &scratch);
      if (stored != nullptr) MoveReferences(stored, 0, ownLargest, nullptr, &FJoin.FirstNumbers());
      text = stored == nullptr || PDFCast<TPDFIndRef>(stored) != nullptr ? "null" : stored->Output();
      MoveReferences(live, 0, ownLargest, nullptr, &FJoin.FirstNumbers());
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
  FJoin.SettleFirst();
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
}

void TDizazPDFListJoin::Finish(TPDFDictionary* Trailer) {
  for (const auto& [number, text] : FFirstKept) {
    TPDFObject* object = FFirstTouched.contains(number) ? FFirst.ChangedObject(number) : nullptr;
    // The rule the join writes the first view's changed objects by: its own numbers and links.
    if (object != nullptr)
      MoveReferences(object, 0, FFirst.ObjectCount(), &FFirst.Links(), &FJoin.FirstNumbers());
    FWriter.AddObject(number, FFirst.GetGenNum(number), object != nullptr ? object->Output() : text);
  }
  WriteHeld(true);
  FJoin.Finish(FWriter, Trailer);
}

}  // namespace zenta
