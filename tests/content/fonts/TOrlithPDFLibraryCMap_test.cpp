/*
 * Tests a CMap that stores code-to-bytes mappings in sections, selected by input code size, and
 * answers lookups as raw bytes, as a 16-bit word or as UTF-16 text. Repeated codes keep their
 * first target, and codes are found whatever order they were added in. A one-byte section holding
 * the space answers a byte lookup for any code it lacks, while ContainsCode, word lookups and text
 * lookups see only real mappings. SetIdentityMapping maps codes to themselves for ContainsCode and
 * two-byte byte lookups, but not for word lookups. Codespace ranges are kept in the order they
 * were added.
 */
#include "engine/content/fonts/TOrlithPDFLibraryCMap.h"

#include <gtest/gtest.h>

using namespace zenta;

namespace {

// Builds a byte array from a brace list, so targets can be written as their bytes.
TVRXByteArray Bytes(std::initializer_list<uint8_t> bytes) { return TVRXByteArray(bytes); }

TEST(TOrlithPDFLibraryCMap, EarliestMappingOfACodeWins) {
  TOrlithPDFLibraryCMap map;
  map.AddMapping(2, 45, Bytes({45}));
  // The second target for code 45 is dropped; both the byte lookup and the word lookup still see
  // the first one.
  map.AddMapping(2, 45, Bytes({173}));
  TVRXByteArray target;
  ASSERT_TRUE(map.GetMappingToByteArray(2, 45, target));
  EXPECT_EQ(target, Bytes({45}));
  EXPECT_EQ(map.GetMappingToWord(2, 45), 45);
}

TEST(TOrlithPDFLibraryCMap, InsertionKeepsCodesOrderedWhateverTheOrderAdded) {
  TOrlithPDFLibraryCMap map;
  // Codes arrive out of order, with 10 added twice; each target is 0 followed by the code's low
  // byte, so 300 maps to {0, 44} and reads back as word 44.
  for (uint32_t code : {300u, 10u, 200u, 10u, 5u}) map.AddMapping(2, code, Bytes({0, uint8_t(code & 0xFF)}));
  map.AddMapping(2, 200, Bytes({9, 9}));
  for (uint32_t code : {5u, 10u, 200u, 300u}) EXPECT_EQ(map.GetMappingToWord(2, code), code & 0xFF) << code;
  // Code 11 lies between stored codes but has no mapping, so the word lookup gives 0.
  EXPECT_EQ(map.GetMappingToWord(2, 11), 0);
  // All these targets are two bytes long, and they share one section.
  EXPECT_EQ(map.SectionCount(), 1u);
}

// A one-byte map answers a missing code with the space's byte, but only through the byte lookup.
TEST(TOrlithPDFLibraryCMap, SpaceStandsInForAMissingCodeInByteLookupsOnly) {
  TOrlithPDFLibraryCMap map;
  map.AddMapping(2, 32, Bytes({32}));
  map.AddMapping(2, 65, Bytes({65}));
  TVRXByteArray target;
  // Code 200 has no mapping, yet the byte lookup succeeds with the space's target.
  ASSERT_TRUE(map.GetMappingToByteArray(2, 200, target));
  EXPECT_EQ(target, Bytes({32}));
  EXPECT_FALSE(map.ContainsCode(2, 200));
  EXPECT_EQ(map.GetMappingToWord(2, 200), 0);
  EXPECT_EQ(map.GetMappingToWideString(2, 200), u"");
  target = Bytes({7});
  EXPECT_FALSE(map.GetMappingToByteArray(1, 200, target)) << "no section of input size 1";
  EXPECT_EQ(target, Bytes({7})) << "a failed lookup leaves the target";
}

TEST(TOrlithPDFLibraryCMap, IdentityMapAnswersEveryTwoByteCodeWithItself) {
  TOrlithPDFLibraryCMap map;
  map.SetIdentityMapping();
  EXPECT_TRUE(map.ContainsCode(1, 7));
  // Under the identity, ContainsCode answers for any input size, even for a code above 16 bits.
  EXPECT_TRUE(map.ContainsCode(4, 0x10000));
  TVRXByteArray target;
  ASSERT_TRUE(map.GetMappingToByteArray(2, 0x4E2D, target));
  // The code comes back as two big-endian bytes, but a byte lookup with input size 1 gets nothing.
  EXPECT_EQ(target, Bytes({0x4E, 0x2D}));
  EXPECT_FALSE(map.GetMappingToByteArray(1, 0x41, target));
  EXPECT_EQ(map.GetMappingToWord(2, 0x4E2D), 0) << "word lookups ignore the identity";
}

// Two sections of one input size: the earlier-created answers first, its space included.
TEST(TOrlithPDFLibraryCMap, SectionsOfOneInputSizeAnswerInCreationOrder) {
  TOrlithPDFLibraryCMap map;
  map.AddMapping(2, 32, Bytes({32}));
  map.AddMapping(2, 0x4E2D, Bytes({0x12, 0x34}));
  map.AddMapping(2, 0x41, Bytes({0x00, 0x41}));
  // The one-byte space target and the two two-byte targets end up in two sections.
  EXPECT_EQ(map.SectionCount(), 2u);
  TVRXByteArray target;
  ASSERT_TRUE(map.GetMappingToByteArray(2, 0x4E2D, target));
  EXPECT_EQ(target, Bytes({32})) << "the first section lacks the code but holds the space";
  EXPECT_TRUE(map.ContainsCode(2, 0x4E2D));
  // ContainsCode and the word lookup get past the first section and find the code in the second.
  EXPECT_EQ(map.GetMappingToWord(2, 0x4E2D), 0x1234);
  EXPECT_EQ(map.GetMappingToWord(0, 0x41), 0x41) << "input size 0 lets any section answer";
  EXPECT_EQ(map.GetMappingToWideString(2, 0x4E2D), u"\x1234");
}

TEST(TOrlithPDFLibraryCMap, TargetsBecomeTextAndNumbersBySize) {
  struct Case {
    TVRXByteArray target;
    std::u16string text;
    uint16_t word;
  };
  // One-byte and two-byte targets read as a character and as a big-endian word; longer targets
  // still become text, with four bytes forming a surrogate pair, but give word 0.
  const Case cases[] = {
      {Bytes({0x41}), u"A", 0x41},
      {Bytes({0x00, 0x42}), u"B", 0x42},
      {Bytes({0xD8, 0x3D, 0xDE, 0x00}), u"\U0001F600", 0},
      {Bytes({0x00, 0x41, 0x42}), u"AB", 0},
  };
  for (const auto& c : cases) {
    TOrlithPDFLibraryCMap map;
    map.AddMapping(1, 9, c.target);
    EXPECT_EQ(map.GetMappingToWideString(1, 9), c.text);
    EXPECT_EQ(map.GetMappingToWord(1, 9), c.word);
  }
}

TEST(TOrlithPDFLibraryCMap, CodespaceRangesAreKeptInOrder) {
  TOrlithPDFLibraryCMap map;
  map.AddCodespaceRange(32, 254, 1);
  map.AddCodespaceRange(0, 0xFFFF, 2);
  ASSERT_EQ(map.CodespaceRanges().size(), 2u);
  // Ranges keep the order they were added in rather than being sorted by start, and each keeps its
  // own code size.
  EXPECT_EQ(map.CodespaceRanges()[0].EndCode, 254u);
  EXPECT_EQ(map.CodespaceRanges()[1].CodeSize, 2u);
}

}  // namespace
