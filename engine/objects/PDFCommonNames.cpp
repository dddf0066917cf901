#include "engine/objects/PDFCommonNames.h"

namespace zenta {

bool IsCommonListName(std::string_view Name) {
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
