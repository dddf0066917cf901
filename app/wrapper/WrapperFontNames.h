#pragma once
// The engine font name of a font record, and the default font among installed families.
#include <vector>

#include "app/wrapper/WrapperTypes.h"

namespace folivane {

// "Face [Bold]", "Face [Italic]" or "Face [BoldItalic]" (underline and strike-out play no part),
// then for a TrueType font the code page of the record's character set ("Arial [Bold] {1252}";
// "{1252}" for a set without one of its own).
WideString EngineFontName(const TFontRecord& Font);
// The same without the code-page part, as subsetted fonts take it: they hold any character.
WideString SubsettedFontName(const TFontRecord& Font);

// The code page of a Windows character set; 1252 for a set without one of its own.
int CharsetCodePage(uint8_t Charset);

// The name of a Windows character set ("ANSI_CHARSET"); empty for one without a code page.
std::string CharsetName(uint8_t Charset);

// The default font: "Arial Unicode MS" when installed, else the first installed of the usual
// candidates, in their order; empty when none is. Names compare without case; the installed
// family's own spelling is returned.
WideString ChooseDefaultFont(const std::vector<WideString>& InstalledFamilies);

// Every family fontconfig knows, each name once (a family's other-language names included).
std::vector<WideString> InstalledFontFamilies();

}  // namespace folivane
