#include "dictionary/lookup.h"

#include <string>
#include <utility>
#include <vector>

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
bool formflag() { return dialogue_state().exists("formflag"); }

void set_formflag() {
  if (!dialogue_state().exists("formflag")) dialogue_state().add("formflag");
}

void clear_formflag() { dialogue_state().clear("formflag"); }

bool ddic(std::string_view word, Yield<const Reading&> yield) {
  clear_formflag();
  if (word.empty()) return yield(Reading{std::string(), unknown_part(), 0});

  std::vector<Reading> given;
  auto deliver = [&](Reading r) {
    for (const Reading& g : given)
      if (g == r) return false;
    given.push_back(r);
    set_formflag();
    const bool stop = yield(given.back());
    set_formflag();  // a lookup made inside the callback has its own mark
    return stop;
  };

  // The word as a base.
  for (const Term& part : stored_parts(word))
    if (deliver(Reading{std::string(word), part, 1})) return true;

  // The word as an irregular form.
  if (auto andic2 = get_bt_sel(DbSelector::tdba, kAndic2)) {
    for (Ref ref : dupl_refs(DbSelector::tdba, *andic2, word)) {
      Anom a = Anom::from(extdb::ref_term(DbSelector::tdba, ref, anom_type()));
      if (a.form != word) continue;
      if (deliver(Reading{a.word, a.part, a.number})) return true;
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
    for (const auto& [b, parts] : parts_of)
      if (b == base) return parts;
    return parts_of.emplace_back(base, stored_parts(base)).second;
  };
  for (const Candidate& c : candidates) {
    for (const Term& part : parts_for(c.base)) {
      if (!eq_parts(c.kind, part)) continue;
      auto form = check_forms(c.base, part, c.form);
      if (form && *form == word)
        if (deliver(Reading{c.base, part, c.form})) return true;
    }
  }

  if (given.empty()) {
    clear_formflag();
    return yield(Reading{std::string(word), unknown_part(), 0});
  }
  set_formflag();
  return false;
}

bool ddic(std::string_view base, const Term& part, Yield<const std::string&, int> yield) {
  clear_formflag();
  const bool unknown = part.is("unknown", 0);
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
