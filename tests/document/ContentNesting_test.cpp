// The graphics-state levels a page's content leaves open, read as a stream of bytes: the count is
// the same wherever the pieces are cut, and a compressed stream is read in pieces with the result
// of decoding it whole, also past the decoded-size ceiling.
#include "engine/document/ContentNesting.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(ContentNestingStreams, CompressedContentIsReadInPiecesAsDecodedWhole) {
  TPDFStructure arena;
  // Operators, strings and inline images lying across the borders of the pieces the inflater
  // hands over, in content far longer than one piece.
  std::string content;
  for (int i = 0; content.size() < 700000; ++i)
    content += i % 3 == 0 ? "q (a ( q ) \\) q) Tj\n"
                          : (i % 3 == 1 ? "BI /W 2 ID q\xFFq EI Q " : "q 1 0 0 1 0 0 cm\n");
  const int expected = OpenLevelsAfter(content);
  ASSERT_GT(expected, 1000);
  struct Form {
    const char* what;
    TPDFStream* stream;
  };
  TPDFStream* compressed = arena.NewStream(content, true);
  TPDFStream* inArray = arena.NewStream(content, true);
  inArray->Dictionary()->Add("Filter", arena.NewArray({arena.NewName("FlateDecode")}));
  const Form forms[] = {
      {"plain", arena.NewStream(content, false)}, {"Flate", compressed}, {"Flate in an array", inArray}};
  for (const Form& f : forms) EXPECT_EQ(OpenLevelsAfter(*f.stream, 1), expected + 1) << f.what;

  // A stream that inflates past the decoded-size ceiling counts what decoded before it, as the
  // whole decode does: here the level of the first mebibyte of a long run of "q".
  const codectest::ScopedDecodeLimit limit(std::size_t{1} << 20);
  TPDFStream* bomb = arena.NewStream(std::string(std::size_t{16} << 20, 'q').replace(0, 4, "q q "), true);
  EXPECT_EQ(OpenLevelsAfter(*bomb), OpenLevelsAfter(bomb->GetDecodedStream()));
  EXPECT_EQ(OpenLevelsAfter(*bomb), 2);
}

}  // namespace
}  // namespace zenta
