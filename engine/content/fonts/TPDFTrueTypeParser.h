#pragma once
// Reads the tables of an sfnt font (TrueType or OpenType) and keeps what the fonts need: the
// table directory, head, maxp, glyph offsets and outlines, glyph names, character maps,
// horizontal metrics, OS/2, kerning and the full name. Every read is bounded by the table it
// belongs to: a table outside the data is missing, counts never reach past the data, and a
// unitsPerEm of 0 or above 16384 never divides (such values scale as if the em were 1000).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/content/fonts/TrueTypeTables.h"

namespace zenta {

class TStream;
class TSfntByteReader;

class TPDFTrueTypeParser {
 public:
  // Read only the offset table and the directory.
  bool OnlyTables = false;
  // Read no glyph outlines (installed fonts are measured, never drawn from here).
  bool SkipOutlines = false;
  // Subtracted from every table offset of the directory.
  uint32_t TableOffset = 0;

  // The offset table and directory at the stream's position; the tables at their offsets from
  // the stream's start. An empty stream or an unknown signature leaves everything empty.
  void LoadFromStream(TStream& Stream);
  void LoadFromString(std::string_view Source);
  void LoadTablesFromStream(TStream& Stream);
  // The face FaceIndex of a collection ('ttcf'), or the font itself for any other data.
  // False when the collection has no such face.
  bool LoadFace(std::string_view Source, uint32_t FaceIndex);
  // The same, keeping Source's bytes without a copy.
  bool LoadFace(std::string&& Source, uint32_t FaceIndex);
  // Writes (offset - Offset) over every directory entry's offset field of Source; nothing is
  // written outside Source.
  void ShiftTableOffsets(std::string& Source, uint32_t Offset);

  bool Loaded() const { return FLoaded; }
  const TPDFTTOffsetTable& OffsetTable() const { return FOffsetTable; }
  const std::vector<TPDFTTDirectoryEntry>& TableDirectory() const { return FTableDirectory; }
  // The first directory entry with this tag whose bytes lie inside the data, or nullptr.
  const TPDFTTDirectoryEntry* FindTable(std::string_view TagName) const;

  // Index of the last character map of this platform and encoding, -1 when none.
  int Findcmap(uint16_t PlatformID, uint16_t EncodingID) const;
  // A copy of a character map; out of range, platform 0 and encoding 0 and nothing else.
  TPDFTTEncodingRecord Getcmap(int Index) const;
  int cmapCount() const { return static_cast<int>(FcmapTable.encodingRecords.size()); }
  // The glyph of a code in a character map; 0 when the map does not hold it.
  uint16_t GlyphOfCode(int cmapIndex, uint32_t Code) const;

  int GlyphCount() const;
  TPDFTTglyfTable GetGlyphData(int Index) const;
  TPDFTTheadTable GetHeadTable() const { return FheadTable; }
  const TPDFTTmaxpTable& MaxpTable() const { return FmaxpTable; }
  const TPDFTThheaTable& HheaTable() const { return FhheaTable; }
  const TPDFTTpostTable& PostTable() const { return FpostTable; }
  const TPDFTTOS2Table& OS2Table() const { return FOS2Table; }
  const std::vector<int64_t>& GlyphOffsets() const { return FGlyphOffsets; }

  // Fills FontName from the name table: the full name (name 4) of a Macintosh Roman record,
  // else of a Windows Unicode record; the last such record wins.
  void ReadNameTable();
  const WideString& FontName() const { return FFontName; }
  // The PostScript name (name 6) of a Windows Unicode record, else of a Macintosh Roman one,
  // without the characters a PostScript name cannot hold (blanks, delimiters, bytes outside
  // printable ASCII) and at most 63 characters long; empty without one.
  std::string PostScriptName() const;

  int PostCount() const { return static_cast<int>(FpostTable.GlyphNames.size()); }
  // The last glyph whose name equals CharName exactly, -1 when none.
  int HasPostName(std::string_view CharName) const;

  // The truncated 1/1000-em advance of a long metric, the last one beyond them, 750 without.
  int GetWidth(int Index) const;

  std::string GetCFFData() const;
  int64_t GetCFFDataPosition() const;

  // unitsPerEm lies in 1..16384.
  bool UnitsPerEmUsable() const;
  // A glyph's advance in 1/1000 em, rounded to the nearest unit; 0 for a glyph without one.
  int32_t RoundedAdvance(uint32_t Glyph) const;
  // The glyph of a Unicode character through the best Unicode map ((3,10), (0,4), (3,1), then
  // the other (0,*) maps; one holding no codes is passed over), or for
  // a symbol font through (3,0) at F000 + the low byte; 0 when the font lacks it.
  uint16_t GlyphOfCharacter(uint32_t Character) const;
  // The metrics a font descriptor needs, in 1/1000 em.
  void ReadMetrics(TPDFTTFontMetrics& Metrics) const;
  // Horizontal kerning pairs of the first format-0 'kern' subtables, in font units.
  const std::vector<TPDFTTKernPair>& KernPairs() const { return FKernPairs; }
  // A value in font units as 1/1000 em, rounded to the nearest unit.
  int32_t ScaleRounded(int64_t Value) const;

  static std::string TagToStr(uint32_t Tag);

 private:
  void Load(std::string Data, size_t DirectoryStart);
  void Clear();
  bool ReadDirectory(TSfntByteReader& Reader);
  TSfntByteReader TableReader(std::string_view TagName) const;
  int32_t ScaleTruncated(int64_t Value) const;
  void ReadHead();
  void ReadMaxp();
  void ReadLoca();
  void ReadGlyf();
  void ReadPost();
  void Readcmap();
  void ReadcmapSubtable(TSfntByteReader& Table, TPDFTTEncodingRecord& Record, size_t& Budget);
  void ReadHhea();
  void ReadHmtx();
  void ReadOS2();
  void ReadKern();

  std::string FData;
  bool FLoaded = false;
  TPDFTTOffsetTable FOffsetTable;
  std::vector<TPDFTTDirectoryEntry> FTableDirectory;
  TPDFTTmaxpTable FmaxpTable;
  TPDFTTheadTable FheadTable;
  std::vector<int64_t> FGlyphOffsets;
  std::vector<TPDFTTglyfTable> FGlyphData;
  TPDFTTpostTable FpostTable;
  TPDFTTcmapTable FcmapTable;
  TPDFTThheaTable FhheaTable;
  TPDFTThmtxTable FhmtxTable;
  TPDFTTOS2Table FOS2Table;
  std::vector<TPDFTTKernPair> FKernPairs;
  WideString FFontName;
};

// True when the stream holds a font with a "CFF " table.
bool HasCFFTable(TStream& Stream);

}  // namespace zenta
