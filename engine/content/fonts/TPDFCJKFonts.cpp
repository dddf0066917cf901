// The predefined CJK fonts: Type0 fonts over a /CIDFontType0 the viewer supplies, never
// embedded, measured by built-in width blocks.
#include <array>
#include <charconv>

#include "engine/content/fonts/FontDataTables.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// One row per family: names for the encoding and CIDSystemInfo, plus descriptor values written out
// as they stand.
struct TCJKFamily {
  std::string_view Family;
  std::string_view Encoding;
  std::string_view Ordering;
  int Supplement;
  int Ascent, CapHeight, Descent, Flags;
  std::array<int, 4> Box;  // llx lly urx ury
  std::string_view Panose;
};

// Each row serves four consecutive IDs in NewCJKFont.
constexpr TCJKFamily kFamilies[] = {
    {"HeiseiKakuGo-W5",
     "UniJIS-UCS2-H",
     "Japan1",
     4,
     752,
     737,
     -221,
     4,
     {-92, -250, 1010, 922},
     "0801020B0600000000000000"},
    {"HYGoThic-Medium",
     "UniKS-UCS2-H",
     "Korea1",
     1,
     880,
     880,
     -120,
     4,
     {-6, -145, 1003, 880},
     "0801020B0600000000000000"},
    {"HYSMyeongJo-Medium",
     "UniKS-UCS2-H",
     "Korea1",
     1,
     880,
     880,
     -120,
     6,
     {0, -148, 1001, 880},
     "010502020600000000000000"},
    {"HYSMyeongJoStd-Medium",
     "UniKS-UCS2-H",
     "Korea1",
     1,
     880,
     880,
     -120,
     6,
     {0, -148, 1001, 880},
     "010500000600000000000000"},
};

constexpr int kHelvetica = 5;
// One high byte followed by 256 two-byte widths: 1 + 2 × 256 = 513.
constexpr int kBlockSize = 513;
// The high bytes of the width blocks, in their order.
constexpr uint8_t kBlockHighBytes[] = {0x00, 0x20, 0x03, 0x01, 0xFB, 0xFF};

}  // namespace

// The Latin characters are proportional (the standard sans serif's widths), the half-width forms
// half an em.
std::string CJKWidthBlocks() {
  // Six blocks of 513 bytes make 3078 bytes; characters never put keep width 0.
  std::string Blocks(sizeof kBlockHighBytes * kBlockSize, '\0');
  auto Put = [&Blocks](uint16_t Character, int Width) {
    for (size_t Block = 0; Block < sizeof kBlockHighBytes; ++Block) {
      if (kBlockHighBytes[Block] != Character >> 8) continue;
      // For U+2014 the block is number 1 (high byte 0x20), so At = 513 + 1 + 2 × 0x14 = 554, with
      // the high width byte at 554 and the low one at 555.
      const size_t At = Block * kBlockSize + 1 + 2 * size_t{Character & 0xFFu};
      Blocks[At] = static_cast<char>(Width >> 8);
      Blocks[At + 1] = static_cast<char>(Width & 0xFF);
    }
  };
  for (size_t Block = 0; Block < sizeof kBlockHighBytes; ++Block)
    Blocks[Block * kBlockSize] = static_cast<char>(kBlockHighBytes[Block]);
  for (const TLatinGlyph& Glyph : LatinGlyphs()) Put(Glyph.Unicode, LatinGlyphWidth(Glyph, kHelvetica));
  // These are put after the Latin widths, so in this range 500 wins over any Latin width.
  for (uint16_t HalfWidth = 0xFF61; HalfWidth <= 0xFF9F; ++HalfWidth) Put(HalfWidth, 500);
  return Blocks;
}

namespace {

// The /W text: CIDs 1..95 are the proportional printable ASCII characters.
std::string CJKWidthsText() {
  std::string Text = "[1 [";
  // Codes 32 to 126 are 95 values, so code 32 becomes CID 1; a code without a glyph gets width 0.
  for (int Code = 32; Code <= 126; ++Code) {
    const TLatinGlyph* Glyph = LatinGlyphOfCode(TLatinEncoding::leWinAnsi, Code);
    char Buffer[8];
    const auto End =
        std::to_chars(Buffer, Buffer + sizeof Buffer, Glyph ? LatinGlyphWidth(*Glyph, kHelvetica) : 0);
    Text.append(Buffer, End.ptr).append(Code < 126 ? " " : "");
  }
  return Text + "]]";
}

}  // namespace

