// The wildcard comparison of the record search, which the proof's
// membership test of a record field's list value uses too.
//
//   compare_str("*un*", "DUNE")                          true: the value is lower-cased
//   compare_str("d*e", "dune")                           false: an inner "*" is a character
//   compare_strlist({"stru*"}, {"Asimov", "STRUGATSKY"}) true
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumden {

// The wildcard comparison of the record search: an empty pattern matches
// everything; an empty value nothing else; the value is lower-cased; a
// leading and a trailing "*" stand for any text.
bool compare_str(std::string_view pattern, std::string_view value);
// The same pattern split once into its wildcards and its core, for testing
// many values; it refers to the pattern's text, which must outlive it.
class WildPattern {
 public:
  WildPattern() = default;
  explicit WildPattern(std::string_view pattern);
  bool matches(std::string_view value) const;
  // The pattern's core, a text that every matching value holds (empty when
  // any value may match).
  std::string_view core() const { return all_ ? std::string_view() : core_; }
  // The core stands somewhere in the bytes, compared as a matching value's
  // bytes are: so a stored record none of whose bytes hold it has no value
  // that matches.
  bool held_in(std::string_view bytes) const;

 private:
  std::string_view core_;
  bool all_ = true;     // the empty pattern
  bool front_ = false;  // a leading "*"
  bool back_ = false;   // a trailing "*"
  char first_ = 0, first_capital_ = 0;  // the core's first byte, and the capital that folds to it
  // Two places of the core (one when it has one byte) that held_in looks at first.
  std::size_t rare_[2] = {0, 0};
};
// Some item, lower-cased, matches the pattern.
bool member_lo(std::string_view pattern, const std::vector<std::string>& items);
// Every pattern matches some item.
bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& items);

}  // namespace lumden
