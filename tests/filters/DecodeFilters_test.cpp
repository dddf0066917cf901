/*
 * Tests the stream decode filters in two layers: the single-filter call that maps a filter name
 * and optional parameters to decoded bytes, and the chain decoder run both whole and in bounded
 * pieces. Inputs come from the test support encoders and zlib, so each expected output is known
 * before decoding. The chain test runs every case under a temporary decode ceiling and requires
 * the pieces, at every piece size, to join to exactly the bytes of the whole decode.
 */
#include "engine/filters/DecodeFilters.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <optional>
#include <vector>

#include "engine/filters/FlateCodec.h"
#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

using codectest::EncodeASCII85;
using codectest::EncodeHex;
using codectest::EncodeLZWLiterals;
using codectest::SampleBytes;
using codectest::ZlibCompress;

// Only full names plus the short forms Fl and A85 are decoded; any other name, including a
// differently cased one, returns its input untouched.
TEST(ApplyDecodeFilterTest, FilterNames) {
  const std::string text = "Stream text (with) some <bytes> ~> and more";
  const std::string flate = DeflateString(text);
  // 256 and 257 are the LZW clear and end-of-data codes framing three literal codes; true packs
  // them with early change.
  const std::string lzw = codectest::PackLZWCodes({256, 'H', 'i', '!', 257}, true);
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"FlateDecode", flate, text},
      {"Fl", flate, text},
      {"ASCII85Decode", "87cURDZ~>", "Hello"},
      {"A85", "87cURDZ~>", "Hello"},
      {"ASCIIHexDecode", "48656C6C6F>", "Hello"},
      {"ASCIIHexDecode", "4", "\x40"},
      {"ASCIIHexDecode", "48 65 6c>\n4C 6F", "Hel"},  // nothing after the end marker
      {"LZWDecode", lzw, "Hi!"},
      // Passed through unchanged: short names other than Fl and A85, image and other filters.
      {"AHx", "48656C6C6F>", "48656C6C6F>"},
      {"LZW", lzw, lzw},
      {"RL", "abc", "abc"},
      {"CCF", "abc", "abc"},
      {"DCT", "abc", "abc"},
      {"DCTDecode", "\xFF\xD8\xFF", "\xFF\xD8\xFF"},
      {"RunLengthDecode",
       "\x02"
       "abc\x80",
       "\x02"
       "abc\x80"},
      {"Crypt", flate, flate},
      {"flatedecode", flate, flate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null parameter pointer means defaults: no predictor and early change on.
    EXPECT_EQ(ApplyDecodeFilter(c.name, nullptr, c.input), c.expected);
  }
}

TEST(ApplyDecodeFilterTest, ChainOfASCII85ThenFlate) {
  const std::string text = codectest::SampleBytes(5000, 4);
  // Stored as ASCII85 over Flate, so decoding applies the filters in the reverse order: ASCII85
  // first, then Flate.
  const std::string stored = codectest::EncodeASCII85(DeflateString(text));
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", nullptr, ApplyDecodeFilter("ASCII85Decode", nullptr, stored)),
            text);
}

// Each stored row starts with PNG tag 2 (Up). Row one adds to zeros and gives 1 2 3 4 5; row two
// adds 1 to each and gives 2 3 4 5 6.
TEST(ApplyDecodeFilterTest, FlateParameters) {
  // Columns 5 with PNG Up rows: rows of 6 bytes come out as 5.
  const std::string rows =
      std::string("\x02\x01\x02\x03\x04\x05", 6) + std::string("\x02\x01\x01\x01\x01\x01", 6);
  const std::string stored = DeflateString(rows);
  TPDFFilterParams parms;
  parms.Predictor = 12;
  parms.Columns = 5;
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored),
            std::string("\x01\x02\x03\x04\x05\x02\x03\x04\x05\x06", 10));
  // Below the PNG values no tag byte is read, so all 12 inflated bytes come back.
  parms.Predictor = 1;  // no predictor: the rows stay as stored
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored), rows);
  parms.Predictor = 12;
  // Row sizes that cannot be computed leave the inflated bytes unpredicted instead of failing the
  // decode.
  parms.Columns = INT_MAX;
  parms.Colors = INT_MAX;
  parms.BitsPerComponent = INT_MAX;
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored), rows);
  parms.Columns = -1;
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored), rows);
}

