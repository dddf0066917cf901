/*
 * Parses an sfnt font held in memory. Load keeps the whole byte string and reads the offset table
 * and directory from a given start. Unless OnlyTables is set, it then reads each known table
 * through a reader limited to that table's bytes. Later readers depend on earlier ones: head
 * supplies unitsPerEm for the scaled hhea and hmtx values, and hhea supplies the count of long
 * metrics that hmtx reads. LoadFace turns a collection's face into its directory offset before
 * calling Load, and ShiftTableOffsets reuses a directory-only parse to rewrite offsets in place.
 * The name table is read only on request, by ReadNameTable or PostScriptName.
 */
#include "engine/content/fonts/TPDFTrueTypeParser.h"

#include <algorithm>
#include <utility>

#include "engine/base/AnsiCodePage.h"
#include "engine/content/fonts/SfntByteReader.h"
#include "engine/io/TStream.h"

namespace zenta {

namespace {

// The sfnt version 1.0 as a 16.16 fixed number; also the only hhea version ReadHhea accepts.
constexpr uint32_t kVersion1 = 0x00010000;
// LoadFace treats data that begins with this tag as a collection header rather than a font
// directory.
constexpr uint32_t kCollectionTag = 0x74746366;  // 'ttcf'

// The four signatures a font directory may begin with; ReadDirectory rejects anything else, which
// leaves the parser unloaded.
bool AcceptedSignature(uint32_t Word) {
  return Word == kVersion1 || Word == 0x74727565 /* true */ || Word == 0x74797031 /* typ1 */ ||
         Word == 0x4F54544F /* OTTO */;
}

}  // namespace

// Unpacks a tag big-endian, first character from the high byte: 0x4F54544F gives "OTTO".
std::string TPDFTrueTypeParser::TagToStr(uint32_t Tag) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>((Tag >> (24 - 8 * i)) & 0xFF);
  return text;
}

// Resets every parsed field but not the OnlyTables, SkipOutlines and TableOffset settings, so a
// failed load never shows tables from an earlier one.
void TPDFTrueTypeParser::Clear() {
  FData.clear();
  FLoaded = false;
  FOffsetTable = {};
  FTableDirectory.clear();
  FmaxpTable = {};
  FheadTable = {};
  FGlyphOffsets.clear();
  FGlyphData.clear();
  FpostTable = {};
  FcmapTable = {};
  FhheaTable = {};
  FhmtxTable = {};
  FOS2Table = {};
  FKernPairs.clear();
  FFontName.clear();
}

void TPDFTrueTypeParser::LoadFromStream(TStream& Stream) {
  // The whole stream is kept so that table offsets, which count from the stream's start, index
  // FData. Only the directory is read at the current position, which is restored afterwards; a
  // negative position is taken as 0.
  const int64_t start = Stream.GetPosition();
  Stream.SetPosition(0);
  std::string data = Stream.ReadRemaining();
  Stream.SetPosition(start);
  Load(std::move(data), static_cast<size_t>(std::max<int64_t>(start, 0)));
}

void TPDFTrueTypeParser::LoadFromString(std::string_view Source) { Load(std::string(Source), 0); }

void TPDFTrueTypeParser::LoadTablesFromStream(TStream& Stream) {
  // OnlyTables stays set on this object after the call, so later loads also stop after the
  // directory.
  OnlyTables = true;
  LoadFromStream(Stream);
}

bool TPDFTrueTypeParser::LoadFace(std::string_view Source, uint32_t FaceIndex) {
  return LoadFace(std::string(Source), FaceIndex);
}

bool TPDFTrueTypeParser::LoadFace(std::string&& Source, uint32_t FaceIndex) {
  // A collection header is the tag, a 4-byte version, the face count, then one 32-bit directory
  // offset per face.
  TSfntByteReader header(Source);
  if (header.U32() != kCollectionTag) {
    Load(std::move(Source), 0);
    // Data that is not a collection is one font, so only face 0 can succeed.
    return FLoaded && FaceIndex == 0;
  }
  header.Skip(4);  // version
  const uint32_t faces = header.U32();
  if (FaceIndex >= faces) {
    Clear();
    return false;
  }
  // Moves to this face's entry: face 2 skips 8 bytes and reads the offset stored at byte 20 of the
  // header.
  header.Skip(size_t{4} * FaceIndex);
  const uint32_t directory = header.U32();
  // An offset entry past the end of the data fails the load and clears the parser.
  if (header.Overrun()) {
    Clear();
    return false;
  }
  Load(std::move(Source), directory);
  return FLoaded;
}

