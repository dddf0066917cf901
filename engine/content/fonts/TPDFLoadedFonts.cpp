// Fonts of loaded documents: a font object filled from an existing font dictionary, a font's
// embedded file written to disk, and text as the one-byte codes of a Type 3 subset.
#include <algorithm>
#include <array>

#include "engine/base/AnsiCodePage.h"
#include "engine/content/fonts/FontDataTables.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/fonts/ToUnicodeMapReader.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// Codes 24..255: the range FillStandardFontWidths fills for a Latin standard font.
constexpr int kLatinFirstChar = 24;
constexpr int kLatinLastChar = 255;
// Highest CID read from /W. A larger start CID ends parsing, and runs and ranges are cut at this
// value.
constexpr int kMaxCID = 0xFFFF;

// The names that stand for each standard font (FontIndex 1..14), each ended by "*".
constexpr std::array<std::string_view, 14> kStandardAliases = {
    "Courier*CourierNew*CourierNewPSMT*",
    "Courier-Bold*CourierNew,Bold*CourierNew-Bold*CourierNewPS-BoldMT*CourierNew,BoldMT*",
    "Courier-BoldOblique*CourierNew,BoldItalic*CourierNew-BoldItalic*CourierNewPS-BoldItalicMT*"
    "CourierNew,BoldItalicMT*",
    "Courier-Oblique*CourierNew,Italic*CourierNew-Italic*CourierNewPS-ItalicMT*CourierNew,ItalicMT*",
    "Helvetica*Arial*ArialMT*HelveticaNeue-Roman*HelveticaNeue-UltraLight*Arial,BoldMT,Bold*",
    "Helvetica-Bold*Arial,Bold*Arial-Bold*Arial-BoldMT*Arial,BoldMT*",
    "Helvetica-BoldOblique*Arial,BoldItalic*Arial-BoldItalic*Arial-BoldItalicMT*Arial,BoldItalicMT*",
    "Helvetica-Oblique*Arial,Italic*Arial-Italic*Arial-ItalicMT*Arial,ItalicMT*",
    "Times-Roman*TimesNewRoman*TimesNewRomanPS*TimesNewRomanPSMT*",
    "Times-Bold*TimesNewRoman,Bold*TimesNewRoman-Bold*TimesNewRomanPS-BoldMT*TimesNewRoman,BoldMT*",
    "Times-Italic*TimesNewRoman,Italic*TimesNewRoman-Italic*TimesNewRomanPS-ItalicMT*TimesNewRoman,ItalicMT*",
    "Times-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRoman-BoldItalic*TimesNewRomanPS-BoldItalicMT*"
    "TimesNewRoman,BoldItalicMT*",
    "Symbol*",
    "ZapfDingbats*",
};

// The standard font a name stands for (the last that lists it), 0 for none. Whole names only: a
// part of a name stands for nothing.
int StandardFontOfName(std::string_view Name) {
  // Found keeps being overwritten, so a name listed for several fonts yields the last of them. For
  // example, "Arial" yields 5 (Helvetica).
  int Found = 0;
  for (size_t i = 0; i < kStandardAliases.size(); ++i) {
    std::string_view Aliases = kStandardAliases[i];
    // Each alias runs up to the next '*'. The prefix is removed after the comparison, and the loop
    // ends when no '*' remains.
    for (size_t End = Aliases.find('*'); End != std::string_view::npos; End = Aliases.find('*')) {
      if (Aliases.substr(0, End) == Name) Found = static_cast<int>(i) + 1;
      Aliases.remove_prefix(End + 1);
    }
  }
  return Found;
}

// Follows one indirect reference, then accepts only a dictionary; anything else gives nullptr.
TPDFDictionary* DictionaryOf(TPDFObject* Object) {
  if (auto* Ref = PDFCast<TPDFIndRef>(Object)) Object = Ref->Obj();
  return PDFCast<TPDFDictionary>(Object);
}

