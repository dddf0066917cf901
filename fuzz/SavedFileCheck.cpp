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

// Every entry of Dictionary by key but those whose value is Packet; with TextOnly only those whose
// value is a string or a stream.
std::map<std::string, std::string> EntriesOf(const TPDFDictionary* Dictionary, bool TextOnly,
                                             const TPDFObject* Packet) {
  std::map<std::string, std::string> entries;
  if (Dictionary == nullptr) return entries;
  for (const TPDFEntry& entry : Dictionary->Entries()) {
    if (entry.Key == nullptr) continue;
    const TPDFObject* value = Dictionary->FindValueByKeyName(entry.Key->Name(), true);
    if (Packet != nullptr && value == Packet) continue;
    const bool text = PDFCast<TPDFString>(value) != nullptr ||
                      (PDFCast<TPDFStream>(value) != nullptr && !IsObjectOrXRefStream(value));
    if (!TextOnly || text) entries[entry.Key->Name()] = ValueText(value);
  }
  return entries;
}

}  // namespace

TSavedFacts FactsOf(TPDFDocument& Document) {
  TSavedFacts facts;
  // What the file states, read before the page walk mends anything. A stream under the catalog's
  // /Metadata takes the packet every save writes (else a new stream does), and an entry of /Info or
  // of the trailer may name it too: no such entry is compared, nor /Metadata of an /Info that is
  // the catalog itself (a packet a save added there, or a value it replaced).
  const auto* catalog = PDFCast<TPDFDictionary>(Document.Trailer()->FindValueByKeyName("Root", true));
  const TPDFObject* packet =
      catalog != nullptr ? PDFCast<TPDFStream>(catalog->FindValueByKeyName("Metadata", true)) : nullptr;
  const auto* information = PDFCast<TPDFDictionary>(Document.Trailer()->FindValueByKeyName("Info", true));
  facts.Information = EntriesOf(information, true, packet);
  if (information != nullptr && information == catalog) facts.Information.erase("Metadata");
  facts.Trailer = EntriesOf(Document.Trailer(), false, packet);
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