void TPDFTrueTypeParser::Load(std::string Data, size_t DirectoryStart) {
  // Clearing first means every early return below leaves the parser empty and Loaded() false.
  Clear();
  FData = std::move(Data);
  if (FData.empty()) return;
  TSfntByteReader reader(FData);
  reader.Seek(DirectoryStart);
  // Loaded means only that the directory was read; each table reader below copes with its table
  // being missing.
  if (!ReadDirectory(reader)) return;
  FLoaded = true;
  if (OnlyTables) return;
  // head must come before hhea and hmtx because their scaled values divide by its unitsPerEm; hhea
  // must come before hmtx, which reads numberOfHMetrics entries.
  ReadHead();
  ReadMaxp();
  // With SkipOutlines, GlyphCount falls back to maxp's numGlyphs.
  if (!SkipOutlines) {
    ReadLoca();
    ReadGlyf();
  }
  ReadPost();
  Readcmap();
  ReadHhea();
  ReadHmtx();
  ReadOS2();
  ReadKern();
}

bool TPDFTrueTypeParser::ReadDirectory(TSfntByteReader& Reader) {
  const uint32_t signature = Reader.U32();
  if (Reader.Overrun() || !AcceptedSignature(signature)) return false;
  // 16.16 fixed to double: 0x00010000 gives 1.0.
  FOffsetTable.snftVersion = signature / 65536.0;
  FOffsetTable.numTables = Reader.U16();
  FOffsetTable.searchRange = Reader.U16();
  FOffsetTable.entrySelector = Reader.U16();
  FOffsetTable.rangeShift = Reader.U16();
  // Entries stop where the data ends, whatever numTables claims.
  constexpr size_t kEntrySize = 16;
  // For example, numTables 20 with 100 bytes left yields 6 entries.
  const size_t entries = std::min<size_t>(FOffsetTable.numTables, Reader.Remaining() / kEntrySize);
  FTableDirectory.reserve(entries);
  for (size_t i = 0; i < entries; ++i) {
    TPDFTTDirectoryEntry entry;
    entry.tag = Reader.U32();
    entry.tagName = TagToStr(entry.tag);
    entry.checkSum = Reader.U32();
    // Position of the offset field itself, which ShiftTableOffsets later overwrites.
    entry.readPosition = static_cast<int64_t>(Reader.Position());
    // Unsigned arithmetic: an offset smaller than TableOffset wraps to a large value, which
    // FindTable then finds outside the data.
    entry.offset = Reader.U32() - TableOffset;
    entry.length = Reader.U32();
    FTableDirectory.push_back(std::move(entry));
  }
  return true;
}

void TPDFTrueTypeParser::ShiftTableOffsets(std::string& Source, uint32_t Offset) {
  // A separate directory-only parse supplies each entry's field position without touching this
  // object's state.
  TPDFTrueTypeParser reader;
  reader.OnlyTables = true;
  reader.LoadFromString(Source);
  for (const auto& entry : reader.FTableDirectory) {
    const auto position = static_cast<size_t>(entry.readPosition);
    // Skips any field whose four bytes would not fit in Source; comparing against size minus
    // position avoids overflow in position + 4.
    if (position > Source.size() || Source.size() - position < 4) continue;
    const uint32_t shifted = entry.offset - Offset;
    // Written back big-endian: offset 0x200 with Offset 0x40 stores 0x1C0.
    for (size_t i = 0; i < 4; ++i) Source[position + i] = static_cast<char>((shifted >> (24 - 8 * i)) & 0xFF);
  }
}

const TPDFTTDirectoryEntry* TPDFTrueTypeParser::FindTable(std::string_view TagName) const {
  for (const auto& entry : FTableDirectory) {
    if (entry.tagName != TagName) continue;
    // Summed in 64 bits so that two large 32-bit values cannot wrap and pass the check.
    const uint64_t end = uint64_t{entry.offset} + entry.length;
    // Only the first entry with the tag is considered; if it lies outside the data, a later
    // duplicate is not tried.
    return end <= FData.size() ? &entry : nullptr;
  }
  return nullptr;
}

TSfntByteReader TPDFTrueTypeParser::TableReader(std::string_view TagName) const {
  const auto* entry = FindTable(TagName);
  // The empty reader lets each table reader's Size() == 0 test cover both a missing table and an
  // out-of-range one.
  if (!entry) return TSfntByteReader();
  return TSfntByteReader(std::string_view(FData).substr(entry->offset, entry->length));
}

