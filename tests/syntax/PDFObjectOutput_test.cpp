// The PDF text each kind of object writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Names write # and two uppercase hex digits for a space, delimiters, # itself and bytes outside !
// to ~. Strings backslash-escape parentheses, backslash and five control characters, and keep
// other bytes raw; hex strings use uppercase digits.
TEST(PDFObjectOutputTest, ScalarKinds) {
  // Every object comes from the arena's New functions and none is deleted here, so the pointers in
  // cases stay usable for the whole test.
  TPDFStructure arena;
  struct Case {
    TPDFObject* object;
    std::string text;
  };
  const Case cases[] = {
      {arena.NewNull(), "null"},
      {arena.NewBoolean(true), "true"},
      {arena.NewBoolean(false), "false"},
      {arena.NewNumeric(612), "612"},
      {arena.NewNumeric(0.5), "0.5"},
      {arena.NewNumeric(1.23456), "1.2346"},
      {arena.NewNumeric(-0.5), "-0.5"},
      {arena.NewNumeric(0.00004), "0"},
      {arena.NewIndirectRef(12, 0), "12 0 R"},
      {arena.NewIndirectRef(7, 65535), "7 65535 R"},
      {arena.NewName("Type"), "/Type"},
      {arena.NewName("A B"), "/A#20B"},
      {arena.NewName("\xE9"), "/#E9"},
      {arena.NewName(""), "/"},
      {arena.NewName("a/b(c)d#e%f[g]h{i}j<k>l"), "/a#2Fb#28c#29d#23e#25f#5Bg#5Dh#7Bi#7Dj#3Ck#3El"},
      {arena.NewName(std::string("~\x7F\x01", 3)), "/~#7F#01"},
      {arena.NewString(""), "()"},
      {arena.NewString("a(b)c\\"), "(a\\(b\\)c\\\\)"},
      {arena.NewString("\b\t\n\f\r"), "(\\b\\t\\n\\f\\r)"},
      // Byte 0, a vertical tab and bytes above 127 are written as they are.
      {arena.NewString(std::string("\0\v\xFF", 3)), std::string("(\0\v\xFF)", 5)},
      {arena.NewString("", TPDFStringMode::smHex), "<>"},
      {arena.NewString("\x01\xAB z", TPDFStringMode::smHex), "<01AB207A>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object->Output(), c.text);

  // Numbers the engine makes follow the arena's precision.
  arena.PDFPrecNum = 2;
  EXPECT_EQ(cases[5].object->Output(), "1.23");
  // Output replaces; OutputTo appends.
  std::string text = "old";
  // Output(text) replaced "old" with 612, and OutputTo then appends 12 0 R with no separator in
  // between.
  cases[3].object->Output(text);
  EXPECT_EQ(text, "612");
  cases[8].object->OutputTo(text);
  EXPECT_EQ(text, "61212 0 R");
}

// Arrays write an opening bracket and a blank, then each item followed by a blank, then the
// closing bracket.
TEST(PDFObjectOutputTest, ArraysAndTheirLineBreaks) {
  TPDFStructure arena;
  EXPECT_EQ(arena.NewArray()->Output(), "[ ]");
  EXPECT_EQ(arena.NewIntArray({0, 0, 612, 792})->Output(), "[ 0 0 612 792 ]");
  // A nil item writes nothing but still gets its blank.
  EXPECT_EQ(arena.NewArray({arena.NewNumeric(1), nullptr, arena.NewNumeric(2)})->Output(), "[ 1  2 ]");
  // A dictionary item ends with a line feed, so no blank follows it.
  TPDFDictionary* dictionary = arena.NewDictionary();
  dictionary->Add("A", arena.NewNumeric(1));
  EXPECT_EQ(arena.NewArray({dictionary, arena.NewNumeric(2)})->Output(), "[ <<\n/A 1\n>>\n2 ]");

  TPDFArray* references = arena.NewArray();
  // Each "N 0 R " takes seven characters, and here a line feed follows every twelfth reference,
  // after its blank.
  for (int i = 10; i < 40; ++i) references->Add(arena.NewIndirectRef(i, 0));
  EXPECT_EQ(references->Output(),
            "[ 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 20 0 R 21 0 R \n"
            "22 0 R 23 0 R 24 0 R 25 0 R 26 0 R 27 0 R 28 0 R 29 0 R 30 0 R 31 0 R 32 0 R 33 0 R \n"
            "34 0 R 35 0 R 36 0 R 37 0 R 38 0 R 39 0 R ]");
  // The break counts from the array's own start, whatever text stands before it in the buffer.
  std::string buffer(100, 'x');
  // Writing after 100 characters of other text gives the same breaks as writing the array alone.
  references->OutputTo(buffer);
  EXPECT_EQ(buffer.substr(100), references->Output());
}

// By default each dictionary entry sits on its own line between << and >>. A nested dictionary's
// own closing line feed ends its entry, so no extra line feed follows it.
TEST(PDFObjectOutputTest, DictionaryLayouts) {
  TPDFStructure arena;
  TPDFDictionary* empty = arena.NewDictionary();
  TPDFDictionary* one = arena.NewDictionary();
  one->Add("A", arena.NewNumeric(1));
  TPDFDictionary* page = arena.NewDictionary();
  page->Add("Type", arena.NewName("Page"));
  page->Add("Parent", arena.NewIndirectRef(3, 0));
  TPDFDictionary* nested = arena.NewDictionary();
  nested->Add("R", one);
  nested->Add("K", arena.NewArray());

  EXPECT_EQ(empty->Output(), "<<\n>>\n");
  EXPECT_EQ(one->Output(), "<<\n/A 1\n>>\n");
  EXPECT_EQ(page->Output(), "<<\n/Type /Page\n/Parent 3 0 R\n>>\n");
  EXPECT_EQ(nested->Output(), "<<\n/R <<\n/A 1\n>>\n/K [ ]\n>>\n");

  // With OldFormat false, dictionaries with zero or one entry go on one line, while the two-entry
  // page keeps the line form.
  arena.OldFormat = false;
  EXPECT_EQ(empty->Output(), "<< >>\n");
  EXPECT_EQ(one->Output(), "<< /A 1 >>\n");
  EXPECT_EQ(page->Output(), "<<\n/Type /Page\n/Parent 3 0 R\n>>\n");
}

TEST(PDFObjectOutputTest, StreamWritesDictionaryAndBytes) {
  TPDFStructure arena;
  // After SetStream, the dictionary made in place of the nil one carries /Length 7, which counts
  // the CR, LF and NUL bytes. The data sits between the stream line and a line feed before
  // endstream.
  TPDFStream* stream = arena.NewStreamWithDict("", nullptr);
  stream->SetStream(std::string("BT\r\n\0ET", 7));
  EXPECT_EQ(stream->Output(), std::string("<<\n/Length 7\n>>\nstream\nBT\r\n\0ET\nendstream", 40));
  // /Length is not recomputed by Output.
  TPDFDictionary* dictionary = arena.NewDictionary();
  dictionary->Add("Length", arena.NewNumeric(99));
  EXPECT_EQ(arena.NewStreamWithDict("abc", dictionary)->Output(),
            "<<\n/Length 99\n>>\nstream\nabc\nendstream");
}

// Output writes null where an object would repeat inside itself. Add refuses a dictionary as its
// own value, so AddEntry is used to force the cycle.
TEST(PDFObjectOutputTest, CyclesAndExcessiveNestingWriteNull) {
  TPDFStructure arena;
  TPDFArray* selfArray = arena.NewArray();
  selfArray->Add(arena.NewNumeric(1));
  selfArray->Add(selfArray);
  EXPECT_EQ(selfArray->Output(), "[ 1 null ]");

  TPDFDictionary* selfDictionary = arena.NewDictionary();
  selfDictionary->Add("Self", selfDictionary);  // ignored by Add
  EXPECT_EQ(selfDictionary->Count(), 0);
  selfDictionary->AddEntry({arena.NewName("Self"), selfDictionary});
  EXPECT_EQ(selfDictionary->Output(), "<<\n/Self null\n>>\n");

  // A shared (not cyclic) part is written wherever it occurs.
  TPDFArray* shared = arena.NewIntArray({1});
  EXPECT_EQ(arena.NewArray({shared, shared})->Output(), "[ [ 1 ] [ 1 ] ]");

  TPDFArray* outer = arena.NewArray();
  TPDFArray* inner = outer;
  // Builds a chain of PDFMaxNesting + 9 nested arrays. Only PDFMaxNesting brackets of each kind
  // are written, and a single null stands for the deeper part.
  for (int i = 1; i < PDFMaxNesting + 10; ++i) {
    TPDFArray* next = arena.NewArray();
    inner->Add(next);
    inner = next;
  }
  const std::string text = outer->Output();
  EXPECT_EQ(std::count(text.begin(), text.end(), '['), PDFMaxNesting);
  EXPECT_EQ(std::count(text.begin(), text.end(), ']'), PDFMaxNesting);
  EXPECT_EQ(text.find("null"), text.rfind("null"));
  EXPECT_NE(text.find("null"), std::string::npos);
}

}  // namespace
}  // namespace zenta
