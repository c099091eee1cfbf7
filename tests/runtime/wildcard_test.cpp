// The wildcard comparison of the record search: the patterns, and the
// screen that looks for a pattern's core in a record's stored bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"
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
  // One pattern against the members, as a property is tested.
  EXPECT_TRUE(member_lo("stru*", {"Asimov", "STRUGATSKY"}));
  EXPECT_FALSE(member_lo("lem", {"Asimov", "STRUGATSKY"}));
  EXPECT_FALSE(member_lo("*", {}));
}

// held_in says whether the stored bytes hold the core as a matching value
// would (folded by to_lower, compared as it is): the same as looking at
// every place, over lengths that take each width of the screen and its
// overlapping last step, the core at every place, and bytes that pass the
// screen's folding without folding to the core's byte.
TEST(Comparison, TheScreenFindsTheCoreWhereverAMatchingValueCouldStand) {
  auto held = [](std::string_view core, std::string_view bytes) {
    for (std::size_t at = 0; at + core.size() <= bytes.size(); ++at) {
      std::size_t i = 0;
      while (i < core.size() && text::to_lower(bytes[at + i]) == core[i]) ++i;
      if (i == core.size()) return true;
    }
    return false;
  };
  // Bytes that fold to the small letters, bytes that only look as if they did
  // ('@' and '`', 0x80 and 0xA0, '[' and '{'), and the cp1251 letters.
  const std::string alphabet = "aAbB9 @`\x80\xA0[{\xC0\xE0z";
  const std::vector<std::string> cores = {"a", "`", "\xA0", "{", "\xE0", "ab", "b9", "a a", "9ab`", "\xE0 z{a",
                                          "abababababababababab", "A", "ba\xC0", "@", "[b", "a\x80"};
  std::uint32_t seed = 1;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % alphabet.size(); };
  for (const std::string& core : cores) {
    const std::string text = "*" + core + "*";
    const WildPattern pattern(text);
    for (std::size_t size : {0, 1, 5, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 130, 200}) {
      for (int round = 0; round < 8; ++round) {
        std::string bytes;
        for (std::size_t k = 0; k < size; ++k) bytes += alphabet[next()];
        EXPECT_EQ(pattern.held_in(bytes), held(core, bytes)) << core << " in " << bytes;
        if (size < core.size()) continue;
        // The core itself, its letters in capitals where they have them, at one place.
        std::string planted = bytes;
        const std::size_t at = next() * (size - core.size()) / alphabet.size();
        for (std::size_t i = 0; i < core.size(); ++i)
          planted[at + i] = round % 2 ? core[i] : text::to_upper(core[i]);
        EXPECT_EQ(pattern.held_in(planted), held(core, planted)) << core << " in " << planted;
      }
    }
    // At every place of a text of "x", of every length around the widths.
    for (std::size_t size = core.size(); size < 140; ++size)
      for (std::size_t at = 0; at + core.size() <= size; ++at) {
        std::string bytes(size, 'x');
        bytes.replace(at, core.size(), core);
        ASSERT_EQ(pattern.held_in(bytes), held(core, bytes)) << core << " at " << at << " of " << size;
      }
  }
  // An empty core is in any bytes.
  EXPECT_TRUE(WildPattern("*").held_in(""));
  EXPECT_TRUE(WildPattern("").held_in("x"));
}

}  // namespace
