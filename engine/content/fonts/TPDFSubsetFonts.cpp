// Composite fonts embedding a subset of a face: Type0 with Identity-H over a /CIDFontType2 whose
// CIDs are the characters' UTF-16 code units.
#include <algorithm>

#include "engine/base/RandomSource.h"
#include "engine/content/fonts/CIDFontTexts.h"
#include "engine/content/fonts/EngineFontName.h"
#include "engine/content/fonts/HarfBuzzSubset.h"
#include "engine/content/fonts/TFontServices.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

constexpr int kDefaultWidth = 1000;
constexpr uint16_t kFirstSurrogate = 0xD800;
constexpr size_t kSurrogateCodes = 0x800;
constexpr std::string_view kIdentitySystemInfo = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

bool IsSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDFFF; }

}  // namespace

std::string NewSubsetTag() {
  std::string Tag;
  for (int i = 0; i < 6; ++i) Tag += static_cast<char>('A' + RandomBelow(26));
  return Tag + "+";
}

bool TPDFFont::NewSubsettedTrueTypeFont(const std::string& FontName, std::u16string_view SubsetChars,
                                        int Options) {
  return NewSubsettedTrueTypeFont(FontName, SubsetChars, Options, TFontServices::Instance());
}

bool TPDFFont::NewSubsettedTrueTypeFont(const std::string& FontName, std::u16string_view SubsetChars,
                                        int /*Options*/, IFontServices& Services) {
  const std::string Tag = NewSubsetTag();
  FFontName = Tag + FontName;
  const TEngineFontName Name = ParseEngineFontName(WithoutCodePagePart(FontName));

  // The kept characters once each, ascending; those beyond the basic plane apart.
  std::vector<uint16_t> Wanted;
  std::vector<char32_t> WantedBeyond;
  for (size_t i = 0; i < SubsetChars.size(); ++i) {
    const char16_t Unit = SubsetChars[i];
    if (!IsSurrogate(Unit)) {
      Wanted.push_back(Unit);
    } else if (Unit <= 0xDBFF && i + 1 < SubsetChars.size() && SubsetChars[i + 1] >= 0xDC00 &&
               SubsetChars[i + 1] <= 0xDFFF) {
      WantedBeyond.push_back(0x10000 + ((char32_t{Unit} - 0xD800) << 10) + (SubsetChars[++i] - 0xDC00));
    }
  }
  std::sort(Wanted.begin(), Wanted.end());
  Wanted.erase(std::unique(Wanted.begin(), Wanted.end()), Wanted.end());
  std::sort(WantedBeyond.begin(), WantedBeyond.end());
  WantedBeyond.erase(std::unique(WantedBeyond.begin(), WantedBeyond.end()), WantedBeyond.end());
  std::u32string WantedText(Wanted.begin(), Wanted.end());
  WantedText.append(WantedBeyond.begin(), WantedBeyond.end());
  const std::shared_ptr<const TFontFace> Face =
      Services.RealizeCovering({Name.Face, Name.Bold, Name.Italic}, WantedText);
  if (Face == nullptr || !Face->HasTrueTypeOutlines()) return false;
  std::vector<uint16_t> Codes;
  for (uint16_t Code : Wanted) {
    if (Face->HasCharacter(Code)) Codes.push_back(Code);
  }
  // Each character beyond the basic plane takes a free code: surrogate values are never the
  // code of a character of their own.
  std::vector<TCIDCharacter> Beyond;
  for (char32_t Character : WantedBeyond) {
    if (Face->HasCharacter(Character) && Beyond.size() < kSurrogateCodes)
      Beyond.push_back({static_cast<uint16_t>(kFirstSurrogate + Beyond.size()), Character});
  }
  std::u32string Keep(Codes.begin(), Codes.end());
  for (const TCIDCharacter& Other : Beyond) Keep += Other.Character;
  const std::optional<std::string> Subset = SubsetFontFile(Face->FilePath(), Face->FaceIndex(), Keep);
  if (!Subset) return false;

  // The glyph of each CID in the subset, through its Unicode maps.
  TPDFTrueTypeParser SubsetReader;
  SubsetReader.SkipOutlines = true;
  SubsetReader.LoadFromString(*Subset);
  std::string CIDToGID;
  auto PutGlyph = [&CIDToGID](uint16_t Code, uint16_t Glyph) {
    if (Glyph == 0) return;
    const size_t At = size_t{Code} * 2;
    if (CIDToGID.size() < At + 2) CIDToGID.resize(At + 2, '\0');
    CIDToGID[At] = static_cast<char>(Glyph >> 8);
    CIDToGID[At + 1] = static_cast<char>(Glyph & 0xFF);
  };
  const int UnicodeMap = SubsetReader.Findcmap(3, 1);
  if (UnicodeMap >= 0) {
    for (uint16_t Code : Codes) PutGlyph(Code, SubsetReader.GlyphOfCode(UnicodeMap, Code));
  }
  for (const TCIDCharacter& Other : Beyond)
    PutGlyph(Other.Code, SubsetReader.GlyphOfCharacter(Other.Character));

  // Codes and widths ascending, for /W.
  std::vector<std::pair<uint16_t, int>> CodeWidths;
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  FEncodingCMap->AddCodespaceRange(0, 0xFFFF, 2);
  for (uint16_t Code : Codes) {
    FEncodingCMap->AddMapping(2, Code, {static_cast<uint8_t>(Code >> 8), static_cast<uint8_t>(Code & 0xFF)});
    CodeWidths.push_back({Code, Face->CharWidth(Code)});
  }
  for (const TCIDCharacter& Other : Beyond) {
    const uint32_t Offset = Other.Character - 0x10000;
    const uint32_t Pair = (0xD800 + (Offset >> 10)) << 16 | (0xDC00 + (Offset & 0x3FF));
    FEncodingCMap->AddMapping(
        4, Pair, {static_cast<uint8_t>(Other.Code >> 8), static_cast<uint8_t>(Other.Code & 0xFF)});
    CodeWidths.push_back({Other.Code, Face->CharWidth(Other.Character)});
  }
  std::sort(CodeWidths.begin(), CodeWidths.end());
  std::vector<uint16_t> AllCodes;
  std::vector<int> AllWidths;
  for (const auto& [Code, Width] : CodeWidths) {
    AllCodes.push_back(Code);
    AllWidths.push_back(Width);
    FWidthLookup.AddWidth(Code, Width);
  }

  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("Type0"));
  FFontDict->Add("Encoding", FStructure.NewName("Identity-H"));
  FFontDict->Add("BaseFont", FStructure.NewName(FFontName));

  TPDFStream* ToUnicode = FStructure.NewStream(IdentityToUnicodeText(Codes, Beyond), false);
  TPDFDictionary* ToUnicodeDict = ToUnicode->Dictionary();
  ToUnicodeDict->Add("Type", FStructure.NewName("CMap"));
  ToUnicodeDict->Add("CMapName", FStructure.NewName("Adobe-Identity-0"));
  ToUnicodeDict->Add("CIDSystemInfo", FStructure.Decode(kIdentitySystemInfo));
  ToUnicodeDict->Add("WMode", FStructure.NewNumeric(0));
  FFontDict->Add("ToUnicode", RegisterObject(ToUnicode));

  TPDFIndRef* MapRef = RegisterObject(FStructure.NewStream(std::move(CIDToGID), true));

  TPDFDictionary* CIDFont = FStructure.NewDictionary();
  CIDFont->Add("Type", FStructure.NewName("Font"));
  CIDFont->Add("Subtype", FStructure.NewName("CIDFontType2"));
  CIDFont->Add("BaseFont", FStructure.NewName(FFontName));
  CIDFont->Add("CIDSystemInfo", FStructure.Decode(kIdentitySystemInfo));
  CIDFont->Add("DW", FStructure.NewNumeric(kDefaultWidth));
  CIDFont->Add("CIDToGIDMap", MapRef);
  CIDFont->Add("W", FStructure.Decode(CIDWidthsText(AllCodes, AllWidths)));

  TPDFDictionary* Descriptor = NewFontDescriptor(FFontName, Face->Metrics());
  const size_t Length = Subset->size();
  TPDFStream* FontFile = FStructure.NewStream(*Subset, true);
  TPDFIndRef* FontFileRef = RegisterObject(FontFile);
  FontFile->Dictionary()->Add("Length1", FStructure.NewNumeric(static_cast<double>(Length)));
  Descriptor->Add("FontFile2", FontFileRef);
  CIDFont->Add("FontDescriptor", RegisterObject(Descriptor));
  FFontDict->Add("DescendantFonts", FStructure.NewArray({RegisterObject(CIDFont)}));
  FIndRef = RegisterObject(FFontDict);
  return true;
}

}  // namespace zenta
