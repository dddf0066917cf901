#include "engine/base/FileNameRoutines.h"

namespace zenta {
namespace {

// Index of the first unit of the file name.
size_t NameStart(std::u16string_view S) {
  size_t slash = S.rfind(u'/');
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// Index of the extension's ".", or the length of S when the name has none.
size_t ExtensionStart(std::u16string_view S) {
  size_t dot = S.rfind(u'.');
  return dot == std::u16string_view::npos || dot < NameStart(S) ? S.size() : dot;
}

}  // namespace

WideString ExtractFileNameW(std::u16string_view S) { return WideString(S.substr(NameStart(S))); }

WideString ExtractFilePathW(std::u16string_view S) { return WideString(S.substr(0, NameStart(S))); }

WideString ExtractFileExtW(std::u16string_view S) { return WideString(S.substr(ExtensionStart(S))); }

WideString ChangeFileExtW(std::u16string_view S, std::u16string_view Ext) {
  WideString result(S.substr(0, ExtensionStart(S)));
  result.append(Ext);
  return result;
}

}  // namespace zenta
