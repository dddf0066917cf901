/*
 * Reads and removes the /Crypt filter that a stream names first in its /Filter, looking only at
 * values stored directly in its dictionary. OwnCryptFilterName finds the first filter and its
 * parameters. DropOwnCryptFilter calls it first and edits /Filter and /DecodeParms only when it
 * yields a name.
 */
#include "engine/security/StreamCryptFilter.h"

#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// A missing value or a value that is not a name does not count as /Crypt.
bool IsCryptName(const TPDFObject* Value) {
  const auto* name = PDFCast<TPDFName>(Value);
  return name != nullptr && name->Name() == "Crypt";
}

// The parameters of the first filter: the /DecodeParms dictionary, or the first item of an array.
const TPDFDictionary* FirstParameters(const TPDFDictionary& Dict) {
  // /DecodeParms may be a single dictionary or an array whose items match the /Filter items one by
  // one. An array whose first item is not a dictionary gives no parameters.
  TPDFObject* parameters = Dict.FindValueByKeyName("DecodeParms", false);
  if (auto* list = PDFCast<TPDFArray>(parameters)) return PDFCast<TPDFDictionary>(list->GetItem(0));
  return PDFCast<TPDFDictionary>(parameters);
}

}  // namespace

std::optional<std::string> OwnCryptFilterName(const TPDFStream& Stream) {
  const TPDFDictionary* dict = Stream.Dictionary();
  if (dict == nullptr) return std::nullopt;
  TPDFObject* filter = dict->FindValueByKeyName("Filter", false);
  // With an array, only item 0 is examined, because /Crypt counts only as the first filter.
  if (auto* list = PDFCast<TPDFArray>(filter)) filter = list->GetItem(0);
  if (!IsCryptName(filter)) return std::nullopt;
  const TPDFDictionary* parameters = FirstParameters(*dict);
  const auto* name =
      parameters == nullptr ? nullptr : PDFCast<TPDFName>(parameters->FindValueByKeyName("Name", false));
  // A missing /Name entry, or a /Name value that is not a name, means /Identity.
  return name == nullptr ? std::string("Identity") : name->Name();
}

bool DropOwnCryptFilter(TPDFStream& Stream) {
  if (!OwnCryptFilterName(Stream)) return false;
  TPDFDictionary* dict = Stream.Dictionary();
  auto* filters = PDFCast<TPDFArray>(dict->FindValueByKeyName("Filter", false));
  auto* parameters = PDFCast<TPDFArray>(dict->FindValueByKeyName("DecodeParms", false));
  // With a lone name or a one-item array, both entries go, because any /DecodeParms could only
  // belong to /Crypt.
  if (filters == nullptr || filters->Count() == 1) {
    dict->DeleteEntryByKeyName("Filter");
    dict->DeleteEntryByKeyName("DecodeParms");
    return true;
  }
  // Dropping item 0 from both arrays keeps the remaining filters and their parameters paired.
  filters->Delete(0);
  if (parameters != nullptr)
    parameters->Delete(0);
  else
    dict->DeleteEntryByKeyName("DecodeParms");  // a single dictionary belonged to /Crypt
  return true;
}

}  // namespace zenta