// Empty when the dictionary is null, the key is missing or the value is not a name.
std::string NameOf(const TPDFDictionary* Dict, std::string_view Key) {
  const auto* Name = Dict == nullptr ? nullptr : PDFCast<TPDFName>(Dict->FindValueByKeyName(Key, true));
  return Name == nullptr ? std::string() : Name->Name();
}

const TPDFNumeric* NumberOf(const TPDFDictionary* Dict, std::string_view Key) {
  return Dict == nullptr ? nullptr : PDFCast<TPDFNumeric>(Dict->FindValueByKeyName(Key, true));
}

// A box of four numbers, or nothing.
bool ReadBox(const TPDFDictionary* Dict, TPDFFontBox& Box) {
  const auto* Array =
      Dict == nullptr ? nullptr : PDFCast<TPDFArray>(Dict->FindValueByKeyName("FontBBox", true));
  // Anything other than exactly four numeric items leaves Box unchanged and returns false.
  if (Array == nullptr || Array->Count() != 4) return false;
  std::array<int, 4> Values{};
  for (int i = 0; i < 4; ++i) {
    const auto* Number = PDFCast<TPDFNumeric>(Array->GetItem(i));
    if (Number == nullptr) return false;
    Values[static_cast<size_t>(i)] = Number->AsInteger();
  }
  // The PDF order is llx lly urx ury, so [-166 -225 1000 931] gives Left -166, Top 931, Right
  // 1000, Bottom -225.
  Box = {Values[0], Values[3], Values[2], Values[1]};
  return true;
}

}  // namespace

