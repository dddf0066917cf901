#include "engine/syntax/ContentPaintedNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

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
  for (const auto& c : cases) {
    TPDFStructure arena;
    TPDFStream* stream = arena.NewStream(c.text, false);
    std::unordered_set<std::string> names;
    EXPECT_EQ(CollectPaintedNames(*stream, names), c.complete) << c.text;
    EXPECT_EQ(Sorted(names), c.names) << c.text;
  }
}

TEST(ContentPaintedNames, ReadsFlateInPiecesAndRefusesWhatItCannotReadWhole) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "/Im" + std::to_string(i % 3) + " Do q Q ";
  TPDFStructure arena;
  TPDFStream* stream = arena.NewStream(text, true);
  std::unordered_set<std::string> names;
  EXPECT_TRUE(CollectPaintedNames(*stream, names));
  EXPECT_EQ(Sorted(names), (std::set<std::string>{"Im0", "Im1", "Im2"}));

  const std::string deflated = stream->Stream();
  stream->SetStream(deflated.substr(0, deflated.size() / 2));  // cut short
  EXPECT_FALSE(CollectPaintedNames(*stream, names));
  stream->SetStream(deflated);
  stream->Dictionary()->Add("Filter", arena.NewName("ASCII85Decode"));  // not read
  EXPECT_FALSE(CollectPaintedNames(*stream, names));
}

}  // namespace
}  // namespace zenta
