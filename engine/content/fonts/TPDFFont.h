#pragma once
// One font resource of a document: the PDF objects that describe the font (made in the document's
// arena, which owns them) and the answers the content painter asks while drawing text: how wide a
// character is, which bytes stand for a text in the font's encoding and how pairs are kerned.
// A font is made empty and then filled by exactly one constructor of its kind (NewStandardFont,
// NewTrueTypeFont ...); before that every query answers 0 or empty.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/fonts/TOrlithPDFLibraryCMap.h"
#include "engine/content/fonts/TZentaPDFWidthLookup.h"

namespace zenta {

class IFontServices;
class TFontFace;
struct TEngineFontName;
class TPDFArray;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFStructure;
class TStream;
struct TPDFTTFontMetrics;

enum class TPDFFontType : uint8_t {
  ftUnknown = 0,
  ftStandard = 1,
  ftTrueTypeRef = 2,
  ftTrueTypeEmbed = 3,
  ftPackaged = 4,
  ftType1 = 5,
  ftSubset = 6,
  ftType3 = 7,
  ftType1CID = 8,
  ftTrueTypeCID = 9,
  ftCJK = 10
};

// The standard-font identifiers of the document and the API; FontIndex is the identifier + 1.
enum class TPDFStdFont : uint8_t {
  sfCourier = 0,
  sfCourierBold,
  sfCourierBoldOblique,
  sfCourierOblique,
  sfHelvetica,
  sfHelveticaBold,
  sfHelveticaBoldOblique,
  sfHelveticaOblique,
  sfTimesRoman,
  sfTimesBold,
  sfTimesItalic,
  sfTimesBoldItalic,
  sfSymbol,
  sfZapfDingbats
};

// The font bounding box in 1/1000 em: Left = llx, Top = ury, Right = urx, Bottom = lly.
struct TPDFFontBox {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// Match = first code x 65536 + second code; Adjust = how far the second glyph moves back towards
// the first, in 1/1000 em, as a TJ number moves it.
struct TPDFKernPair {
  uint32_t Match = 0;
  int32_t Adjust = 0;
};

// The flags of a font descriptor.
struct TPDFFontFlags {
  bool Fixed = false;
  bool Serif = false;
  bool Symbolic = false;
  bool Script = false;
  bool Italic = false;
  bool AllCap = false;
  bool SmallCap = false;
  bool ForceBold = false;
};

class TPDFFont {
 public:
  // The font's objects are made in AStructure; AName is its resource name.
  TPDFFont(TPDFStructure& AStructure, std::string AName);
  ~TPDFFont();
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // One of the fourteen standard fonts (FontIndex 1..14 as TPDFStdFont + 1); never embedded.
  void NewStandardFont(const std::string& BaseFont, int FontIndex);

  // A simple (one-byte) TrueType font of the installed face BaseFont names ("Family [Bold]
  // {1251}"), widths for its code page. False when embedding is asked and refused (the licence
  // without Force, or no TrueType font data) or when no face is installed at all; nothing but
  // FFontName is set then.
  bool NewTrueTypeFont(const std::string& BaseFont, bool Embed, bool Force, bool LoadKernPairs);
  bool NewTrueTypeFont(const std::string& BaseFont, bool Embed, bool Force, bool LoadKernPairs,
                       IFontServices& Services);
  // A simple TrueType font embedding the font file read from Source's start (a collection's
  // first face), WinAnsi codes, named by the face's PostScript name (else by FName), kerning
  // loaded. False for data that is no TrueType font with its outlines, or whose licence forbids
  // embedding; no object is made then.
  bool NewTrueTypeFontFromStream(TStream& Source);

  // A composite font (Type0, Identity-H) embedding the subset of a face that holds the
  // characters of SubsetChars. TrueType outlines give a /CIDFontType2 writing each character as
  // its UTF-16 code unit (a character beyond the basic plane as a free code of the surrogate
  // range); CFF outlines give a /CIDFontType0 with the subset's CFF program as /FontFile3, writing
  // each character as the CID of its glyph (the glyph id in a name-keyed program).
  // FontName is "Family" with an optional style suffix; a code-page part is not looked for in the
  // face's name. The face is the first that holds every character (else the most); characters it
  // lacks stay out of the encoding. The font's name is a subset tag and the face's PostScript
  // name ("ABCDEF+DejaVuSans-Bold"). Options is not used. False when no sfnt face or no subset
  // can be had; no object is made then.
  bool NewSubsettedTrueTypeFont(const std::string& FontName, std::u16string_view SubsetChars, int Options);
  bool NewSubsettedTrueTypeFont(const std::string& FontName, std::u16string_view SubsetChars, int Options,
                                IFontServices& Services);

