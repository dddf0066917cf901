#pragma once
// The metrics of a font from its AFM file (Adobe Font Metrics): the global values, the width,
// name and box of each character, and the kerning pairs. Values are in 1/1000 em, rounded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenta {

struct TAFMBox {
  int Left = 0, Bottom = 0, Right = 0, Top = 0;
};

struct TAFMCharacter {
  int Code = -1;  // in the font's built-in encoding; -1 for none
  std::string Name;
  int Width = 0;
  std::optional<TAFMBox> Box;
};

struct TAFMKernPair {
  std::string First, Second;
  int Amount = 0;  // added to the first character's width (negative moves the second closer)
};

struct TAFMMetrics {
  std::string FontName, FamilyName, Weight, EncodingScheme;
  double ItalicAngle = 0;
  bool FixedPitch = false;
  std::optional<TAFMBox> FontBBox;
  std::optional<int> CapHeight, XHeight, Ascender, Descender, StdVW;
  std::vector<TAFMCharacter> Characters;
  std::vector<TAFMKernPair> KernPairs;
};

// Nothing for a text that does not start with StartFontMetrics, has no FontName or no character
// with a name. Lines the reader does not know are passed over.
std::optional<TAFMMetrics> ReadAFM(std::string_view Text);

}  // namespace zenta
