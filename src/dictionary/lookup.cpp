#include "dictionary/lookup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary/alphabet.h"
#include "dictionary/dupkeys.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "runtime/extdb.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

// The parts stored for a base, in tree order; nothing without "ndic".
std::vector<Term> stored_parts(std::string_view base) {
  std::vector<Term> parts;
  auto ndic = get_bt_sel(DbSelector::tdba, kNdic);
  if (!ndic || base.empty()) return parts;
  for (Ref ref : dupl_refs(DbSelector::tdba, *ndic, base)) parts.push_back(dic_part_at(ref));
  return parts;
}

}  // namespace

// The mark is the fact formflag of dialogue_state: the tokenizer and the
// shell read it there.
bool formflag() { return dialogue_state().exists(fact::formflag); }

void set_formflag() {
  if (!dialogue_state().exists(fact::formflag)) dialogue_state().add(fact::formflag);
}

void clear_formflag() { dialogue_state().clear(fact::formflag); }

namespace {

// Every reading of the word from the stored trees, in the order of the ways;
// empty for an unknown word.
std::vector<Reading> stored_readings(std::string_view word) {
  std::vector<Reading> given;
  auto add = [&](Reading r) {
    for (const Reading& g : given)
      if (g == r) return;
    given.push_back(std::move(r));
  };

  // The word as a base.
  for (const Term& part : stored_parts(word)) add(Reading{std::string(word), part, 1});

  // The word as an irregular form.
  if (auto andic2 = get_bt_sel(DbSelector::tdba, kAndic2)) {
    for (Ref ref : dupl_refs(DbSelector::tdba, *andic2, word)) {
      Anom a = Anom::from(extdb::ref_term(DbSelector::tdba, ref, anom_type()));
      if (a.form == word) add(Reading{a.word, a.part, a.number});
    }
  }

  // The word as a regular form of a stored base.
  std::vector<Candidate> candidates;
  rmorpho(word, [&](const Candidate& c) {
    candidates.push_back(c);
    return kNext;
  });
  // Candidates share bases (the noun and verb readings of an "s" ending, both
  // numbers of an "ed" ending): each base's parts are read from "ndic" once.
  std::vector<std::pair<std::string, std::vector<Term>>> parts_of;
  parts_of.reserve(candidates.size());
  auto parts_for = [&](const std::string& base) -> const std::vector<Term>& {
    for (const auto& entry : parts_of)
      if (entry.first == base) return entry.second;
    return parts_of.emplace_back(base, stored_parts(base)).second;
  };
  for (const Candidate& c : candidates) {
    for (const Term& part : parts_for(c.base)) {
      if (!eq_parts(c.kind, part)) continue;
      auto form = check_forms(c.base, part, c.form);
      if (form && *form == word) add(Reading{c.base, part, c.form});
    }
  }
  return given;
}

// Counts the lookups begun (analyses and generations), so that a delivery
// can tell whether its callback made a lookup of its own.
std::uint64_t& lookups_begun() {
  static std::uint64_t n = 0;
  return n;
}

// Hands the readings to the caller with the lookup mark kept as specified:
// set before every reading, clear with the unknown reading. (Clearing it
// first and setting it again before the first reading cannot be told from
// setting it.) A lookup made inside the callback leaves its own mark, so the
// mark is set again after such a callback.
bool deliver(std::string_view word, const std::vector<Reading>& readings, Yield<const Reading&> yield) {
  if (readings.empty()) {
    clear_formflag();
    return yield(Reading{std::string(word), unknown_part(), 0});
  }
  set_formflag();
  for (const Reading& r : readings) {
    const std::uint64_t before = lookups_begun();
    const bool stop = yield(r);
    if (lookups_begun() != before) set_formflag();
    if (stop) return true;
  }
  return false;
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using ReadingList = std::shared_ptr<const std::vector<Reading>>;

struct LookupCache {
  std::unordered_map<std::string, ReadingList, TextHash, std::equal_to<>> forms;
  std::uint64_t dic = 0, letters = 0;
};

LookupCache& cache() {
  static auto* c = new LookupCache;  // never destroyed: usable from static destructors
  return *c;
}

// Enough for every word a user types in a long session; past it the cache
// starts again rather than grow without end.
constexpr std::size_t kCacheLimit = 1 << 16;

}  // namespace

bool ddic_stored(std::string_view word, Yield<const Reading&> yield) {
  ++lookups_begun();
  if (word.empty()) {
    clear_formflag();
    return yield(Reading{std::string(), unknown_part(), 0});
  }
  return deliver(word, stored_readings(word), yield);
}

bool ddic(std::string_view word, Yield<const Reading&> yield) {
  ++lookups_begun();
  if (word.empty()) {
    clear_formflag();
    return yield(Reading{std::string(), unknown_part(), 0});
  }
  LookupCache& c = cache();
  if (c.dic != dic_version() || c.letters != letters_version()) {
    c.forms.clear();
    c.dic = dic_version();
    c.letters = letters_version();
  }
  ReadingList list;
  if (auto it = c.forms.find(word); it != c.forms.end()) {
    list = it->second;
  } else {
    list = std::make_shared<const std::vector<Reading>>(stored_readings(word));
    if (c.forms.size() >= kCacheLimit) c.forms.clear();
    c.forms.emplace(std::string(word), list);
  }
  // The list is held here: a callback that adds a word empties the cache
  // but not the readings this lookup is delivering.
  return deliver(word, *list, yield);
}

bool ddic(std::string_view base, const Term& part, Yield<const std::string&, int> yield) {
  ++lookups_begun();
  clear_formflag();
  const bool unknown = part.is(alt::unknown, 0);
  if (base.empty() && unknown) return yield(std::string(), 0);
  bool found = false;
  for (const Term& stored : stored_parts(base)) {
    if (stored != part) continue;
    std::vector<std::pair<int, std::string>> forms;
    check_forms(base, stored, [&](int number, const std::string& form) {
      forms.emplace_back(number, form);
      return kNext;
    });
    for (const auto& [number, form] : forms) {
      found = true;
      set_formflag();
      const bool stop = yield(form, number);
      set_formflag();
      if (stop) return true;
    }
  }
  if (found) {
    set_formflag();
    return false;
  }
  clear_formflag();
  if (unknown) return yield(std::string(base), 0);
  return false;
}

std::optional<std::pair<std::string, int>> check_word(std::string_view word, const Term& part) {
  std::optional<std::pair<std::string, int>> found;
  ddic(word, [&](const Reading& r) {
    if (r.part != part) return kNext;
    found.emplace(r.base, r.form);
    return kStop;
  });
  return found;
}

}  // namespace lumden
