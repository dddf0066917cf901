#pragma once
// Reads the ToUnicode map of a font in a loaded document: its bfchar and bfrange entries as pairs
// of a code (its bytes) and the UTF-16 text the code stands for. Tolerant of damage: an entry
// that cannot be read is passed over, and the number of pairs is capped, so a range over the
// whole code space of four bytes gives no more than the cap.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenta {

struct TToUnicodeEntry {
  std::string Code;  // 1..4 bytes
  std::u16string Text;
};

constexpr size_t kMaxToUnicodeEntries = 1u << 16;

std::vector<TToUnicodeEntry> ReadToUnicodeMap(std::string_view Data);

}  // namespace zenta
