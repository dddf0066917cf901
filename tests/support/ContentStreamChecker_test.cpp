// The content checker itself: what it lets through and what it stops.
#include "tests/support/ContentStreamChecker.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentStreamChecker, Cases) {
  const contentcheck::Resources resources{{"F1"}, {"Im1"}, {"GS1"}};
  struct Case {
    const char* content;
    bool ok;
  } cases[] = {
      {"q\n1 0 0 1 0 0 cm\n/Im1 Do\nQ\n", true},
      {"BT\n/F1 12 Tf\n1 0 0 1 5 5 Tm\n(a\\)b)Tj\n[\n(A)\n-50 (V)] TJ\nET\n/GS1 gs\n", true},
      {"0 0 m 5 5 l S\n/P cs /Pat scn\n", true},
      {"q\n", false},                       // unbalanced q
      {"Q\n", false},                       // Q without q
      {"BT\n1 0 0 1 0 0 cm\nET\n", false},  // cm inside text
      {"BT\n0 0 m\nET\n", false},           // path inside text
      {"BT\n(a)Tj\n", false},               // text object left open
      {"1 0 0 rg 5\n", false},              // operands left over
      {"1 0 rg\n", false},                  // too few operands
      {"nan 0 0 rg\n", false},              // not a number
      {"1e5 0 0 rg\n", false},              // exponent
      {"1,5 0 0 rg\n", false},              // comma
      {"/F2 12 Tf\n", false},               // font not in the resources
      {"/Im2 Do\n", false},                 // XObject not in the resources
      {"/GS2 gs\n", false},                 // state not in the resources
      {"[ 1 x ] 0 d\n", false},             // array of non-numbers
      {"(unterminated Tj\n", false},
      {"foo\n", false},  // unknown operator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<bool>(contentcheck::WellFormedContent(c.content, resources)), c.ok) << c.content;
  }
}

}  // namespace
