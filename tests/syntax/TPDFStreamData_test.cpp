// Stream data through the /Filter chain, new data replacing old encodings, and text strings.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/filters/FlateCodec.h"
#include "engine/io/TStream.h"
#include "engine/io/TZentaPDFStringList.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// A stream parsed from object text, with Data as its bytes.
TPDFStream* ParseStream(TPDFStructure& Arena, const std::string& DictText, std::string Data) {
  // The cast yields null when the text is not a dictionary, and EXPECT_NE only records that, so
  // the stream is still made; given null, NewStreamWithDict makes a fresh dictionary.
  auto* dict = PDFCast<TPDFDictionary>(Arena.Decode(DictText));
  EXPECT_NE(dict, nullptr);
  return Arena.NewStreamWithDict(std::move(Data), dict);
}

std::string ZlibCompress(const std::string& Plain) {
  // compressBound gives zlib's worst-case output size for this input; compress writes the real
  // size back into size, and the resize trims the buffer to it.
  uLongf size = compressBound(Plain.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Plain.data()),
           Plain.size());
  out.resize(size);
  return out;
}

// The ASCII85 form of Bytes (standard alphabet, no "z" shortcut), ended by "~>".
std::string ASCII85Encode(const std::string& Bytes) {
  std::string out;
  // Each group of up to four bytes is packed big-endian into one 32-bit value and written as five
  // base-85 digits. A last group of n bytes keeps only n + 1 digits, so one trailing byte gives
  // two characters.
  for (size_t i = 0; i < Bytes.size(); i += 4) {
    uint32_t value = 0;
    size_t n = std::min<size_t>(4, Bytes.size() - i);
    // Zeros shifted in for the missing bytes pad a short final group to four bytes.
    for (size_t k = 0; k < 4; ++k) value = value << 8 | (k < n ? static_cast<uint8_t>(Bytes[i + k]) : 0);
    char group[5];
    // Filling from index 4 down puts the most significant digit first.
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + value % 85);
      value /= 85;
    }
    out.append(group, n + 1);
  }
  return out + "~>";
}

TEST(TPDFStreamDataTest, FilterChainsAndParameters) {
  const std::string plain = "Hello, world. Hello, world. Hello, world.";
  // Rows of 5 bytes under PNG "Up" (type 2) prediction: each row stores its difference from the one above.
  const std::string rows =
      std::string("\x02\x01\x02\x03\x04\x05", 6) + std::string("\x02\x01\x01\x01\x01\x01", 6);
  const std::string unpredicted = std::string("\x01\x02\x03\x04\x05\x02\x03\x04\x05\x06", 10);
  struct Case {
    const char* dict;
    std::string data;
    std::string expected;
    bool whole = true;  // every filter decoded, as reading in pieces reports
  };
  // /DP is read like /DecodeParms. A /DecodeParms array pairs with the /Filter array by position,
  // with null for a filter that takes no parameters. A filter that is not decoded, like DCTDecode,
  // passes its bytes through unchanged.
  const Case cases[] = {
      {"<< /Filter [/ASCII85Decode /FlateDecode] >>", ASCII85Encode(ZlibCompress(plain)), plain},
      {"<< /Filter /DCTDecode >>", "\xFF\xD8 raw", "\xFF\xD8 raw", false},
      {"<< /Filter [/DCTDecode /FlateDecode] >>", ZlibCompress(plain), plain, false},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 5 >> >>", ZlibCompress(rows),
       unpredicted},
      {"<< /Filter /FlateDecode /DP << /Predictor 12 /Columns 5 >> >>", ZlibCompress(rows), unpredicted},
      {"<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>",
       [&] {
         // Hex digits for each compressed byte, high nibble first, then ">" to end the ASCIIHex
         // data.
         std::string hex;
         for (unsigned char c : ZlibCompress(rows)) {
           const char* digits = "0123456789ABCDEF";
           hex += digits[c >> 4];
           hex += digits[c & 15];
         }
         return hex + ">";
       }(),
       unpredicted},
      {"<< /Length 3 >>", "abc", "abc"},
  };
  for (const auto& c : cases) {
    TPDFStructure arena;
    TPDFStream* stream = ParseStream(arena, c.dict, c.data);
    EXPECT_EQ(stream->GetDecodedStream(), c.expected) << c.dict;
    // Read in pieces, the same filters and parameters give the same bytes.
    for (const std::size_t piece : {1, 7}) {
      std::string joined;
      EXPECT_EQ(stream->DecodeInPieces(piece, [&](std::string_view Piece) { joined += Piece; }), c.whole)
          << c.dict;
      EXPECT_EQ(joined, c.expected) << c.dict << " in pieces of " << piece;
    }
  }
}