// Starting at 258, each literal after the first adds a table entry, so 300 literals push the next
// code past 511 and 512, where the two layouts switch to 10-bit codes at different points.
TEST(ApplyDecodeFilterTest, LZWEarlyChangeAndPredictor) {
  // 300 literals run past the first width change, which tells the two code layouts apart.
  std::vector<unsigned> codes = {256};
  std::string text;
  for (unsigned k = 0; k < 300; ++k) {
    codes.push_back(k % 251);
    text.push_back(static_cast<char>(k % 251));
  }
  codes.push_back(257);
  const std::string early = codectest::PackLZWCodes(codes, true);
  const std::string late = codectest::PackLZWCodes(codes, false);
  TPDFFilterParams parms;
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", nullptr, early), text);
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, early), text);
  parms.EarlyChange = 0;
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, late), text);
  // Reading early-packed codes with late widths goes wrong after the switch, which proves the
  // parameter is honoured.
  EXPECT_NE(ApplyDecodeFilter("LZWDecode", &parms, early), text);
  parms.EarlyChange = 2;  // only 1 means early
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, late), text);

  parms.EarlyChange = 1;
  // TIFF predictor with two colours: each byte adds the byte one pixel earlier, so 1 2 3 4 becomes
  // 1 2, then 3+1 and 4+2.
  parms.Predictor = 2;
  parms.Colors = 2;
  parms.Columns = 2;
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, codectest::PackLZWCodes({256, 1, 2, 3, 4, 257}, true)),
            std::string("\x01\x02\x04\x06", 4));
}

// A step with no parameters, the form filters take when the stream gives none.
TPDFFilterStep Step(const char* Name) { return {Name, std::nullopt}; }

// EarlyChange defaults to 1 so callers building predictor steps keep the default LZW layout.
TPDFFilterStep Step(const char* Name, int Predictor, int Colors, int Columns, int EarlyChange = 1) {
  TPDFFilterParams parms;
  parms.Predictor = Predictor;
  parms.Colors = Colors;
  parms.Columns = Columns;
  parms.EarlyChange = EarlyChange;
  return {Name, parms};
}

std::vector<std::string> Rows(std::size_t Count, std::size_t Length) {
  std::vector<std::string> rows;
  // The seed differs per row, so neighbouring rows differ and the Up, Average and Paeth predictors
  // have real work to do.
  for (std::size_t i = 0; i < Count; ++i) rows.push_back(SampleBytes(Length, 40 + static_cast<uint32_t>(i)));
  return rows;
}

std::string Joined(const std::vector<std::string>& Rows) {
  std::string out;
  for (const std::string& row : Rows) out += row;
  return out;
}

// The ceiling the chain cases run under: above every decoded text, below every bomb.
constexpr std::size_t kCeiling = 50000;

// One chain case: the filter steps in decoding order, the stored data, and what decoding must
// give.
struct ChainCase {
  const char* what;
  std::vector<TPDFFilterStep> chain;
  std::string data;
  std::string expected;  // what the whole decode gives (a beginning of it when prefix)
  // False when the data is damaged, a filter is left undecoded or the ceiling cut the output.
  bool whole;            // what reading it in pieces reports
  // When set, the whole decode only has to begin with expected, for cut inputs whose tail decodes
  // to unknown bytes.
  bool prefix = false;
};

