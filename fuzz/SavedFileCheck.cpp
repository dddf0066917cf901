#include "fuzz/SavedFileCheck.h"

#include <cstdio>
#include <cstdlib>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta::fuzzcheck {
namespace {

std::string ValueText(const TPDFObject* Value) {
  if (Value == nullptr || PDFCast<TPDFNull>(Value) != nullptr) return "null";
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

}  // namespace

TSavedFacts FactsOf(TPDFDocument& Document) {
  TSavedFacts facts;
  facts.Pages = Document.PageTree().PageCount();
  if (const auto* info = PDFCast<TPDFDictionary>(Document.Trailer()->FindValueByKeyName("Info", true))) {
    for (const TPDFEntry& entry : info->Entries())
      if (entry.Key != nullptr)
        facts.Information[entry.Key->Name()] = ValueText(info->FindValueByKeyName(entry.Key->Name(), true));
  }
  return facts;
}

void CheckSavedFile(const std::string& Saved, const TSavedFacts& Expected, const WideString& Password) {
  TPDFDocument reloaded;
  if (reloaded.LoadFromString(Saved, Password) != TVRXLoadResult::lrOkay) Fail("does not load");
  if (reloaded.Repaired()) Fail("loads only by repair");
  const TSavedFacts facts = FactsOf(reloaded);
  if (facts.Pages != Expected.Pages) Fail("has another page count");
  if (facts.Information != Expected.Information) Fail("has other document information");
}

}  // namespace zenta::fuzzcheck
