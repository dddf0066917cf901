// The fourteen standard fonts: never embedded, measured by the widths of the base-35 metrics.
#include <algorithm>

#include "engine/content/fonts/FontDataTables.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// Latin standard fonts keep widths from code 24 on, as the viewers' fallback fonts do.
constexpr int kLatinFirstChar = 24;
// Latin widths cover codes 24 to 255, which is 232 entries.
constexpr int kLatinLastChar = 255;
// Symbol and ZapfDingbats are told apart from the Latin faces by these index values. Latin faces
// use indices 1 to 12.
constexpr int kSymbolFontIndex = 13;
constexpr int kZapfDingbatsFontIndex = 14;

}  // namespace

// Returns zero-filled widths for kFirstBuiltInCode to kLastBuiltInCode. Any other index leaves
// Source empty, so all widths stay 0. A shorter table leaves trailing zeros, and a longer one is
// cut to fit.
std::vector<int> FillSymbolFontWidths(int FontIndex) {
  std::vector<int> Result(static_cast<size_t>(kLastBuiltInCode - kFirstBuiltInCode + 1), 0);
  std::span<const int16_t> Source;
  if (FontIndex == kSymbolFontIndex) Source = SymbolWidths();
  if (FontIndex == kZapfDingbatsFontIndex) Source = ZapfDingbatsWidths();
  std::copy_n(Source.begin(), std::min(Source.size(), Result.size()), Result.begin());
  return Result;
}

// Returns 232 widths for codes 24 to 255. The result is all zeros for a font index outside 1 to 14
// or an encoding beyond lePDFDoc.
std::vector<int> FillStandardFontWidths(uint8_t Encoding, int FontIndex) {
  std::vector<int> Result(static_cast<size_t>(kLatinLastChar - kLatinFirstChar + 1), 0);
  if (FontIndex == kSymbolFontIndex || FontIndex == kZapfDingbatsFontIndex) {
    const std::vector<int> BuiltIn = FillSymbolFontWidths(FontIndex);
    // The built-in widths land at offset kFirstBuiltInCode - 24, which relies on the built-in
    // range fitting inside 24 to 255.
    std::copy(BuiltIn.begin(), BuiltIn.end(), Result.begin() + (kFirstBuiltInCode - kLatinFirstChar));
    return Result;
  }
  if (FontIndex < 1 || FontIndex > 12 || Encoding > static_cast<uint8_t>(TLatinEncoding::lePDFDoc))
    return Result;
  const auto Column = static_cast<TLatinEncoding>(Encoding);
  for (int Code = kLatinFirstChar; Code <= kLatinLastChar; ++Code) {
    // The no-break space of WinAnsi and MacRoman measures as the space.
    int Looked = Code;
    // For example, code 160 under WinAnsi takes the width of code 32.
    if ((Code == 160 && Column == TLatinEncoding::leWinAnsi) ||
        (Code == 202 && Column == TLatinEncoding::leMacRoman))
      Looked = 32;
    const TLatinGlyph* Glyph = LatinGlyphOfCode(Column, Looked);
    // Codes with no glyph in the encoding column keep width 0.
    if (Glyph != nullptr)
      Result[static_cast<size_t>(Code - kLatinFirstChar)] = LatinGlyphWidth(*Glyph, FontIndex);
  }
  return Result;
}

void TPDFFont::NewStandardFont(const std::string& BaseFont, int FontIndex) {
  FFontName = BaseFont;
  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("Type1"));
  FFontDict->Add("BaseFont", FStructure.NewName(BaseFont));
  // The branch is chosen by name, but the widths and metrics come from FontIndex, so the two must
  // agree.
  if (BaseFont == "Symbol" || BaseFont == "ZapfDingbats") {
    FirstChar = kFirstBuiltInCode;
    LastChar = kLastBuiltInCode;
    Widths = FillSymbolFontWidths(FontIndex);
    FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
    // One-byte codespace for the built-in codes.
    FEncodingCMap->AddCodespaceRange(kFirstBuiltInCode, kLastBuiltInCode, 1);
    if (BaseFont == "Symbol") {
      // Symbol maps each Unicode value to its byte through SymbolMap. ZapfDingbats maps each code
      // to itself.
      for (const TSymbolPair& Pair : SymbolMap()) FEncodingCMap->AddMapping(2, Pair.Unicode, {Pair.Code});
    } else {
      for (uint32_t Code = kFirstBuiltInCode; Code <= kLastBuiltInCode; ++Code)
        FEncodingCMap->AddMapping(2, Code, {static_cast<uint8_t>(Code)});
    }
  } else {
    FFontDict->Add("Encoding", FStructure.NewName("WinAnsiEncoding"));
    FirstChar = kLatinFirstChar;
    LastChar = kLatinLastChar;
    Widths = FillStandardFontWidths(static_cast<uint8_t>(TLatinEncoding::leWinAnsi), FontIndex);
    // Latin faces always use WinAnsiEncoding, both in the dictionary and in the encoding map.
    BuildEncodingCMap("WinAnsiEncoding", nullptr);
  }
  // With no metrics row, FBound, FAscent and FDescent keep their earlier values.
  if (const TStandardFontMetrics* Row = StandardFontMetrics(FontIndex)) {
    FBound = {Row->Left, Row->Top, Row->Right, Row->Bottom};
    FAscent = Row->Ascent;
    FDescent = Row->Descent;
  }
  FIndRef = RegisterObject(FFontDict);
  FFontType = TPDFFontType::ftStandard;
}

}  // namespace zenta
