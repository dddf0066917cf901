#pragma once
// Named lists of file names for merging. A list's name is an 8-bit string matched the way
// TZentaPDFStringList::IndexOf matches (ASCII case ignored); each list holds its file names as
// UTF-8 strings, in the order they were added, a name added twice appearing twice.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/io/TZentaPDFStringList.h"

namespace zenta {

class TZentaPDFNamedFileLists {
 public:
  // The list called Name, made empty when there is none.
  TZentaPDFStringList& Obtain(std::string_view Name);
  // The list called Name, nullptr when there is none.
  const TZentaPDFStringList* Find(std::string_view Name) const;
  // Frees the list called Name; false when there was none.
  bool Remove(std::string_view Name);
  int Count() const { return FNames.Count(); }

 private:
  TZentaPDFStringList FNames;                                // the list names
  std::vector<std::unique_ptr<TZentaPDFStringList>> FLists;  // the list of each name, same index
};

}  // namespace zenta
