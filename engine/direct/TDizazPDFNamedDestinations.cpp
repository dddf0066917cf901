#include "engine/direct/TDizazPDFNamedDestinations.h"

#include <unordered_set>
#include <vector>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceWalk.h"

namespace zenta {

TDizazPDFNamedDestinations::TDizazPDFNamedDestinations(TDizazPDFDocument& View) : FView(View) {
  TPDFDictionary* catalog = View.RootDict();
  if (catalog == nullptr) return;
  ReadDestsDictionary(PDFCast<TPDFDictionary>(View.Resolve(catalog->FindValueByKeyName("Dests", false))));
  if (auto* names = PDFCast<TPDFDictionary>(View.Resolve(catalog->FindValueByKeyName("Names", false))))
    ReadNameTree(names->FindValueByKeyName("Dests", false));
}

std::string TDizazPDFNamedDestinations::DestinationText(TPDFObject* Value) {
  Value = FView.Resolve(Value);
  if (auto* dict = PDFCast<TPDFDictionary>(Value))
    Value = FView.Resolve(dict->FindValueByKeyName("D", false));
  auto* array = PDFCast<TPDFArray>(Value);
  return array == nullptr ? std::string() : array->Output();
}

void TDizazPDFNamedDestinations::ReadDestsDictionary(TPDFDictionary* Dests) {
  if (Dests == nullptr) return;
  // Entries are copied first: resolving values may let the dictionary leave the reader's cache.
  const std::vector<TPDFEntry> entries = Dests->Entries();
  for (const TPDFEntry& entry : entries) {
    if (entry.Key == nullptr) continue;
    std::string text = DestinationText(entry.Value);
    if (!text.empty()) FByName.try_emplace(entry.Key->Name(), std::move(text));
  }
}

void TDizazPDFNamedDestinations::ReadNameTree(TPDFObject* Root) {
  // Nodes are told apart by object number: a node the cache let go is parsed again as a new object.
  std::unordered_set<int32_t> visited;
  std::vector<TPDFObject*> pending{Root};
  while (!pending.empty()) {
    TPDFObject* value = pending.back();
    pending.pop_back();
    if (auto* reference = PDFCast<TPDFIndRef>(value);
        reference != nullptr && !visited.insert(reference->ObjNum).second)
      continue;
    auto* node = PDFCast<TPDFDictionary>(FView.Resolve(value));
    if (node == nullptr) continue;
    if (auto* names = PDFCast<TPDFArray>(FView.Resolve(node->FindValueByKeyName("Names", false)))) {
      const std::vector<TPDFObject*> items = names->Items();
      for (size_t i = 0; i + 1 < items.size(); i += 2) {
        auto* key = PDFCast<TPDFString>(FView.Resolve(items[i]));
        if (key == nullptr) continue;
        std::string text = DestinationText(items[i + 1]);
        // The first entry of a name wins, as in a lookup that stops at the first match.
        if (!text.empty()) FByString.try_emplace(key->AsString(), std::move(text));
      }
    }
    // Only kids given by reference are descended into: a node cannot hold itself directly.
    if (auto* kids = PDFCast<TPDFArray>(FView.Resolve(node->FindValueByKeyName("Kids", false)))) {
      const std::vector<TPDFObject*> items = kids->Items();
      for (auto kid = items.rbegin(); kid != items.rend(); ++kid)
        if (PDFCast<TPDFIndRef>(*kid) != nullptr) pending.push_back(*kid);
    }
  }
}

std::string TDizazPDFNamedDestinations::Lookup(const std::string& Name, bool IsNameObject) const {
  const auto& first = IsNameObject ? FByName : FByString;
  const auto& second = IsNameObject ? FByString : FByName;
  if (auto found = first.find(Name); found != first.end()) return found->second;
  if (auto found = second.find(Name); found != second.end()) return found->second;
  return {};
}

bool TDizazPDFNamedDestinations::NamedText(TPDFDictionary& Dict, const char* Key, std::string& Text) {
  TPDFObject* value = Dict.FindValueByKeyName(Key, false);
  if (value == nullptr) return false;
  // A name or string held in an object of its own is read from the view.
  TPDFObject* named = PDFCast<TPDFIndRef>(value) != nullptr ? FView.Resolve(value) : value;
  if (auto* name = PDFCast<TPDFName>(named))
    Text = Lookup(name->Name(), true);
  else if (auto* string = PDFCast<TPDFString>(named))
    Text = Lookup(string->AsString(), false);
  else
    return false;
  return true;
}

bool TDizazPDFNamedDestinations::ReplaceInDictionary(TPDFDictionary& Dict, const char* Key) {
  std::string text;
  if (!NamedText(Dict, Key, text)) return false;
  // A name the view does not hold led nowhere; left as it is, the output's catalog (another
  // file's) would lead it to a page of that file.
  TPDFObject* explicitDestination = text.empty() ? nullptr : Dict.Owner()->Decode(text);
  if (PDFCast<TPDFArray>(explicitDestination) == nullptr) explicitDestination = Dict.Owner()->NewNull();
  Dict.Add(Key, explicitDestination);
  return true;
}

bool TDizazPDFNamedDestinations::NamesDestinations(TPDFObject* Object) {
  bool named = false;
  std::string text;
  ForEachContainer(Object, [&](TPDFObject& Container) {
    auto* dict = PDFCast<TPDFDictionary>(&Container);
    if (named || dict == nullptr) return;
    auto* action = PDFCast<TPDFName>(dict->FindValueByKeyName("S", false));
    named = NamedText(*dict, "Dest", text) ||
            (action != nullptr && action->Name() == "GoTo" && NamedText(*dict, "D", text));
  });
  return named;
}

bool TDizazPDFNamedDestinations::MakeExplicit(TPDFObject* Object) {
  bool replaced = false;
  ForEachContainer(Object, [&](TPDFObject& Container) {
    auto* dict = PDFCast<TPDFDictionary>(&Container);
    if (dict == nullptr) return;
    if (ReplaceInDictionary(*dict, "Dest")) replaced = true;
    auto* action = PDFCast<TPDFName>(dict->FindValueByKeyName("S", false));
    if (action != nullptr && action->Name() == "GoTo" && ReplaceInDictionary(*dict, "D")) replaced = true;
  });
  return replaced;
}

}  // namespace zenta
