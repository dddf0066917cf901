// Reading object text: kinds, values and consumed lengths, including the tolerant cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
namespace {

struct ParseCase {
  std::string source;
  char kind;
  std::string text;  // the parsed object's Output
  size_t length;
};

TEST(TPDFObjectParserTest, KindTextAndConsumedLength) {
  const ParseCase cases[] = {
      {"<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] >>", 'D',
       "<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [ 0 0 612 792 ]\n>>\n", 55},
      {"12 0 R", 'I', "12 0 R", 6},
      {"12 0", 'n', "12", 2},
      {"12 0 obj", 'n', "12", 2},
      {"12 0 % c\n R", 'I', "12 0 R", 11},
      {"1 2.5 R", 'I', "1 2 R", 7},
      {"-3 0 R", 'I', "-3 0 R", 6},
      {"99999999999 0 R", 'I', "2147483647 0 R", 15},
      {"12345678 99 R", 'I', "12345678 99 R", 13},
      {"123456789 0 R", 'I', "123456789 0 R", 13},
      {"5 123456789 R", 'I', "5 123456789 R", 13},
      {"00012 0R", 'I', "12 0 R", 8},
      {"7 8 9 R", 'n', "7", 1},
      {"7\n8", 'n', "7", 1},
      {"7 8.0 R", 'I', "7 8 R", 7},
      {"7 8 %c\nR", 'I', "7 8 R", 8},
      {"7 %c\n 8 R", 'I', "7 8 R", 9},
      {"7/A", 'n', "7", 1},
      {"1 0 Rx", 'I', "1 0 R", 5},
      {"1 0 R/", 'I', "1 0 R", 5},
      {"12345678", 'n', "12345678", 8},
      {"123456789", 'n', "123456789", 9},
      {"7 12345678", 'n', "7", 1},
      {"7 0.", 'n', "7", 1},
      {"[1 0 R 2 0 R 3]", 'A', "[ 1 0 R 2 0 R 3 ]", 15},
      {"[1 2", 'A', "[ 1 2 ]", 4},
      {"[1 2] x", 'A', "[ 1 2 ]", 5},
      {"[/a/b(c)]", 'A', "[ /a /b (c) ]", 9},
      {"<< /A 1 /B >>", 'D', "<<\n/A 1\n>>\n", 13},
      {"<< 1 2 >>", 'D', "<<\n>>\n", 6},
      {"<</A 1/A 2>>", 'D', "<<\n/A 2\n>>\n", 12},
      {"<<>>", 'D', "<<\n>>\n", 4},
      {"<<>", 's', "<>", 3},
      {"<< /A [1 (x", 'D', "<<\n/A [ 1 ]\n>>\n", 9},
      {".5", 'n', ".5", 2},
      {"-.5", 'n', "-.5", 3},
      {"5.", 'n', "5.", 2},
      {"1.2.3", 'n', "1.2", 3},
      {"+5", '0', "null", 0},
      {"  +5", '0', "null", 2},
      {"", '0', "null", 0},
      {"   ", '0', "null", 3},
      {"%comment\n true", 'B', "true", 14},
      {"false", 'B', "false", 5},
      {"null]", '0', "null", 4},
      {"true}", '0', "null", 0},
      {"truex", '0', "null", 0},
      {"/A#20B", 'N', "/A#20B", 6},
      {"/A#2", 'N', "/A#232", 4},
      {"/Name}", 'N', "/Name#7D", 6},
      {"/", 'N', "/", 1},
      {"/a%b", 'N', "/a", 2},
      {"(abc", '0', "null", 0},
      {"(a(b)c) tail", 's', "(a\\(b\\)c)", 7},
      {"<48 65 6C6C 6F>", 's', "<48656C6C6F>", 15},
      {"<ABC>", 's', "<ABC0>", 5},
      {"<4142", 's', "<4140>", 5},
      {")", '0', "null", 0},
  };
  for (const ParseCase& c : cases) {
    TPDFStructure arena;
    size_t length = 12345;
    TPDFObject* object = arena.DecodeWithLength(c.source, length);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->SpyType(), c.kind) << c.source;
    EXPECT_EQ(object->Output(), c.text) << c.source;
    EXPECT_EQ(length, c.length) << c.source;
  }
}

