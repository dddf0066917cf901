// The decoded form of an object stream: objects found by the header pairs, and a header far longer
// than its /N pairs need parsed no further than them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFObjectStream.h"

namespace zenta {
namespace {

TEST(TPDFObjectStream, HeaderIsReadOnlyAsFarAsItsPairs) {
  // Two pairs, then thousands of stray numbers before /First.
  std::string header = "10 0 11 6 ";
  for (int i = 0; i < 5000; ++i) header += "1 0 ";
  const std::string data = header + "(ten) (eleven)";
  TPDFStructure arena;
  auto* dictionary = PDFCast<TPDFDictionary>(
      arena.Decode("<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " >>"));
  ASSERT_NE(dictionary, nullptr);
  const TPDFStream* stream = arena.NewStreamWithDict(data, dictionary);

  const TPDFObjectStream objects(*stream);
  ASSERT_TRUE(objects.Valid());
  std::string_view text;
  ASSERT_TRUE(objects.ObjectText(10, 0, text));
  EXPECT_EQ(text, "(ten) ");
  ASSERT_TRUE(objects.ObjectText(11, 1, text));
  EXPECT_EQ(text, "(eleven)");
  EXPECT_FALSE(objects.ObjectText(1, 2, text));
}

// Headers written plainly and in the forms only the parser reads give the same pairs; a header
// value that is no whole number leaves the stream unread.
TEST(TPDFObjectStream, EveryFormOfHeaderGivesTheSamePairs) {
  const struct {
    std::string Header;
    bool Valid;
  } cases[] = {
      {"10 0 11 6 ", true},    {"\n10\r\n0\t11\f6\n", true},  {"10 0 11 6", true},
      {"010 000 11 6 ", true}, {"10 0 % note\n 11 6 ", true}, {"10 0.0 11 6 ", true},
      {"10 0 11 +6 ", false},  {"10 0 11 6.5 ", false},       {"10 0 11 -6 ", false},
      {"10 0 R 11 6 ", false}, {"10 0 11 ", false},           {"10 0 11 1234567890123456789 ", false},
  };
  for (const auto& c : cases) {
    TPDFStructure arena;
    const std::string data = c.Header + "(ten) (eleven)";
    auto* dictionary = PDFCast<TPDFDictionary>(
        arena.Decode("<< /Type /ObjStm /N 2 /First " + std::to_string(c.Header.size()) + " >>"));
    ASSERT_NE(dictionary, nullptr);
    const TPDFObjectStream objects(*arena.NewStreamWithDict(data, dictionary));
    EXPECT_EQ(objects.Valid(), c.Valid) << c.Header;
    std::string_view text;
    EXPECT_EQ(objects.ObjectText(10, 0, text), c.Valid) << c.Header;
    if (c.Valid) {
      EXPECT_EQ(text, "(ten) ") << c.Header;
    }
    EXPECT_EQ(objects.ObjectText(11, 1, text), c.Valid) << c.Header;
    if (c.Valid) {
      EXPECT_EQ(text, "(eleven)") << c.Header;
    }
  }
}

// What the header's pairs say where they disagree: an index the header does not give finds the
// number's first pair, a text runs to the next larger offset whatever the pairs' order, an offset
// that an earlier pair claims gives nothing, and no pair reads outside the data or the stream
// itself.
TEST(TPDFObjectStream, PairsThatDisagreeAreReadOneWay) {
  // Objects at 0 (ten), 6 (eleven), 15 (twelve); the pairs out of order, 13 claiming 10's offset,
  // 11 listed twice (its second pair claiming 12's offset), 14 past the data and 99 the stream's
  // own number.
  const std::string objects = "(ten) (eleven) (twelve)";
  const std::string header = "12 15 10 0 11 6 13 0 11 15 14 500 99 6 ";
  TPDFStructure arena;
  auto* dictionary = PDFCast<TPDFDictionary>(
      arena.Decode("<< /Type /ObjStm /N 7 /First " + std::to_string(header.size()) + " >>"));
  ASSERT_NE(dictionary, nullptr);
  TPDFStream* stream = arena.NewStreamWithDict(header + objects, dictionary);
  stream->Own(99, 0);
  const TPDFObjectStream stored(*stream);
  ASSERT_TRUE(stored.Valid());
  const struct {
    int32_t Number;
    int32_t Index;
    const char* Text;  // nullptr: none
  } cases[] = {
      {10, 1, "(ten) "}, {10, 5, "(ten) "},     {12, 0, "(twelve)"}, {11, 2, "(eleven) "},
      {11, 4, nullptr},  {11, -1, "(eleven) "}, {13, 3, nullptr},    {13, 0, nullptr},
      {14, 5, nullptr},  {99, 6, nullptr},      {15, 0, nullptr},
  };
  for (const auto& c : cases) {
    std::string_view text;
    const bool found = stored.ObjectText(c.Number, c.Index, text);
    EXPECT_EQ(found, c.Text != nullptr) << c.Number << " at " << c.Index;
    if (found && c.Text != nullptr) {
      EXPECT_EQ(text, c.Text) << c.Number << " at " << c.Index;
    }
  }
}

}  // namespace
}  // namespace zenta
