/*
 * Measures, filters and encodes text for one font, edits its dictionary entries, and keeps a
 * process-wide table from identity numbers to live fonts. Queries go through the encoding map
 * FEncodingCMap. It takes a UTF-16 unit (input size 2), or a surrogate pair packed high unit first
 * (input size 4), to the font's code bytes. CharWidth uses the width lookup when it holds any
 * widths, then the CJK width blocks, then the Widths array indexed from FirstChar. Setters change
 * the in-memory fields and, only when FFontDict is set, the matching dictionary entries.
 * BuildEncodingCMap and BuildIdentityEncodingCMap replace the whole map.
 */
#include "engine/content/fonts/TPDFFont.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/content/fonts/FontDataTables.h"
#include "engine/filters/GlyphNames.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kSpace = 0x0020;
constexpr int kUnitInput = 2;  // the encoding map takes UTF-16 code units
constexpr int kPairInput = 4;  // and surrogate pairs, high unit first, as one input

// True for any UTF-16 surrogate, high (D800..DBFF) or low (DC00..DFFF).
bool IsSurrogate(int Unit) { return Unit >= 0xD800 && Unit <= 0xDFFF; }

// The surrogate pair starting at Text[i] as one encoding-map input, or 0.
uint32_t PairAt(std::u16string_view Text, size_t i) {
  // Needs a high unit at i and a low unit at i+1; for example, D83D DE00 packs to 0xD83DDE00. A
  // real pair never packs to 0 because its high unit is at least 0xD800, so 0 marks no pair.
  if (i + 1 >= Text.size() || Text[i] < 0xD800 || Text[i] > 0xDBFF || Text[i + 1] < 0xDC00 ||
      Text[i + 1] > 0xDFFF)
    return 0;
  return uint32_t{Text[i]} << 16 | Text[i + 1];
}

// The live fonts by identity. Fonts are made and freed on the worker threads of both windows, so
// the table takes a lock.
struct TFontIdentities {
  std::mutex Lock;
  // Incremented before each use, so identities start at 1 and 0 is never given.
  uint64_t Last = 0;
  std::unordered_map<uint64_t, TPDFFont*> Live;
};

TFontIdentities& Identities() {
  static TFontIdentities Table;
  return Table;
}

}  // namespace

TPDFFont::TPDFFont(TPDFStructure& AStructure, std::string AName)
    : FName(std::move(AName)),
      FStructure(AStructure),
      FEncodingCMap(std::make_unique<TOrlithPDFLibraryCMap>()) {
  TFontIdentities& Table = Identities();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  // Taken under the lock so two fonts made at the same moment never get the same identity.
  FIdentity = ++Table.Last;
  Table.Live.emplace(FIdentity, this);
}

TPDFFont::~TPDFFont() {
  TFontIdentities& Table = Identities();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  // Erased in the destructor, so FindByIdentity stops returning this font once destruction begins.
  Table.Live.erase(FIdentity);
}

// Answers nullptr for an identity that was never given, such as 0, or whose font is gone.
TPDFFont* TPDFFont::FindByIdentity(uint64_t Identity) {
  TFontIdentities& Table = Identities();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  auto Found = Table.Live.find(Identity);
  return Found == Table.Live.end() ? nullptr : Found->second;
}

TPDFIndRef* TPDFFont::RegisterObject(TPDFObject* Obj) {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  // The structure's event fills ObjNum and GenNum through the out parameters, and the new
  // reference carries them.
  FStructure.FireNewIndObj(this, Obj, ObjNum, GenNum);
  return FStructure.NewIndirectRef(ObjNum, GenNum);
}

bool TPDFFont::WritesTwoByteCodes() const {
  // CJK fonts and identity maps always use two-byte codes. Otherwise a single two-byte codespace
  // range is enough, even when other ranges are one byte.
  if (FFontType == TPDFFontType::ftCJK || FEncodingCMap->IsIdentityMapping()) return true;
  const auto& Ranges = FEncodingCMap->CodespaceRanges();
  return std::any_of(Ranges.begin(), Ranges.end(), [](const auto& Range) { return Range.CodeSize == 2; });
}