// Chains of every filter, each one also behind another so that its input comes cut at every piece
// size; damaged data, filters that are not decoded, and data over the ceiling at either end of a
// chain. The data is made by encoders of the tests' own (and zlib's).
std::vector<ChainCase> ChainCases() {
  const std::string text = SampleBytes(20000, 3);
  const std::string content = [] {
    std::string out;
    // Repeated operators give text that compresses well, ending at the first line that reaches
    // 20000 bytes.
    for (int i = 0; out.size() < 20000; ++i) out += "q 1 0 0 1 " + std::to_string(i) + " 0 cm /Im1 Do Q\n";
    return out;
  }();
  // 60 rows of 99 bytes; encoding adds a tag byte to each, making 100-byte stored rows.
  const std::vector<std::string> rgbRows = Rows(60, 99);  // 33 pixels of 3 colours
  std::vector<int> pngTypes;
  // Tags 0 to 4 in turn, so every PNG row filter type appears.
  for (int i = 0; i < 60; ++i) pngTypes.push_back(i % 5);
  const std::string pngRows = codectest::PNGEncode(rgbRows, pngTypes, 3);
  const std::vector<std::string> twoColourRows = Rows(40, 100);  // 50 pixels of 2 colours
  const std::string a85 = EncodeASCII85(text);
  // Two bytes over the ceiling, so LZW output must be cut even though the data is valid.
  const std::string noise = SampleBytes(2, 9) + std::string(kCeiling, '\0');
  std::string randomBytes(120000, '\0');
  uint32_t state = 7;
  // A linear congruential generator seeded with 7 gives the same incompressible bytes on every
  // run.
  for (char& c : randomBytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 23);

  std::vector<ChainCase> cases = {
      {"no filter", {}, text, text, true},
      {"Flate", {Step("FlateDecode")}, ZlibCompress(text), text, true},
      {"Flate twice", {Step("FlateDecode"), Step("Fl")}, ZlibCompress(ZlibCompress(content)), content, true},
      {"ASCII85 then Flate",
       {Step("A85"), Step("FlateDecode")},
       EncodeASCII85(ZlibCompress(text)),
       text,
       true},
      {"Flate then ASCII85", {Step("FlateDecode"), Step("ASCII85Decode")}, ZlibCompress(a85), text, true},
      {"ASCII85 twice", {Step("A85"), Step("A85")}, EncodeASCII85(a85), text, true},
      {"Flate, hex, ASCII85",
       {Step("FlateDecode"), Step("ASCIIHexDecode"), Step("ASCII85Decode")},
       ZlibCompress(EncodeHex(EncodeASCII85(text.substr(0, 8000))) + "junk after the end"),
       text.substr(0, 8000),
       true},
      {"hex then LZW",
       {Step("ASCIIHexDecode"), Step("LZWDecode")},
       EncodeHex(EncodeLZWLiterals(text, true)),
       text,
       true},
      {"Flate then LZW without early change",
       {Step("FlateDecode"), Step("LZWDecode", 1, 1, 1, 0)},
       ZlibCompress(EncodeLZWLiterals(content, false)),
       content,
       true},
      {"Flate with PNG rows", {Step("FlateDecode", 12, 3, 33)}, ZlibCompress(pngRows), Joined(rgbRows), true},
      {"hex then Flate with PNG rows",
       {Step("ASCIIHexDecode"), Step("FlateDecode", 15, 3, 33)},
       EncodeHex(ZlibCompress(pngRows)),
       Joined(rgbRows),
       true},
      {"Flate then LZW with TIFF rows",
       {Step("FlateDecode"), Step("LZWDecode", 2, 2, 50)},
       ZlibCompress(EncodeLZWLiterals(codectest::TIFFEncode8(twoColourRows, 2), true)),
       Joined(twoColourRows),
       true},
      {"empty data", {Step("FlateDecode"), Step("FlateDecode")}, "", "", true},
      // Damaged or not decoded: the pieces still give the whole decode's bytes.
      {"PNG rows ending in a partial row",
       {Step("FlateDecode", 12, 3, 33)},
       ZlibCompress(pngRows + "\x01\x02\x03"),
       Joined(rgbRows),
       false},
      {"Flate twice, the inner stream cut",
       {Step("FlateDecode"), Step("FlateDecode")},
       ZlibCompress(ZlibCompress(content).substr(0, 800)),
       content.substr(0, 1000),
       false,
       true},
      {"Flate without its last block",
       {Step("FlateDecode")},
       codectest::UnfinishedZlibStream(text) + "\xFF\xFF",
       text,
       false},
      {"not zlib", {Step("FlateDecode"), Step("FlateDecode")}, ZlibCompress("not zlib"), "", false},
      {"ASCII85 without its end",
       {Step("FlateDecode"), Step("A85")},
       ZlibCompress(a85.substr(0, a85.size() - 2)),
       "",
       false},
      {"ASCII85 without its end, first", {Step("A85"), Step("FlateDecode")}, "87cURDZ", "", false},
      {"LZW without its end code",
       {Step("LZWDecode")},
       EncodeLZWLiterals(text, true).substr(0, 2000),
       text.substr(0, 1000),
       false,
       true},
      {"a filter not decoded",
       {Step("FlateDecode"), Step("RunLengthDecode")},
       ZlibCompress(text),
       text,
       false},
      // Over the ceiling: the first kCeiling bytes.
      {"Flate twice over the ceiling",
       {Step("FlateDecode"), Step("FlateDecode")},
       ZlibCompress(ZlibCompress(std::string(8u << 20, 'q'))),
       std::string(kCeiling, 'q'),
       false},
      {"first of two Flate over the ceiling",
       {Step("FlateDecode"), Step("FlateDecode")},
       ZlibCompress(ZlibCompress(randomBytes, Z_NO_COMPRESSION)),
       randomBytes.substr(0, 1000),
       false,
       true},
      {"ASCII85 zeros over the ceiling",
       {Step("Fl"), Step("A85")},
       ZlibCompress(std::string(20000, 'z') + "~>"),
       std::string(kCeiling, '\0'),
       false},
      {"rows longer than the ceiling",
       {Step("FlateDecode", 12, 1, static_cast<int>(kCeiling))},
       ZlibCompress(std::string(3 * kCeiling, '\0')),
       "",
       false},
      {"LZW over the ceiling",
       {Step("LZWDecode")},
       EncodeLZWLiterals(noise, true),
       noise.substr(0, kCeiling),
       false},
  };
  return cases;
}

