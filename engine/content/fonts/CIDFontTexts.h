#pragma once
// The texts of a composite font whose codes are the characters' UTF-16 code units: its /W array
// and its ToUnicode map.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zenta {

// The /W value for the codes (ascending, each once) and their widths: runs of consecutive
// codes as "first [w w ...]", runs of equal widths as "first last w".
std::string CIDWidthsText(std::span<const uint16_t> Codes, std::span<const int> Widths);
// A code that stands for another character than its own value: a character beyond the basic
// plane, given a free code from the surrogate range.
struct TCIDCharacter {
  uint16_t Code;
  char32_t Character;
};

// The bfrange blocks of a ToUnicode map from each code to its character: ascending by code,
// neighbours within one 256-block whose characters run on merged into one range, at most 100
// ranges a block.
std::string ToUnicodeRangeBlocks(std::vector<TCIDCharacter> Entries);

// The ToUnicode map of an Identity-H font over the codes (ascending): each code to itself,
// neighbours within one 256-block merged into one range, at most 100 ranges a block. Others
// (codes none of Codes) map to their characters as surrogate pairs.
std::string IdentityToUnicodeText(std::span<const uint16_t> Codes,
                                  std::span<const TCIDCharacter> Others = {});

}  // namespace zenta