bool TPDFTrueTypeParser::UnitsPerEmUsable() const {
  return FheadTable.unitsPerEm >= 1 && FheadTable.unitsPerEm <= 16384;
}

int32_t TPDFTrueTypeParser::ScaleTruncated(int64_t Value) const {
  if (!UnitsPerEmUsable()) return static_cast<int32_t>(Value);
  // Integer division truncates toward zero: at unitsPerEm 2048, 1500 gives 732 and -500 gives
  // -244.
  return static_cast<int32_t>(Value * 1000 / FheadTable.unitsPerEm);
}

int32_t TPDFTrueTypeParser::ScaleRounded(int64_t Value) const {
  if (!UnitsPerEmUsable()) return static_cast<int32_t>(Value);
  const int64_t units = FheadTable.unitsPerEm;
  // Rounds the magnitude half up, then restores the sign, so halves round away from zero: at
  // unitsPerEm 2000, 3 gives 2 and -3 gives -2, where ScaleTruncated gives 1 and -1.
  const int64_t magnitude = (std::abs(Value) * 1000 + units / 2) / units;
  return static_cast<int32_t>(Value < 0 ? -magnitude : magnitude);
}

void TPDFTrueTypeParser::ReadHead() {
  auto head = TableReader("head");
  if (head.Size() == 0) return;  // the defaults, unitsPerEm 2048
  FheadTable.version = head.Fixed();
  FheadTable.fontRevision = head.Fixed();
  head.Skip(8);  // checkSumAdjustment, magicNumber
  FheadTable.flags = head.U16();
  FheadTable.unitsPerEm = head.U16();
  // created and modified are 64-bit values; each Skip(4) drops the high half, and only the low 32
  // bits are kept.
  head.Skip(4);
  FheadTable.created = head.U32();
  head.Skip(4);
  FheadTable.modified = head.U32();
  FheadTable.xMin = head.S16();
  FheadTable.yMin = head.S16();
  FheadTable.xMax = head.S16();
  FheadTable.yMax = head.S16();
  FheadTable.macStyle = head.U16();
  head.Skip(4);  // lowestRecPPEM, fontDirectionHint
  FheadTable.indexToLocFormat = head.S16();
  FheadTable.glyphDataFormat = head.S16();
}

void TPDFTrueTypeParser::ReadMaxp() {
  auto maxp = TableReader("maxp");
  // Only version and numGlyphs are read; the rest of maxp is ignored.
  if (maxp.Size() == 0) return;
  FmaxpTable.version = maxp.Fixed();
  FmaxpTable.numGlyphs = maxp.U16();
}

void TPDFTrueTypeParser::ReadHhea() {
  auto hhea = TableReader("hhea");
  // Any other version leaves every hhea field at its default, numberOfHMetrics included, so
  // ReadHmtx then reads nothing.
  if (hhea.Size() == 0 || hhea.U32() != kVersion1) return;
  FhheaTable.Ascender = ScaleTruncated(hhea.S16());
  FhheaTable.Descender = ScaleTruncated(hhea.S16());
  FhheaTable.LineGap = ScaleTruncated(hhea.S16());
  FhheaTable.advanceWidthMax = ScaleTruncated(hhea.U16());
  FhheaTable.minLeftSideBearing = ScaleTruncated(hhea.S16());
  FhheaTable.minRightSideBearing = ScaleTruncated(hhea.S16());
  FhheaTable.xMaxExtent = ScaleTruncated(hhea.S16());
  // The caret fields stay in font units, unscaled.
  FhheaTable.caretSlopeRise = hhea.S16();
  FhheaTable.caretSlopeRun = hhea.S16();
  FhheaTable.caretOffset = hhea.S16();
  // Four reserved 16-bit fields.
  hhea.Skip(8);
  hhea.Skip(2);  // metricDataFormat
  FhheaTable.numberOfHMetrics = hhea.U16();
}

void TPDFTrueTypeParser::ReadHmtx() {
  if (FhheaTable.numberOfHMetrics == 0) return;
  auto hmtx = TableReader("hmtx");
  constexpr size_t kLongMetricSize = 4;
  // Capped by the table size: 300 long metrics claimed in an 800-byte table read 200, and a
  // missing table reads none.
  const size_t count = std::min<size_t>(FhheaTable.numberOfHMetrics, hmtx.Size() / kLongMetricSize);
  FhmtxTable.Widths.reserve(count);
  FhmtxTable.AdvanceUnits.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t advance = hmtx.U16();
    hmtx.Skip(2);  // left side bearing
    FhmtxTable.AdvanceUnits.push_back(advance);
    // Widths hold the truncated 1/1000-em value; AdvanceUnits keeps the unscaled one.
    FhmtxTable.Widths.push_back(static_cast<uint16_t>(ScaleTruncated(advance)));
  }
}

