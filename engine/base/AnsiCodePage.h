#pragma once
// The system ANSI code page of the program: Windows-1252. Used where 8-bit text must be made
// from UTF-16 (and back) the way the platform's "ANSI" conversions do it.
#include <string>
#include <string_view>

#include "engine/base/WideText.h"

namespace zenta {

// UTF-16 to Windows-1252. Characters the code page cannot hold become "?"; a surrogate pair is
// one character and gives one "?", and so does a lone surrogate. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) come from their C1 code points, so every byte
// survives WideFromAnsi followed by AnsiFromWide.
std::string AnsiFromWide(std::u16string_view S);

// Windows-1252 to UTF-16; an undefined byte maps to the C1 control code point of its value.
WideString WideFromAnsi(std::string_view S);

}  // namespace zenta
