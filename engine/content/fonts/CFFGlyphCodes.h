#pragma once
// The code a PDF writes for each glyph of a CFF font program (the "CFF " table of an OpenType
// font, or a FontFile3 of a CID font): the CID its charset gives the glyph in a CID-keyed font,
// the glyph id itself in a name-keyed one. Every read is bounded by the data.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zenta {

struct TCFFGlyphCodes {
  bool CIDKeyed = false;
  // Codes[glyph id]; as many as the font has glyphs.
  std::vector<uint16_t> Codes;
};

// Nothing when the data holds no readable CFF font (no glyphs, or a structure past the end).
std::optional<TCFFGlyphCodes> ReadCFFGlyphCodes(std::string_view CFF);

}  // namespace zenta
