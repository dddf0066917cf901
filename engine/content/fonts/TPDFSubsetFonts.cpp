// Composite fonts embedding a subset of a face: Type0 with Identity-H over one CID font. TrueType
// outlines give a /CIDFontType2 whose CIDs are the characters' UTF-16 code units; CFF outlines
// give a /CIDFontType0 whose CIDs are those the subset's CFF program gives the glyphs.
#include <algorithm>

#include "engine/base/RandomSource.h"
#include "engine/content/fonts/CFFGlyphCodes.h"
#include "engine/content/fonts/CIDFontTexts.h"
#include "engine/content/fonts/EngineFontName.h"
#include "engine/content/fonts/HarfBuzzSubset.h"
#include "engine/content/fonts/TFontServices.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

constexpr int kDefaultWidth = 1000;
constexpr uint16_t kFirstSurrogate = 0xD800;
constexpr size_t kSurrogateCodes = 0x800;
constexpr std::string_view kIdentitySystemInfo = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

bool IsSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDFFF; }

// The encoding-map input of a character: its code unit (input size 2), or its surrogate pair,
// high unit first (input size 4).
std::pair<uint32_t, uint32_t> EncodingInput(char32_t Character) {
  if (Character <= 0xFFFF) return {2, Character};
  const uint32_t Offset = Character - 0x10000;
  return {4, (0xD800 + (Offset >> 10)) << 16 | (0xDC00 + (Offset & 0x3FF))};
}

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
  const TEngineFontName Name = ParseEngineFontName(WithoutCodePagePart(FontName));

  // The kept characters once each, ascending, those beyond the basic plane after the others.
  std::vector<char16_t> Units;
  std::vector<char32_t> Beyond;
  for (size_t i = 0; i < SubsetChars.size(); ++i) {
    const char16_t Unit = SubsetChars[i];
    if (!IsSurrogate(Unit)) {
      Units.push_back(Unit);
    } else if (Unit <= 0xDBFF && i + 1 < SubsetChars.size() && SubsetChars[i + 1] >= 0xDC00 &&
               SubsetChars[i + 1] <= 0xDFFF) {
      Beyond.push_back(0x10000 + ((char32_t{Unit} - 0xD800) << 10) + (SubsetChars[++i] - 0xDC00));
    }
  }
  std::sort(Units.begin(), Units.end());
  Units.erase(std::unique(Units.begin(), Units.end()), Units.end());
  std::sort(Beyond.begin(), Beyond.end());
  Beyond.erase(std::unique(Beyond.begin(), Beyond.end()), Beyond.end());
  std::u32string Wanted(Units.begin(), Units.end());
  Wanted.append(Beyond.begin(), Beyond.end());
  const std::shared_ptr<const TFontFace> Face =
      Services.RealizeCovering({Name.Face, Name.Bold, Name.Italic}, Wanted);
  if (Face == nullptr) return false;
  const bool CFFOutlines = Face->Reader().FindTable("CFF ") != nullptr;
  if (!CFFOutlines && !Face->HasTrueTypeOutlines()) return false;
  // A subset is named by its tag and the PostScript name of the face it was cut from.
  std::string PostScriptName = Face->Reader().PostScriptName();
  if (PostScriptName.empty()) PostScriptName = PostScriptStyleName(Name);
  FFontName = NewSubsetTag() + PostScriptName;
  std::u32string Keep;
  for (char32_t Character : Wanted) {
    if (Face->HasCharacter(Character)) Keep += Character;
  }
  const std::optional<std::string> Subset = SubsetFontFile(Face->FilePath(), Face->FaceIndex(), Keep);
  if (!Subset) return false;
  TPDFTrueTypeParser SubsetReader;
  SubsetReader.SkipOutlines = true;
  SubsetReader.LoadFromString(*Subset);

  // Each kept character with its code and width.
  std::vector<TSubsetCharacter> Characters;
  std::string FontProgram;
  std::string CIDToGID;
  if (CFFOutlines) {
    FontProgram = SubsetReader.GetCFFData();
    const std::optional<TCFFGlyphCodes> GlyphCodes = ReadCFFGlyphCodes(FontProgram);
    if (!GlyphCodes) return false;
    for (char32_t Character : Keep) {
      const uint16_t Glyph = SubsetReader.GlyphOfCharacter(Character);
      if (Glyph == 0 || Glyph >= GlyphCodes->Codes.size()) continue;
      Characters.push_back({GlyphCodes->Codes[Glyph], Character, Face->CharWidth(Character)});
    }
  } else {
    FontProgram = *Subset;
    // A character beyond the basic plane takes a free code: surrogate values are never the code
    // of a character of their own.
    uint16_t FreeCode = kFirstSurrogate;
    for (char32_t Character : Keep) {
      if (Character > 0xFFFF && FreeCode == kFirstSurrogate + kSurrogateCodes) continue;
      const uint16_t Code = Character <= 0xFFFF ? static_cast<uint16_t>(Character) : FreeCode++;
      const uint16_t Glyph = SubsetReader.GlyphOfCharacter(Character);
      if (Glyph != 0) {
        const size_t At = size_t{Code} * 2;
        if (CIDToGID.size() < At + 2) CIDToGID.resize(At + 2, '\0');
        CIDToGID[At] = static_cast<char>(Glyph >> 8);
        CIDToGID[At + 1] = static_cast<char>(Glyph & 0xFF);
      }
      Characters.push_back({Code, Character, Face->CharWidth(Character)});
    }
  }
  MakeCompositeFont(Characters, Face->Metrics(), std::move(FontProgram), CFFOutlines, std::move(CIDToGID));
  return true;
}

