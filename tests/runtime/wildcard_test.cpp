// The wildcard comparison of the record search.
#include <gtest/gtest.h>

#include "runtime/wildcard.h"

using namespace lumden;

namespace {

TEST(Comparison, PatternsMatchLowerCasedItemsWithLeadingAndTrailingWildcards) {
  EXPECT_TRUE(compare_str("", ""));
  EXPECT_FALSE(compare_str("a", ""));
  EXPECT_TRUE(compare_str("**", "x"));
  EXPECT_TRUE(compare_str("*un*", "DUNE"));
  EXPECT_TRUE(compare_str("*ne", "Dune"));
  EXPECT_FALSE(compare_str("*ne", "Dunes"));
  EXPECT_TRUE(compare_str("du*", "Dune"));
  EXPECT_TRUE(compare_str("dune", "DUNE"));
  EXPECT_FALSE(compare_str("d*e", "dune"));  // an inner "*" is an ordinary character
  EXPECT_TRUE(compare_str("d*e", "D*E"));
  EXPECT_TRUE(compare_strlist({"stru*"}, {"Asimov", "STRUGATSKY"}));
  EXPECT_FALSE(compare_strlist({"stru*", "lem"}, {"Asimov", "STRUGATSKY"}));
  EXPECT_TRUE(compare_strlist({}, {"x"}));
}

}  // namespace
