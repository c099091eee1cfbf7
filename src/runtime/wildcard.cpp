#include "runtime/wildcard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "runtime/text.h"

namespace lumden {

namespace {

// How common a byte is in the texts of records, for a search to look first
// for the bytes that give it the fewest places to compare: the space, then
// the letters in the order of English letter frequency, then the other
// letters of cp1251, then digits, then anything else.
int byte_commonness(unsigned char b) {
  static constexpr std::string_view kByFrequency = " etaoinshrdlcumwfgypbvkjxqz";
  if (const std::size_t at = kByFrequency.find(static_cast<char>(b)); at != std::string_view::npos)
    return 100 - static_cast<int>(at);
  if (b >= 0xE0) return 50;
  if (b >= '0' && b <= '9') return 40;
  return 0;
}

}  // namespace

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
  // The two places of the core whose bytes are the least common in text:
  // held_in looks for both at once.
  auto commonness = [](char c) { return byte_commonness(static_cast<unsigned char>(c | 0x20)); };
  for (std::size_t i = 1; i < core_.size(); ++i) {
    if (commonness(core_[i]) < commonness(core_[rare_[0]])) {
      rare_[1] = rare_[0];
      rare_[0] = i;
    } else if (rare_[1] == rare_[0] || commonness(core_[i]) < commonness(core_[rare_[1]])) {
      rare_[1] = i;
    }
  }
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

namespace {

// The core stands at `at`, compared as a matching value's bytes are.
[[gnu::always_inline]] inline bool core_at(const char* at, std::string_view core) {
  for (std::size_t i = 0; i < core.size(); ++i)
    if (text::to_lower(at[i]) != core[i]) return false;
  return true;
}

// The screen of held_in: the places [0, places) where the core may start
// whose bytes at the core's two places `at` (its least common bytes) could
// be the core's there are compared whole. A byte is set to have 0x20, the
// bit that to_lower adds to a capital, before it is compared with the
// core's byte (set the same way), so that a capital passes where its small
// letter does; the few bytes that pass without folding to it fail the
// whole comparison.
struct Screen {
  const char* begin;
  std::size_t places;
  std::string_view core;
  std::size_t at[2];
  char byte(int k) const { return static_cast<char>(core[at[k]] | 0x20); }
};

[[maybe_unused]] bool held_bytewise(const Screen& s) {
  const char b0 = s.byte(0), b1 = s.byte(1);
  for (std::size_t p = 0; p < s.places; ++p)
    if (static_cast<char>(s.begin[p + s.at[0]] | 0x20) == b0 && static_cast<char>(s.begin[p + s.at[1]] | 0x20) == b1 &&
        core_at(s.begin + p, s.core))
      return true;
  return false;
}

#if defined(__SSE2__)
// The same, 16 places a step (SSE2, which every x86-64 has); the last step
// overlaps the one before. No load reaches past the last place's core.
bool held_sse2(const Screen& s) {
  if (s.places < 16) return held_bytewise(s);
  const __m128i bit = _mm_set1_epi8(0x20);
  const __m128i b0 = _mm_set1_epi8(s.byte(0)), b1 = _mm_set1_epi8(s.byte(1));
  const char* const p0 = s.begin + s.at[0];
  const char* const p1 = s.begin + s.at[1];
  for (std::size_t p = 0;; p += 16) {
    const bool final = p + 16 >= s.places;
    if (final) p = s.places - 16;
    const __m128i x0 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + p)), bit);
    const __m128i x1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + p)), bit);
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x0, b0), _mm_cmpeq_epi8(x1, b1))));
    for (; hits; hits &= hits - 1)
      if (core_at(s.begin + p + static_cast<std::size_t>(__builtin_ctz(hits)), s.core)) return true;
    if (final) return false;
  }
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMDEN_HELD_AVX2 1
// 32 places a step where the processor has AVX2, two steps a turn of the
// loop: one bit a place that passes.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned passing_avx2(const Screen& s, std::size_t p, __m256i b0,
                                                                          __m256i b1) {
  const __m256i bit = _mm256_set1_epi8(0x20);
  const __m256i x0 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.begin + s.at[0] + p)), bit);
  const __m256i x1 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.begin + s.at[1] + p)), bit);
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x0, b0), _mm256_cmpeq_epi8(x1, b1))));
}

[[gnu::target("avx2")]] bool held_avx2(const Screen& s) {
  if (s.places < 32) return held_sse2(s);
  const __m256i b0 = _mm256_set1_epi8(s.byte(0)), b1 = _mm256_set1_epi8(s.byte(1));
  // The places of the core from p on that pass, as a mask of bits.
  auto found = [&](std::size_t p, std::uint64_t hits) {
    for (; hits; hits &= hits - 1)
      if (core_at(s.begin + p + static_cast<std::size_t>(__builtin_ctzll(hits)), s.core)) return true;
    return false;
  };
  std::size_t p = 0;
  for (; p + 64 <= s.places; p += 64) {
    const std::uint64_t hits = passing_avx2(s, p, b0, b1) | std::uint64_t{passing_avx2(s, p + 32, b0, b1)} << 32;
    if (hits && found(p, hits)) return true;
  }
  if (p + 32 <= s.places) {
    if (found(p, passing_avx2(s, p, b0, b1))) return true;
    p += 32;
  }
  // The last places in a step that overlaps the one before.
  return p < s.places && found(s.places - 32, passing_avx2(s, s.places - 32, b0, b1));
}
#endif

using HeldScreen = bool (*)(const Screen&);

// The widest screen this processor runs, chosen once.
HeldScreen held_screen() {
#if defined(LUMDEN_HELD_AVX2)
  static const HeldScreen screen = __builtin_cpu_supports("avx2") ? held_avx2 : held_sse2;
  return screen;
#elif defined(__SSE2__)
  return held_sse2;
#else
  return held_bytewise;
#endif
}

}  // namespace

bool WildPattern::held_in(std::string_view bytes) const {
  if (all_ || core_.empty()) return true;
  if (bytes.size() < core_.size()) return false;
  return held_screen()(Screen{bytes.data(), bytes.size() - core_.size() + 1, core_, {rare_[0], rare_[1]}});
}

bool compare_str(std::string_view pattern, std::string_view value) { return WildPattern(pattern).matches(value); }

bool member_lo(std::string_view pattern, const std::vector<std::string>& items) {
  const WildPattern wild(pattern);  // made once for every item
  for (const std::string& item : items)
    if (wild.matches(item)) return true;  // the match folds the item's case
  return false;
}

bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& items) {
  for (const std::string& p : patterns)
    if (!member_lo(p, items)) return false;
  return true;
}

}  // namespace lumden