TEST(TPDFObjectParserTest, LiteralStringBytes) {
  struct Case {
    std::string source;
    std::string bytes;
  };
  const Case cases[] = {
      {"(a\\(b\\)c)", "a(b)c"},
      {"(ab\\\r\ncd)", "abcd"},
      {"(ab\\\ncd)", "abcd"},
      {"(ab\\\rcd)", "abcd"},
      {"(\\101)", "A"},
      {"(\\9)", "\t"},
      {"(\\999)", "\x91"},
      {"(\\0053)",
       "\x05"
       "3"},
      {"(\\12x)", "\nx"},
      {"(\\b\\f\\n\\r\\t)", "\b\f\n\r\t"},
      {"(\\q\\\\)", "\\q\\"},
      {"(1\r\n2\r3\n4)", "1\n2\n3\n4"},
      // A backslash among the last two characters of the text does not escape: ")" closes.
      {"(a\\)", "a\\"},
      {"(a(b)c)", "a(b)c"},
      {std::string("(\0\xFF)", 4), std::string("\0\xFF", 2)},
  };
  for (const Case& c : cases) {
    TPDFStructure arena;
    auto* text = PDFCast<TPDFString>(arena.Decode(c.source));
    ASSERT_NE(text, nullptr) << c.source;
    EXPECT_EQ(text->AsString(), c.bytes) << c.source;
    EXPECT_EQ(text->StringMode, TPDFStringMode::smLiteral);
  }
  TPDFStructure arena;
  auto* hex = PDFCast<TPDFString>(arena.Decode("<48 65 6c6C 6F>"));
  ASSERT_NE(hex, nullptr);
  EXPECT_EQ(hex->AsString(), "Hello");
  EXPECT_EQ(hex->StringMode, TPDFStringMode::smHex);
}

TEST(TPDFObjectParserTest, NamesAndNumberValues) {
  TPDFStructure arena;
  EXPECT_EQ(PDFCast<TPDFName>(arena.Decode("/A#20B"))->Name(), "A B");
  EXPECT_EQ(PDFCast<TPDFName>(arena.Decode("/A#2"))->Name(), "A#2");
  EXPECT_EQ(PDFCast<TPDFName>(arena.Decode("/A#2G"))->Name(), "A#2G");
  EXPECT_EQ(PDFCast<TPDFName>(arena.Decode("/#e9#00"))->Name(), std::string("\xE9\0", 2));
  EXPECT_EQ(PDFCast<TPDFName>(arena.Decode("/Name}"))->Name(), "Name}");
  EXPECT_FALSE(PDFCast<TPDFName>(arena.Decode("/Type"))->IsCommon());

  struct Case {
    const char* source;
    double value;
  };
  const Case numbers[] = {
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"007", 7.0},
      {"-", 0.0},
      {".", 0.0},
      {"123456789", 123456789.0},
      {"12345678", 12345678.0},
      {"-1234567", -1234567.0},
      {"0.00048828125", 0.00048828125},
      {"99999999999999999999999", 9223372036854775807.0},
  };
  for (const Case& c : numbers) {
    auto* number = PDFCast<TPDFNumeric>(arena.Decode(c.source));
    ASSERT_NE(number, nullptr) << c.source;
    EXPECT_EQ(number->AsDouble(), c.value) << c.source;
  }
}

TEST(TPDFObjectParserTest, NumbersKeepTheirSourceTextUntilChanged) {
  TPDFStructure arena;
  auto* array = PDFCast<TPDFArray>(arena.Decode("[0.00048828125 -.5 5. 007 1.50 -0 00.10 - . 1e5]"));
  ASSERT_NE(array, nullptr);
  // Tokens without digits are written as their value; "1e5" reads as 1 and the name-less "e5"
  // ends the array.
  EXPECT_EQ(array->Output(), "[ 0.00048828125 -.5 5. 007 1.50 -0 00.10 0 0 1 ]");
  PDFCast<TPDFNumeric>(array->GetItem(0))->SetTo(0.00048828125);
  PDFCast<TPDFNumeric>(array->GetItem(3))->SetTo(7);
  EXPECT_EQ(array->GetItem(0)->Output(), "0.0005");
  EXPECT_EQ(array->GetItem(3)->Output(), "7");
  EXPECT_EQ(PDFCast<TPDFNumeric>(array->GetItem(1))->SourceText(), "-.5");
}

TEST(TPDFObjectParserTest, CreatesObjectsInSourceOrder) {
  const struct {
    const char* source;
    const char* kinds;
  } cases[] = {
      {"<< /K [1 2] /R 4 0 R >>", "DNAnnNI"},
      {"[1 2 3]", "Annn"},
      {"[3 0 R 4 0 R]", "AII"},
      {"<< /A 1 /B >>", "DNnN"},
      {"<< [1] 2 >>", "DAnn"},
  };
  for (const auto& c : cases) {
    TPDFStructure arena;
    arena.Decode(c.source);
    std::string kinds;
    for (int i = 0; i < arena.ObjectCount(); ++i) kinds += arena.GetObject(i)->SpyType();
    EXPECT_EQ(kinds, c.kinds) << c.source;
  }
}

