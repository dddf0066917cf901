#pragma once
// An installed Type 1 font as the engine embeds it: the font program file (PFB, PFA or .t1) and
// the AFM file beside it, read into the codes a PDF font of it serves. A font whose built-in
// encoding is StandardEncoding serves the WinAnsi codes of the glyphs it has (the common
// encoding of readers and of the engine's other simple fonts); a symbolic font (an AFM encoding
// scheme of FontSpecific) serves its built-in codes, each standing for the character its glyph
// name gives (else for the character of the code's own value, as the standard ZapfDingbats font
// does). Only glyphs that both the program draws and the AFM measures are served.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/content/fonts/AFMMetrics.h"
#include "engine/content/fonts/Type1FontProgram.h"

namespace zenta {

struct TType1Code {
  uint8_t Code = 0;
  char16_t Character = 0;
  int Width = 0;
};

struct TType1KernPair {
  uint8_t First = 0;
  uint8_t Second = 0;
  int Amount = 0;  // as in the AFM: negative moves the second glyph closer
};

struct TType1Face {
  TType1Program Program;
  bool Symbolic = false;
  std::vector<TType1Code> Codes;  // ascending, each code once
  std::vector<TType1KernPair> KernPairs;
  // The font descriptor's values, in 1/1000 em.
  TAFMBox FontBBox;
  double ItalicAngle = 0;
  int Ascent = 0, Descent = 0, CapHeight = 0, XHeight = 0, StemV = 0;
  int Flags = 0;

  // A code serves the character (U+00A0 counts as the space).
  bool Holds(char32_t Character) const;
};

// Files above these sizes are no Type 1 font or metrics the engine embeds.
constexpr int64_t kMaxType1ProgramBytes = 16 << 20;
constexpr int64_t kMaxAFMBytes = 16 << 20;

// The AFM file beside a font program: the same name ending in ".afm" (or ".AFM"); nothing when
// neither exists.
std::optional<std::filesystem::path> Type1MetricsBeside(const std::filesystem::path& Program);

// Nothing when either file is missing, too large or unreadable, when the AFM names another font
// than the program, or when no code can be served.
std::optional<TType1Face> ReadType1Face(const WideString& FileName);
// The same of a program's bytes and its AFM's text.
std::optional<TType1Face> Type1FaceOf(std::string_view ProgramData, std::string_view MetricsText);

}  // namespace zenta