void TPDFFont::MakeCompositeFont(std::vector<TSubsetCharacter> Characters, const TPDFTTFontMetrics& Metrics,
                                 std::string FontProgram, bool CFFProgram, std::string CIDToGID) {
  // Ascending by code; of characters sharing one glyph's code the first keeps the ToUnicode entry.
  std::stable_sort(Characters.begin(), Characters.end(),
                   [](const TSubsetCharacter& A, const TSubsetCharacter& B) { return A.Code < B.Code; });
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  FEncodingCMap->AddCodespaceRange(0, 0xFFFF, 2);
  std::vector<uint16_t> Codes;
  std::vector<uint16_t> SameCodes;
  std::vector<TCIDCharacter> OtherCodes;
  std::vector<int> CodeWidths;
  for (const TSubsetCharacter& Kept : Characters) {
    const auto [InputSize, Input] = EncodingInput(Kept.Character);
    FEncodingCMap->AddMapping(InputSize, Input,
                              {static_cast<uint8_t>(Kept.Code >> 8), static_cast<uint8_t>(Kept.Code & 0xFF)});
    if (!Codes.empty() && Codes.back() == Kept.Code) continue;
    Codes.push_back(Kept.Code);
    CodeWidths.push_back(Kept.Width);
    FWidthLookup.AddWidth(Kept.Code, Kept.Width);
    if (Kept.Character == Kept.Code) {
      SameCodes.push_back(Kept.Code);
    } else {
      OtherCodes.push_back({Kept.Code, Kept.Character});
    }
  }

  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("Type0"));
  FFontDict->Add("Encoding", FStructure.NewName("Identity-H"));
  FFontDict->Add("BaseFont", FStructure.NewName(FFontName));

  TPDFStream* ToUnicode = FStructure.NewStream(IdentityToUnicodeText(SameCodes, OtherCodes), false);
  TPDFDictionary* ToUnicodeDict = ToUnicode->Dictionary();
  ToUnicodeDict->Add("Type", FStructure.NewName("CMap"));
  ToUnicodeDict->Add("CMapName", FStructure.NewName("Adobe-Identity-0"));
  ToUnicodeDict->Add("CIDSystemInfo", FStructure.Decode(kIdentitySystemInfo));
  ToUnicodeDict->Add("WMode", FStructure.NewNumeric(0));
  FFontDict->Add("ToUnicode", RegisterObject(ToUnicode));

  TPDFIndRef* MapRef = CFFProgram ? nullptr : RegisterObject(FStructure.NewStream(std::move(CIDToGID), true));

  TPDFDictionary* CIDFont = FStructure.NewDictionary();
  CIDFont->Add("Type", FStructure.NewName("Font"));
  CIDFont->Add("Subtype", FStructure.NewName(CFFProgram ? "CIDFontType0" : "CIDFontType2"));
  CIDFont->Add("BaseFont", FStructure.NewName(FFontName));
  CIDFont->Add("CIDSystemInfo", FStructure.Decode(kIdentitySystemInfo));
  CIDFont->Add("DW", FStructure.NewNumeric(kDefaultWidth));
  if (MapRef != nullptr) CIDFont->Add("CIDToGIDMap", MapRef);
  CIDFont->Add("W", FStructure.Decode(CIDWidthsText(Codes, CodeWidths)));

  TPDFDictionary* Descriptor = NewFontDescriptor(FFontName, Metrics);
  const size_t Length = FontProgram.size();
  // The font program is most of the bytes a subset adds; zlib's fastest level deflates it in half
  // the time of its default for a few per cent more bytes.
  TPDFStream* FontFile = FStructure.NewStream(DeflateString(FontProgram, TFlateLevel::flFastest), false);
  FontFile->Dictionary()->Add("Filter", FStructure.NewName("FlateDecode"));
  if (CFFProgram) FontFile->Dictionary()->Add("Subtype", FStructure.NewName("CIDFontType0C"));
  TPDFIndRef* FontFileRef = RegisterObject(FontFile);
  if (!CFFProgram) FontFile->Dictionary()->Add("Length1", FStructure.NewNumeric(static_cast<double>(Length)));
  Descriptor->Add(CFFProgram ? "FontFile3" : "FontFile2", FontFileRef);
  CIDFont->Add("FontDescriptor", RegisterObject(Descriptor));
  FFontDict->Add("DescendantFonts", FStructure.NewArray({RegisterObject(CIDFont)}));
  FIndRef = RegisterObject(FFontDict);
}

}  // namespace zenta