void TPDFTrueTypeParser::ReadOS2() {
  auto os2 = TableReader("OS/2");
  constexpr size_t kFsTypeEnd = 10;
  // fsType sits at bytes 8 and 9, so a table shorter than 10 bytes is treated as absent and
  // present stays false.
  if (os2.Size() < kFsTypeEnd) return;
  FOS2Table.present = true;
  os2.Skip(2);  // version
  FOS2Table.xAvgCharWidth = os2.S16();
  os2.Skip(4);  // usWeightClass, usWidthClass
  FOS2Table.fsType = os2.U16();
  constexpr size_t kTypoAscender = 68;
  constexpr size_t kTypoMetricsEnd = 72;
  // The typographic ascender and descender sit at bytes 68 to 71 and exist only in longer tables;
  // Seek jumps there within the table.
  if (os2.Size() >= kTypoMetricsEnd) {
    os2.Seek(kTypoAscender);
    FOS2Table.hasTypoMetrics = true;
    FOS2Table.sTypoAscender = os2.S16();
    FOS2Table.sTypoDescender = os2.S16();
  }
}

void TPDFTrueTypeParser::ReadNameTable() {
  auto name = TableReader("name");
  if (name.Size() == 0) return;
  name.Skip(2);  // format
  const uint16_t count = name.U16();
  const uint16_t stringOffset = name.U16();
  constexpr uint16_t kFullName = 4;
  std::string_view macintosh, windows;
  bool haveMacintosh = false, haveWindows = false;
  constexpr size_t kRecordSize = 12;
  // Records are 12 bytes each; the count is capped by what the table holds after its 6-byte
  // header.
  const size_t records = std::min<size_t>(count, name.Remaining() / kRecordSize);
  for (size_t i = 0; i < records; ++i) {
    const uint16_t platform = name.U16();
    const uint16_t encoding = name.U16();
    name.Skip(2);  // language
    const uint16_t nameID = name.U16();
    const uint16_t length = name.U16();
    const uint16_t offset = name.U16();
    if (nameID != kFullName) continue;
    // Only Macintosh Roman (1,0) and Windows Unicode BMP (3,1) records are used.
    const bool isMacintosh = platform == 1 && encoding == 0;
    const bool isWindows = platform == 3 && encoding == 1;
    if (!isMacintosh && !isWindows) continue;
    // String offsets count from the table's start plus stringOffset, so a fresh reader over the
    // whole table is used.
    TSfntByteReader bytes(name.Data());
    bytes.Seek(size_t{stringOffset} + offset);
    const std::string_view text = bytes.Bytes(length);
    if (isMacintosh) {
      macintosh = text;
      haveMacintosh = true;
    } else {
      windows = text;
      haveWindows = true;
    }
  }
  // A Macintosh name wins over a Windows one whatever their order; it is decoded through
  // WideFromAnsi.
  if (haveMacintosh) {
    FFontName = WideFromAnsi(macintosh);
  } else if (haveWindows) {
    FFontName.clear();
    // Windows strings are UTF-16 big-endian: each byte pair forms one unit, and an odd final byte
    // is dropped.
    for (size_t i = 0; i + 1 < windows.size(); i += 2) {
      FFontName += static_cast<char16_t>((static_cast<uint8_t>(windows[i]) << 8) |
                                         static_cast<uint8_t>(windows[i + 1]));
    }
  }
}