int TPDFFont::CharWidth(int AChar) const {
  // The no-break space is measured as the space.
  if (AChar == kNoBreakSpace) AChar = kSpace;
  if (AChar > 0xFFFF && AChar <= 0x10FFFF) {
    // A character beyond the basic plane has a code (CID) of its own in the fonts that hold it.
    const auto Offset = static_cast<uint32_t>(AChar - 0x10000);
    // Packed as its surrogate pair, in the same layout PairAt uses. U+1F600 gives offset 0xF600,
    // high D800+0x3D=D83D and low DC00+0x200=DE00, so Pair is 0xD83DDE00.
    const uint32_t Pair = (0xD800 + (Offset >> 10)) << 16 | (0xDC00 + (Offset & 0x3FF));
    // Only a non-identity map gives the pair a code of its own; an identity map or an unmapped
    // pair falls through to summing both units.
    if (FEncodingCMap->ContainsCode(kPairInput, Pair) && !FEncodingCMap->IsIdentityMapping())
      return FWidthLookup.GetWidth(FEncodingCMap->GetMappingToWord(kPairInput, Pair));
    // Written as its two units, it is as wide as they are.
    return CharWidth(static_cast<int>(Pair >> 16)) + CharWidth(static_cast<int>(Pair & 0xFFFF));
  }
  // Negative values and values above 0x10FFFF measure 0.
  if (AChar < 0 || AChar > 0xFFFF) return 0;
  // A non-empty width lookup takes precedence over the CJK blocks and the Widths array.
  if (FWidthLookup.Count() > 0) {
    // A lone surrogate is half a character; its value may be the code of a whole one.
    if (IsSurrogate(AChar)) return 0;
    // A composite font keeps the widths of its codes, which need not be the characters.
    if (WritesTwoByteCodes() && !FEncodingCMap->IsIdentityMapping()) {
      // An unmapped unit measures 0 and is not looked up by its own value.
      if (!FEncodingCMap->ContainsCode(kUnitInput, static_cast<uint32_t>(AChar))) return 0;
      return FWidthLookup.GetWidth(FEncodingCMap->GetMappingToWord(kUnitInput, static_cast<uint32_t>(AChar)));
    }
    // Simple fonts and identity maps key the lookup by the unit itself.
    return FWidthLookup.GetWidth(static_cast<uint16_t>(AChar));
  }
  if (FFontType == TPDFFontType::ftCJK) {
    // Each block is one high-byte tag followed by 256 big-endian two-byte widths: 1 + 512 = 513
    // bytes.
    const size_t kBlock = 513;
    for (size_t Block = 0; Block + kBlock <= FCIDWidths.size(); Block += kBlock) {
      // Blocks are scanned in order, and the first whose tag equals the high byte is used.
      if (static_cast<uint8_t>(FCIDWidths[Block]) != ((AChar >> 8) & 0xFF)) continue;
      // For example, 0x2014 selects the block tagged 0x20 and reads bytes Block+41 and Block+42 (1
      // + 2*0x14).
      const size_t At = Block + 1 + 2 * static_cast<size_t>(AChar & 0xFF);
      const int Width = static_cast<uint8_t>(FCIDWidths[At]) * 256 + static_cast<uint8_t>(FCIDWidths[At + 1]);
      // A stored 0 means a full em, as does a high byte that has no block.
      return Width == 0 ? 1000 : Width;
    }
    return 1000;
  }
  // Simple font path: the unit goes through the encoding map to its one-byte code, and Widths is
  // then indexed from FirstChar.
  const int Code = FEncodingCMap->GetMappingToWord(kUnitInput, static_cast<uint32_t>(AChar));
  if (Code < FirstChar || Code > LastChar) return 0;
  const size_t Index = static_cast<size_t>(Code - FirstChar);
  // Guards against a Widths array shorter than FirstChar..LastChar.
  return Index < Widths.size() ? Widths[Index] : 0;
}

// Checks only one-unit inputs, so a lone surrogate is judged by its own value.
bool TPDFFont::CharacterExists(char16_t C) const { return FEncodingCMap->ContainsCode(kUnitInput, C); }

std::u16string TPDFFont::FixWideText(std::u16string_view Text) const {
  std::u16string Kept;
  Kept.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    // A pair the map holds is copied whole, and i++ skips its low unit; every other unit is judged
    // alone.
    if (const uint32_t Pair = PairAt(Text, i); Pair != 0 && FEncodingCMap->ContainsCode(kPairInput, Pair)) {
      Kept += Text.substr(i++, 2);
    } else if (Text[i] == kNoBreakSpace || CharacterExists(Text[i])) {
      Kept += Text[i];
    }
  }
  return Kept;
}

std::string TPDFFont::FixText(std::string_view Text) const {
  std::string Result;
  switch (FFontType) {
    case TPDFFontType::ftType1CID:
    case TPDFFontType::ftTrueTypeCID:
      // CID fonts turn each byte into a two-byte code with a zero high byte, so "A" becomes 00 41.
      for (char Byte : Text) {
        Result += '\0';
        Result += Byte;
      }
      return Result;
    case TPDFFontType::ftCJK:
      if (Text.starts_with("\xFF\xFE") || Text.starts_with("\xFE\xFF")) {
        // A little-endian text keeps its byte pairs as they stand, as does a big-endian one.
        Result = Text.substr(2);
      }
      return Result;
    default:
      // Simple fonts keep a byte only when its code lies in FirstChar..LastChar and has a width of
      // at least 1, so zero-width codes are dropped.
      for (char Byte : Text) {
        const int Code = static_cast<uint8_t>(Byte);
        if (Code < FirstChar || Code > LastChar) continue;
        const size_t Index = static_cast<size_t>(Code - FirstChar);
        if (Index < Widths.size() && Widths[Index] >= 1) Result += Byte;
      }
      return Result;
  }
}

