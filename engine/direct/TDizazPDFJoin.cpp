#include "engine/direct/TDizazPDFJoin.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/base/TZentaPDFIntegerList2.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFNamedDestinations.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/interactive/TPDFForm.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceMove.h"
#include "engine/syntax/PDFReferenceWalk.h"
#include "engine/syntax/TPDFScratchArena.h"

namespace zenta {
namespace {

// A copy of Object in Arena (a stream keeps its data as stored).
TPDFObject* CopyInto(TPDFStructure& Arena, const TPDFObject& Object) {
  if (const auto* stream = PDFCast<TPDFStream>(&Object))
    return Arena.NewStreamWithDict(stream->Stream(), stream->Dictionary());
  return Arena.Decode(Object.Output());
}

WideString FieldName(TDizazPDFDocument& View, TPDFObject* Field) {
  auto* dict = PDFCast<TPDFDictionary>(View.Resolve(Field));
  auto* title =
      dict == nullptr ? nullptr : PDFCast<TPDFString>(View.Resolve(dict->FindValueByKeyName("T", false)));
  return title == nullptr ? WideString() : title->AsTextString();
}

// The dictionary under Key of Holder, made (empty) when missing or of another kind. The object
// that holds the dictionary's entries is recorded as changed.
TPDFDictionary* DictionaryForChange(TDizazPDFDocument& View, TPDFDictionary& Holder, std::string_view Key) {
  TPDFObject* value = Holder.FindValueByKeyName(Key, false);
  auto* dict = PDFCast<TPDFDictionary>(View.Resolve(value));
  if (dict == nullptr) {
    dict = View.ReaderStructure().NewDictionary();
    Holder.Add(Key, dict);
    View.MarkChanged(&Holder);
  } else if (PDFCast<TPDFIndRef>(value) != nullptr) {
    View.MarkChanged(dict);
  } else {
    View.MarkChanged(&Holder);
  }
  return dict;
}

bool IsNameDelimiter(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\0' || C == '/' || C == '(' ||
         C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' || C == '%';
}

// Appearance text (such as "/Helv 0 Tf 0 g") with its font names renamed.
std::string RenameFontsInAppearance(const std::string& Text,
                                    const std::unordered_map<std::string, std::string>& Renamed) {
  std::string result;
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    if (Text[i] != '/') {
      result += Text[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < Text.size() && !IsNameDelimiter(Text[end])) ++end;
    const std::string name = Text.substr(i + 1, end - i - 1);
    auto renamed = Renamed.find(name);
    result += '/';
    result += renamed == Renamed.end() ? name : renamed->second;
    i = end;
  }
  return result;
}

// The numbers a view holds, ascending: those its file holds and those it made, up to its count.
std::vector<int32_t> HeldNumbers(TDizazPDFDocument& View) {
  std::vector<int32_t> numbers = View.Reader().UsedObjectNumbers();
  const std::vector<int32_t> changed = View.ChangedObjectNumbers();
  std::vector<int32_t> all;
  all.reserve(numbers.size() + changed.size());
  std::set_union(numbers.begin(), numbers.end(), changed.begin(), changed.end(), std::back_inserter(all));
  const int32_t largest = View.ObjectCount();
  std::erase_if(all, [largest](int32_t Number) { return Number < 1 || Number > largest; });
  return all;
}

// The numbers a view writes, ascending: those of its objects that Roots reach (numbers of the
// view), its named destinations made explicit where Destinations are given, as they will be
// written.
std::vector<int32_t> ReachedNumbers(TDizazPDFDocument& View, const std::vector<int32_t>& Roots,
                                    TDizazPDFNamedDestinations* Destinations) {
  TDizazPDFDocument::TReachStep step;
  if (Destinations != nullptr && !Destinations->Empty())
    step = [Destinations](const TDizazPDFDocument::TReachedObject& Met) -> TPDFObject* {
      TPDFObject* followed = &Met.Object;
      // The view's own object: the names are made explicit in a copy, as written.
      if (Met.Recorded) {
        if (!Destinations->NamesDestinations(followed)) return followed;
        followed = CopyInto(Met.Arena, *followed);
      }
      Destinations->MakeExplicit(followed);
      return followed;
    };
  TZentaPDFIntegerList2 reached;
  for (int32_t root : Roots) View.CollectReachable(root, reached, step);
  std::vector<int32_t> numbers;
  numbers.reserve(static_cast<size_t>(reached.Count()));
  for (int i = 0; i < reached.Count(); ++i) numbers.push_back(reached.GetValue(i));
  std::sort(numbers.begin(), numbers.end());
  // A number free in the view's file names nothing: references to it are written as null.
  const std::vector<int32_t> held = HeldNumbers(View);
  std::vector<int32_t> written;
  written.reserve(numbers.size());
  std::set_intersection(numbers.begin(), numbers.end(), held.begin(), held.end(),
                        std::back_inserter(written));
  return written;
}

void PlanView(TDizazPDFWriter& Writer, const std::vector<int32_t>& Numbers, int32_t Offset) {
  std::vector<int32_t> moved;
  moved.reserve(Numbers.size());
  for (int32_t number : Numbers) moved.push_back(number + Offset);
  Writer.Plan(moved);
}

}  // namespace

TDizazPDFJoin::TDizazPDFJoin(TDizazPDFDocument& First) : FFirst(First) {}

TDizazPDFJoin::~TDizazPDFJoin() = default;

bool TDizazPDFJoin::Start() {
  // The tree is mended first: a kid that names a missing number would otherwise name the form
  // made under that number.
  int32_t pages = 0;
  if (FFirst.RootDict() == nullptr || !FFirst.WalkPageTree(nullptr, pages) || FFirst.PageKids() == nullptr)
    return false;
  FFirst.AddAcroForm();
  // An outline root without items shows nothing, and a file appended later may give the output
  // its outline in its place: it is left out, so that it never stays behind unreached.
  if (FFirst.RootDict()->FindIndexByKeyName("Outlines") >= 0 && !FFirst.HasOutline()) {
    FFirst.RootDict()->DeleteEntryByKeyName("Outlines");
    FFirst.MarkChanged(FFirst.RootDict());
  }
  FObjectCount = FFirst.ObjectCount();
  if (TPDFArray* fields = FFirst.FieldsArray())
    for (TPDFObject* field : std::vector<TPDFObject*>(fields->Items()))
      FFieldNames.insert(FieldName(FFirst, field));
  if (TPDFDictionary* form = FFirst.AcroFormDict())
    if (auto* resources = PDFCast<TPDFDictionary>(FFirst.Resolve(form->FindValueByKeyName("DR", false))))
      if (auto* fonts = PDFCast<TPDFDictionary>(FFirst.Resolve(resources->FindValueByKeyName("Font", false))))
        for (const TPDFEntry& entry : fonts->Entries())
          if (entry.Key != nullptr) FFontNames.insert(entry.Key->Name());
  return true;
}

bool TDizazPDFJoin::Append(TDizazPDFDocument& Next) {
  const int32_t offset = FObjectCount;
  TPDFIndRef* firstRoot = FFirst.PagesRef();
  TPDFIndRef* nextRoot = Next.PagesRef();
  if (firstRoot == nullptr || nextRoot == nullptr || Next.PagesDict() == nullptr || !Next.FixPages())
    return false;
  // Counted once the tree is mended: a page listed again became a new object.
  const int64_t total = int64_t{offset} + Next.ObjectCount();
  if (total > TDizazPDFReader::kMaxObjectNumber) return false;

  Next.SetPagesParent(firstRoot->ObjNum - offset, firstRoot->GenNum);
  if (!FFirst.AddPages(nextRoot->ObjNum + offset, nextRoot->GenNum, Next.PageCount())) return false;
  // What the output reaches of Next is what the links into it lead to: its page tree, its fields,
  // its form fonts, its outline.
  std::vector<int32_t> roots{nextRoot->ObjNum};
  if (Next.HasFields()) JoinForm(Next, offset, roots);
  if (Next.HasOutline()) {
    if (OnJoinOutline)
      OnJoinOutline(Next, offset);
    else if (FFirst.HasOutline())
      FFirst.AppendOutline(Next, offset);
    else
      FFirst.SetOutline(Next.GetOutlineRef(), offset);
    std::vector<TPDFIndRef*> items;
    Next.GetTopLevelOutlines(items);
    for (const TPDFIndRef* item : items) roots.push_back(item->ObjNum);
    if (const TPDFIndRef* last = Next.LastOutlineItem(items)) roots.push_back(last->ObjNum);
    // Its root only where it became the output's.
    const TPDFIndRef* outline = FFirst.GetOutlineRef();
    const TPDFIndRef* nextOutline = Next.GetOutlineRef();
    if (outline != nullptr && nextOutline != nullptr &&
        outline->ObjNum == int64_t{nextOutline->ObjNum} + offset)
      roots.push_back(nextOutline->ObjNum);
  }
  FAppendedRoots = std::move(roots);
  FAppendedDestinations = std::make_unique<TDizazPDFNamedDestinations>(Next);
  FAppended = &Next;
  FAppendedNumbers.reset();
  FOffset = offset;
  FObjectCount = static_cast<int32_t>(total);
  return true;
}

// ---- Form fields ----

void TDizazPDFJoin::JoinForm(TDizazPDFDocument& Next, int32_t NextOffset, std::vector<int32_t>& Roots) {
  RenameTopLevelFields(Next);
  RewriteAppearances(Next, CarryFonts(Next, NextOffset, Roots));
  TPDFArray* fields = Next.FieldsArray();
  TPDFArray* order = Next.COArray();
  for (TPDFArray* array : {fields, order})
    if (array != nullptr) CollectReferenceNumbers(array, Roots);
  FFirst.AddFields(fields, order, NextOffset, Next.ObjectCount(), Next.FormNeedAppearances());
  // Only references to objects of Next joined the output's /Fields.
  if (fields != nullptr)
    for (TPDFObject* field : std::vector<TPDFObject*>(fields->Items()))
      if (auto* reference = PDFCast<TPDFIndRef>(field); reference != nullptr && Next.OwnsNumber(*reference))
        FFieldNames.insert(FieldName(Next, field));
}

void TDizazPDFJoin::RenameTopLevelFields(TDizazPDFDocument& Next) {
  TPDFArray* fields = Next.FieldsArray();
  if (fields == nullptr) return;
  const std::vector<TPDFObject*> items = fields->Items();
  std::unordered_set<WideString> taken = FFieldNames;
  for (TPDFObject* item : items) taken.insert(FieldName(Next, item));
  for (TPDFObject* item : items) {
    const WideString name = FieldName(Next, item);
    if (name.empty() || !FFieldNames.contains(name)) continue;
    auto* dict = PDFCast<TPDFDictionary>(Next.Resolve(item));
    WideString renamed;
    for (int suffix = 2;; ++suffix) {
      renamed = name + WideFromUtf8("_" + IntToStrA(suffix));
      if (!taken.contains(renamed)) break;
    }
    taken.insert(renamed);
    dict->Add("T", Next.ReaderStructure().NewTextString(renamed));
    Next.MarkChanged(dict);
  }
}

// The appended view's /DR fonts join the output's /DR /Font; a name already there gets a free one.
// Answers the names that changed.
std::unordered_map<std::string, std::string> TDizazPDFJoin::CarryFonts(TDizazPDFDocument& Next,
                                                                       int32_t NextOffset,
                                                                       std::vector<int32_t>& Roots) {
  std::unordered_map<std::string, std::string> renamed;
  TPDFDictionary* nextForm = Next.AcroFormDict();
  auto* nextResources =
      nextForm == nullptr ? nullptr
                          : PDFCast<TPDFDictionary>(Next.Resolve(nextForm->FindValueByKeyName("DR", false)));
  auto* nextFonts =
      nextResources == nullptr
          ? nullptr
          : PDFCast<TPDFDictionary>(Next.Resolve(nextResources->FindValueByKeyName("Font", false)));
  TPDFDictionary* form = FFirst.AcroFormDict();
  if (nextFonts == nullptr || nextFonts->Count() == 0 || form == nullptr) return renamed;
  const std::vector<TPDFEntry> entries = nextFonts->Entries();
  std::unordered_set<std::string> nextNames;
  for (const TPDFEntry& entry : entries)
    if (entry.Key != nullptr) nextNames.insert(entry.Key->Name());

  TPDFDictionary* fonts = DictionaryForChange(FFirst, *DictionaryForChange(FFirst, *form, "DR"), "Font");
  TPDFStructure& arena = FFirst.ReaderStructure();
  for (const TPDFEntry& entry : entries) {
    if (entry.Key == nullptr || entry.Value == nullptr) continue;
    std::string name = entry.Key->Name();
    if (FFontNames.contains(name)) {
      std::string candidate;
      for (int suffix = 2;; ++suffix) {
        candidate = name + "_" + IntToStrA(suffix);
        if (!FFontNames.contains(candidate) && !nextNames.contains(candidate)) break;
      }
      renamed[name] = candidate;
      name = candidate;
    }
    // The copy lives in the first view and names Next's objects: its references are links.
    CollectReferenceNumbers(entry.Value, Roots);
    TPDFObject* font = MoveReferences(CopyInto(arena, *entry.Value), NextOffset, Next.ObjectCount(), nullptr);
    std::vector<TPDFIndRef*> links;
    CollectReferences(font, links);
    for (const TPDFIndRef* link : links) FFirst.MarkLink(link);
    fonts->Add(name, font);
    FFontNames.insert(name);
  }
  return renamed;
}

// /DA texts of the appended view's fields and widgets follow renamed fonts, and its form-level
// /DA goes to its top-level fields that lack one.
void TDizazPDFJoin::RewriteAppearances(TDizazPDFDocument& Next,
                                       const std::unordered_map<std::string, std::string>& Renamed) {
  TPDFDictionary* form = Next.AcroFormDict();
  TPDFArray* fields = Next.FieldsArray();
  if (form == nullptr || fields == nullptr) return;
  auto* formAppearance = PDFCast<TPDFString>(Next.Resolve(form->FindValueByKeyName("DA", false)));
  const std::string formText = formAppearance == nullptr
                                   ? std::string()
                                   : RenameFontsInAppearance(formAppearance->AsString(), Renamed);

  std::unordered_set<int32_t> visited;
  std::vector<std::pair<TPDFIndRef*, bool>> pending;  // reference, top level
  const std::vector<TPDFObject*> items = fields->Items();
  for (auto item = items.rbegin(); item != items.rend(); ++item)
    if (auto* reference = PDFCast<TPDFIndRef>(*item)) pending.emplace_back(reference, true);
  while (!pending.empty()) {
    auto [reference, topLevel] = pending.back();
    pending.pop_back();
    if (!visited.insert(reference->ObjNum).second) continue;
    auto* dict = PDFCast<TPDFDictionary>(Next.FindObject(reference));
    if (dict == nullptr) continue;
    TPDFObject* value = dict->FindValueByKeyName("DA", false);
    if (auto* appearance = PDFCast<TPDFString>(Next.Resolve(value))) {
      if (!Renamed.empty()) {
        const std::string text = RenameFontsInAppearance(appearance->AsString(), Renamed);
        if (text != appearance->AsString()) {
          appearance->SetTo(text);
          Next.MarkChanged(PDFCast<TPDFIndRef>(value) != nullptr ? static_cast<TPDFObject*>(appearance)
                                                                 : dict);
        }
      }
    } else if (topLevel && formAppearance != nullptr && value == nullptr) {
      dict->Add("DA", Next.ReaderStructure().NewString(formText));
      Next.MarkChanged(dict);
    }
    if (auto* kids = PDFCast<TPDFArray>(Next.Resolve(dict->FindValueByKeyName("Kids", false)))) {
      const std::vector<TPDFObject*> kidItems = kids->Items();
      for (auto kid = kidItems.rbegin(); kid != kidItems.rend(); ++kid)
        if (auto* kidRef = PDFCast<TPDFIndRef>(*kid)) pending.emplace_back(kidRef, false);
    }
  }
}

// ---- Writing ----

void TDizazPDFJoin::SettleFirst() {
  if (FFirstSettled) return;
  std::vector<int32_t> roots;
  if (TPDFDictionary* trailer = FFirst.Reader().TrailerDict()) CollectReferenceNumbers(trailer, roots);
  FFirstNumbers = ReachedNumbers(FFirst, roots, nullptr);
  FFirstSettled = true;
}

void TDizazPDFJoin::WriteFirst(TDizazPDFWriter& Writer, const TProgressEvent& Progress) {
  SettleFirst();
  // The view appended already is planned too: the first view's objects name its objects, which
  // then keep the numbers of its place in the output.
  PlanView(Writer, FFirstNumbers, 0);
  if (FAppended != nullptr) PlanAppended(Writer);
  WriteView(Writer, FFirst, 0, FFirstNumbers, nullptr, Progress);
}

void TDizazPDFJoin::PlanAppended(TDizazPDFWriter& Writer) {
  if (FAppendedNumbers) return;
  FAppendedNumbers = ReachedNumbers(*FAppended, FAppendedRoots, FAppendedDestinations.get());
  PlanView(Writer, *FAppendedNumbers, FOffset);
}

void TDizazPDFJoin::WriteAppended(TDizazPDFWriter& Writer, TDizazPDFDocument& Appended,
                                  const TProgressEvent& Progress) {
  if (&Appended != FAppended) throw EInternalError("A join writes the view it appended last");
  PlanAppended(Writer);
  WriteView(Writer, Appended, FOffset, *FAppendedNumbers, FAppendedDestinations.get(), Progress);
}

void TDizazPDFJoin::WriteView(TDizazPDFWriter& Writer, TDizazPDFDocument& View, int32_t ViewOffset,
                              const std::vector<int32_t>& Numbers, TDizazPDFNamedDestinations* Destinations,
                              const TProgressEvent& Progress) {
  // The view's own objects name the numbers it writes. Its changed objects may also hold links to
  // objects of the other files of the join (stored already moved the other way); any other
  // reference names nothing.
  const int32_t largest = View.ObjectCount();
  const std::vector<int32_t>& all = Numbers;
  TPDFScratchArena scratch;
  const auto count = static_cast<int64_t>(all.size());
  for (int64_t i = 0; i < count; ++i) {
    if (Progress) Progress(static_cast<int32_t>(i * 100 / count));
    const int32_t number = all[static_cast<size_t>(i)];
    TPDFStructure& arena = scratch.Next();
    // A changed object is written from a copy: moving its references must not change the object
    // the view holds (its parts may be shared with other changed objects).
    TPDFObject* changed = View.ChangedObject(number);
    // An unchanged stream comes without its data, which goes from the file to the output by ranges.
    std::optional<TPDFStoredRange> data;
    TPDFObject* object =
        changed != nullptr ? CopyInto(arena, *changed) : View.Reader().GetObjectHead(number, arena, data);
    const bool written = object != nullptr && !IsObjectOrXRefStream(object);
    if (written) {
      // The copy's references that stand for the view's links (found before anything is replaced).
      const TReferenceSet links =
          changed != nullptr ? MatchingReferences(*changed, *object, View.Links()) : TReferenceSet();
      if (Destinations != nullptr) Destinations->MakeExplicit(object);
      object = MoveReferences(object, ViewOffset, largest, &links, &Numbers);
    }
    auto* stored = written && data ? PDFCast<TPDFStream>(object) : nullptr;
    auto text = [&]() -> std::string {
      if (!written) return "null";
      if (stored == nullptr) return object->Output();
      std::string whole = stored->OutputHead();
      whole += View.Reader().ReadStoredData(*data);
      whole += TPDFStream::kDataTail;
      return whole;
    };
    const int32_t output = number + ViewOffset;
    const bool held = OnHoldObject && OnHoldObject(output, View.GetGenNum(number), text);
    if (!held && stored != nullptr)
      Writer.AddStoredStream(output, View.GetGenNum(number), *stored, View.Reader().InputStream(), *data);
    else if (!held)
      Writer.AddObject(output, View.GetGenNum(number), text());
  }
  if (Progress) Progress(100);
}

void TDizazPDFJoin::Finish(TDizazPDFWriter& Writer, TPDFDictionary* Trailer) {
  SettleFirst();
  // The first view's trailer: a reference that names none of its objects would name another's.
  if (Trailer != nullptr) MoveReferences(Trailer, 0, FFirst.ObjectCount(), nullptr, &FFirstNumbers);
  Writer.AddTrailer(Trailer, 0);
}

}  // namespace zenta
