/*
 * Maps each name to an owned list, keeping names and lists in two containers at matching indices;
 * every method finds the index through FNames first.
 */
#include "engine/api/TZentaPDFNamedFileLists.h"

namespace zenta {

TZentaPDFStringList& TZentaPDFNamedFileLists::Obtain(std::string_view Name) {
  const int index = FNames.IndexOf(Name);
  if (index >= 0) return *FLists[static_cast<size_t>(index)];
  auto list = std::make_unique<TZentaPDFStringList>();
  FLists.reserve(FLists.size() + 1);  // the push below cannot fail then, so both stay in step
  FNames.AddObject(Name, list.get());
  FLists.push_back(std::move(list));
  return *FLists.back();
}

const TZentaPDFStringList* TZentaPDFNamedFileLists::Find(std::string_view Name) const {
  const int index = FNames.IndexOf(Name);
  return index >= 0 ? FLists[static_cast<size_t>(index)].get() : nullptr;
}

bool TZentaPDFNamedFileLists::Remove(std::string_view Name) {
  const int index = FNames.IndexOf(Name);
  if (index < 0) return false;
  FNames.Delete(index);
  // Both entries go at the same index, so later names still line up with their lists.
  FLists.erase(FLists.begin() + index);
  return true;
}

}  // namespace zenta
