/*
 * Builds a 256-entry byte map from the facts, then rewrites a copy of the text in one pass, so
 * replacements do not chain: with wd(a, b) and wd(b, c), a becomes b.
 */
#include "runtime/char_conv.h"

#include <array>

#include "runtime/term.h"

namespace lumden {

std::string conv_str(std::string_view text, const FactDb& conv_table) {
  if (text.empty() || !conv_table.declared(fact::wd)) return std::string(text);
  // The first wd fact of each character, in table order.
  std::array<int, 256> to;
  to.fill(-1);
  auto char_of = [](const Term& t) -> int {
    if (t.is_char()) return t.as_char();
    // Through unsigned char, as a negative value for a byte above 127 would read as no character.
    if (t.is_str() && t.as_str().size() == 1) return static_cast<unsigned char>(t.as_str()[0]);
    return -1;
  };
  conv_table.each(t::f(fact::wd, {t::any(), t::any()}), [&](const Term& fact) {
    int from = char_of(fact.arg(0));
    int dest = char_of(fact.arg(1));
    if (from >= 0 && dest >= 0 && to[static_cast<std::size_t>(from)] < 0) to[static_cast<std::size_t>(from)] = dest;
    return kNext;
  });
  std::string out(text);
  for (char& c : out) {
    int d = to[static_cast<unsigned char>(c)];
    if (d >= 0) c = static_cast<char>(d);
  }
  return out;
}

}  // namespace lumden
