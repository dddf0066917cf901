// Composite fonts embedding a whole OpenType font with CFF outlines: Type0 with Identity-H over a
// /CIDFontType0 whose program is the font's CFF table.
#include <algorithm>
#include <charconv>

#include "engine/content/fonts/CFFGlyphCodes.h"
#include "engine/content/fonts/CIDFontTexts.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// CIDSystemInfo for the Adobe Identity ordering. Both the ToUnicode stream's dictionary and the
// CID font use it, and it matches what the CMap text declares.
constexpr std::string_view kIdentitySystemInfo = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

// Builds the ToUnicode CMap text. A fixed header declares one two-byte codespace from 0000 to
// FFFF, ToUnicodeRangeBlocks then writes the entries, and the trailer closes the CMap. The caller
// passes entries already sorted and unique by code.
std::string OpenTypeToUnicodeText(std::vector<TCIDCharacter> Entries) {
  std::string Text;
  for (std::string_view Line : {"%!PS-Adobe-3.0 Resource-CMap",
                                "%%DocumentNeededResources: ProcSet (CIDInit)",
                                "%%IncludeResource: ProcSet (CIDInit)",
                                "%%BeginResource: CMap (Adobe-Identity-000)",
                                "%%Title: (Adobe-Identity-000 Adobe Identity 0)",
                                "%%EndComments",
                                "/CIDInit /ProcSet findresource begin",
                                "12 dict begin",
                                "begincmap",
                                "/CIDSystemInfo 3 dict dup begin",
                                "/Registry (Adobe) def",
                                "/Ordering (Identity) def",
                                "/Supplement 0 def",
                                "end def",
                                "/CMapName /Adobe-Identity-000 def",
                                "/CMapVersion 1.000 def",
                                "/CMapType 2 def",
                                "/WMode 0 def",
                                "1 begincodespacerange",
                                "<0000> <FFFF>",
                                "endcodespacerange"}) {
    Text.append(Line).append("\n");
  }
  Text += ToUnicodeRangeBlocks(std::move(Entries));
  Text += "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  return Text;
}

}  // namespace

