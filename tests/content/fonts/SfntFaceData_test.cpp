#include "engine/content/fonts/SfntFaceData.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/content/fonts/TPDFTrueTypeParser.h"
#include "tests/content/fonts/SfntBuilder.h"

using namespace zenta;
using namespace sfnttest;

namespace {

// A collection of one face whose tables are Tables; the entries of the tags in Whole are then
// pointed at the whole face, directory and all, so that they overlap every other table.
std::string Collection(const std::map<std::string, std::string>& Tables, const std::set<std::string>& Whole) {
  constexpr uint32_t kFace = 16;
  std::string face = BuildSfnt(Tables);
  const uint32_t count = GetU16(face, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 12 + 16 * size_t{i};
    PutU32(face, entry + 8, GetU32(face, entry + 8) + kFace);  // offsets count from the file's start
    if (Whole.contains(face.substr(entry, 4))) {
      PutU32(face, entry + 8, kFace);
      PutU32(face, entry + 12, static_cast<uint32_t>(face.size()));
    }
  }
  return Bytes().Raw("ttcf").U32(0x00010000).U32(1).U32(kFace).str() + face;
}

TEST(SfntFaceData, CollectionMemberKeepsEveryTableAndStaysWithinTheFile) {
  std::map<std::string, std::string> tables = {{"head", Head(1000)},
                                               {"maxp", Maxp(3)},
                                               {"glyf", std::string(101, 'g')},
                                               {"loca", std::string(7, 'l')}};
  std::set<std::string> whole;
  for (int i = 0; i < 60; ++i) {
    const std::string tag = "x" + std::to_string(100 + i);
    tables[tag] = "";
    whole.insert(tag);
  }
  for (const auto& overlapping : {std::set<std::string>{}, whole}) {
    const std::string file = Collection(tables, overlapping);
    const auto face = StandaloneTrueTypeFace(file, 0);
    ASSERT_TRUE(face.has_value());
    TPDFTrueTypeParser original;
    original.OnlyTables = true;
    ASSERT_TRUE(original.LoadFace(file, 0));
    TPDFTrueTypeParser rebuilt;
    rebuilt.OnlyTables = true;
    ASSERT_TRUE(rebuilt.LoadFace(*face, 0));
    // Each table once in the directory, its bytes as in the file, at the same place modulo 4.
    ASSERT_EQ(rebuilt.TableDirectory().size(), tables.size());
    for (const auto& [tag, bytes] : tables) {
      const auto* was = original.FindTable(tag);
      const auto* is = rebuilt.FindTable(tag);
      ASSERT_NE(is, nullptr) << tag;
      EXPECT_EQ(face->substr(is->offset, is->length), file.substr(was->offset, was->length)) << tag;
      EXPECT_EQ(is->offset % 4, was->offset % 4) << tag;
    }
    // Tables that share bytes in the file share them in the face.
    EXPECT_LE(face->size(), file.size() + 12 + 16 * tables.size()) << overlapping.size();
    EXPECT_EQ(face->size() % 4, 0u);
  }
}

}  // namespace
