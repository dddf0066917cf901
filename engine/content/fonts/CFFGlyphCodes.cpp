/*
 * Reads a CFF font program's header, Name INDEX, Top DICT INDEX and the CharStrings INDEX the Top
 * DICT points to, which gives the glyph count. Each glyph's code is its id unless the Top DICT
 * holds the ROS operator; then the charset maps glyphs to CIDs. ReadIndex returns only the first
 * item and where the INDEX ends, which is enough to step from one INDEX to the next. ReadDict
 * keeps one integer per operator. All reads go through TSfntByteReader, whose overrun flag stops
 * every loop at the end of the data.
 */
#include "engine/content/fonts/CFFGlyphCodes.h"

#include <map>

#include "engine/content/fonts/SfntByteReader.h"

namespace zenta {

namespace {

// Top DICT operators. ReadDict numbers a two-byte operator "12 n" as 1200 + n, which is why 12 30
// is 1230.
constexpr int kCharsetOperator = 15;
constexpr int kCharStringsOperator = 17;
constexpr int kROSOperator = 1230;  // 12 30: registry, ordering, supplement of a CID font
// Operands past this many on one operator are not kept, so a long run of operands cannot grow the
// list without bound.
constexpr size_t kMaxOperands = 48;

// The first item of an INDEX and where the INDEX ends; an empty or broken INDEX gives no item.
struct TIndexInfo {
  uint32_t Count = 0;
  std::string_view First;
  size_t End = 0;
  bool Valid = false;
};

// A big-endian unsigned offset of Size bytes. ReadIndex allows only sizes 1..4, so the value fits
// in 32 bits.
uint32_t OffsetOfSize(TSfntByteReader& Reader, uint8_t Size) {
  uint32_t Value = 0;
  for (uint8_t i = 0; i < Size; ++i) Value = Value << 8 | Reader.U8();
  return Value;
}

TIndexInfo ReadIndex(std::string_view Data, size_t At) {
  TIndexInfo Info;
  TSfntByteReader Reader(Data);
  Reader.Seek(At);
  Info.Count = Reader.U16();
  if (Reader.Overrun()) return Info;
  // An INDEX with count 0 is just its two count bytes, so the next structure starts at At + 2.
  if (Info.Count == 0) {
    Info.End = At + 2;
    Info.Valid = true;
    return Info;
  }
  const uint8_t OffSize = Reader.U8();
  if (OffSize < 1 || OffSize > 4) return Info;
  const size_t OffsetsAt = Reader.Position();
  // The offsets must lie inside the data before any is read.
  if (size_t{Info.Count + 1} * OffSize > Reader.Remaining()) return Info;
  const uint32_t FirstStart = OffsetOfSize(Reader, OffSize);
  const uint32_t FirstEnd = OffsetOfSize(Reader, OffSize);
  // Jumps to the last of the Count + 1 offsets, which gives the end of the object data. Only the
  // first two offsets and the last one are read.
  Reader.Seek(OffsetsAt + size_t{Info.Count} * OffSize);
  const uint32_t LastEnd = OffsetOfSize(Reader, OffSize);
  // Offsets count from the byte before the object data, so offset 1 is the first data byte. For
  // example, an INDEX at 10 with Count 2 and OffSize 1 has its offsets at 13..15; DataStart is 13
  // + 3 - 1 = 15, so offset 1 is byte 16.
  const size_t DataStart = OffsetsAt + size_t{Info.Count + 1} * OffSize - 1;
  if (FirstStart < 1 || FirstStart > FirstEnd || FirstEnd > LastEnd || DataStart + LastEnd > Data.size())
    return Info;
  Info.First = Data.substr(DataStart + FirstStart, FirstEnd - FirstStart);
  Info.End = DataStart + LastEnd;
  Info.Valid = true;
  return Info;
}

// The operators of a DICT with their last integer operand (reals count as 0).
std::map<int, int64_t> ReadDict(std::string_view Dict) {
  std::map<int, int64_t> Entries;
  TSfntByteReader Reader(Dict);
  std::vector<int64_t> Operands;
  while (!Reader.AtEnd() && !Reader.Overrun()) {
    const uint8_t B0 = Reader.U8();
    if (B0 <= 21) {
      // Bytes 0..21 are operators, and 12 takes a second byte. An operator with no operands is
      // stored with 0.
      const int Operator = B0 == 12 ? 1200 + Reader.U8() : B0;
      Entries[Operator] = Operands.empty() ? 0 : Operands.back();
      Operands.clear();
      continue;
    }
    int64_t Value = 0;
    if (B0 == 28) {
      Value = Reader.S16();
    } else if (B0 == 29) {
      Value = Reader.S32();
    } else if (B0 == 30) {
      // A real: nibbles up to the one that ends it.
      for (uint8_t Byte = 0; (Byte & 0x0F) != 0x0F && (Byte >> 4) != 0x0F && !Reader.Overrun();)
        Byte = Reader.U8();
    } else if (B0 >= 32 && B0 <= 246) {
      Value = B0 - 139;
    } else if (B0 >= 247 && B0 <= 250) {
      // Two-byte positive integers: 247 followed by 0 gives 108, and 250 followed by 255 gives
      // 1131.
      Value = (B0 - 247) * 256 + Reader.U8() + 108;
    } else if (B0 >= 251 && B0 <= 254) {
      Value = -(B0 - 251) * 256 - Reader.U8() - 108;
    } else {
      // A reserved byte ends the parse; the operators read so far are still returned.
      break;  // reserved
    }
    if (Operands.size() < kMaxOperands) Operands.push_back(Value);
  }
  return Entries;
}

}  // namespace

std::optional<TCFFGlyphCodes> ReadCFFGlyphCodes(std::string_view CFF) {
  TSfntByteReader Header(CFF);
  // Skips the major and minor version bytes; the third byte is the header size, and the Name INDEX
  // starts there.
  Header.Skip(2);
  const uint8_t HeaderSize = Header.U8();
  if (Header.Overrun()) return std::nullopt;
  const TIndexInfo Names = ReadIndex(CFF, HeaderSize);
  if (!Names.Valid) return std::nullopt;
  const TIndexInfo TopDicts = ReadIndex(CFF, Names.End);
  if (!TopDicts.Valid || TopDicts.Count == 0) return std::nullopt;
  // Only the first Top DICT, which belongs to the first font in the set, is read.
  const std::map<int, int64_t> Top = ReadDict(TopDicts.First);
  const auto CharStrings = Top.find(kCharStringsOperator);
  if (CharStrings == Top.end() || CharStrings->second <= 0 ||
      static_cast<uint64_t>(CharStrings->second) >= CFF.size())
    return std::nullopt;
  const TIndexInfo Glyphs = ReadIndex(CFF, static_cast<size_t>(CharStrings->second));
  if (!Glyphs.Valid || Glyphs.Count == 0) return std::nullopt;

  TCFFGlyphCodes Result;
  Result.CIDKeyed = Top.contains(kROSOperator);
  Result.Codes.resize(Glyphs.Count);
  // Count comes from a 16-bit field, so each glyph id fits its code unchanged.
  for (uint32_t Glyph = 0; Glyph < Glyphs.Count; ++Glyph) Result.Codes[Glyph] = static_cast<uint16_t>(Glyph);
  if (!Result.CIDKeyed) return Result;

  // A CID font's charset gives the CID of each glyph after glyph 0 (CID 0).
  const auto Charset = Top.find(kCharsetOperator);
  // Offsets 0..2 name the predefined charsets, which are not read here, so a CID font with one of
  // them gives nothing.
  if (Charset == Top.end() || Charset->second <= 2 || static_cast<uint64_t>(Charset->second) >= CFF.size())
    return std::nullopt;
  TSfntByteReader Reader(CFF);
  Reader.Seek(static_cast<size_t>(Charset->second));
  const uint8_t Format = Reader.U8();
  uint32_t Glyph = 1;
  // In format 0 each entry is one CID with Left 0. Formats 1 and 2 give a range starting at First,
  // with Left further codes.
  while (Glyph < Glyphs.Count && !Reader.Overrun()) {
    const uint16_t First = Reader.U16();
    uint32_t Left = 0;
    if (Format == 1) {
      Left = Reader.U8();
    } else if (Format == 2) {
      Left = Reader.U16();
    } else if (Format != 0) {
      return std::nullopt;
    }
    if (Reader.Overrun()) return std::nullopt;
    // Example: format 1 with First 100 and Left 2 gives the next three glyphs the codes 100, 101
    // and 102. The glyph count caps the range.
    for (uint32_t i = 0; i <= Left && Glyph < Glyphs.Count; ++i)
      Result.Codes[Glyph++] = static_cast<uint16_t>(First + i);
  }
  // A charset that runs out before it covers every glyph gives nothing.
  if (Glyph < Glyphs.Count) return std::nullopt;
  return Result;
}

}  // namespace zenta
