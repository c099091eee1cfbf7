#include "terms/number_words.h"

#include <array>
#include <utility>

#include "runtime/text.h"

namespace lumden {

namespace {

// What a word does in a compound.
enum class Kind { zero, unit, teen, tens, hundred, scale };

struct NumberWord {
  std::string_view word;
  std::int32_t value;
  Kind kind;
};

constexpr std::array<NumberWord, 31> kWords = {{
    {"zero", 0, Kind::zero},          {"one", 1, Kind::unit},          {"two", 2, Kind::unit},
    {"three", 3, Kind::unit},         {"four", 4, Kind::unit},         {"five", 5, Kind::unit},
    {"six", 6, Kind::unit},           {"seven", 7, Kind::unit},        {"eight", 8, Kind::unit},
    {"nine", 9, Kind::unit},          {"ten", 10, Kind::teen},         {"eleven", 11, Kind::teen},
    {"twelve", 12, Kind::teen},       {"thirteen", 13, Kind::teen},    {"fourteen", 14, Kind::teen},
    {"fifteen", 15, Kind::teen},      {"sixteen", 16, Kind::teen},     {"seventeen", 17, Kind::teen},
    {"eighteen", 18, Kind::teen},     {"nineteen", 19, Kind::teen},    {"twenty", 20, Kind::tens},
    {"thirty", 30, Kind::tens},       {"forty", 40, Kind::tens},       {"fifty", 50, Kind::tens},
    {"sixty", 60, Kind::tens},        {"seventy", 70, Kind::tens},     {"eighty", 80, Kind::tens},
    {"ninety", 90, Kind::tens},       {"hundred", 100, Kind::hundred}, {"thousand", 1000, Kind::scale},
    {"million", 1000000, Kind::scale},
}};

// For each small letter, the lengths of the number words it begins, as
// bits: most words are passed over without a comparison (the grammar asks
// about every determiner word it tries).
constexpr std::array<std::uint16_t, 26> kLengths = [] {
  std::array<std::uint16_t, 26> lengths{};
  for (const NumberWord& w : kWords) lengths[static_cast<std::size_t>(w.word[0] - 'a')] |= 1u << w.word.size();
  return lengths;
}();

// The number word of a word in any case.
const NumberWord* find_word(std::string_view word) {
  if (word.empty() || word.size() > 15) return nullptr;
  const char first = text::to_lower(word[0]);
  if (first < 'a' || first > 'z' || !(kLengths[static_cast<std::size_t>(first - 'a')] & (1u << word.size())))
    return nullptr;
  for (const NumberWord& w : kWords) {
    if (w.word.size() != word.size()) continue;
    std::size_t i = 0;
    while (i < word.size() && text::to_lower(word[i]) == w.word[i]) ++i;
    if (i == word.size()) return &w;
  }
  return nullptr;
}

// The number read so far: the groups before the current one, each times
// its scale, and the current group's hundreds and its tens and units.
class Reading {
 public:
  // Takes the next word; false when it does not go on with the number.
  bool take(const NumberWord& w) {
    if (words_ > 0 && last_ == Kind::zero) return false;
    switch (w.kind) {
      case Kind::zero:
        if (words_ > 0) return false;
        break;
      case Kind::unit:
        // A unit begins the tens and units, or follows a tens word.
        if (small_ != 0 && last_ != Kind::tens) return false;
        small_ += w.value;
        break;
      case Kind::teen:
      case Kind::tens:
        if (small_ != 0) return false;
        small_ = w.value;
        break;
      case Kind::hundred:
        if (hundreds_ != 0 || (small_ == 0 && words_ > 0)) return false;
        hundreds_ = (small_ == 0 ? 1 : small_) * 100;
        small_ = 0;
        break;
      case Kind::scale: {
        if (w.value > next_scale_) return false;
        std::int64_t group = hundreds_ + small_;
        if (group == 0 && words_ > 0) return false;
        if (group == 0) group = 1;
        if (group > 999) return false;
        total_ += group * w.value;
        hundreds_ = small_ = 0;
        next_scale_ = w.value / 1000;
        break;
      }
    }
    last_ = w.kind;
    ++words_;
    return true;
  }

  // "and" may stand after "hundred", "thousand" or "million", before tens
  // or units.
  bool and_may_follow() const { return words_ > 0 && (last_ == Kind::hundred || last_ == Kind::scale); }
  static bool may_follow_and(const NumberWord& w) {
    return w.kind == Kind::unit || w.kind == Kind::teen || w.kind == Kind::tens;
  }

  int words() const { return words_; }
  std::int32_t value() const { return static_cast<std::int32_t>(total_ + hundreds_ + small_); }

 private:
  std::int64_t total_ = 0;
  std::int64_t hundreds_ = 0;
  std::int64_t small_ = 0;
  std::int64_t next_scale_ = 1000000;
  Kind last_ = Kind::zero;
  int words_ = 0;
};

bool lower_case_letter(char c) { return text::is_letter(c) && text::to_upper(c) != c; }

// The next word of a compound in the text after a word, and the text after
// it: behind blanks, or behind a hyphen that touches both words. Nothing
// when no word that begins with a small letter follows so.
std::optional<std::pair<std::string_view, std::string_view>> next_word(std::string_view rest) {
  std::string_view after;
  if (!rest.empty() && rest[0] == '-') after = rest.substr(1);
  else if (!rest.empty() && text::is_blank(rest[0])) after = text::skip_blanks(rest);
  else return std::nullopt;
  if (after.empty() || !lower_case_letter(after[0])) return std::nullopt;
  std::size_t end = 1;  // a word of the token reading: letters, digits and "_"
  while (end < after.size() && (text::is_letter(after[end]) || text::is_digit(after[end]) || after[end] == '_')) ++end;
  return std::make_pair(after.substr(0, end), after.substr(end));
}

bool is_word_and(std::string_view word) {
  return word.size() == 3 && text::to_lower(word[0]) == 'a' && text::to_lower(word[1]) == 'n' &&
         text::to_lower(word[2]) == 'd';
}

}  // namespace

std::optional<std::int32_t> number_word(std::string_view word) {
  if (const NumberWord* w = find_word(word)) return w->value;
  return std::nullopt;
}

std::optional<NumberCompound> number_compound(std::string_view first, std::string_view rest) {
  if (first.empty() || !lower_case_letter(first[0])) return std::nullopt;
  const NumberWord* w = find_word(first);
  Reading reading;
  if (!w || !reading.take(*w)) return std::nullopt;
  for (;;) {
    auto next = next_word(rest);
    if (!next) break;
    std::string_view after = next->second;
    if (is_word_and(next->first)) {
      if (!reading.and_may_follow()) break;
      next = next_word(after);
      if (!next) break;
      after = next->second;
      const NumberWord* small = find_word(next->first);
      if (!small || !Reading::may_follow_and(*small)) break;
      w = small;
    } else {
      w = find_word(next->first);
      if (!w) break;
    }
    if (!reading.take(*w)) break;
    rest = after;
  }
  if (reading.words() < 2) return std::nullopt;
  return NumberCompound{reading.value(), rest};
}

}  // namespace lumden