std::string TPDFFont::GetCharacterCodes(std::u16string_view Text) const {
  std::string Codes;
  // Reserves two bytes per unit for two-byte encodings and one otherwise; pairs or longer mappings
  // can still grow the string past this.
  Codes.reserve(Text.size() * (WritesTwoByteCodes() ? 2u : 1u));
  TVRXByteArray Bytes;
  for (size_t i = 0; i < Text.size(); ++i) {
    // A surrogate pair the map encodes wins over its units, and ++i consumes both.
    if (const uint32_t Pair = PairAt(Text, i);
        Pair != 0 && FEncodingCMap->GetMappingToByteArray(kPairInput, Pair, Bytes)) {
      ++i;
    } else if (!FEncodingCMap->GetMappingToByteArray(kUnitInput, Text[i], Bytes)) {
      // A unit the map cannot encode is dropped from the output.
      continue;
    }
    Codes.append(Bytes.begin(), Bytes.end());
  }
  return Codes;
}

int TPDFFont::FindKernPair(char16_t C1, char16_t C2) const {
  // Uses the same key layout as TPDFKernPair::Match: ('A','V') gives 0x41*65536+0x56 = 0x00410056.
  const uint32_t Match = static_cast<uint32_t>(C1) * 65536u + C2;
  // Linear scan that returns the first matching entry.
  for (size_t i = 0; i < KernPairs.size(); ++i) {
    if (KernPairs[i].Match == Match) return static_cast<int>(i);
  }
  return -1;
}

int TPDFFont::GetKernAmount(char16_t C1, char16_t C2) const {
  const int Index = FindKernPair(C1, C2);
  return Index < 0 ? 0 : KernPairs[static_cast<size_t>(Index)].Adjust;
}

void TPDFFont::SetKernAmount(char16_t C1, char16_t C2, int Amount) {
  const int Index = FindKernPair(C1, C2);
  if (Index >= 0) {
    KernPairs[static_cast<size_t>(Index)].Adjust = Amount;
    return;
  }
  // A pair is appended only when none matches, so this method never creates duplicates.
  KernPairs.push_back({static_cast<uint32_t>(C1) * 65536u + C2, Amount});
}

void TPDFFont::SetCharWidth(int AChar, int NewWidth) {
  // Codes outside FirstChar..LastChar, or past the end of the array, are ignored entirely, in the
  // dictionary as well.
  if (AChar < FirstChar || AChar > LastChar) return;
  const size_t Index = static_cast<size_t>(AChar - FirstChar);
  if (Index >= Widths.size()) return;
  Widths[Index] = NewWidth;
  if (FFontDict == nullptr) return;
  // An existing /Widths array is edited in place at the same index; a non-numeric item there is
  // left as it is.
  if (auto* Listed = PDFCast<TPDFArray>(FFontDict->FindValueByKeyName("Widths", false))) {
    if (auto* Number = PDFCast<TPDFNumeric>(Listed->GetItem(static_cast<int>(Index))))
      Number->SetTo(NewWidth);
    return;
  }
  // Without a /Widths array the whole range is written out, so the dictionary matches Widths, new
  // value included.
  FFontDict->Add("FirstChar", FStructure.NewNumeric(FirstChar));
  FFontDict->Add("LastChar", FStructure.NewNumeric(LastChar));
  std::vector<int32_t> All(Widths.begin(), Widths.end());
  FFontDict->Add("Widths", FStructure.NewIntArray(All));
}

void TPDFFont::SetFlags(const TPDFFontFlags& Flags) {
  if (FFontDict == nullptr) return;
  auto* Descriptor = PDFCast<TPDFDictionary>(FFontDict->FindValueByKeyName("FontDescriptor", true));
  if (Descriptor == nullptr) return;
  // For example, Serif and Italic without Symbolic give 2 + 32 + 64 = 98. Bit 4 and bit 32 are
  // never both set.
  int Value = 0;
  if (Flags.Fixed) Value += 1;
  if (Flags.Serif) Value += 2;
  if (Flags.Symbolic) Value += 4;
  if (Flags.Script) Value += 8;
  if (!Flags.Symbolic) Value += 32;
  if (Flags.Italic) Value += 64;
  if (Flags.AllCap) Value += 65536;
  if (Flags.SmallCap) Value += 131072;
  if (Flags.ForceBold) Value += 262144;
  // An existing /Flags number is overwritten; otherwise the entry is added.
  if (auto* Number = PDFCast<TPDFNumeric>(Descriptor->FindValueByKeyName("Flags", true))) {
    Number->SetTo(Value);
    return;
  }
  Descriptor->Add("Flags", FStructure.NewNumeric(Value));
}

