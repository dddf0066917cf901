// Telling a page-tree kid's kind from its text: the same kind the walk gives the parsed object,
// or no answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {
namespace {

using TKidKind = TPageTreeShape::TKidKind;

// Each body is classified twice, from its raw text and as a parsed object, and the two answers
// must agree whenever the text gives one.
TEST(PageTreeClassifyText, AgreesWithTheParsedKid) {
  const struct {
    std::string Body;
    // std::nullopt means ClassifyText must decline, as for the stream body, the repeated /Type,
    // the escaped name and the unclosed string below.
    std::optional<TKidKind> Expected;
  } cases[] = {
      {"<< /Type /Page /Parent 3 0 R /Resources << /Type /Pages /Kids [] >> >>", TKidKind::kPage},
      {"<< /Type /Pages /Kids [4 0 R] /Count 1 >>", TKidKind::kNode},
      {"<< /Kids [4 0 R] /Count 1 >>", TKidKind::kNode},
      {"<< /Type /Page /Kids [4 0 R] >>", TKidKind::kPage},
      {"<< /MediaBox [0 0 10 10] >>", TKidKind::kPage},
      {"<< /Type 5 0 R >>", TKidKind::kPage},
      {"<< /Type 5 0 R /Kids null >>", TKidKind::kNode},
      {"<< /Type /Annot >>", TKidKind::kOther},
      {"[1 0 R]", TKidKind::kOther},
      {"null", TKidKind::kOther},
      {"<< /Length 3 >>\nstream\nabc\nendstream", std::nullopt},
      {"<< /Type /Page /Type /Pages >>", std::nullopt},
      {"<< /Type /Pa#67e >>", std::nullopt},
      {"<< /Type /Page /Contents (open >>", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<TKidKind> told = TPageTreeShape::ClassifyText(c.Body);
    EXPECT_EQ(told, c.Expected) << c.Body;
    // The arena is declared inside the loop, so each case parses into a fresh one.
    TPDFStructure arena;
    // A body the text classifier declines is never parsed here; only answered cases are checked
    // against Classify.
    if (told) {
      EXPECT_EQ(*told, TPageTreeShape::Classify(ParseIndirectObjectBody(c.Body, arena))) << c.Body;
    }
  }
}

}  // namespace
}  // namespace zenta