bool TPDFFont::NewCJKFont(int CJKFontID) {
  if (CJKFontID < 1 || CJKFontID > 16) return false;
  // IDs 1 to 4 take the first row, 5 to 8 the second, and so on.
  const TCJKFamily& Family = kFamilies[(CJKFontID - 1) / 4];
  static constexpr std::string_view kStyles[] = {",Italic", "", ",Bold", ",BoldItalic"};
  // Within a row, ID % 4 picks the plain, bold, bold italic and italic names in turn: ID 6 is the
  // second row with ",Bold".
  const std::string Style(kStyles[CJKFontID % 4]);
  const std::string Name = std::string(Family.Family) + Style;

  FFontDict = FStructure.NewDictionary();
  // The font dictionary is registered before it is filled; it is filled afterwards through the
  // same pointer.
  FIndRef = RegisterObject(FFontDict);

  TPDFDictionary* Descriptor = FStructure.NewDictionary();
  Descriptor->Add("Type", FStructure.NewName("FontDescriptor"));
  Descriptor->Add("FontName", FStructure.NewName(Name));
  Descriptor->Add("ItalicAngle", FStructure.NewNumeric(0));
  // Only the two bold styles get the heavier stem.
  Descriptor->Add("StemV", FStructure.NewNumeric(Style.find("Bold") != std::string::npos ? 140 : 80));
  Descriptor->Add("XHeight", FStructure.NewNumeric(553));
  Descriptor->Add("Style", FStructure.Decode("<< /Panose <" + std::string(Family.Panose) + "> >>"));
  Descriptor->Add("Ascent", FStructure.NewNumeric(Family.Ascent));
  Descriptor->Add("CapHeight", FStructure.NewNumeric(Family.CapHeight));
  Descriptor->Add("Descent", FStructure.NewNumeric(Family.Descent));
  Descriptor->Add("Flags", FStructure.NewNumeric(Family.Flags));
  Descriptor->Add("FontBBox",
                  FStructure.NewIntArray({Family.Box[0], Family.Box[1], Family.Box[2], Family.Box[3]}));

  TPDFDictionary* CIDFont = FStructure.NewDictionary();
  CIDFont->Add("Type", FStructure.NewName("Font"));
  CIDFont->Add("DW", FStructure.NewNumeric(1000));
  TPDFDictionary* SystemInfo = FStructure.NewDictionary();
  SystemInfo->Add("Supplement", FStructure.NewNumeric(Family.Supplement));
  SystemInfo->Add("Ordering", FStructure.NewString(std::string(Family.Ordering)));
  SystemInfo->Add("Registry", FStructure.NewString("Adobe"));
  CIDFont->Add("CIDSystemInfo", SystemInfo);
  CIDFont->Add("FontDescriptor", RegisterObject(Descriptor));
  CIDFont->Add("BaseFont", FStructure.NewName(Name));
  CIDFont->Add("Subtype", FStructure.NewName("CIDFontType0"));
  CIDFont->Add("W", FStructure.Decode(CJKWidthsText()));

  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("DescendantFonts", FStructure.NewArray({RegisterObject(CIDFont)}));
  // The Type0 name puts the encoding between family and style, for example family, "-", encoding,
  // ",Bold".
  FFontName = std::string(Family.Family) + "-" + std::string(Family.Encoding) + Style;
  FFontDict->Add("BaseFont", FStructure.NewName(FFontName));
  FFontDict->Add("Subtype", FStructure.NewName("Type0"));
  FFontDict->Add("Encoding", FStructure.NewName(std::string(Family.Encoding)));

  // These blocks measure text, while the /W array above serves only the PDF.
  FCIDWidths = CJKWidthBlocks();
  // These metrics and the bound are the same for every row; the bound holds the first row's box as
  // left, top, right, bottom.
  FAscent = 880;
  FDescent = -120;
  FBound = {-92, 922, 1010, -250};
  FFontType = TPDFFontType::ftCJK;
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  // A single two-byte codespace together with identity means each UTF-16 unit is encoded as its
  // own two bytes, high byte first.
  FEncodingCMap->AddCodespaceRange(0, 0xFFFF, 2);
  FEncodingCMap->SetIdentityMapping();
  return true;
}

}  // namespace zenta