TEST(TPDFStreamDataTest, FilterAndParametersFollowReferences) {
  TPDFStructure arena;
  TPDFObject* filter = arena.NewCommonName("FlateDecode");
  TPDFObject* parms = arena.Decode("<< /Predictor 12 /Columns 5 >>");
  // Object 7 resolves to the filter name and object 8 to the parameters; any other number resolves
  // to nothing.
  arena.OnIndObjLookup = [&](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
    Obj = ObjNum == 7 ? filter : ObjNum == 8 ? parms : nullptr;
  };
  const std::string rows = std::string("\x02\x01\x02\x03\x04\x05", 6);
  TPDFStream* stream = ParseStream(arena, "<< /Filter 7 0 R /DecodeParms 8 0 R >>", ZlibCompress(rows));
  // A single Up row has a zero row above it, so its five bytes come out unchanged.
  EXPECT_EQ(stream->GetDecodedStream(), std::string("\x01\x02\x03\x04\x05", 5));
}

TEST(TPDFStreamDataTest, NewDataReplacesTheOldEncoding) {
  TPDFStructure arena;
  TPDFStream* stream = ParseStream(
      arena, "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 5 >> /DP << >> /Length 2 >>",
      "xx");
  // Uncompressed new data drops /Filter, /DecodeParms and /DP and rewrites /Length to 10.
  stream->SetTo("plain text", false);
  EXPECT_EQ(stream->Output(), "<<\n/Length 10\n>>\nstream\nplain text\nendstream");

  // With compression on, the data is Flate-encoded and /Length becomes the size of the compressed
  // bytes.
  stream->SetTo("compressed text", true);
  EXPECT_EQ(stream->Dictionary()->StringValue("Filter"), "FlateDecode");
  EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), static_cast<int>(stream->Stream().size()));
  EXPECT_EQ(stream->GetDecodedStream(), "compressed text");
  EXPECT_EQ(InflateString(stream->Stream()), "compressed text");

  TMemoryStream source("from a stream");
  source.SetPosition(5);  // read from the start regardless
  stream->ReadFromStream(source, false);
  EXPECT_EQ(stream->Dictionary()->FindValueByKeyName("Filter", false), nullptr);
  EXPECT_EQ(stream->GetDecodedStream(), "from a stream");
  TMemoryStream empty;
  // An empty source still rewrites /Length, here to 0.
  stream->ReadFromStream(empty, true);
  EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), 0);
}

TEST(TPDFStreamDataTest, TextStringsAndTextStreams) {
  TPDFStructure arena;
  // é and the bullet fit one byte each, so the string stays single-byte with the bullet as 0x80. A
  // character beyond that makes the string UTF-16BE behind an FE FF mark.
  TPDFString* latin = arena.NewTextString(u"Caf\u00E9 \u2022");
  EXPECT_EQ(latin->AsString(), "Caf\xE9 \x80");
  EXPECT_EQ(latin->Output(), "(Caf\xE9 \x80)");
  TPDFString* wide = arena.NewTextString(u"\u4E2D");
  EXPECT_EQ(wide->AsString(), "\xFE\xFF\x4E\x2D");
  EXPECT_EQ(wide->AsTextString(), u"\u4E2D");
  TPDFStream* text = arena.NewTextStream(u"\u4E2D\u6587", true);
  EXPECT_EQ(text->GetDecodedTextStream(), u"\u4E2D\u6587");
  EXPECT_EQ(arena.NewStream("abc", false)->Output(), "<<\n/Length 3\n>>\nstream\nabc\nendstream");
  EXPECT_EQ(TPDFStructure::DecodeHex("<48656C6C6F>"), "Hello");
}

TEST(TPDFStreamDataTest, ReplaceIndRefRenumbersByPosition) {
  TPDFStructure arena;
  auto* array = PDFCast<TPDFArray>(arena.Decode("[ 5 0 R 9 2 R 7 0 R ]"));
  TZentaPDFStringList added;
  added.Add("7 0 R");
  added.Add("5 0 R");
  // Each listed reference is renumbered from 100 by its position in the list, so 7 0 R becomes 100
  // 0 R and 5 0 R becomes 101 0 R. The unlisted 9 2 R becomes 0 0 R.
  arena.ReplaceIndRef(added, 100);
  EXPECT_EQ(array->Output(), "[ 101 0 R 0 0 R 100 0 R ]");
}

}  // namespace
}  // namespace zenta