  // A predefined CJK font (CJKFontID 1..16: HeiseiKakuGo-W5, HYGoThic-Medium, HYSMyeongJo-Medium,
  // HYSMyeongJoStd-Medium, each plain, bold, bold italic and italic): a Type0 font the viewer
  // supplies, never embedded. False for any other identifier; no object is made then.
  bool NewCJKFont(int CJKFontID);
  // A composite font embedding a whole OpenType font with CFF outlines (read from Source's
  // start): Identity-H over a /CIDFontType0; each character is written as the CID of its glyph
  // (its glyph id in a name-keyed program). False when the font has no readable CFF program.
  bool NewOpenTypeFont(TStream& Source);

  // A simple Type 1 font embedding the font program FileName (PFB, PFA or .t1) whole as /FontFile,
  // measured by the AFM file beside it (Type1Face.h tells which codes it serves: WinAnsi, or the
  // built-in codes of a symbolic font). False for a missing, bad or truncated program or AFM, or
  // an AFM of another font; no object is made then.
  bool NewType1Font(const WideString& FileName);

  // A Type 3 font whose glyphs are the TrueType outlines of the face FontName names ("Family"
  // with an optional style suffix), one free one-byte code per character of SubsetChars (its own
  // code page code when free, else the highest free code; a character without a free code is
  // left out). Glyph space is 1/1000 em: Scaled gives the font matrix 0.001, else the identity.
  // CharSet is not used. False when no face with TrueType outlines can be had; no object then.
  bool NewSubsettedFont(const std::string& FontName, int CharSet, std::u16string_view SubsetChars,
                        bool Scaled);
  bool NewSubsettedFont(const std::string& FontName, std::u16string_view SubsetChars, bool Scaled,
                        IFontServices& Services);
  // Fills the font from a font dictionary of a loaded document (a Type0 through its first
  // descendant): kind, name, box, metrics, widths (/Widths or /W) and the encoding map (/Encoding,
  // or a Type0's ToUnicode map turned round). Codes are bounded to 0..255 and CIDs to 0..65535.
  // A reference that leads to no dictionary leaves the font empty.
  void PopulateFromIndRef(TPDFIndRef* IndRef);
  // Writes the decoded embedded font file of a /TrueType (FontFile2) or /Type1 (FontFile) font;
  // written aside and put in place whole. False for other fonts or when it cannot be written.
  bool SaveToFile(const WideString& FileName) const;
  // Text as the one-byte codes of a Type 3 subset (characters it lacks are left out); for other
  // fonts the text in the ANSI code page.
  std::string GetSubsetString(std::u16string_view Input) const;

  // Advance width in 1/1000 em of the UTF-16 code unit AChar (U+00A0 as the space), or of a
  // character beyond the basic plane given whole; 0 for a character the font does not hold (1000
  // in a CJK font without a width for it).
  int CharWidth(int AChar) const;
  // True when the encoding holds the unit (always for a two-byte identity encoding).
  bool CharacterExists(char16_t C) const;
  // Text without the characters the encoding does not hold; U+00A0 is always kept.
  std::u16string FixWideText(std::u16string_view Text) const;
  // The 8-bit counterpart of FixWideText.
  std::string FixText(std::string_view Text) const;
  // The bytes that stand for Text in the font's encoding. A unit the encoding does not hold takes
  // the space's code when the encoding holds the space, else it is dropped.
  std::string GetCharacterCodes(std::u16string_view Text) const;
  // True when every character is written as two bytes, high byte first (Type0 and CJK fonts):
  // PDF applies no word spacing to such codes.
  bool WritesTwoByteCodes() const;

  // The kerning of the pair of codes (C1, C2); 0 when none.
  int GetKernAmount(char16_t C1, char16_t C2) const;
  void SetKernAmount(char16_t C1, char16_t C2, int Amount);
  bool HasKernData() const { return !KernPairs.empty(); }

  // Changes the width of a code FirstChar..LastChar, in the font dictionary's /Widths as well;
  // other codes are left alone.
  void SetCharWidth(int AChar, int NewWidth);
  // /Flags of the font descriptor; nothing for a font without one.
  void SetFlags(const TPDFFontFlags& Flags);
  void SetName(const std::string& Name);
  // A new /Encoding name and the encoding map it gives; the widths stay as they are.
  void SetEncoding(const std::string& EncodingName);
  std::string GetEncoding() const { return {}; }
  // Bytes of an embedded TrueType font file as stored; 0 without one.
  int FontSize() const;

