#include "engine/api/TEngineHandleTable.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

struct Doc {};
struct Font {};
struct Image {};
using Table = TEngineHandleTable<Doc, Font, Image>;

constexpr int32_t kBase = 0x58000000;

TEST(EngineHandleTableTest, SameObjectSameHandleNewObjectsAppended) {
  Table table;
  Doc first, second;
  Font font;
  EXPECT_EQ(table.MakeHandle(static_cast<Doc*>(nullptr)), 0);
  EXPECT_EQ(table.MakeHandle(std::monostate{}), 0);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.MakeHandle(&first), kBase);
  EXPECT_EQ(table.MakeHandle(&font), kBase + 1);
  EXPECT_EQ(table.MakeHandle(&first), kBase);
  EXPECT_EQ(table.MakeHandle(&second), kBase + 2);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Resolve<Doc>(kBase + 2), &second);
  EXPECT_EQ(table.Resolve<Font>(kBase + 1), &font);
  // A handle of another kind of object is no document.
  EXPECT_EQ(table.Resolve<Doc>(kBase + 1), nullptr);
  EXPECT_EQ(table.Resolve<Image>(kBase), nullptr);
}

TEST(EngineHandleTableTest, OnlyTheBaseBitsAndTheIndexAreLookedAt) {
  Table table;
  Doc doc;
  Image image;
  table.MakeHandle(&doc);
  table.MakeHandle(&image);
  const uint32_t bit31 = 0x80000000u, bit29 = 0x20000000u;
  struct Case {
    uint32_t handle;
    Table::TEntry expected;
  };
  const Case cases[] = {
      {0, {}},
      {1, {}},
      {kBase - 1, {}},           // bit 27 missing
      {kBase + 2, {}},           // index = count
      {kBase + 0x07FFFFFF, {}},  // the largest index
      {0x18000000 + 1, {}},      // bit 30 missing
      {kBase, &doc},
      {kBase + 1, &image},
      {kBase | bit31, &doc},
      {(kBase + 1) | bit29, &image},
      {(kBase + 1) | bit29 | bit31, &image},
      {1u | bit29 | bit31, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.ObjectFromHandle(static_cast<int32_t>(c.handle)), c.expected) << std::hex << c.handle;
  }
}

TEST(EngineHandleTableTest, ForgottenObjectIsNeverReachedAgain) {
  Table table;
  Doc doc;
  Doc* address = &doc;  // as if freed after Forget and made again at the same address
  const int32_t handle = table.MakeHandle(address);
  table.Forget(address);
  EXPECT_EQ(table.ObjectFromHandle(handle), Table::TEntry{});
  // A new object at the same address is a new object: it gets a new handle, the old one stays dead.
  const int32_t again = table.MakeHandle(address);
  EXPECT_NE(again, handle);
  EXPECT_EQ(table.Resolve<Doc>(again), address);
  EXPECT_EQ(table.ObjectFromHandle(handle), Table::TEntry{});
}

}  // namespace
}  // namespace zenta
