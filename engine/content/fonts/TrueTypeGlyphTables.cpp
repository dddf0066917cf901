// Glyph offsets (loca) and outlines (glyf) of the TrueType table reader.
#include <algorithm>

#include "engine/content/fonts/SfntByteReader.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"

namespace zenta {

namespace {

// Repeated flags let a few bytes describe many points, and glyphs may share their data; the
// points of all glyphs together stay within this many per byte of the glyf table.
constexpr size_t kPointsPerGlyfByte = 8;
// This floor gives small glyf tables room for at least 65536 points.
constexpr size_t kMinimumPointBudget = 65536;

void ReadSimpleGlyph(TSfntByteReader& Glyph, TPDFTTglyfTable& Record, size_t& PointBudget) {
  const auto contours = static_cast<size_t>(Record.numberOfContours);
  // Each contour end point takes two bytes. This check stops an oversized count before it reserves
  // memory or reads.
  if (contours * 2 > Glyph.Remaining()) return;
  Record.endPtsOfContours.reserve(contours);
  for (size_t i = 0; i < contours; ++i) Record.endPtsOfContours.push_back(Glyph.U16());
  const uint16_t instructionLength = Glyph.U16();
  Glyph.Skip(instructionLength);
  // The last end point sets the point count: 9 gives 10 points.
  const size_t points = size_t{Record.endPtsOfContours.back()} + 1;
  // A glyph that would exceed the shared budget keeps its end points but gets no flags or points.
  if (points > PointBudget) return;
  PointBudget -= points;

  constexpr uint8_t kRepeat = 0x08;
  Record.Flags.reserve(points);
  // Data that ends early leaves fewer flags than points. Later steps follow Flags.size(), not
  // points.
  while (Record.Flags.size() < points && !Glyph.AtEnd()) {
    const uint8_t flag = Glyph.U8();
    Record.Flags.push_back(flag);
    if (flag & kRepeat) {
      const size_t repeat = Glyph.U8();
      for (size_t r = 0; r < repeat && Record.Flags.size() < points; ++r) Record.Flags.push_back(flag);
    }
  }
  Record.Points.resize(Record.Flags.size());
  // A set shortBit reads a one-byte magnitude whose sign comes from sameBit. Otherwise a set
  // sameBit repeats the previous value, and a clear one reads a signed 16-bit delta. The deltas
  // add up to absolute values. All X values come before all Y values in the data, so the two calls
  // must keep their order.
  auto coordinates = [&](uint8_t shortBit, uint8_t sameBit, int32_t TPDFTTPoint::*axis) {
    int32_t value = 0;
    for (size_t i = 0; i < Record.Flags.size(); ++i) {
      const uint8_t flag = Record.Flags[i];
      if (flag & shortBit) {
        const int32_t delta = Glyph.U8();
        value += (flag & sameBit) ? delta : -delta;
      } else if (!(flag & sameBit)) {
        value += Glyph.S16();
      }
      Record.Points[i].*axis = value;
    }
  };
  coordinates(0x02, 0x10, &TPDFTTPoint::X);
  coordinates(0x04, 0x20, &TPDFTTPoint::Y);
}

void ReadCompositeGlyph(TSfntByteReader& Glyph, TPDFTTglyfTable& Record) {
  constexpr int32_t kArgsAreWords = 0x0001, kHaveScale = 0x0008, kMoreComponents = 0x0020, kXYScale = 0x0040,
                    kTwoByTwo = 0x0080;
  int32_t flags = kMoreComponents;
  // Every component takes at least four bytes, so the loop ends with the glyph's data.
  while ((flags & kMoreComponents) && Glyph.Remaining() >= 4) {
    TPDFTTComposite component;
    flags = Glyph.U16();
    component.flags = flags;
    component.glyphIndex = Glyph.U16();
    if (flags & kArgsAreWords) {
      component.argument1 = Glyph.S16();
      component.argument2 = Glyph.S16();
    } else {
      component.argument1 = Glyph.S8();
      component.argument2 = Glyph.S8();
    }
    // Only the first of the three scale flags that is set is read.
    if (flags & kHaveScale) {
      component.xscale = component.yscale = Glyph.F2Dot14();
    } else if (flags & kXYScale) {
      component.xscale = Glyph.F2Dot14();
      component.yscale = Glyph.F2Dot14();
    } else if (flags & kTwoByTwo) {
      component.xscale = Glyph.F2Dot14();
      component.scale01 = Glyph.F2Dot14();
      component.scale10 = Glyph.F2Dot14();
      component.yscale = Glyph.F2Dot14();
    }
    Record.Composites.push_back(component);
  }
}

}  // namespace

void TPDFTrueTypeParser::ReadLoca() {
  const auto* entry = FindTable("loca");
  if (!entry) return;
  TSfntByteReader loca(std::string_view(FData).substr(entry->offset, entry->length));
  // There is one offset more than there are glyphs: glyph i ends where glyph i+1 starts.
  const size_t count = size_t{FmaxpTable.numGlyphs} + 1;
  FGlyphOffsets.assign(count, 0);
  const int32_t format = FheadTable.indexToLocFormat;
  // Other formats leave all offsets at zero, so every glyph reads as empty.
  if (format != 0 && format != 1 && format != 256) return;
  for (size_t i = 0; i < count && !loca.AtEnd(); ++i) {
    // The short format stores half the offset: a stored 10 means byte 20.
    FGlyphOffsets[i] = format == 0 ? int64_t{loca.U16()} * 2 : int64_t{loca.U32()};
  }
}

void TPDFTrueTypeParser::ReadGlyf() {
  const auto* entry = FindTable("glyf");
  // ReadLoca must run first. FGlyphOffsets must hold numGlyphs + 1 entries for the reads of i + 1
  // below.
  if (!entry || FGlyphOffsets.empty()) return;
  const std::string_view glyf = std::string_view(FData).substr(entry->offset, entry->length);
  const size_t glyphs = FmaxpTable.numGlyphs;
  FGlyphData.assign(glyphs, {});
  // One budget is shared by all glyphs: a glyf table of 20000 bytes allows 160000 points.
  size_t pointBudget = std::max(kMinimumPointBudget, glyf.size() * kPointsPerGlyfByte);
  for (size_t i = 0; i < glyphs; ++i) {
    const int64_t start = FGlyphOffsets[i];
    const int64_t end = FGlyphOffsets[i + 1];
    // Offsets are checked against the glyf table: a glyph outside it, or of no length, is empty.
    if (end - start < 1 || end > static_cast<int64_t>(glyf.size())) continue;
    TSfntByteReader glyph(glyf.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    auto& record = FGlyphData[i];
    const int16_t contours = glyph.S16();
    record.xMin = glyph.S16();
    record.yMin = glyph.S16();
    record.xMax = glyph.S16();
    record.yMax = glyph.S16();
    // Zero and negative contour counts both take the composite path, which reads components only
    // while at least four bytes remain.
    if (contours >= 1) {
      record.numberOfContours = contours;
      ReadSimpleGlyph(glyph, record, pointBudget);
    } else {
      record.numberOfContours = 0;
      ReadCompositeGlyph(glyph, record);
    }
  }
}

}  // namespace zenta
