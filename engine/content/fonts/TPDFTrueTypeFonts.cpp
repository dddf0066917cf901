// Simple TrueType fonts of installed faces: one code page's widths, a descriptor with the face's
// metrics, the code page's /Differences with a ToUnicode map, and optionally the font file.
#include <charconv>
#include <fstream>
#include <iterator>

#include "engine/content/fonts/EngineFontName.h"
#include "engine/content/fonts/FontDataTables.h"
#include "engine/content/fonts/SfntFaceData.h"
#include "engine/content/fonts/TFontServices.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/filters/GlyphNames.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

constexpr int kWinAnsiCodePage = 1252;
constexpr int kMissingWidth = 750;

// Writes Value as Digits upper-case hex digits, zero-padded and cut from the left. Hex(0x41, 4)
// gives "0041".
std::string Hex(uint32_t Value, int Digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text(static_cast<size_t>(Digits), '0');
  for (int i = Digits - 1; i >= 0; --i, Value >>= 4) Text[static_cast<size_t>(i)] = kDigits[Value & 15];
  return Text;
}

// Formats Value in decimal without locale effects. The 24-byte buffer holds any int64 value.
std::string Number(int64_t Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

// The characters of the codes 0..255 of a code page; WinAnsi for one without its own table.
std::span<const char16_t> CharactersOf(int CodePage) {
  auto Characters = CodePageCharacters(CodePage);
  // A code page with no table of its own falls back to WinAnsi's characters.
  return Characters.empty() ? CodePageCharacters(kWinAnsiCodePage) : Characters;
}

}  // namespace

// Builds a one-byte ToUnicode CMap from a Differences array. A number sets the current code, and
// each name that follows takes that code and then advances it. For example, [128 /a /b] gives
// entries for 80 and 81.
std::string ToUnicodeCMapOfDifferences(const TPDFArray& Differences) {
  std::string Entries;
  int Count = 0;
  int64_t Current = 0;
  for (const TPDFObject* Item : Differences.Items()) {
    if (const auto* Code = PDFCast<TPDFNumeric>(Item)) {
      Current = Code->AsInteger();
    } else if (const auto* Name = PDFCast<TPDFName>(Item)) {
      // Only the low byte of the code is written, matching the <00> <FF> codespace. A current code
      // of 0x1A5 writes A5.
      Entries += "<" + Hex(static_cast<uint32_t>(Current) & 0xFF, 2) + "> <" +
                 Hex(static_cast<uint32_t>(GlyphNameToUnicode(Name->Name())), 4) + ">\r\n";
      ++Count;
      ++Current;
    }
  }
  std::string Text;
  for (std::string_view Line :
       {"/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap", "/CIDSystemInfo",
        "<< /Registry (Adobe)", "/Ordering ()", "/Supplement 0", ">> def", "/CMapName /Adobe--000 def",
        "/CMapType 2 def", "1 begincodespacerange", "<00> <FF>", "endcodespacerange"}) {
    Text.append(Line).append("\r\n");
  }
  // The bfchar count is the number of names seen.
  Text += Number(Count) + " beginbfchar\r\n" + Entries + "\r\n";
  for (std::string_view Line :
       {"endbfchar", "endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"}) {
    Text.append(Line).append("\r\n");
  }
  return Text;
}

