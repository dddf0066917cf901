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

  // The kept characters once each, ascending. Surrogates have no code of their own here.
  std::vector<uint16_t> Wanted;
  for (char16_t Unit : SubsetChars) {
    if (!IsSurrogate(Unit)) Wanted.push_back(Unit);
  }
  std::sort(Wanted.begin(), Wanted.end());
  Wanted.erase(std::unique(Wanted.begin(), Wanted.end()), Wanted.end());
  const std::u32string WantedText(Wanted.begin(), Wanted.end());
  const std::shared_ptr<const TFontFace> Face =
      Services.RealizeCovering({Name.Face, Name.Bold, Name.Italic}, WantedText);
  if (Face == nullptr || !Face->HasTrueTypeOutlines()) return false;
  std::vector<uint16_t> Codes;
  for (uint16_t Code : Wanted) {
    if (Face->HasCharacter(Code)) Codes.push_back(Code);
  }
  const std::u32string Keep(Codes.begin(), Codes.end());
  const std::optional<std::string> Subset = SubsetFontFile(Face->FilePath(), Face->FaceIndex(), Keep);
  if (!Subset) return false;

  // The glyph of each CID in the subset, through its Windows Unicode map.
  TPDFTrueTypeParser SubsetReader;
  SubsetReader.SkipOutlines = true;
  SubsetReader.LoadFromString(*Subset);
  const int UnicodeMap = SubsetReader.Findcmap(3, 1);
  std::string CIDToGID;
  if (UnicodeMap >= 0) {
    for (uint16_t Code : Codes) {
      const uint16_t Glyph = SubsetReader.GlyphOfCode(UnicodeMap, Code);
      if (Glyph == 0) continue;
      const size_t At = size_t{Code} * 2;
      if (CIDToGID.size() < At + 2) CIDToGID.resize(At + 2, '\0');
      CIDToGID[At] = static_cast<char>(Glyph >> 8);
      CIDToGID[At + 1] = static_cast<char>(Glyph & 0xFF);
    }
  }

  std::vector<int> CodeWidths;
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  FEncodingCMap->AddCodespaceRange(0, 0xFFFF, 2);
  for (uint16_t Code : Codes) {
    FEncodingCMap->AddMapping(2, Code, {static_cast<uint8_t>(Code >> 8), static_cast<uint8_t>(Code & 0xFF)});
    CodeWidths.push_back(Face->CharWidth(Code));
    FWidthLookup.AddWidth(Code, CodeWidths.back());
  }

  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("Type0"));
  FFontDict->Add("Encoding", FStructure.NewName("Identity-H"));
  FFontDict->Add("BaseFont", FStructure.NewName(FFontName));

  TPDFStream* ToUnicode = FStructure.NewStream(IdentityToUnicodeText(Codes), false);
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
  CIDFont->Add("W", FStructure.Decode(CIDWidthsText(Codes, CodeWidths)));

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