TEST(TPDFObjectParserTest, LargeDictionariesReplaceRepeatedKeysInPlace) {
  std::string source = "<<";
  for (int i = 0; i < 40; ++i) source += " /k" + std::to_string(i) + " " + std::to_string(i);
  source += " /k3 (again) /k39 (last) /k0 0 R >>";
  TPDFStructure arena;
  auto* dictionary = PDFCast<TPDFDictionary>(arena.Decode(source));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->Count(), 40);
  EXPECT_EQ(dictionary->FindIndexByKeyName("k3"), 3);
  EXPECT_EQ(dictionary->FindValueByKeyName("k3", false)->Output(), "(again)");
  EXPECT_EQ(dictionary->FindValueByKeyName("k39", false)->Output(), "(last)");
  EXPECT_EQ(dictionary->FindIndexByKeyName("k39"), 39);
  // "/k0 0 R": a lone number before "R" stays a number, and the "R" ends the dictionary.
  EXPECT_EQ(dictionary->FindValueByKeyName("k0", false)->Output(), "0");
}

TEST(TPDFObjectParserTest, ContainersInsideContainersKeepTheirOwnEntries) {
  // Each container takes the entries read inside it, however deep, and a repeated key replaces the
  // earlier entry of its own dictionary only; what a container holds stays in the arena.
  TPDFStructure arena;
  auto* outer = PDFCast<TPDFDictionary>(
      arena.Decode("<< /A << /B 1 /B << /C 2 /C 3 >> >> /D [1 [2 << /A 4 /A 5 >>] /A] /A [6 7] /E 8 >>"));
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->Output(), "<<\n/A [ 6 7 ]\n/D [ 1 [ 2 <<\n/A 5\n>>\n] /A ]\n/E 8\n>>\n");
  // The dictionary /A held first is no part of the result any more; the array /A now is.
  const int before = arena.ObjectCount();
  auto* array = PDFCast<TPDFArray>(outer->FindValueByKeyName("A", false));
  ASSERT_NE(array, nullptr);
  arena.RemoveObject(array);
  EXPECT_EQ(arena.ObjectCount(), before);
  for (int i = 0; i < arena.ObjectCount(); ++i) {
    auto* dictionary = PDFCast<TPDFDictionary>(arena.GetObject(i));
    if (dictionary == nullptr || dictionary->FindIndexByKeyName("B") < 0) continue;
    EXPECT_EQ(dictionary->Output(), "<<\n/B <<\n/C 3\n>>\n>>\n");
    arena.RemoveObject(dictionary);
    EXPECT_EQ(arena.ObjectCount(), before - 1);
    break;
  }
}

TEST(TPDFObjectParserTest, DeepNestingStopsAtTheLimit) {
  // A container that would open past the limit ends the scan: everything around it is kept, and
  // nothing after it is read, so hostile nesting costs a bounded number of objects.
  for (const std::string opener : {"[", "<<", "[<< /A ", "<< /A ["}) {
    std::string source;
    for (int i = 0; i < 200000; ++i) source += opener;
    TPDFStructure arena;
    size_t length = 0;
    TPDFObject* object = arena.DecodeWithLength(source, length);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->SpyType(), '0') << opener;
    EXPECT_LE(arena.ObjectCount(), 2 * PDFMaxNesting) << opener;
    EXPECT_LE(length, opener.size() * PDFMaxNesting) << opener;
    const std::string text = object->Output();
    EXPECT_EQ(text.find("null"), std::string::npos) << opener;
  }
  TPDFStructure arena;
  size_t length = 0;
  auto* outer = PDFCast<TPDFArray>(arena.DecodeWithLength(std::string(200000, '[') + "]]", length));
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(length, static_cast<size_t>(PDFMaxNesting));
  int depth = 1;
  for (TPDFArray* array = outer; array->Count() > 0; ++depth) array = PDFCast<TPDFArray>(array->GetItem(0));
  EXPECT_EQ(depth, PDFMaxNesting);
  EXPECT_EQ(arena.ObjectCount(), PDFMaxNesting);

  // Exactly at the limit everything is read.
  const std::string atLimit = std::string(PDFMaxNesting, '[') + std::string(PDFMaxNesting, ']');
  const std::string text = arena.DecodeWithLength(atLimit, length)->Output();
  EXPECT_EQ(length, atLimit.size());
  EXPECT_EQ(std::count(text.begin(), text.end(), '['), PDFMaxNesting);
  EXPECT_EQ(std::count(text.begin(), text.end(), ']'), PDFMaxNesting);
}

TEST(TPDFObjectParserTest, ReferenceArraysReserveOnlyTheirOwnSlots) {
  const std::string references(100000, 'R');
  TPDFStructure arena;
  auto* outer = PDFCast<TPDFArray>(arena.Decode("[1 0 R [2 0 R " + references + "] 3 0 R]"));
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->Count(), 2);  // the "R" run ends the inner array and then the outer one
  auto* inner = PDFCast<TPDFArray>(outer->GetItem(1));
  ASSERT_NE(inner, nullptr);
  // Never more slots than the array's own bytes could hold references ("1 0 R" and a separator).
  EXPECT_LE(inner->Reserved(), 100000 / 6 + 2);
  EXPECT_LT(outer->Reserved(), 100);
}

