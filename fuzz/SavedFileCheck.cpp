#include "fuzz/SavedFileCheck.h"

#include <cstdio>
#include <cstdlib>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFOutputWriter.h"

namespace zenta::fuzzcheck {
namespace {

std::string ValueText(const TPDFObject* Value) {
  // No file the engine writes holds an object or cross-reference stream: a value that names one
  // names nothing.
  if (Value == nullptr || PDFCast<TPDFNull>(Value) != nullptr || IsObjectOrXRefStream(Value)) return "null";
  if (const auto* text = PDFCast<TPDFString>(Value)) return "string " + text->AsString();
  if (const auto* stream = PDFCast<TPDFStream>(Value)) return "stream " + stream->GetDecodedStream();
  if (PDFCast<TPDFArray>(Value) != nullptr) return "array";
  if (PDFCast<TPDFDictionary>(Value) != nullptr) return "dictionary";
  if (PDFCast<TPDFIndRef>(Value) != nullptr) return "reference";
  return Value->Output();
}

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "saved file: %s\n", What);
  std::abort();
}

// Every entry of Dictionary by key; with TextOnly only those whose value is a string or a stream.
std::map<std::string, std::string> EntriesOf(const TPDFDictionary* Dictionary, bool TextOnly) {
  std::map<std::string, std::string> entries;
  if (Dictionary == nullptr) return entries;
  for (const TPDFEntry& entry : Dictionary->Entries()) {
    if (entry.Key == nullptr) continue;
    const TPDFObject* value = Dictionary->FindValueByKeyName(entry.Key->Name(), true);
    const bool text = PDFCast<TPDFString>(value) != nullptr ||
                      (PDFCast<TPDFStream>(value) != nullptr && !IsObjectOrXRefStream(value));
    if (!TextOnly || text) entries[entry.Key->Name()] = ValueText(value);
  }
  return entries;
}

}  // namespace

TSavedFacts FactsOf(TPDFDocument& Document) {
  TSavedFacts facts;
  // What the file states, read before the page walk: a page the walk makes for a kid that names
  // no page takes the next free number, which a reference to nothing in the file may name.
  const auto* information = PDFCast<TPDFDictionary>(Document.Trailer()->FindValueByKeyName("Info", true));
  facts.Information = EntriesOf(information, true);
  // An /Info that is the catalog itself holds the catalog's /Metadata: the packet every save
  // writes anew, not information.
  if (information != nullptr && information == Document.Trailer()->FindValueByKeyName("Root", true))
    facts.Information.erase("Metadata");
  facts.Trailer = EntriesOf(Document.Trailer(), false);
  facts.Pages = Document.PageTree().PageCount();
  // What a file states of its cross-reference sections is stated anew, or left out with them; a
  // file without an identifier may be given one.
  for (const char* key : {"Size", "XRefStm", "DecodeParms", "ID"}) facts.Trailer->erase(key);
  return facts;
}

void CheckSavedFile(const std::string& Saved, const TSavedFacts& Expected, const WideString& Password) {
  TPDFDocument reloaded;
  if (reloaded.LoadFromString(Saved, Password) != TVRXLoadResult::lrOkay) Fail("does not load");
  if (reloaded.Repaired()) Fail("loads only by repair");
  const TSavedFacts facts = FactsOf(reloaded);
  if (facts.Pages != Expected.Pages) Fail("has another page count");
  if (facts.Information != Expected.Information) Fail("has other document information");
  if (Expected.Trailer && facts.Trailer != Expected.Trailer) Fail("has other trailer entries");
}

}  // namespace zenta::fuzzcheck