TPDFDictionary* TPDFFont::NewFontDescriptor(const std::string& Name, const TPDFTTFontMetrics& Metrics) {
  FBound = {Metrics.Left, Metrics.Top, Metrics.Right, Metrics.Bottom};
  FAscent = Metrics.Ascent;
  // Makes a positive descent negative and leaves zero or negative values as they are. 212 becomes
  // -212.
  FDescent = Metrics.Descent > 0 ? -Metrics.Descent : Metrics.Descent;
  // Symbolic (4) or Nonsymbolic (32), plus FixedPitch (1). A fixed-pitch symbol face gets 5.
  const int Flags = (Metrics.Symbol ? 4 : 32) + (Metrics.FixedPitch ? 1 : 0);
  TPDFDictionary* Descriptor = FStructure.NewDictionary();
  Descriptor->Add("Type", FStructure.NewName("FontDescriptor"));
  Descriptor->Add("FontName", FStructure.NewName(Name));
  Descriptor->Add("FontBBox",
                  FStructure.NewIntArray({Metrics.Left, Metrics.Bottom, Metrics.Right, Metrics.Top}));
  Descriptor->Add("Flags", FStructure.NewNumeric(Flags));
  Descriptor->Add("MissingWidth", FStructure.NewNumeric(kMissingWidth));
  Descriptor->Add("StemV", FStructure.NewNumeric(0));
  Descriptor->Add("ItalicAngle", FStructure.NewNumeric(Metrics.ItalicAngle));
  Descriptor->Add("CapHeight", FStructure.NewNumeric(FAscent));
  Descriptor->Add("Ascent", FStructure.NewNumeric(FAscent));
  Descriptor->Add("Descent", FStructure.NewNumeric(FDescent));
  Descriptor->Add("MaxWidth", FStructure.NewNumeric(Metrics.MaxWidth));
  Descriptor->Add("AvgWidth", FStructure.NewNumeric(Metrics.AvgWidth));
  return Descriptor;
}

bool TPDFFont::NewTrueTypeFont(const std::string& BaseFont, bool Embed, bool Force, bool LoadKernPairs) {
  return NewTrueTypeFont(BaseFont, Embed, Force, LoadKernPairs, TFontServices::Instance());
}

bool TPDFFont::NewTrueTypeFont(const std::string& BaseFont, bool Embed, bool Force, bool LoadKernPairs,
                               IFontServices& Services) {
  FFontName = BaseFont;
  const TEngineFontName Name = ParseEngineFontName(BaseFont);
  const std::shared_ptr<const TFontFace> Face = Services.Realize({Name.Face, Name.Bold, Name.Italic});
  if (Face == nullptr) return false;
  // A face whose licence restricts embedding is refused unless Force is set.
  if (Embed && Face->Metrics().EmbeddingRestricted && !Force) return false;
  std::optional<std::string> FontData;
  if (Embed) {
    // Read before any object is made, so that a refusal leaves none behind.
    std::ifstream File(Face->FilePath(), std::ios::binary);
    const std::string FileBytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    // Extracts face FaceIndex from the file's bytes as a standalone face. Failure returns false
    // before any object is made.
    FontData = StandaloneTrueTypeFace(FileBytes, Face->FaceIndex());
    if (!FontData) return false;
  }
  MakeTrueTypeFont(*Face, Name, PostScriptStyleName(Name), std::move(FontData), LoadKernPairs);
  return true;
}

bool TPDFFont::NewTrueTypeFontFromStream(TStream& Source) {
  Source.SetPosition(0);
  std::string Bytes = Source.ReadRemaining();
  std::optional<std::string> FontData = StandaloneTrueTypeFace(Bytes, 0);
  if (!FontData) return false;
  // Bytes is moved here, so it must come after StandaloneTrueTypeFace has read it.
  const std::shared_ptr<const TFontFace> Face = TFontFace::FromData(std::move(Bytes), 0, {});
  // There is no Force here: a licence that forbids embedding refuses the font.
  if (Face == nullptr || Face->Metrics().EmbeddingRestricted) return false;
  std::string PDFName = Face->Reader().PostScriptName();
  // Falls back to FName when the face has no PostScript name.
  if (PDFName.empty()) PDFName = FName;
  FFontName = PDFName;
  // A default font name sends MakeTrueTypeFont into its code-page branches, and kern pairs are
  // always loaded here.
  MakeTrueTypeFont(*Face, TEngineFontName{}, PDFName, std::move(FontData), true);
  return true;
}

