#include "engine/api/TZentaPDF.h"
#include "engine/base/AnsiCodePage.h"

namespace zenta {

// File names are kept as the bytes the file routines would open (WideText.h), so the name read
// back is the name given (a leading U+FEFF, a noncharacter or a byte that is not UTF-8 included)
// and no other file is opened in its place.

int32_t TZentaPDF::AddToFileList(const WideString& ListName, const WideString& FileName) {
  FFileLists.Obtain(AnsiFromWide(ListName)).Add(FileNameFromWide(FileName));
  return 1;
}

int32_t TZentaPDF::ClearFileList(const WideString& ListName) {
  return FFileLists.Remove(AnsiFromWide(ListName)) ? 1 : 0;
}

bool TZentaPDF::FileListNames(const WideString& ListName, std::vector<WideString>& FileNames) const {
  FileNames.clear();
  const TZentaPDFStringList* list = FFileLists.Find(AnsiFromWide(ListName));
  if (list == nullptr) return false;
  FileNames.reserve(static_cast<size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i) FileNames.push_back(WideFromFileName(list->Get(i)));
  return true;
}

}  // namespace zenta
