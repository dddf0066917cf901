// Glyph names (post) of the TrueType table reader.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/content/fonts/SfntByteReader.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"

namespace zenta {

namespace {

// The standard Macintosh glyph order of the 'post' table.
constexpr std::array<std::string_view, 258> kStandardGlyphNames = {
    ".notdef",
    ".null",
    "nonmarkingreturn",
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute",
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute",
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde",
    "aring",
    "ccedilla",
    "eacute",
    "egrave",
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave",
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute",
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde",
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis",
    "dagger",
    "degree",
    "cent",
    "sterling",
    "section",
    "bullet",
    "paragraph",
    "germandbls",
    "registered",
    "copyright",
    "trademark",
    "acute",
    "dieresis",
    "notequal",
    "AE",
    "Oslash",
    "infinity",
    "plusminus",
    "lessequal",
    "greaterequal",
    "yen",
    "mu",
    "partialdiff",
    "summation",
    "product",
    "pi",
    "integral",
    "ordfeminine",
    "ordmasculine",
    "Omega",
    "ae",
    "oslash",
    "questiondown",
    "exclamdown",
    "logicalnot",
    "radical",
    "florin",
    "approxequal",
    "Delta",
    "guillemotleft",
    "guillemotright",
    "ellipsis",
    "nonbreakingspace",
    "Agrave",
    "Atilde",
    "Otilde",
    "OE",
    "oe",
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright",
    "quoteleft",
    "quoteright",
    "divide",
    "lozenge",
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase",
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute",
    "Edieresis",
    "Egrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex",
    "apple",
    "Ograve",
    "Uacute",
    "Ucircumflex",
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde",
    "macron",
    "breve",
    "dotaccent",
    "ring",
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron",
    "Lslash",
    "lslash",
    "Scaron",
    "scaron",
    "Zcaron",
    "zcaron",
    "brokenbar",
    "Eth",
    "eth",
    "Yacute",
    "yacute",
    "Thorn",
    "thorn",
    "minus",
    "multiply",
    "onesuperior",
    "twosuperior",
    "threesuperior",
    "onehalf",
    "onequarter",
    "threequarters",
    "franc",
    "Gbreve",
    "gbreve",
    "Idotaccent",
    "Scedilla",
    "scedilla",
    "Cacute",
    "cacute",
    "Ccaron",
    "ccaron",
    "dcroat",
};

// The versions are 16.16 fixed-point values, compared as the raw 32-bit word read from the table.
constexpr uint32_t kVersion1 = 0x00010000, kVersion2 = 0x00020000, kVersion25 = 0x00025000,
                   kVersion3 = 0x00030000;

}  // namespace

// Fills FpostTable from the 'post' table, giving each glyph below maxp's numGlyphs a name, so
// FmaxpTable must already be read. The glyph names come from the 258 standard names or from the
// table's own strings, depending on the version.
void TPDFTrueTypeParser::ReadPost() {
  const size_t glyphs = FmaxpTable.numGlyphs;
  auto& post = FpostTable;
  // Sized before any check, so a font with no 'post' table still gets one empty name per glyph,
  // and any glyph the table does not name stays empty.
  post.GlyphNames.assign(glyphs, {});
  auto table = TableReader("post");
  if (table.Size() == 0) return;
  const uint32_t version = table.U32();
  // Read as a signed 16.16 number, so 0x00010000 gives 1.0 and 0x00030000 gives 3.0.
  post.version = static_cast<int32_t>(version) / 65536.0;
  post.italicAngle = table.Fixed();
  post.underlinePosition = table.S16();
  post.underlineThickness = table.S16();
  post.isFixedPitch = table.U32();
  // Passes over the four 32-bit memory-usage fields, which the reader does not keep.
  table.Skip(16);

  if (version == kVersion1) {
    // Only the first min(numGlyphs, 258) glyphs get a standard name; in a 300-glyph font, glyphs
    // 258 to 299 stay empty.
    for (size_t i = 0; i < std::min(glyphs, kStandardGlyphNames.size()); ++i) {
      post.GlyphNames[i] = kStandardGlyphNames[i];
    }
  } else if (version == kVersion2) {
    // Indexes beyond the data or beyond numGlyphs are not read or ignored; names stop at the end.
    const size_t count = std::min<size_t>(table.U16(), table.Remaining() / 2);
    // Each glyph's two-byte index: below 258 it picks a standard name, otherwise it picks the
    // table's own string number index − 258.
    std::vector<uint16_t> indexes(count);
    for (auto& index : indexes) index = table.U16();
    // The number of own strings that must be read: the highest index used by a glyph below
    // numGlyphs, minus 257. For example, a highest index of 260 needs 3 strings.
    size_t ownNames = 0;
    for (size_t i = 0; i < std::min(count, glyphs); ++i) {
      if (indexes[i] >= kStandardGlyphNames.size()) {
        ownNames = std::max<size_t>(ownNames, indexes[i] - kStandardGlyphNames.size() + 1);
      }
    }
    std::vector<std::string_view> names;
    // Each own string is a length byte followed by that many bytes. Reading stops early at the end
    // of the data, so the last strings may be missing.
    while (names.size() < ownNames && !table.AtEnd()) {
      const uint8_t length = table.U8();
      // The view points into the table's bytes and is turned into a std::string only when it is
      // assigned to GlyphNames.
      names.push_back(table.Bytes(length));
    }
    for (size_t i = 0; i < std::min(count, glyphs); ++i) {
      const size_t index = indexes[i];
      if (index < kStandardGlyphNames.size()) {
        post.GlyphNames[i] = kStandardGlyphNames[index];
      } else if (index - kStandardGlyphNames.size() < names.size()) {
        post.GlyphNames[i] = names[index - kStandardGlyphNames.size()];
      }
    }
  } else if (version == kVersion25) {
    // Format 2.5 stores one signed byte per glyph, capped at numGlyphs: glyph i takes standard
    // name i + offset. For example, glyph 3 with offset −1 takes standard name 2.
    const size_t count = std::min<size_t>(table.U16(), glyphs);
    for (size_t i = 0; i < count && !table.AtEnd(); ++i) {
      const auto standard = static_cast<int64_t>(i) + table.S8();
      // Only results from 1 to 257 are used; 0, negative results and results above 257 leave the
      // name empty.
      if (standard >= 1 && standard <= 257)
        post.GlyphNames[i] = kStandardGlyphNames[static_cast<size_t>(standard)];
    }
  } else if (version == kVersion3) {
    // Version 3 names no glyphs, so the list is emptied rather than holding one empty name per
    // glyph. Any other unknown version keeps the empty names.
    post.GlyphNames.clear();
  }
}

}  // namespace zenta
