#pragma once
// The names that the arena shares (one object per name) when they are added as dictionary keys.
#include <string_view>

namespace zenta {

// Every listed name appears in this text between "[" and "]".
inline constexpr std::string_view PDFCommonNameList =
    "[MediaBox][Length][CropBox][Type][Subtype][Name][Pages][Page][Parent][Font][Contents][BaseFont][PDF]"
    "[Text][ImageB][ImageC][ImageI][Resources][ProcSet][ExtGState][Type1][TrueType][WinAnsiEncoding]"
    "[Filter][FlateDecode][Annot][URI][Goto][XYZ][aLVM][ZentaPDF]";

// True when "[" + Name + "]" occurs in the list.
bool IsCommonListName(std::string_view Name);

}  // namespace zenta
