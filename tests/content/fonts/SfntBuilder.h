/*
 * Produces byte strings of sfnt font files for tests, every field big-endian. Bytes chains field
 * writes, and the table makers each return one table body with only the fields a test varies taken
 * as arguments; BuildSfnt then joins the table bodies under a header and a directory. After
 * building, TableSpan locates a table and PutU16/PutU32 overwrite fields in place, while
 * GetU16/GetU32 read them, so a test can damage a font precisely.
 */
#pragma once
// Builds small sfnt files table by table for the font tests: big-endian fields, a table
// directory in tag order, and the helpers the hostile cases patch with.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sfnttest {

// Accumulates bytes in a string. Each writer returns *this so that calls chain.
class Bytes {
 public:
  // Only the low eight bits are kept. U16 and U32 pass unmasked shifted values and rely on this:
  // U16(0x1234) writes U8(0x12) then U8(0x1234), that is 0x12 0x34.
  Bytes& U8(uint32_t v) {
    data_ += static_cast<char>(v & 0xFF);
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
  Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
  Bytes& Raw(const std::string& s) {
    data_ += s;
    return *this;
  }
  const std::string& str() const { return data_; }

 private:
  std::string data_;
};

// at() makes a write past the end throw std::out_of_range instead of growing the string.
inline void PutU16(std::string& data, size_t at, uint32_t v) {
  data.at(at) = static_cast<char>((v >> 8) & 0xFF);
  data.at(at + 1) = static_cast<char>(v & 0xFF);
}
inline void PutU32(std::string& data, size_t at, uint32_t v) {
  PutU16(data, at, v >> 16);
  PutU16(data, at + 2, v);
}
// The uint8_t casts stop bytes of 0x80 and above from sign-extending into the result.
inline uint32_t GetU16(const std::string& data, size_t at) {
  return (uint32_t(uint8_t(data.at(at))) << 8) | uint8_t(data.at(at + 1));
}
inline uint32_t GetU32(const std::string& data, size_t at) {
  return (GetU16(data, at) << 16) | GetU16(data, at + 2);
}

// An sfnt with the given tables (tag -> bytes), each padded to four bytes.
inline std::string BuildSfnt(const std::map<std::string, std::string>& tables,
                             uint32_t signature = 0x00010000) {
  Bytes header;
  // The header is the signature and the table count, with searchRange, entrySelector and
  // rangeShift all left at zero.
  header.U32(signature).U16(static_cast<uint32_t>(tables.size())).U16(0).U16(0).U16(0);
  // The first table starts after the 12-byte header and the 16-byte directory entries. Four
  // tables, for example, put it at 76.
  uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
  std::string body;
  // std::map iterates tags in sorted order, which puts the directory in tag order. Each checksum
  // is written as 0.
  for (const auto& [tag, bytes] : tables) {
    // The directory records the unpadded length, but the offset advances by the padded size. Since
    // 12 + 16n is a multiple of four, every table starts on a four-byte boundary; a 101-byte
    // table, for example, takes 104 bytes.
    header.Raw(tag).U32(0).U32(offset).U32(static_cast<uint32_t>(bytes.size()));
    std::string padded = bytes;
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    body += padded;
    offset += static_cast<uint32_t>(padded.size());
  }
  return header.str() + body;
}

// Offset and length of a table in an sfnt made by BuildSfnt (or any sfnt), or {0, 0}.
inline std::pair<size_t, size_t> TableSpan(const std::string& font, const std::string& tag) {
  // The count comes from offset 4 and is trusted. A file shorter than its directory makes at()
  // throw.
  const uint32_t count = GetU16(font, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 12 + 16 * size_t(i);
    // Gives the offset and length fields of the first entry whose four tag bytes match.
    if (font.compare(entry, 4, tag) == 0) return {GetU32(font, entry + 8), GetU32(font, entry + 12)};
  }
  return {0, 0};
}

inline std::string Head(uint32_t unitsPerEm, int16_t xMin = -100, int16_t yMin = -200, int16_t xMax = 900,
                        int16_t yMax = 800, int16_t indexToLocFormat = 0) {
  Bytes b;
  // Writes version 1.0, fontRevision 2.0, checksumAdjustment 0, the magic number, flags 3 and
  // unitsPerEm.
  b.U32(0x00010000).U32(0x00020000).U32(0).U32(0x5F0F3CF5).U16(3).U16(unitsPerEm);
  // The created and modified dates are 64-bit values, here 1 and 2.
  b.U32(0).U32(1).U32(0).U32(2);
  b.U16(uint16_t(xMin)).U16(uint16_t(yMin)).U16(uint16_t(xMax)).U16(uint16_t(yMax));
  // Then macStyle 0, lowestRecPPEM 8, fontDirectionHint 2, indexToLocFormat (0 for short loca
  // offsets, 1 for long), and glyphDataFormat 0.
  b.U16(0).U16(8).U16(2).U16(uint16_t(indexToLocFormat)).U16(0);
  return b.str();
}

// Version 0.5 of maxp is six bytes: the version and numGlyphs.
inline std::string Maxp(uint32_t numGlyphs) { return Bytes().U32(0x00005000).U16(numGlyphs).str(); }

inline std::string Hhea(int16_t ascender, int16_t descender, uint32_t advanceMax, uint32_t numberOfHMetrics) {
  Bytes b;
  // Writes version 1.0, ascender, descender, lineGap 0 and advanceWidthMax. Eleven zero fields
  // then bring numberOfHMetrics to its place, for 36 bytes in all.
  b.U32(0x00010000).U16(uint16_t(ascender)).U16(uint16_t(descender)).U16(0).U16(advanceMax);
  for (int i = 0; i < 11; ++i) b.U16(0);
  b.U16(numberOfHMetrics);
  return b.str();
}

inline std::string Hmtx(const std::vector<uint32_t>& advances) {
  Bytes b;
  // Each advance becomes a four-byte longHorMetric with a left side bearing of 0.
  for (auto a : advances) b.U16(a).U16(0);
  return b.str();
}

// A cmap with one record per (platform, encoding) pair, all over the same subtable.
inline std::string Cmap(const std::vector<std::pair<uint32_t, uint32_t>>& records,
                        const std::string& subtable) {
  Bytes b;
  b.U16(0).U16(static_cast<uint32_t>(records.size()));
  // Every record points just past the header and records, so two records share the subtable at
  // offset 20.
  const uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
  for (const auto& [platform, encoding] : records) b.U16(platform).U16(encoding).U32(offset);
  return b.Raw(subtable).str();
}

// The delta is signed but written as 16 bits, so -1 becomes 0xFFFF. With rangeOffset 0, the glyph
// is the code plus delta modulo 65536.
struct Segment {
  uint32_t start, end;
  int32_t delta;
  uint32_t rangeOffset = 0;
};

// A format-4 subtable; glyphArray follows the range offsets.
inline std::string Format4(const std::vector<Segment>& segments,
                           const std::vector<uint32_t>& glyphArray = {}) {
  const auto n = static_cast<uint32_t>(segments.size());
  Bytes b;
  // The length is 16 fixed bytes plus 8 per segment plus the glyph array. The language is 0.
  b.U16(4).U16(16 + 8 * n + 2 * static_cast<uint32_t>(glyphArray.size())).U16(0);
  // segCountX2 is followed by searchRange, entrySelector and rangeShift, all left at zero.
  b.U16(2 * n).U16(0).U16(0).U16(0);
  for (const auto& s : segments) b.U16(s.end);
  // The reserved pad separates the end codes from the start codes.
  b.U16(0);
  for (const auto& s : segments) b.U16(s.start);
  for (const auto& s : segments) b.U16(uint16_t(s.delta));
  for (const auto& s : segments) b.U16(s.rangeOffset);
  for (auto g : glyphArray) b.U16(g);
  return b.str();
}

inline std::string Post(uint32_t version, const std::string& rest = {}, int32_t italicAngle = 0,
                        uint32_t fixed = 0) {
  Bytes b;
  // Writes version, italicAngle, underlinePosition -100 (0xFF9C), underlineThickness 50,
  // isFixedPitch and four zero memory fields. The rest follows, for example the glyph names of
  // version 2.
  b.U32(version).U32(uint32_t(italicAngle)).U16(0xFF9C).U16(50).U32(fixed).U32(0).U32(0).U32(0).U32(0);
  return b.Raw(rest).str();
}

inline std::string OS2(int16_t avgWidth, uint32_t fsType, int16_t typoAscender, int16_t typoDescender) {
  Bytes b;
  // Writes version 4, xAvgCharWidth, weight class 400, width class 5 and fsType.
  b.U16(4).U16(uint16_t(avgWidth)).U16(400).U16(5).U16(fsType);
  while (b.str().size() < 68) b.U8(0);
  b.U16(uint16_t(typoAscender)).U16(uint16_t(typoDescender)).U16(0);
  while (b.str().size() < 96) b.U8(0);
  return b.str();
}

}  // namespace sfnttest
