#pragma once
// The records the TrueType table reader fills: what the fonts need of an sfnt file's tables.
#include <cstdint>
#include <string>
#include <vector>

namespace zenta {

struct TPDFTTOffsetTable {
  double snftVersion = 0;
  uint16_t numTables = 0;
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;
};

struct TPDFTTDirectoryEntry {
  uint32_t tag = 0;
  std::string tagName;
  uint32_t checkSum = 0;
  uint32_t offset = 0;  // the file's offset minus the reader's TableOffset
  uint32_t length = 0;
  int64_t readPosition = 0;  // where the entry's offset field stands in the data
};

struct TPDFTTmaxpTable {
  double version = 0;
  uint32_t numGlyphs = 0;
};

struct TPDFTTheadTable {
  double version = 0;
  double fontRevision = 0;
  uint32_t flags = 0;
  uint16_t unitsPerEm = 2048;
  uint32_t created = 0;
  uint32_t modified = 0;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // font units
  uint16_t macStyle = 0;
  int32_t indexToLocFormat = 0;
  int32_t glyphDataFormat = 0;
};

struct TPDFTTPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TPDFTTComposite {
  int32_t flags = 0;
  int32_t glyphIndex = 0;
  int32_t argument1 = 0;
  int32_t argument2 = 0;
  double xscale = 1.0, yscale = 1.0, scale01 = 0.0, scale10 = 0.0;
};

struct TPDFTTglyfTable {
  int32_t numberOfContours = 0;  // a composite glyph is stored as 0 with its Composites
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::vector<uint16_t> endPtsOfContours;
  std::vector<TPDFTTPoint> Points;
  std::vector<uint8_t> Flags;
  std::vector<TPDFTTComposite> Composites;
};

struct TPDFTTpostTable {
  double version = 0;
  double italicAngle = 0;
  int32_t underlinePosition = 0;
  int32_t underlineThickness = 0;
  uint32_t isFixedPitch = 0;
  std::vector<std::string> GlyphNames;  // one per glyph
};

// One character map. Codes ascend and each occurs once; GlyfID runs parallel to them.
struct TPDFTTEncodingRecord {
  uint16_t platformID = 0;
  uint16_t encodingID = 0;
  int32_t offset = 0;
  uint16_t language = 0;
  uint16_t format = 0;
  std::vector<uint32_t> Codes;
  std::vector<uint16_t> GlyfID;
};

struct TPDFTTcmapTable {
  uint16_t version = 0;
  uint16_t numTables = 0;
  std::vector<TPDFTTEncodingRecord> encodingRecords;
};

// Scaled fields are × 1000 / unitsPerEm, truncated toward zero.
struct TPDFTThheaTable {
  int32_t Ascender = 0, Descender = 0, LineGap = 0;
  int32_t advanceWidthMax = 0, minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
  int32_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
  uint16_t numberOfHMetrics = 0;
};

struct TPDFTThmtxTable {
  std::vector<uint16_t> Widths;        // advance × 1000 / unitsPerEm, truncated
  std::vector<uint16_t> AdvanceUnits;  // the advances as stored, in font units
};

// The parts of the OS/2 table the fonts use, as stored (font units).
struct TPDFTTOS2Table {
  bool present = false;
  bool hasTypoMetrics = false;
  int32_t xAvgCharWidth = 0;
  uint16_t fsType = 0;
  int32_t sTypoAscender = 0;
  int32_t sTypoDescender = 0;
};

// A horizontal kerning pair of glyphs from a format-0 'kern' subtable, in font units.
struct TPDFTTKernPair {
  uint16_t left = 0;
  uint16_t right = 0;
  int32_t value = 0;
};

// What a PDF font descriptor needs of a font, in 1/1000 em, advances and metrics rounded to the
// nearest unit the way GDI measures a font realized with an em of 1000 device units.
struct TPDFTTFontMetrics {
  int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;  // the head table's box
  int32_t Ascent = 0;                                // OS/2 typographic ascender, else hhea's
  int32_t Descent = 0;  // OS/2 typographic descender, else hhea's; never positive
  double ItalicAngle = 0;
  bool FixedPitch = false;
  int32_t MaxWidth = 0;  // hhea advanceWidthMax
  int32_t AvgWidth = 0;  // OS/2 xAvgCharWidth
  bool Symbol = false;   // a (3,0) character map and no (3,1)
  int32_t FirstChar = 32;
  int32_t LastChar = 255;
  uint16_t fsType = 0;
  // The licence forbids embedding: fsType has 0x0002 without 0x0004 or 0x0008.
  bool EmbeddingRestricted = false;
};

}  // namespace zenta
