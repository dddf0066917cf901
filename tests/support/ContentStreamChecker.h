#pragma once
// Checks the text of a page content stream as the painter writes it: every operator known and
// given its number of operands, "q"/"Q" and "BT"/"ET" balanced, no "cm", "q", "Q", "Do" or path
// operator inside a text object, every number in plain decimal form (no "nan", "inf", exponent
// or comma), and every resource named by "Tf", "Do" and "gs" present.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace contentcheck {

struct Resources {
  std::set<std::string> fonts;
  std::set<std::string> xobjects;
  std::set<std::string> extgstates;
};

::testing::AssertionResult WellFormedContent(std::string_view content, const Resources& resources);

}  // namespace contentcheck
