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
  ASSERT_NE(objects.IndexArray, nullptr);
  EXPECT_EQ(objects.IndexArray->Count(), 4);
  std::string_view text;
  ASSERT_TRUE(objects.ObjectText(10, 0, text));
  EXPECT_EQ(text, "(ten) ");
  ASSERT_TRUE(objects.ObjectText(11, 1, text));
  EXPECT_EQ(text, "(eleven)");
  EXPECT_FALSE(objects.ObjectText(1, 2, text));
}

}  // namespace
}  // namespace zenta
