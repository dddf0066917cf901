#pragma once
// One font resource of a document, as far as drawing needs it: its resource name, its kind, its
// metrics, the widths of its codes, the codes that stand for a text and its kerning pairs. The
// constructors of the font kinds (standard, TrueType, subset, loaded) fill these members; the
// content painter only reads them.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zenta {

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

class TPDFFont {
 public:
  explicit TPDFFont(std::string AName);
  ~TPDFFont();
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // Advance width in 1/1000 em of the UTF-16 code unit AChar (U+00A0 as the space); 0 for a
  // character the font does not hold (1000 in a CJK font without a width for it).
  int CharWidth(int AChar) const;
  // The bytes that stand for Text in the font's encoding. A unit the encoding does not hold takes
  // the space's code when the encoding holds the space, else it is dropped.
  std::string GetCharacterCodes(std::u16string_view Text) const;
  // The kerning of the pair (C1, C2), looked up by their low bytes; 0 when none.
  int GetKernAmount(char16_t C1, char16_t C2) const;
  void SetKernAmount(char16_t C1, char16_t C2, int Amount);
  bool HasKernData() const { return !KernPairs.empty(); }
  // True when every character is written as two bytes, high byte first (CJK fonts and the subset
  // Type0 fonts): PDF applies no word spacing to such codes.
  bool WritesTwoByteCodes() const { return FFontType == TPDFFontType::ftCJK || FCodeBytes == 2; }

  // Encoding of a simple font: the one-byte code of a UTF-16 code unit. A later mapping for the
  // same unit does not replace the first.
  void MapCharacter(char16_t Unit, uint8_t Code);
  // Every unit is written as its own two bytes (an identity map).
  void UseTwoByteIdentity() { FCodeBytes = 2; }
  // Widths[i] is the width of code FirstChar + i.
  void SetWidths(int AFirstChar, std::vector<int> AWidths);
  // Identity that outlives no font: a number never given to another font in this run; Find answers
  // the live font that carries it, or nil once that font is gone.
  uint64_t Identity() const { return FIdentity; }
  static TPDFFont* FindByIdentity(uint64_t Identity);

  std::string FName;  // resource name
  std::string FFontName;
  TPDFFontType FFontType = TPDFFontType::ftUnknown;
  std::string FCIDWidths;  // 513-byte width blocks of a CJK font
  std::vector<int> Widths;
  int FirstChar = 0;
  int LastChar = -1;
  int FAscent = 0;
  int FDescent = 0;
  TPDFFontBox FBound;
  std::vector<TPDFKernPair> KernPairs;

 private:
  int FindKernPair(char16_t C1, char16_t C2) const;
  int CodeOf(char16_t Unit) const;  // -1 when unmapped and no space fallback

  std::unordered_map<char16_t, uint8_t> FEncoding;  // unit -> one-byte code
  int FCodeBytes = 1;
  uint64_t FIdentity;
};

}  // namespace zenta
