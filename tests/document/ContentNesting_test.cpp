// The graphics-state levels a page's content leaves open, read as a stream of bytes: the count is
// the same wherever the pieces are cut, and a stream is read in pieces through its chain of filters
// with the result of decoding it whole, also past the decoded-size ceiling.
#include "engine/document/ContentNesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/syntax/PDFObjects.h"
#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

// Texts whose every byte could be cut from the next: strings with escapes and nested parentheses,
// comments, hexadecimal strings, dictionaries, names and inline image data.
struct Case {
  const char* text;
  int open;
};
constexpr Case kCases[] = {
    {"q q Q", 1},
    {"(q \\) (q) q) Tj % q q\r q", 1},
    {"<< /q 1 >> BDC <71> Tj <> q /Q Q", 0},
    {"BI /W 1 /H 1 ID qqq q E EI2 EI q", 1},
    {"BI /W 1 ID\nQ EI\tq qq Q", 0},
    {"qq Q q[q]Q{q}", 2},
    {"q", 1},
    {"Q Q q ID", 1},
};

TEST(ContentNestingPieces, EveryCutGivesTheCountOfTheWholeText) {
  for (const Case& c : kCases) {
    const std::string_view text = c.text;
    ASSERT_EQ(OpenLevelsAfter(text), c.open) << text;
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      TContentNesting nesting;
      nesting.Feed(text.substr(0, cut));
      nesting.Feed(text.substr(cut));
      EXPECT_EQ(nesting.Level(), c.open) << text << " cut at " << cut;
    }
    // A byte at a time, after two levels a previous stream left open.
    TContentNesting bytes(2);
    for (const char b : text) bytes.Feed(std::string_view(&b, 1));
    EXPECT_EQ(bytes.Level(), OpenLevelsAfter(text, 2)) << text;
  }
}

TPDFStream* Filtered(TPDFStructure& Arena, const std::string& Dict, std::string Data) {
  return Arena.NewStreamWithDict(std::move(Data), PDFCast<TPDFDictionary>(Arena.Decode(Dict)));
}

TEST(ContentNestingStreams, ContentIsReadInPiecesThroughEveryChainAsDecodedWhole) {
  TPDFStructure arena;
  // Operators, strings and inline images lying across the borders of the pieces each filter
  // hands over, in content far longer than one piece, in rows of 100 bytes for the predictor.
  std::string content;
  for (int i = 0; content.size() < 700000; ++i)
    content += i % 3 == 0 ? "q (a ( q ) \\) q) Tj\n"
                          : (i % 3 == 1 ? "BI /W 2 ID q\xFFq EI Q " : "q 1 0 0 1 0 0 cm\n");
  content.resize((content.size() + 99) / 100 * 100, ' ');
  const int expected = OpenLevelsAfter(content);
  ASSERT_GT(expected, 1000);
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < content.size(); at += 100) rows.push_back(content.substr(at, 100));
  const std::string pngRows = codectest::PNGEncode(rows, std::vector<int>(rows.size(), 2), 1);
  using codectest::ZlibCompress;
  struct Form {
    const char* what;
    TPDFStream* stream;
  };
  const Form forms[] = {
      {"plain", arena.NewStream(content, false)},
      {"Flate", arena.NewStream(content, true)},
      {"Flate in an array", Filtered(arena, "<< /Filter [/FlateDecode] >>", ZlibCompress(content))},
      {"Flate twice",
       Filtered(arena, "<< /Filter [/FlateDecode /FlateDecode] >>", ZlibCompress(ZlibCompress(content)))},
      {"ASCII85 then Flate", Filtered(arena, "<< /Filter [/ASCII85Decode /FlateDecode] >>",
                                      codectest::EncodeASCII85(ZlibCompress(content)))},
      {"hex then LZW", Filtered(arena, "<< /Filter [/ASCIIHexDecode /LZWDecode] >>",
                                codectest::EncodeHex(codectest::EncodeLZWLiterals(content, true)))},
      {"Flate with PNG rows",
       Filtered(arena, "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 100 >> >>",
                ZlibCompress(pngRows))},
  };
  for (const Form& f : forms) {
    ASSERT_EQ(f.stream->GetDecodedStream(), content) << f.what;
    EXPECT_EQ(OpenLevelsAfter(*f.stream, 1), expected + 1) << f.what;
  }
}

TEST(ContentNestingStreams, BombsCountWhatDecodedBeforeTheCeiling) {
  // A stream that decodes past the decoded-size ceiling counts what decoded before it, as the
  // whole decode does: here the level of the first mebibyte of a long run of "q", through one
  // filter or two.
  const codectest::ScopedDecodeLimit limit(std::size_t{1} << 20);
  TPDFStructure arena;
  const std::string text = std::string(std::size_t{16} << 20, 'q').replace(0, 4, "q q ");
  const std::string once = codectest::ZlibCompress(text);
  for (TPDFStream* bomb : {Filtered(arena, "<< /Filter /FlateDecode >>", once),
                           Filtered(arena, "<< /Filter [/Fl /Fl] >>", codectest::ZlibCompress(once))}) {
    EXPECT_EQ(OpenLevelsAfter(*bomb), OpenLevelsAfter(bomb->GetDecodedStream()));
    EXPECT_EQ(OpenLevelsAfter(*bomb), 2);
  }
}

}  // namespace
}  // namespace zenta
