#pragma once
// Comparison of 8-bit strings for the engine's string lists. The order is the byte order, the same
// on every computer and in every locale, so sorted lists and lookups never depend on settings.
#include <string_view>

namespace zenta {

// Negative when S1 sorts before S2, zero when equal, positive when after. Bytes compare as
// unsigned values; a string that is a prefix of the other sorts first.
int CompareStrA(std::string_view S1, std::string_view S2);

// As CompareStrA with the ASCII letters folded to lower case (other bytes compare as they are).
int CompareTextA(std::string_view S1, std::string_view S2);

}  // namespace zenta
