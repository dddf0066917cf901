#pragma once
// Parts of a file name given as text. The only separator is "/": on Linux "\" and ":" are
// ordinary characters of a name, so "C:\a\b.pdf" is one file name here.
#include <string_view>

#include "engine/base/WideText.h"

namespace zenta {

// The text after the last "/"; S itself when it has none.
WideString ExtractFileNameW(std::u16string_view S);

// S up to and including its last "/"; empty when it has none.
WideString ExtractFilePathW(std::u16string_view S);

// The file name's text from its last "." on, "." included; empty when the name has no "."
// (a "." in a folder name does not count).
WideString ExtractFileExtW(std::u16string_view S);

// S without its extension, followed by Ext (Ext carries its own "." when one is wanted).
WideString ChangeFileExtW(std::u16string_view S, std::u16string_view Ext);

}  // namespace zenta