TEST(DecodeFilterChainTest, PiecesOfEverySizeJoinToTheWholeDecode) {
  // The ceiling holds only while this object lives, so it covers every case and every piece size
  // below.
  const codectest::ScopedDecodeLimit limit(kCeiling);
  std::vector<std::size_t> pieceSizes;
  for (std::size_t size = 1; size <= 40; ++size) pieceSizes.push_back(size);
  // Also multiples of the PNG rows' 100 bytes, so that whole rows meet whole rows at the cuts.
  for (const std::size_t size : {97, 100, 300, 4096, 65536, 1 << 20}) pieceSizes.push_back(size);
  for (const ChainCase& c : ChainCases()) {
    SCOPED_TRACE(c.what);
    // The whole decode is the reference that every piecewise run must reproduce byte for byte.
    const std::string whole = DecodeFilterChain(c.data, c.chain);
    EXPECT_TRUE(c.prefix ? whole.size() >= c.expected.size() && whole.starts_with(c.expected)
                         : whole == c.expected)
        << "the whole decode gives " << whole.size() << " bytes, not the " << c.expected.size()
        << " expected";
    // Even a bomb stays within the ceiling, at the end of the chain as well as inside it.
    EXPECT_LE(whole.size(), kCeiling);
    for (const std::size_t size : pieceSizes) {
      std::string joined;
      std::size_t largest = 0;
      bool emptyPiece = false;
      // The callback receives each decoded piece in order; the return value reports whether the
      // chain decoded completely.
      const bool complete = DecodeFilterChainInPieces(c.data, c.chain, size, [&](std::string_view Piece) {
        largest = std::max(largest, Piece.size());
        emptyPiece = emptyPiece || Piece.empty();
        joined += Piece;
      });
      // ASSERT stops this case at the first piece size that fails, so a single fault does not
      // repeat through every later size.
      ASSERT_TRUE(joined == whole) << "pieces of " << size << " join to " << joined.size() << " bytes, not "
                                   << whole.size();
      EXPECT_EQ(complete, c.whole) << "pieces of " << size;
      // No piece may exceed the requested size, and none may be empty, even at chain ends or where
      // filters meet.
      EXPECT_LE(largest, size);
      EXPECT_FALSE(emptyPiece);
    }
  }
}

}  // namespace
}  // namespace zenta
