#pragma once
// One realized font face: an sfnt file (and its face index in a collection) read by our own
// TrueType reader without outlines, with what the fonts measure of it in 1/1000 em. Faces are
// shared between threads; they never change after creation except for their caches.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/content/fonts/TPDFTrueTypeParser.h"

namespace zenta {

// A kerning pair between two one-byte codes, in 1/1000 em (negative moves the glyphs closer).
struct TCodeKerningPair {
  uint8_t First = 0;
  uint8_t Second = 0;
  int32_t Amount = 0;
  bool operator==(const TCodeKerningPair&) const = default;
};

class TFontFace {
 public:
  // The face FaceIndex of Data, or nullptr when Data is no readable sfnt or its unitsPerEm
  // cannot scale. FilePath only names where the data came from.
  static std::shared_ptr<const TFontFace> FromData(std::string Data, uint32_t FaceIndex,
                                                   std::string FilePath);
  static std::shared_ptr<const TFontFace> FromFile(const std::string& FilePath, uint32_t FaceIndex);

  const std::string& FilePath() const { return FFilePath; }
  uint32_t FaceIndex() const { return FFaceIndex; }
  const TPDFTrueTypeParser& Reader() const { return FReader; }
  const TPDFTTFontMetrics& Metrics() const { return FMetrics; }
  // TrueType outlines (a glyf table) rather than CFF ones.
  bool HasTrueTypeOutlines() const;

  uint16_t GlyphOfCharacter(char32_t Character) const { return FReader.GlyphOfCharacter(Character); }
  bool HasCharacter(char32_t Character) const { return GlyphOfCharacter(Character) != 0; }
  // The advance of the character's glyph (of glyph 0 when the face lacks it), rounded.
  int32_t CharWidth(char32_t Character) const { return FReader.RoundedAdvance(GlyphOfCharacter(Character)); }

  // The face's kerning pairs between the codes 0..255 of a code page (1252 for one without a
  // table, the bytes themselves for a symbol face), ascending by first and second code. Made
  // once per code page and kept.
  std::shared_ptr<const std::vector<TCodeKerningPair>> KerningPairs(int CodePage) const;

 private:
  TFontFace() = default;
  std::vector<TCodeKerningPair> MakeKerningPairs(int CodePage) const;

  std::string FFilePath;
  uint32_t FFaceIndex = 0;
  TPDFTrueTypeParser FReader;
  TPDFTTFontMetrics FMetrics;
  mutable std::mutex FKerningLock;
  mutable std::map<int, std::shared_ptr<const std::vector<TCodeKerningPair>>> FKerning;
};

}  // namespace zenta
