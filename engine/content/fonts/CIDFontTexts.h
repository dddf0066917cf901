#pragma once
// The texts of a composite font whose codes are the characters' UTF-16 code units: its /W array
// and its ToUnicode map.
#include <cstdint>
#include <span>
#include <string>

namespace zenta {

// The /W value for the codes (ascending, each once) and their widths: runs of consecutive
// codes as "first [w w ...]", runs of equal widths as "first last w".
std::string CIDWidthsText(std::span<const uint16_t> Codes, std::span<const int> Widths);
// The ToUnicode map of an Identity-H font over the codes (ascending): each code to itself,
// neighbours within one 256-block merged into one range, at most 100 ranges a block.
std::string IdentityToUnicodeText(std::span<const uint16_t> Codes);

}  // namespace zenta