  // Replaces the encoding map by the one of a simple font with the base encoding EncodingName
  // ("MacRomanEncoding", else WinAnsi) changed by a /Differences array (may be nil).
  void BuildEncodingCMap(std::string_view EncodingName, const TPDFObject* Differences);
  // Replaces the encoding map by one taking each unit 0..255 to the byte of the same value.
  void BuildIdentityEncodingCMap();

  TOrlithPDFLibraryCMap& EncodingCMap() { return *FEncodingCMap; }
  const TOrlithPDFLibraryCMap& EncodingCMap() const { return *FEncodingCMap; }
  TZentaPDFWidthLookup& WidthLookup() { return FWidthLookup; }
  TPDFStructure& Structure() const { return FStructure; }
  TPDFDictionary* FontDict() const { return FFontDict; }
  TPDFIndRef* IndRef() const { return FIndRef; }

  // Identity that outlives no font: a number never given to another font in this run; Find answers
  // the live font that carries it, or nil once that font is gone.
  uint64_t Identity() const { return FIdentity; }
  static TPDFFont* FindByIdentity(uint64_t Identity);

  bool FCompress = false;
  std::string FName;  // resource name
  std::string FFontName;
  std::string FFontFamily;
  TPDFFontType FFontType = TPDFFontType::ftUnknown;
  std::string FCIDWidths;   // 513-byte width blocks of a CJK font
  std::vector<int> Widths;  // Widths[i] is the width of code FirstChar + i
  int FirstChar = 0;
  int LastChar = -1;
  int FAscent = 0;
  int FDescent = 0;
  TPDFFontBox FBound;
  std::vector<TPDFKernPair> KernPairs;

 protected:
  // A font descriptor of a face's metrics named Name (not registered); sets FBound, FAscent and
  // FDescent.
  TPDFDictionary* NewFontDescriptor(const std::string& Name, const TPDFTTFontMetrics& Metrics);
  // The objects of a simple TrueType font of Face, the code page and style of Name, named
  // PDFName, embedding FontData when there is some.
  void MakeTrueTypeFont(const TFontFace& Face, const TEngineFontName& Name, const std::string& PDFName,
                        std::optional<std::string> FontData, bool LoadKernPairs);
  // Registers Obj as a new indirect object through the arena's event; the reference to it.
  TPDFIndRef* RegisterObject(TPDFObject* Obj);
  int FindKernPair(char16_t C1, char16_t C2) const;
  // One kept character of a composite font: the code written for it and its width.
  struct TSubsetCharacter {
    uint16_t Code;
    char32_t Character;
    int Width;
  };
  // The objects of a composite font over the kept characters: Type0, ToUnicode, CID font,
  // descriptor and the font program (CFF as /FontFile3, else TrueType as /FontFile2 with the
  // CIDToGIDMap); fills the encoding map and the widths of the codes.
  void MakeCompositeFont(std::vector<TSubsetCharacter> Characters, const TPDFTTFontMetrics& Metrics,
                         std::string FontProgram, bool CFFProgram, std::string CIDToGID);

  TPDFStructure& FStructure;
  TPDFIndRef* FIndRef = nullptr;
  TPDFDictionary* FFontDict = nullptr;
  std::unique_ptr<TOrlithPDFLibraryCMap> FEncodingCMap;
  TZentaPDFWidthLookup FWidthLookup;

 private:
  uint64_t FIdentity;
};

// The widths of the codes 24..255 in a Latin standard font (FontIndex 1..12; 13 and 14 give the
// Symbol and ZapfDingbats widths of 32..254), by one code column of the Latin glyph table.
std::vector<int> FillStandardFontWidths(uint8_t Encoding, int FontIndex);
// The ToUnicode map text of a simple font's /Differences array: each named code to the
// character of its glyph name.
std::string ToUnicodeCMapOfDifferences(const TPDFArray& Differences);
// The width blocks of the predefined CJK fonts: per high byte 00, 20, 03, 01, FB and FF, that
// byte and the widths of its 256 characters (two bytes each, high byte first; 0 for a full em).
std::string CJKWidthBlocks();
// The glyph name of a character in a Type 3 subset: "ZentaPDF" and its four hex digits.
std::string Type3GlyphName(char16_t Character);
// A subset tag: six random capitals and "+".
std::string NewSubsetTag();
// The 223 widths of the codes 32..254: Symbol for FontIndex 13, ZapfDingbats for 14, else zeros.
std::vector<int> FillSymbolFontWidths(int FontIndex);

}  // namespace zenta