std::string TPDFTrueTypeParser::PostScriptName() const {
  auto name = TableReader("name");
  if (name.Size() == 0) return {};
  name.Skip(2);  // format
  const uint16_t count = name.U16();
  const uint16_t stringOffset = name.U16();
  constexpr uint16_t kPostScriptName = 6;
  constexpr size_t kRecordSize = 12;
  constexpr size_t kMaxLength = 63;
  std::string windows, macintosh;
  const size_t records = std::min<size_t>(count, name.Remaining() / kRecordSize);
  for (size_t i = 0; i < records; ++i) {
    const uint16_t platform = name.U16();
    const uint16_t encoding = name.U16();
    name.Skip(2);  // language
    const uint16_t nameID = name.U16();
    const uint16_t length = name.U16();
    const uint16_t offset = name.U16();
    if (nameID != kPostScriptName) continue;
    const bool isWindows = platform == 3 && (encoding == 0 || encoding == 1);
    const bool isMacintosh = platform == 1 && encoding == 0;
    // A record is read only if its kind still has no name, so the first usable record of each kind
    // wins; one whose text filters to nothing leaves room for a later record.
    if ((!isWindows || !windows.empty()) && (!isMacintosh || !macintosh.empty())) continue;
    TSfntByteReader bytes(name.Data());
    bytes.Seek(size_t{stringOffset} + offset);
    const std::string_view text = bytes.Bytes(length);
    std::string kept;
    // Windows text is UTF-16 big-endian, so the low byte holds the character, and a nonzero high
    // byte marks a non-ASCII character, which is dropped.
    const size_t step = isWindows ? 2 : 1;
    // Stops once 63 characters are kept.
    for (size_t at = 0; at + step <= text.size() && kept.size() < kMaxLength; at += step) {
      const bool wide = isWindows && text[at] != '\0';
      const char c = text[at + step - 1];
      if (wide || c <= ' ' || c > '~' || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos)
        continue;
      kept += c;
    }
    (isWindows ? windows : macintosh) = std::move(kept);
  }
  return windows.empty() ? macintosh : windows;
}

int TPDFTrueTypeParser::Findcmap(uint16_t PlatformID, uint16_t EncodingID) const {
  int found = -1;
  for (size_t i = 0; i < FcmapTable.encodingRecords.size(); ++i) {
    const auto& record = FcmapTable.encodingRecords[i];
    // There is no break, so a duplicated platform and encoding pair resolves to its last record.
    if (record.platformID == PlatformID && record.encodingID == EncodingID) found = static_cast<int>(i);
  }
  return found;
}

TPDFTTEncodingRecord TPDFTrueTypeParser::Getcmap(int Index) const {
  if (Index < 0 || Index >= cmapCount()) return {};
  return FcmapTable.encodingRecords[static_cast<size_t>(Index)];
}

uint16_t TPDFTrueTypeParser::GlyphOfCode(int cmapIndex, uint32_t Code) const {
  if (cmapIndex < 0 || cmapIndex >= cmapCount()) return 0;
  const auto& record = FcmapTable.encodingRecords[static_cast<size_t>(cmapIndex)];
  // Binary search: relies on Codes being sorted ascending, with GlyfID parallel to it.
  const auto position = std::lower_bound(record.Codes.begin(), record.Codes.end(), Code);
  if (position == record.Codes.end() || *position != Code) return 0;
  return record.GlyfID[static_cast<size_t>(position - record.Codes.begin())];
}

int TPDFTrueTypeParser::GlyphCount() const {
  // With outlines read, this is the count of parsed glyphs; otherwise, as with SkipOutlines, it is
  // maxp's numGlyphs.
  if (!FGlyphData.empty()) return static_cast<int>(FGlyphData.size());
  return static_cast<int>(FmaxpTable.numGlyphs);
}

TPDFTTglyfTable TPDFTrueTypeParser::GetGlyphData(int Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FGlyphData.size()) return {};
  return FGlyphData[static_cast<size_t>(Index)];
}

int TPDFTrueTypeParser::HasPostName(std::string_view CharName) const {
  // Walks backwards so that the last of several equal names is found first.
  for (size_t i = FpostTable.GlyphNames.size(); i-- > 0;) {
    if (FpostTable.GlyphNames[i] == CharName) return static_cast<int>(i);
  }
  return -1;
}

int TPDFTrueTypeParser::GetWidth(int Index) const {
  const auto& widths = FhmtxTable.Widths;
  if (widths.empty()) return 750;
  if (Index >= 0 && static_cast<size_t>(Index) < widths.size()) return widths[static_cast<size_t>(Index)];
  // Any index past the long metrics, and any negative index, gets the last advance.
  return widths.back();
}

int64_t TPDFTrueTypeParser::GetCFFDataPosition() const {
  const auto* entry = FindTable("CFF ");
  // Returns 0 both when the table is missing and when its offset is 0.
  return entry ? entry->offset : 0;
}

std::string TPDFTrueTypeParser::GetCFFData() const {
  const auto* entry = FindTable("CFF ");
  if (!entry) return {};
  return FData.substr(entry->offset, entry->length);
}

bool HasCFFTable(TStream& Stream) {
  TPDFTrueTypeParser reader;
  // The directory is read from the stream's start whatever the previous position, and the stream
  // is left at position 0.
  Stream.SetPosition(0);
  reader.LoadTablesFromStream(Stream);
  return reader.GetCFFDataPosition() > 0;
}

}  // namespace zenta