// Returns false only at the CFF and glyph-code checks. Both run before any member is set or any
// object is made. After that point every path builds the full Type0, CID font, descriptor and
// font-file chain.
bool TPDFFont::NewOpenTypeFont(TStream& Source) {
  TPDFTrueTypeParser Reader;
  // Parsing starts at the stream's beginning, whatever position the caller left it at.
  Source.SetPosition(0);
  Reader.LoadFromStream(Source);
  std::string Program = Reader.GetCFFData();
  if (Program.empty()) return false;
  // Codes is indexed by glyph id and gives that glyph's code, as the mapping loop reads it.
  const std::optional<TCFFGlyphCodes> GlyphCodes = ReadCFFGlyphCodes(Program);
  if (!GlyphCodes) return false;
  Reader.ReadNameTable();
  FFontName = Utf8FromWide(Reader.FontName());

  // The code of a glyph is its CID (its id in a name-keyed program), as the viewer reads the
  // program; the Unicode map gives the characters, (0,3) before (3,1).
  int UnicodeMap = Reader.Findcmap(0, 3);
  // If neither cmap exists, UnicodeMap stays negative. The encoding map then gets no mappings and
  // the ToUnicode CMap has no entries.
  if (UnicodeMap < 0) UnicodeMap = Reader.Findcmap(3, 1);
  const size_t GlyphCount = GlyphCodes->Codes.size();
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  // Two-byte codespace starting at 0. With 300 glyphs it spans 0 to 299.
  FEncodingCMap->AddCodespaceRange(0, static_cast<uint32_t>(GlyphCount - 1), 2);
  std::vector<TCIDCharacter> ToUnicode;
  if (UnicodeMap >= 0) {
    const TPDFTTEncodingRecord Map = Reader.Getcmap(UnicodeMap);
    // Walks only as far as the shorter of the record's two parallel arrays.
    for (size_t i = 0; i < Map.Codes.size() && i < Map.GlyfID.size(); ++i) {
      // Skips glyph ids the program does not have and characters beyond the basic plane, because
      // the encoding-map input here is always two bytes.
      if (Map.GlyfID[i] >= GlyphCount || Map.Codes[i] > 0xFFFF) continue;
      const uint16_t Code = GlyphCodes->Codes[Map.GlyfID[i]];
      // Maps the Unicode value to the code's two bytes, high byte first. For example, code 0x0123
      // becomes {0x01, 0x23}.
      FEncodingCMap->AddMapping(2, Map.Codes[i],
                                {static_cast<uint8_t>(Code >> 8), static_cast<uint8_t>(Code & 0xFF)});
      ToUnicode.push_back({Code, Map.Codes[i]});
    }
  }
  // One ToUnicode entry per code: of characters sharing a glyph the lowest.
  std::stable_sort(ToUnicode.begin(), ToUnicode.end(),
                   [](const TCIDCharacter& A, const TCIDCharacter& B) { return A.Code < B.Code; });
  // The stable sort keeps cmap-record order within equal codes, so unique keeps the first pair
  // seen for each code. For example, (5,'b'),(3,'x'),(5,'a') becomes (3,'x'),(5,'b').
  ToUnicode.erase(
      std::unique(ToUnicode.begin(), ToUnicode.end(),
                  [](const TCIDCharacter& A, const TCIDCharacter& B) { return A.Code == B.Code; }),
      ToUnicode.end());

  // Widths by code, from 0 to the highest code.
  const uint16_t HighestCode = *std::max_element(GlyphCodes->Codes.begin(), GlyphCodes->Codes.end());
  FirstChar = 0;
  LastChar = HighestCode;
  // Widths is indexed directly by code, so it must reach at least HighestCode.
  Widths.assign(size_t{HighestCode} + 2, 0);
  std::vector<std::pair<uint16_t, int>> CodeWidths;
  for (size_t Glyph = 0; Glyph < GlyphCount; ++Glyph) {
    const int Width = Reader.GetWidth(static_cast<int>(Glyph));
    // If two glyphs share a code, the later glyph's width overwrites the earlier one here.
    Widths[GlyphCodes->Codes[Glyph]] = Width;
    CodeWidths.push_back({GlyphCodes->Codes[Glyph], Width});
  }
  std::sort(CodeWidths.begin(), CodeWidths.end());
  // Pairs are sorted by code and then by width, so for a repeated code unique keeps the smallest
  // width.
  CodeWidths.erase(std::unique(CodeWidths.begin(), CodeWidths.end(),
                               [](const auto& A, const auto& B) { return A.first == B.first; }),
                   CodeWidths.end());
  std::vector<uint16_t> Codes;
  std::vector<int> CodeWidthValues;
  // Splits the pairs into the parallel code and width arrays that CIDWidthsText takes.
  for (const auto& [Code, Width] : CodeWidths) {
    Codes.push_back(Code);
    CodeWidthValues.push_back(Width);
  }

  TPDFStream* ToUnicodeStream = FStructure.NewStream(OpenTypeToUnicodeText(std::move(ToUnicode)), false);
  TPDFDictionary* ToUnicodeDict = ToUnicodeStream->Dictionary();
  ToUnicodeDict->Add("Type", FStructure.NewName("CMap"));
  ToUnicodeDict->Add("CMapName", FStructure.NewName("Adobe-Identity-000"));
  ToUnicodeDict->Add("CIDSystemInfo", FStructure.Decode(kIdentitySystemInfo));
  ToUnicodeDict->Add("WMode", FStructure.NewNumeric(0));

  // Metrics in 1/1000 em, as a font descriptor holds them.
  const TPDFTTheadTable Head = Reader.GetHeadTable();
  // FBound is ordered left, top, right, bottom, with each head-table extent scaled by
  // ScaleRounded.
  FBound = {Reader.ScaleRounded(Head.xMin), Reader.ScaleRounded(Head.yMax), Reader.ScaleRounded(Head.xMax),
            Reader.ScaleRounded(Head.yMin)};
  FAscent = Reader.HheaTable().Ascender;
  // Forces the descent to be zero or negative whatever sign hhea stores. Both 200 and -200 give
  // -200.
  FDescent = -std::abs(Reader.HheaTable().Descender);

  // The whole CFF table is the program. The CIDFontType0C subtype marks a bare CFF program
  // referenced through FontFile3.
  TPDFStream* FontFile = FStructure.NewStream(std::move(Program), true);
  FontFile->Dictionary()->Add("Subtype", FStructure.NewName("CIDFontType0C"));
  TPDFIndRef* FontFileRef = RegisterObject(FontFile);

  TPDFDictionary* Descriptor = FStructure.NewDictionary();
  Descriptor->Add("Type", FStructure.NewName("FontDescriptor"));
  Descriptor->Add("FontName", FStructure.NewName(FFontName));
  // FontBBox takes the PDF order left, bottom, right, top, unlike FBound's field order.
  Descriptor->Add("FontBBox", FStructure.NewIntArray({FBound.Left, FBound.Bottom, FBound.Right, FBound.Top}));
  // Flag value 32 is the PDF Nonsymbolic bit.
  Descriptor->Add("Flags", FStructure.NewNumeric(32));
  Descriptor->Add("MissingWidth", FStructure.NewNumeric(750));
  Descriptor->Add("StemV", FStructure.NewNumeric(0));
  Descriptor->Add("ItalicAngle", FStructure.NewNumeric(0));
  // CapHeight reuses the ascent.
  Descriptor->Add("CapHeight", FStructure.NewNumeric(FAscent));
  Descriptor->Add("Ascent", FStructure.NewNumeric(FAscent));
  Descriptor->Add("Descent", FStructure.NewNumeric(FDescent));
  Descriptor->Add("MaxWidth", FStructure.NewNumeric(0));
  Descriptor->Add("AvgWidth", FStructure.NewNumeric(0));
  Descriptor->Add("FontFile3", FontFileRef);

  TPDFDictionary* CIDFont = FStructure.NewDictionary();
  CIDFont->Add("Type", FStructure.NewName("Font"));
  CIDFont->Add("Subtype", FStructure.NewName("CIDFontType0"));
  CIDFont->Add("BaseFont", FStructure.NewName(FFontName));
  CIDFont->Add("CIDSystemInfo", FStructure.Decode(kIdentitySystemInfo));
  // Codes that W leaves out take 1000.
  CIDFont->Add("DW", FStructure.NewNumeric(1000));
  CIDFont->Add("W", FStructure.Decode(CIDWidthsText(Codes, CodeWidthValues)));
  CIDFont->Add("FontDescriptor", RegisterObject(Descriptor));

  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("Type0"));
  // With Identity-H, each two-byte code in the content stream is the CID itself. That is why the
  // encoding map turns characters straight into code bytes.
  FFontDict->Add("Encoding", FStructure.NewName("Identity-H"));
  FFontDict->Add("BaseFont", FStructure.NewName(FFontName));
  FFontDict->Add("ToUnicode", RegisterObject(ToUnicodeStream));
  FFontDict->Add("DescendantFonts", FStructure.NewArray({RegisterObject(CIDFont)}));
  // FIndRef refers to the Type0 dictionary, which is the object pages use for this font.
  FIndRef = RegisterObject(FFontDict);
  return true;
}

}  // namespace zenta
