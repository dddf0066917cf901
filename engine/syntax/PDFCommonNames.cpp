#include "engine/syntax/PDFCommonNames.h"

#include <unordered_set>

namespace zenta {
namespace {

// The names of the list one by one, for the common case of a name without "]".
const std::unordered_set<std::string_view>& ListedNames() {
  static const std::unordered_set<std::string_view> names = [] {
    std::unordered_set<std::string_view> listed;
    for (size_t open = PDFCommonNameList.find('['); open != std::string_view::npos;
         open = PDFCommonNameList.find('[', open + 1)) {
      const size_t close = PDFCommonNameList.find(']', open + 1);
      if (close == std::string_view::npos) break;
      listed.insert(PDFCommonNameList.substr(open + 1, close - open - 1));
    }
    return listed;
  }();
  return names;
}

}  // namespace

bool IsCommonListName(std::string_view Name) {
  // Names are made for every key parsed: a name without "]" can only be one listed name.
  if (Name.find(']') == std::string_view::npos) return ListedNames().contains(Name);
  // "[" + Name + "]" occurs where a "[" is followed by Name and then "]".
  for (size_t open = PDFCommonNameList.find('['); open != std::string_view::npos;
       open = PDFCommonNameList.find('[', open + 1)) {
    const size_t end = open + 1 + Name.size();
    if (end < PDFCommonNameList.size() && PDFCommonNameList[end] == ']' &&
        PDFCommonNameList.compare(open + 1, Name.size(), Name) == 0)
      return true;
  }
  return false;
}

}  // namespace zenta
