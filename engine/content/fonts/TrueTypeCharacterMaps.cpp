// Character maps (cmap) of the TrueType table reader: formats 0, 4, 6 and 12. Every count and index
// is bounded by the cmap table itself, whatever a subtable's length field says.
#include <algorithm>

#include "engine/content/fonts/SfntByteReader.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"

namespace zenta {

namespace {

// All maps of a font together hold at most this many codes, so that many records over one
// large subtable cannot multiply it.
constexpr size_t kCodeBudget = 16 * 65536;

void AddCode(TPDFTTEncodingRecord& Record, uint32_t Code, uint16_t Glyph, size_t& Budget) {
  if (Budget == 0) return;
  --Budget;
  Record.Codes.push_back(Code);
  Record.GlyfID.push_back(Glyph);
}

void ReadFormat4(TSfntByteReader& Table, TPDFTTEncodingRecord& Record, size_t& Budget) {
  const size_t segments = Table.U16() / 2;
  Table.Skip(6);  // searchRange, entrySelector, rangeShift
  if (segments == 0 || Table.Remaining() < segments * 8 + 2) return;
  const size_t endCodes = Table.Position();
  const size_t startCodes = endCodes + segments * 2 + 2;
  const size_t deltas = startCodes + segments * 2;
  const size_t rangeOffsets = deltas + segments * 2;
  const size_t glyphArray = rangeOffsets + segments * 2;
  const size_t glyphArrayLength = (Table.Size() - glyphArray) / 2;
  auto wordAt = [&](size_t position) {
    Table.Seek(position);
    return Table.U16();
  };
  // Codes ascend: a segment reaching back over codes already given contributes only beyond
  // them, which also bounds the work by 65536 codes whatever the segments claim.
  uint32_t next = 0;
  for (size_t s = 0; s < segments; ++s) {
    uint32_t end = wordAt(endCodes + s * 2);
    const uint32_t start = wordAt(startCodes + s * 2);
    const auto delta = wordAt(deltas + s * 2);
    const uint32_t rangeOffset = wordAt(rangeOffsets + s * 2);
    // The segment that ends at FFFF keeps its real codes; only FFFF itself is the end mark.
    if (end == 0xFFFF) end = 0xFFFE;
    for (uint32_t code = std::max(start, next); code <= end; ++code) {
      uint16_t glyph = 0;
      if (rangeOffset == 0) {
        glyph = static_cast<uint16_t>(code + delta);
      } else {
        const auto index =
            static_cast<int64_t>(rangeOffset / 2) + (code - start) - static_cast<int64_t>(segments - s);
        if (index >= 0 && static_cast<size_t>(index) < glyphArrayLength) {
          glyph = wordAt(glyphArray + static_cast<size_t>(index) * 2);
          if (glyph != 0) glyph = static_cast<uint16_t>(glyph + delta);
        }
      }
      AddCode(Record, code, glyph, Budget);
    }
    next = std::max(next, end + 1);
  }
}

// Format 12: groups of consecutive codes over all of Unicode. Like format 4, a group reaching
// back over codes already given contributes only beyond them.
void ReadFormat12(TSfntByteReader& Table, TPDFTTEncodingRecord& Record, size_t& Budget) {
  Table.Skip(4);  // the 32-bit length
  Record.language = static_cast<uint16_t>(Table.U32());
  constexpr size_t kGroupSize = 12;
  constexpr uint32_t kLastCode = 0x10FFFF;
  const size_t groups = std::min<size_t>(Table.U32(), Table.Remaining() / kGroupSize);
  uint64_t next = 0;
  for (size_t g = 0; g < groups && Budget > 0; ++g) {
    const uint32_t start = Table.U32();
    const uint32_t end = std::min(Table.U32(), kLastCode);
    const uint32_t firstGlyph = Table.U32();
    for (uint64_t code = std::max<uint64_t>(start, next); code <= end && Budget > 0; ++code) {
      AddCode(Record, static_cast<uint32_t>(code), static_cast<uint16_t>(firstGlyph + (code - start)),
              Budget);
    }
    next = std::max<uint64_t>(next, uint64_t{end} + 1);
  }
}

}  // namespace

void TPDFTrueTypeParser::ReadcmapSubtable(TSfntByteReader& Table, TPDFTTEncodingRecord& Record,
                                          size_t& Budget) {
  Record.format = Table.U16();
  if (Record.format == 12) {
    Table.Skip(2);  // reserved
    ReadFormat12(Table, Record, Budget);
    return;
  }
  Table.Skip(2);  // length: the table's own end bounds every read instead
  Record.language = Table.U16();
  switch (Record.format) {
    case 0:
      for (uint32_t code = 0; code < 256 && !Table.AtEnd(); ++code) AddCode(Record, code, Table.U8(), Budget);
      break;
    case 4:
      ReadFormat4(Table, Record, Budget);
      break;
    case 6: {
      const uint32_t first = Table.U16();
      const size_t count = std::min<size_t>(Table.U16(), Table.Remaining() / 2);
      for (size_t i = 0; i < count && first + i <= 0xFFFF; ++i) {
        AddCode(Record, static_cast<uint32_t>(first + i), Table.U16(), Budget);
      }
      break;
    }
    default:
      break;
  }
}

void TPDFTrueTypeParser::Readcmap() {
  FpostTable.GlyphNames.resize(FmaxpTable.numGlyphs);
  const auto* entry = FindTable("cmap");
  if (!entry) return;
  const std::string_view cmap = std::string_view(FData).substr(entry->offset, entry->length);
  TSfntByteReader table(cmap);
  FcmapTable.version = table.U16();
  FcmapTable.numTables = table.U16();
  constexpr size_t kRecordSize = 8;
  const size_t records = std::min<size_t>(FcmapTable.numTables, table.Remaining() / kRecordSize);
  auto& encodingRecords = FcmapTable.encodingRecords;
  encodingRecords.resize(records);
  for (auto& record : encodingRecords) {
    record.platformID = table.U16();
    record.encodingID = table.U16();
    record.offset = table.S32();
  }
  size_t budget = kCodeBudget;
  for (auto& record : encodingRecords) {
    const auto offset = static_cast<uint32_t>(record.offset);
    if (offset >= cmap.size()) continue;
    // The subtable reads up to the end of the cmap table, not of its own length field.
    TSfntByteReader subtable(cmap.substr(offset));
    ReadcmapSubtable(subtable, record, budget);
  }
}

}  // namespace zenta
