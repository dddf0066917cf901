#pragma once
// Widths of a font by UTF-16 code unit, for fonts whose widths follow the characters rather than
// one-byte codes (TrueType fonts). Additions are cheap; the pairs are sorted on the first lookup
// after an addition and then found by binary search.
#include <cstdint>
#include <vector>

namespace zenta {

class TZentaPDFWidthLookup {
 public:
  // Adding a code already present keeps the earlier width: the first added wins.
  void AddWidth(uint16_t CharacterCode, int Width);
  // The width of the code, 0 when absent.
  int GetWidth(uint16_t CharacterCode) const;
  int Count() const { return static_cast<int>(FEntries.size()); }

 private:
  struct TEntry {
    uint16_t Code;
    int Width;
  };
  void Sort() const;

  mutable std::vector<TEntry> FEntries;
  mutable bool FSorted = true;
};

}  // namespace zenta
