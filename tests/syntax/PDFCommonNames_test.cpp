// The names the arena shares: exactly the texts found between "[" and "]" in the list.
#include <gtest/gtest.h>

#include "engine/syntax/PDFCommonNames.h"

namespace zenta {
namespace {

TEST(PDFCommonNamesTest, NamesBetweenBracketsOfTheList) {
  struct Case {
    std::string_view name;
    bool listed;
  };
  const Case cases[] = {
      {"MediaBox", true},  {"Type", true},   {"ZentaPDF", true},   {"Page", true},
      {"Pages", true},     {"Pag", false},   {"ages", false},      {"", false},
      {"type", false},     {"[Type", false}, {"Type]", false},     {"MediaBox][Length", true},
      {"Length][", false}, {"Kids", false},  {"MediaBox ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCommonListName(c.name), c.listed) << c.name;
}

}  // namespace
}  // namespace zenta
