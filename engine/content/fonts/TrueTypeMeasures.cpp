// What the fonts measure with the TrueType table reader: rounded advances, the glyph of a
// character, the descriptor metrics and the kerning pairs.
#include <algorithm>
#include <cstdlib>

#include "engine/content/fonts/SfntByteReader.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"

namespace zenta {

int32_t TPDFTrueTypeParser::RoundedAdvance(uint32_t Glyph) const {
  const auto& advances = FhmtxTable.AdvanceUnits;
  if (advances.empty()) return 0;
  const uint16_t advance = Glyph < advances.size() ? advances[Glyph] : advances.back();
  return ScaleRounded(advance);
}

uint16_t TPDFTrueTypeParser::GlyphOfCharacter(uint32_t Character) const {
  // The full-repertoire maps first, so that characters beyond U+FFFF are found.
  // A map of a format the reader does not read holds no codes and is passed over.
  for (const auto& [platform, encoding] :
       {std::pair{3, 10}, {0, 4}, {3, 1}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}) {
    const int index = Findcmap(static_cast<uint16_t>(platform), static_cast<uint16_t>(encoding));
    if (index >= 0 && !FcmapTable.encodingRecords[static_cast<size_t>(index)].Codes.empty()) {
      return GlyphOfCode(index, Character);
    }
  }
  const int symbol = Findcmap(3, 0);
  if (symbol < 0) return 0;
  const uint16_t glyph = GlyphOfCode(symbol, Character);
  return glyph != 0 || Character > 0xFF ? glyph : GlyphOfCode(symbol, 0xF000 + Character);
}

void TPDFTrueTypeParser::ReadMetrics(TPDFTTFontMetrics& Metrics) const {
  Metrics = {};
  Metrics.Left = ScaleRounded(FheadTable.xMin);
  Metrics.Bottom = ScaleRounded(FheadTable.yMin);
  Metrics.Right = ScaleRounded(FheadTable.xMax);
  Metrics.Top = ScaleRounded(FheadTable.yMax);
  if (FOS2Table.hasTypoMetrics) {
    Metrics.Ascent = ScaleRounded(FOS2Table.sTypoAscender);
    Metrics.Descent = -std::abs(ScaleRounded(FOS2Table.sTypoDescender));
  } else {
    // The hhea values are kept unscaled here so that they round like the others.
    auto hhea = TableReader("hhea");
    hhea.Skip(4);
    Metrics.Ascent = ScaleRounded(hhea.S16());
    Metrics.Descent = -std::abs(ScaleRounded(hhea.S16()));
  }
  Metrics.ItalicAngle = FpostTable.italicAngle;
  Metrics.FixedPitch = FpostTable.isFixedPitch != 0;
  {
    auto hhea = TableReader("hhea");
    hhea.Skip(10);
    Metrics.MaxWidth = ScaleRounded(hhea.U16());
  }
  Metrics.AvgWidth = ScaleRounded(FOS2Table.xAvgCharWidth);
  const int symbol = Findcmap(3, 0);
  Metrics.Symbol = symbol >= 0 && Findcmap(3, 1) < 0;
  if (Metrics.Symbol) {
    const auto& codes = FcmapTable.encodingRecords[static_cast<size_t>(symbol)].Codes;
    if (!codes.empty()) {
      Metrics.FirstChar = static_cast<int32_t>(codes.front() & 0xFF);
      Metrics.LastChar = static_cast<int32_t>(codes.back() & 0xFF);
    }
  }
  Metrics.fsType = FOS2Table.fsType;
  constexpr uint16_t kRestricted = 0x0002, kPreviewAndPrint = 0x0004, kEditable = 0x0008;
  Metrics.EmbeddingRestricted =
      (Metrics.fsType & kRestricted) && !(Metrics.fsType & (kPreviewAndPrint | kEditable));
}

void TPDFTrueTypeParser::ReadKern() {
  auto kern = TableReader("kern");
  if (kern.Size() == 0 || kern.U16() != 0) return;  // only the version-0 table
  const uint16_t subtables = kern.U16();
  for (uint16_t s = 0; s < subtables && kern.Remaining() >= 6; ++s) {
    const size_t start = kern.Position();
    kern.Skip(2);  // version
    const uint16_t length = kern.U16();
    const uint16_t coverage = kern.U16();
    constexpr uint16_t kHorizontal = 0x0001, kMinimum = 0x0002, kCrossStream = 0x0004;
    const bool usable =
        (coverage >> 8) == 0 && (coverage & kHorizontal) && !(coverage & (kMinimum | kCrossStream));
    if (!usable) {
      if (length < 6) return;
      kern.Seek(start + length);
      continue;
    }
    // The 16-bit length overflows in large tables, so the pair count and the data bound it.
    const uint16_t pairs = kern.U16();
    kern.Skip(6);
    constexpr size_t kPairSize = 6;
    const size_t count = std::min<size_t>(pairs, kern.Remaining() / kPairSize);
    FKernPairs.reserve(FKernPairs.size() + count);
    for (size_t i = 0; i < count; ++i) {
      TPDFTTKernPair pair;
      pair.left = kern.U16();
      pair.right = kern.U16();
      pair.value = kern.S16();
      FKernPairs.push_back(pair);
    }
  }
}

}  // namespace zenta