void TPDFFont::SetName(const std::string& Name) {
  if (FFontDict != nullptr) FFontDict->Add("Name", FStructure.NewName(Name));
}

void TPDFFont::SetEncoding(const std::string& EncodingName) {
  if (FFontDict == nullptr) return;
  // The old entry goes first. An empty name then leaves no /Encoding at all and keeps the current
  // map unchanged.
  FFontDict->DeleteEntryByKeyName("Encoding");
  if (EncodingName.empty()) return;
  FFontDict->Add("Encoding", FStructure.NewName(EncodingName));
  BuildEncodingCMap(EncodingName, nullptr);
}

int TPDFFont::FontSize() const {
  if (FFontDict == nullptr) return 0;
  auto* Subtype = PDFCast<TPDFName>(FFontDict->FindValueByKeyName("Subtype", true));
  // Only /TrueType fonts report a size; every other subtype answers 0.
  if (Subtype == nullptr || Subtype->Name() != "TrueType") return 0;
  auto* Descriptor = PDFCast<TPDFDictionary>(FFontDict->FindValueByKeyName("FontDescriptor", true));
  if (Descriptor == nullptr) return 0;
  auto* File = PDFCast<TPDFStream>(Descriptor->FindValueByKeyName("FontFile2", true));
  return File == nullptr ? 0 : static_cast<int>(File->Stream().size());
}

void TPDFFont::BuildEncodingCMap(std::string_view EncodingName, const TPDFObject* Differences) {
  // The old map is replaced first, so no earlier mapping survives.
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  // Units[code] is the UTF-16 unit for each one-byte code; 0 marks a code left unmapped.
  std::vector<uint16_t> Units(256, 0);
  // Starts inverted so that an encoding with no codes shows as Lowest > Highest.
  int Lowest = 256;
  int Highest = 0;
  auto Put = [&](int Code, int Unit) {
    Units[static_cast<size_t>(Code)] = static_cast<uint16_t>(Unit);
    Lowest = std::min(Lowest, Code);
    Highest = std::max(Highest, Code);
  };
  // Any other name, including an empty one, selects WinAnsi.
  const TLatinEncoding Base =
      EncodingName == "MacRomanEncoding" ? TLatinEncoding::leMacRoman : TLatinEncoding::leWinAnsi;
  for (const TLatinGlyph& Glyph : LatinGlyphs()) {
    const int Code = Glyph.Codes[static_cast<size_t>(Base)];
    // A code outside 0..255, such as a negative one, marks a glyph absent from this base encoding.
    if (Code >= 0 && Code <= 255) Put(Code, Glyph.Unicode);
  }
  if (const auto* List = PDFCast<TPDFArray>(Differences)) {
    // A number sets the next code, and each following name takes that code and advances it. For
    // example, [32 /space /exclam 128 /Euro] maps 32, 33 and 128.
    int64_t Current = 0;
    for (const TPDFObject* Item : List->Items()) {
      if (const auto* Number = PDFCast<TPDFNumeric>(Item)) {
        Current = Number->AsInteger();
      } else if (const auto* Name = PDFCast<TPDFName>(Item)) {
        // Codes outside one byte have no place in a simple font; they are skipped.
        if (Current >= 0 && Current <= 255) Put(static_cast<int>(Current), GlyphNameToUnicode(Name->Name()));
        // The counter advances even past skipped codes, so later names keep their positions.
        ++Current;
      }
    }
  }
  // When no code was mapped the map stays empty, with no codespace range.
  if (Lowest > Highest) return;
  // A single one-byte codespace range from the lowest to the highest mapped code.
  FEncodingCMap->AddCodespaceRange(static_cast<uint32_t>(Lowest), static_cast<uint32_t>(Highest), 1);
  for (size_t Code = 0; Code < Units.size(); ++Code) {
    // Reverses Units: the unit is the map's input and the code byte its output.
    if (Units[Code] != 0) FEncodingCMap->AddMapping(kUnitInput, Units[Code], {static_cast<uint8_t>(Code)});
  }
}

void TPDFFont::BuildIdentityEncodingCMap() {
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  // Every byte is a code and maps from the unit of the same value, so unit 0x41 gives byte 0x41;
  // units above 0xFF stay unmapped.
  FEncodingCMap->AddCodespaceRange(0, 255, 1);
  for (uint32_t Code = 0; Code <= 255; ++Code)
    FEncodingCMap->AddMapping(kUnitInput, Code, {static_cast<uint8_t>(Code)});
}

}  // namespace zenta