void TPDFFont::MakeTrueTypeFont(const TFontFace& Face, const TEngineFontName& Name,
                                const std::string& PDFName, std::optional<std::string> FontData,
                                bool LoadKernPairs) {
  const TPDFTTFontMetrics& Metrics = Face.Metrics();
  // The code page whose characters the codes stand for: WinAnsi when none is given or it has no
  // table of its own (its /Differences, if any, are then WinAnsi's too).
  const int CodePage = Name.CodePage > 0 ? Name.CodePage : kWinAnsiCodePage;
  const std::span<const char16_t> Characters = CharactersOf(CodePage);

  KernPairs.clear();
  if (LoadKernPairs) {
    for (const TCodeKerningPair& Pair : *Face.KerningPairs(CodePage))
      KernPairs.push_back({uint32_t{Pair.First} * 65536u + Pair.Second, -Pair.Amount});
  }

  TPDFIndRef* FontFileRef = nullptr;
  if (FontData) {
    FFontType = TPDFFontType::ftTrueTypeEmbed;
    // The length is taken before the move empties FontData, and Length1 records this size of the
    // font file.
    const size_t Length = FontData->size();
    TPDFStream* FontFile = FStructure.NewStream(std::move(*FontData), FCompress);
    FontFileRef = RegisterObject(FontFile);
    FontFile->Dictionary()->Add("Length1", FStructure.NewNumeric(static_cast<double>(Length)));
  } else {
    FFontType = TPDFFontType::ftTrueTypeRef;
  }

  TPDFDictionary* Descriptor = NewFontDescriptor(PDFName, Metrics);
  if (FontFileRef != nullptr) Descriptor->Add("FontFile2", FontFileRef);
  TPDFIndRef* DescriptorRef = RegisterObject(Descriptor);

  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("TrueType"));
  FFontDict->Add("BaseFont", FStructure.NewName(PDFName));
  if (Metrics.Symbol) {
    // A symbol face gets no Encoding entry, and its codes map to themselves.
    BuildIdentityEncodingCMap();
  } else if (Name.CodePage < 0) {
    FFontDict->Add("Encoding", FStructure.NewName("WinAnsiEncoding"));
    BuildEncodingCMap("WinAnsiEncoding", nullptr);
  } else {
    TPDFDictionary* Encoding = FStructure.NewDictionary();
    Encoding->Add("Type", FStructure.NewName("Encoding"));
    Encoding->Add("BaseEncoding", FStructure.NewName("WinAnsiEncoding"));
    TPDFArray* Differences = nullptr;
    if (const std::string_view Text = CodePageDifferences(CodePage); !Text.empty())
      Differences = PDFCast<TPDFArray>(FStructure.Decode(Text));
    if (Differences != nullptr) {
      Encoding->Add("Differences", Differences);
      BuildEncodingCMap("WinAnsiEncoding", Differences);
      TPDFStream* ToUnicode = FStructure.NewStream(ToUnicodeCMapOfDifferences(*Differences), false);
      FFontDict->Add("ToUnicode", RegisterObject(ToUnicode));
    } else {
      BuildEncodingCMap("WinAnsiEncoding", nullptr);
    }
    FFontDict->Add("Encoding", Encoding);
  }

  // Only the low byte is kept, so 0xF020 becomes 0x20. FirstChar and LastChar therefore lie within
  // 0 to 255.
  FirstChar = Metrics.FirstChar & 0xFF;
  LastChar = Metrics.LastChar & 0xFF;
  Widths.clear();
  for (int Code = FirstChar; Code <= LastChar; ++Code) {
    // A symbol face is keyed by its bytes, like its encoding map.
    const char16_t Character =
        Metrics.Symbol ? static_cast<char16_t>(Code) : Characters[static_cast<size_t>(Code)];
    const int Width = Face.CharWidth(Character);
    Widths.push_back(Width);
    // A width is pushed even for character 0, which keeps Widths aligned with codes from
    // FirstChar. Only the lookup skips that character.
    if (Character != 0) FWidthLookup.AddWidth(Character, Width);
  }
  FFontDict->Add("FirstChar", FStructure.NewNumeric(FirstChar));
  FFontDict->Add("LastChar", FStructure.NewNumeric(LastChar));
  // NewIntArray takes int32 values, so the widths are copied into that type.
  std::vector<int32_t> AllWidths(Widths.begin(), Widths.end());
  FFontDict->Add("Widths", FStructure.NewIntArray(AllWidths));
  FFontDict->Add("FontDescriptor", DescriptorRef);
  FIndRef = RegisterObject(FFontDict);
}

}  // namespace zenta
