#include "runtime/wildcard.h"

#include <cstring>

#include "runtime/text.h"

namespace lumden {

WildPattern::WildPattern(std::string_view pattern) {
  if (pattern.empty()) return;
  all_ = false;
  if (pattern == "*" || pattern == "**") {
    front_ = back_ = true;  // an empty core: any value that is not empty
    return;
  }
  front_ = pattern.front() == '*';
  back_ = pattern.size() > 1 && pattern.back() == '*';
  core_ = pattern;
  if (front_) core_.remove_prefix(1);
  if (back_) core_.remove_suffix(1);
  if (core_.empty()) return;
  // The capital that to_lower folds to a small letter: Latin A-Z and cp1251 0xC0-0xDF.
  auto capital = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || b >= 0xE0 ? static_cast<char>(b - 0x20) : c;
  };
  first_ = core_.front();
  first_capital_ = capital(first_);
  anchor_at_ = 0;
  for (std::size_t i = 0; i < core_.size(); ++i)
    if (capital(core_[i]) == core_[i] && core_[i] != ' ') {
      anchor_at_ = i;
      break;
    }
  anchor_ = core_[anchor_at_];
  anchor_capital_ = capital(anchor_);
}

bool WildPattern::matches(std::string_view value) const {
  if (all_) return true;
  if (value.empty() || value.size() < core_.size()) return false;
  // The value, lower-cased, holds the core (compared as it is) at the place
  // the wildcards say.
  auto equal_at = [&](std::size_t at) {
    for (std::size_t i = 0; i < core_.size(); ++i)
      if (text::to_lower(value[at + i]) != core_[i]) return false;
    return true;
  };
  if (front_ && back_) {
    if (core_.empty()) return true;
    const std::size_t last = value.size() - core_.size();
    for (std::size_t at = 0; at <= last; ++at)
      if ((value[at] == first_ || value[at] == first_capital_) && equal_at(at)) return true;
    return false;
  }
  if (front_) return equal_at(value.size() - core_.size());
  if (back_) return equal_at(0);
  return value.size() == core_.size() && equal_at(0);
}

bool WildPattern::held_in(std::string_view bytes) const {
  if (all_ || core_.empty()) return true;
  // The places of one byte of the core, either way of writing it, by
  // memchr, and the whole core compared there. The byte is one without a
  // capital when there is one (a digit, a mark): fewer places to look at.
  if (bytes.size() < core_.size()) return false;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  // `at` is never before begin: the anchor is looked for from its place in
  // the core on.
  auto core_at = [&](const char* at) {
    if (static_cast<std::size_t>(end - at) < core_.size()) return false;
    for (std::size_t i = 0; i < core_.size(); ++i)
      if (text::to_lower(at[i]) != core_[i]) return false;
    return true;
  };
  for (char c : {anchor_, anchor_capital_}) {
    for (const char* at = begin + anchor_at_; at < end;) {
      const auto* hit = static_cast<const char*>(std::memchr(at, c, static_cast<std::size_t>(end - at)));
      if (!hit) break;
      if (core_at(hit - anchor_at_)) return true;
      at = hit + 1;
    }
    if (anchor_capital_ == anchor_) break;
  }
  return false;
}

bool compare_str(std::string_view pattern, std::string_view value) { return WildPattern(pattern).matches(value); }

bool member_lo(std::string_view pattern, const std::vector<std::string>& items) {
  for (const std::string& item : items)
    if (compare_str(pattern, item)) return true;  // compare_str folds the item's case
  return false;
}

bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& items) {
  for (const std::string& p : patterns)
    if (!member_lo(p, items)) return false;
  return true;
}

}  // namespace lumden