void TPDFFont::PopulateFromIndRef(TPDFIndRef* IndRef) {
  // The kind and FIndRef are set even when no dictionary is found.
  FFontType = TPDFFontType::ftUnknown;
  FIndRef = IndRef;
  TPDFDictionary* Dict = IndRef == nullptr ? nullptr : PDFCast<TPDFDictionary>(IndRef->Obj());
  if (Dict == nullptr) return;
  FFontDict = Dict;
  std::string Subtype = NameOf(Dict, "Subtype");
  TPDFDictionary* Parent = nullptr;
  const bool Composite = Subtype == "Type0";
  if (Composite) {
    // The ToUnicode map turned round: each character to the code that shows it.
    if (auto* ToUnicode = PDFCast<TPDFStream>(Dict->FindValueByKeyName("ToUnicode", true))) {
      // A fresh map replaces the earlier one. It receives only entries whose text is one unit or a
      // surrogate pair; all others are skipped.
      FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
      // Holds each distinct code length seen; each one later gets a full codespace range.
      std::vector<size_t> Sizes;
      for (const TToUnicodeEntry& Entry : ReadToUnicodeMap(ToUnicode->GetDecodedStream())) {
        const TVRXByteArray Code(Entry.Code.begin(), Entry.Code.end());
        if (Entry.Text.size() == 1) {
          // Input size 2 for a single unit and 4 for a pair packed high unit first, the same keys
          // CharWidth and GetCharacterCodes use.
          FEncodingCMap->AddMapping(2, Entry.Text[0], Code);
        } else if (Entry.Text.size() == 2 && Entry.Text[0] >= 0xD800 && Entry.Text[0] <= 0xDBFF) {
          FEncodingCMap->AddMapping(4, uint32_t{Entry.Text[0]} << 16 | Entry.Text[1], Code);
        } else {
          continue;
        }
        if (std::find(Sizes.begin(), Sizes.end(), Code.size()) == Sizes.end()) Sizes.push_back(Code.size());
      }
      // Adds one range per code length, covering all its values; two-byte codes give 0..0xFFFF.
      // The 64-bit shift lets four-byte codes reach 0xFFFFFFFF without overflow.
      for (size_t Size : Sizes)
        FEncodingCMap->AddCodespaceRange(0, static_cast<uint32_t>((uint64_t{1} << (8 * Size)) - 1),
                                         static_cast<uint32_t>(Size));
    }
    const auto* Descendants = PDFCast<TPDFArray>(Dict->FindValueByKeyName("DescendantFonts", true));
    // Only the first descendant is read. From here on FFontDict is that CID font, and Parent is
    // the Type0 dictionary, consulted for /Encoding.
    if (TPDFDictionary* Descendant =
            Descendants && Descendants->Count() > 0 ? DictionaryOf(Descendants->GetItem(0)) : nullptr) {
      Parent = Dict;
      FFontDict = Descendant;
      Subtype = NameOf(Descendant, "Subtype");
    }
  }

  // The CID font's own /Encoding wins; the Type0's is used only when the descendant has none.
  TPDFObject* Encoding = FFontDict->FindValueByKeyName("Encoding", true);
  if (Encoding == nullptr && Parent != nullptr) Encoding = Parent->FindValueByKeyName("Encoding", true);
  if (const auto* Name = PDFCast<TPDFName>(Encoding)) {
    // Any other name leaves the map as it is, so Identity-H keeps the reversed ToUnicode map.
    if (Name->Name() == "WinAnsiEncoding" || Name->Name() == "MacRomanEncoding")
      BuildEncodingCMap(Name->Name(), nullptr);
    // Marks the current map as an identity mapping, which makes WritesTwoByteCodes answer true.
    if (Name->Name() == "UniJIS-UCS2-H") FEncodingCMap->SetIdentityMapping();
  } else if (const auto* EncodingDict = PDFCast<TPDFDictionary>(Encoding)) {
    // A dictionary without a /Differences array leaves the map unchanged; a missing /BaseEncoding
    // gives WinAnsi.
    if (TPDFObject* Differences = EncodingDict->FindValueByKeyName("Differences", true);
        PDFCast<TPDFArray>(Differences) != nullptr)
      BuildEncodingCMap(NameOf(EncodingDict, "BaseEncoding"), Differences);
  } else if (Encoding == nullptr) {
    // With no /Encoding in either dictionary each unit 0..255 maps to its own byte. This replaces
    // even a map built from ToUnicode.
    BuildIdentityEncodingCMap();
  }

  FFontName = NameOf(FFontDict, "BaseFont");
  ReadBox(FFontDict, FBound);
  // Only this one font name is treated as CJK, and its widths come from the built-in blocks.
  if (FFontName == "HeiseiKakuGo-W5") {
    FFontType = TPDFFontType::ftCJK;
    FCIDWidths = CJKWidthBlocks();
  }
  const TPDFNumeric* First = NumberOf(FFontDict, "FirstChar");
  const TPDFNumeric* Last = NumberOf(FFontDict, "LastChar");
  // Both values are clamped to one byte. Without /LastChar, LastChar stays -1, and the /Widths
  // array below is then skipped.
  if (First != nullptr) FirstChar = std::clamp(First->AsInteger(), 0, 255);
  if (Last != nullptr) LastChar = std::clamp(Last->AsInteger(), 0, 255);

  auto* Descriptor = PDFCast<TPDFDictionary>(FFontDict->FindValueByKeyName("FontDescriptor", true));
  // A Type1 font with no descriptor and a standard name takes built-in WinAnsi widths and metrics
  // for 24..255, overriding /FirstChar and /LastChar. A /Widths array read below still replaces
  // those widths.
  if (Descriptor == nullptr && Subtype == "Type1") {
    if (const int Standard = StandardFontOfName(FFontName); Standard != 0) {
      FirstChar = kLatinFirstChar;
      LastChar = kLatinLastChar;
      Widths = FillStandardFontWidths(static_cast<uint8_t>(TLatinEncoding::leWinAnsi), Standard);
      const TStandardFontMetrics* Row = StandardFontMetrics(Standard);
      FBound = {Row->Left, Row->Top, Row->Right, Row->Bottom};
      FAscent = Row->Ascent;
      FDescent = Row->Descent;
      FFontType = TPDFFontType::ftStandard;
    }
  }
  // Only a font not yet classified gets its kind from the subtype. The CID kinds also require the
  // Type0 parent.
  if (FFontType == TPDFFontType::ftUnknown) {
    if (Subtype == "Type1") FFontType = TPDFFontType::ftType1;
    if (Subtype == "TrueType") FFontType = TPDFFontType::ftTrueTypeRef;
    if (Subtype == "Type3") FFontType = TPDFFontType::ftType3;
    if (Composite && Subtype == "CIDFontType0") FFontType = TPDFFontType::ftType1CID;
    if (Composite && Subtype == "CIDFontType2") FFontType = TPDFFontType::ftTrueTypeCID;
  }
  if (Descriptor != nullptr) {
    if (const TPDFNumeric* Ascent = NumberOf(Descriptor, "Ascent")) FAscent = Ascent->AsInteger();
    if (const TPDFNumeric* Descent = NumberOf(Descriptor, "Descent")) FDescent = Descent->AsInteger();
    // A zero ascent or descent is filled from the metrics row of the matching standard font, but
    // only when a row is returned.
    if (FAscent == 0 || FDescent == 0) {
      if (const TStandardFontMetrics* Row = StandardFontMetrics(StandardFontOfName(FFontName))) {
        if (FAscent == 0) FAscent = Row->Ascent;
        if (FDescent == 0) FDescent = Row->Descent;
      }
    }
    if (const auto* Family = PDFCast<TPDFString>(Descriptor->FindValueByKeyName("FontFamily", true)))
      FFontFamily = Family->AsString();
    // The descriptor's /FontBBox, when it can be read, replaces the one from the font dictionary.
    ReadBox(Descriptor, FBound);
    // A TrueType font counts as embedded once its descriptor holds /FontFile2.
    if (FFontType == TPDFFontType::ftTrueTypeRef &&
        Descriptor->FindValueByKeyName("FontFile2", false) != nullptr)
      FFontType = TPDFFontType::ftTrueTypeEmbed;
  }

  if (const auto* Listed = PDFCast<TPDFArray>(FFontDict->FindValueByKeyName("Widths", true));
      Listed != nullptr && LastChar >= FirstChar) {
    // Sized to FirstChar..LastChar. Codes with no item, or with a non-number, stay 0, and extra
    // items are ignored.
    Widths.assign(static_cast<size_t>(LastChar - FirstChar + 1), 0);
    for (int i = 0; i < Listed->Count() && i < static_cast<int>(Widths.size()); ++i) {
      if (const auto* Width = PDFCast<TPDFNumeric>(Listed->GetItem(i)))
        Widths[static_cast<size_t>(i)] = Width->AsInteger();
    }
  }

  // A CID font's /W: Widths[i] is the width of CID FirstChar + i.
  const auto* W = PDFCast<TPDFArray>(FFontDict->FindValueByKeyName("W", true));
  // When at least one width is read, FirstChar, LastChar and Widths are recomputed from the CIDs,
  // replacing any earlier range.
  if ((FFontType == TPDFFontType::ftType1CID || FFontType == TPDFFontType::ftTrueTypeCID) && W != nullptr &&
      W->Count() >= 2) {
    std::vector<std::pair<int, int>> CIDWidths;
    const auto& Items = W->Items();
    // /W takes two forms: c [w1 w2 ...] and c_first c_last w. For example, [1 [500 600] 10 12 700]
    // gives CID 1=500, 2=600 and 10..12=700.
    for (size_t i = 0; i + 1 < Items.size();) {
      const auto* Start = PDFCast<TPDFNumeric>(Items[i]);
      // A malformed start ends parsing, and the widths already collected are kept.
      if (Start == nullptr || Start->AsInteger() < 0 || Start->AsInteger() > kMaxCID) break;
      const int From = Start->AsInteger();
      if (const auto* Run = PDFCast<TPDFArray>(Items[i + 1])) {
        // A non-numeric item in a run counts as width 0.
        for (int k = 0; k < Run->Count() && From + k <= kMaxCID; ++k) {
          const auto* Width = PDFCast<TPDFNumeric>(Run->GetItem(k));
          CIDWidths.push_back({From + k, Width == nullptr ? 0 : Width->AsInteger()});
        }
        i += 2;
      } else if (const auto* End = PDFCast<TPDFNumeric>(Items[i + 1]);
                 End != nullptr && i + 2 < Items.size()) {
        const auto* Width = PDFCast<TPDFNumeric>(Items[i + 2]);
        if (Width == nullptr) break;
        // A range whose c_last is below c_first adds nothing.
        for (int Code = From; Code <= std::min(End->AsInteger(), kMaxCID); ++Code)
          CIDWidths.push_back({Code, Width->AsInteger()});
        i += 3;
      } else {
        break;
      }
    }
    if (!CIDWidths.empty()) {
      // Widths covers the lowest to the highest CID given. CIDs in gaps keep width 0, such as 3..9
      // in the example above, and a CID listed twice keeps its last width.
      const auto [Lowest, Highest] = std::minmax_element(
          CIDWidths.begin(), CIDWidths.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
      FirstChar = Lowest->first;
      LastChar = Highest->first;
      Widths.assign(static_cast<size_t>(LastChar - FirstChar + 1), 0);
      for (const auto& [Code, Width] : CIDWidths) Widths[static_cast<size_t>(Code - FirstChar)] = Width;
    }
  }
}

bool TPDFFont::SaveToFile(const WideString& FileName) const {
  if (FFontDict == nullptr) return false;
  const std::string Subtype = NameOf(FFontDict, "Subtype");
  const auto* Descriptor = PDFCast<TPDFDictionary>(FFontDict->FindValueByKeyName("FontDescriptor", true));
  // Only /TrueType (FontFile2) and /Type1 (FontFile) files are written; every other subtype
  // returns false.
  const char* FileKey = Subtype == "TrueType" ? "FontFile2" : Subtype == "Type1" ? "FontFile" : nullptr;
  if (Descriptor == nullptr || FileKey == nullptr) return false;
  const auto* File = PDFCast<TPDFStream>(Descriptor->FindValueByKeyName(FileKey, true));
  if (File == nullptr) return false;
  try {
    // Written aside and put in place whole: a failed write leaves no part of a file behind.
    TZentaPDFStagedOutput Output(FileName);
    // Writes the stream's decoded bytes.
    Output.Stream().WriteString(File->GetDecodedStream());
    Output.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

std::string TPDFFont::GetSubsetString(std::u16string_view Input) const {
  // Only Type 3 subsets use codes of their own; every other kind converts through the ANSI code
  // page.
  if (FFontType != TPDFFontType::ftSubset) return AnsiFromWide(Input);
  // Holds the glyph name of each code 0..255 from /Encoding /Differences; codes that are not named
  // stay empty.
  std::array<std::string, 256> Names;
  const auto* Encoding = FFontDict == nullptr
                             ? nullptr
                             : PDFCast<TPDFDictionary>(FFontDict->FindValueByKeyName("Encoding", true));
  const auto* Differences =
      Encoding == nullptr ? nullptr : PDFCast<TPDFArray>(Encoding->FindValueByKeyName("Differences", true));
  if (Differences != nullptr) {
    // Same walk as BuildEncodingCMap: numbers set the code, and names take it and advance it.
    // Out-of-range codes are skipped but still counted.
    int64_t Code = 0;
    for (const TPDFObject* Item : Differences->Items()) {
      if (const auto* Number = PDFCast<TPDFNumeric>(Item)) {
        Code = Number->AsInteger();
      } else if (const auto* Name = PDFCast<TPDFName>(Item)) {
        if (Code >= 0 && Code <= 255) Names[static_cast<size_t>(Code)] = Name->Name();
        ++Code;
      }
    }
  }
  std::string Codes;
  for (char16_t Character : Input) {
    // Each UTF-16 unit is looked up by its glyph name, and the first code with that name is
    // written. Units with no code are left out.
    const std::string Name = Type3GlyphName(Character);
    const auto Found = std::find(Names.begin(), Names.end(), Name);
    if (Found != Names.end()) Codes += static_cast<char>(Found - Names.begin());
  }
  return Codes;
}

}  // namespace zenta
