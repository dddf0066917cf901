/*
 * Tests CollectPaintedNames, which adds to a set the names that a content stream paints with Do
 * and returns whether the whole stream could be read. The first test feeds plain texts: only a
 * name directly before Do counts, #20 in a name decodes to a space, and names inside strings,
 * comments, hex strings, dictionaries or inline image data are skipped. An unfinished string or
 * inline image makes the result false while keeping the names found before it. The second test
 * runs one long text through filter chains and expects true only when every filter decodes to the
 * end.
 */
#include "engine/syntax/ContentPaintedNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/syntax/PDFObjects.h"
#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

// Orders the names so a set of expected names can be compared directly.
std::set<std::string> Sorted(const std::unordered_set<std::string>& Names) {
  return {Names.begin(), Names.end()};
}

TEST(ContentPaintedNames, FindsNamesBeforeDoOnlyOutsideStringsCommentsAndInlineImages) {
  struct {
    const char* text;
    std::set<std::string> names;
    bool complete;
  } cases[] = {
      {"q 1 0 0 1 0 0 cm /Im1 Do Q /Fm#20A Do", {"Im1", "Fm A"}, true},
      {"/Im1 /Im2 Do /Im3 cs Do", {"Im2"}, true},
      {"(/Im1 Do \\) /Im2 Do) Tj % /Im3 Do\n<2F496D34> Tj <</Im5 /Do>> BDC", {}, true},
      {"BI /W 1 /H 1 ID /Im1 Do EI /Im2 Do", {"Im2"}, true},
      {"/Im1 Do (open string /Im2 Do", {"Im1"}, false},
      {"BI /W 1 ID /Im1 Do", {}, false},
      {"/Im1 Do", {"Im1"}, true},
  };
  // In "/Im1 /Im2 Do /Im3 cs Do" only Im2 is found: Im1 is followed by another name and Im3 by cs.
  for (const auto& c : cases) {
    TPDFStructure arena;
    TPDFStream* stream = arena.NewStream(c.text, false);
    std::unordered_set<std::string> names;
    EXPECT_EQ(CollectPaintedNames(*stream, names), c.complete) << c.text;
    EXPECT_EQ(Sorted(names), c.names) << c.text;
  }
}

TEST(ContentPaintedNames, ReadsEveryChainInPiecesAndRefusesWhatItCannotReadWhole) {
  using codectest::ZlibCompress;
  std::string text;
  // 20000 repeats of 12 bytes make 240000 bytes of text that hold only three distinct names.
  for (int i = 0; i < 20000; ++i) text += "/Im" + std::to_string(i % 3) + " Do q Q ";
  text += "/Last Do";  // a name at the very end of the data, after the last piece
  // Compressed once here and reused as the input of several chains below.
  const std::string once = ZlibCompress(text);
  const std::set<std::string> all = {"Im0", "Im1", "Im2", "Last"};
  struct {
    const char* filter;
    std::string data;
    bool whole;
  } cases[] = {
      {"/FlateDecode", once, true},
      {"[/FlateDecode /FlateDecode]", ZlibCompress(once), true},
      {"[/ASCII85Decode /FlateDecode]", codectest::EncodeASCII85(once), true},
      {"[/ASCIIHexDecode /LZWDecode]", codectest::EncodeHex(codectest::EncodeLZWLiterals(text, true)), true},
      // Cut short, damaged or not decoded: nothing can be said of what the rest paints.
      {"/FlateDecode", once.substr(0, once.size() / 2), false},
      {"[/FlateDecode /FlateDecode]", ZlibCompress(once.substr(0, once.size() / 2)), false},
      {"[/FlateDecode /ASCII85Decode]", ZlibCompress(once), false},
      {"[/FlateDecode /RunLengthDecode]", ZlibCompress(text), false},
      {"/DCTDecode", text, false},
  };
  // Filters decode in the order listed; [/FlateDecode /ASCII85Decode] fails because the inflated
  // data is not ASCII85 text.
  for (const auto& c : cases) {
    TPDFStructure arena;
    TPDFStream* stream = arena.NewStreamWithDict(
        c.data, PDFCast<TPDFDictionary>(arena.Decode("<< /Filter " + std::string(c.filter) + " >>")));
    std::unordered_set<std::string> names;
    EXPECT_EQ(CollectPaintedNames(*stream, names), c.whole)
        << c.filter << " of " << c.data.size() << " bytes";
    // After a partial read the test checks only the result, not which names were collected.
    if (c.whole) {
      EXPECT_EQ(Sorted(names), all) << c.filter;
    }
  }
}

}  // namespace
}  // namespace zenta