// A file's text is read with the largest number of its table: a reference past it names nothing
// and reads as null, in the short form and in the long one alike; any other reference stays.
TEST(TPDFObjectParserTest, ReferencesPastTheLargestNumberReadAsNull) {
  TPDFStructure arena;
  const std::string text = "[6 0 R 7 0 R 0007 2 R 1234567890 0 R 6 1 R 0 0 R [8 0 R]]";
  EXPECT_EQ(arena.Decode(text, 6)->Output(), "[ 6 0 R null null null 6 1 R 0 0 R [ null ] ]");
  EXPECT_EQ(arena.Decode(text)->Output(), "[ 6 0 R 7 0 R 7 2 R 1234567890 0 R 6 1 R 0 0 R [ 8 0 R ] ]");
  auto* dictionary = PDFCast<TPDFDictionary>(arena.Decode("<< /K 8 0 R /L 6 0 R >>", 6));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->FindValueByKeyName("K", false)->Output(), "null");
  EXPECT_EQ(dictionary->FindValueByKeyName("L", false)->Output(), "6 0 R");
}

TEST(TPDFObjectParserTest, DecodeStringAndKillWhitespace) {
  struct Case {
    std::string source;
    std::string bytes;
  };
  const Case cases[] = {
      {"(a\\(b\\)c)", "a(b)c"},         {"(\\101\\60\\7)", "A0\x07"}, {"(\\8)", "8"}, {"(\\778)", "?8"},
      {"(a\\\r\nb\\\rc\\\nd)", "abcd"}, {"(x\r\ny)", "x\r\ny"},       {"(\\q)", "q"}, {"()", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TPDFStructure::DecodeString(c.source), c.bytes) << c.source;

  EXPECT_EQ(TPDFStructure::KillWhitespace("  << /Type /Page /Kids [1 0 R] /T (a (b) c) /H <41 42\n43> >>"),
            "<<\n/Type\n/Page\n/Kids\n[\n1\n0\nR\n]\n/T\n(a (b) c)\n/H\n<414243>\n>>\n");
  EXPECT_EQ(TPDFStructure::KillWhitespace("<< /L 3 >>\nstream\n  raw  data"),
            "<<\n/L\n3\n>>\nstream\n  raw  data\n");
}

// The compact text an output carries: blanks only where two tokens would otherwise read as one,
// strings and comments as they were, and it parses to the same object as the text it came from.
TEST(TPDFObjectParserTest, CompactObjectTextParsesAlike) {
  struct Case {
    std::string source;
    std::string compact;
  };
  const Case cases[] = {
      {"<<\n/Type /Page\n/MediaBox [ 0 0 612 792 ]\n/Parent 2 0 R\n>>\n",
       "<</Type/Page/MediaBox[0 0 612 792]/Parent 2 0 R>>"},
      {"[ /A 1 /B -.5 true null ]", "[/A 1/B -.5 true null]"},
      // A name before a number or keyword keeps its blank; an empty name too.
      {"<< /N 1 /K true / 2 >>", "<</N 1/K true/ 2>>"},
      {"<< /T (a  (b)\n c) /H <41 42> /U <FEFF> >>", "<</T(a  (b)\n c)/H<41 42>/U<FEFF>>>"},
      {"<< /Esc (\\\\) /P (\\)) >>", "<</Esc(\\\\)/P(\\))>>"},
      {"  [ [ ] << >> ]  ", "[[]<<>>]"},
      {"<< /A 1 % note\n/B 2 >>", "<</A 1% note\n/B 2>>"},
      {"<< /Nested << /Deep [ 1 2 ] >> >>", "<</Nested<</Deep[1 2]>>>>"},
      {"12 0 R", "12 0 R"},
  };
  for (const Case& c : cases) {
    std::string compact;
    EXPECT_EQ(AppendCompactObjectText(c.source, compact), c.source.size()) << c.source;
    EXPECT_EQ(compact, c.compact) << c.source;
    TPDFStructure arena;
    EXPECT_EQ(arena.Decode(compact)->Output(), arena.Decode(c.source)->Output()) << c.source;
  }
  // A stream stops the compaction at its keyword, which the caller copies on with the data.
  const std::string stream = "<<\n/Length 5\n>>\nstream\n<< a >>\nendstream\n";
  std::string head = "x";
  const size_t rest = AppendCompactObjectText(stream, head);
  EXPECT_EQ(head, "x<</Length 5>>\n");
  EXPECT_EQ(stream.substr(rest), "stream\n<< a >>\nendstream\n");
}

}  // namespace
}  // namespace zenta
