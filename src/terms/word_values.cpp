/*
 * Turns one word term into the text it is compared by, the text it is written by, or a number, and
 * tests synonyms and kinds over the semantics facts. Script variables are looked up in
 * dialogue_state, while formulas go through the installed FormulaValues object, so wform_str on
 * e(...) depends on set_formula_values having been called. is_a builds on both equal0 forms and on
 * parent_of.
 */
#include "terms/word_values.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "runtime/format.h"
#include "runtime/installed.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

Installed<FormulaValues> installed_values("formula values");

std::string int_text(std::int32_t n) { return std::to_string(n); }

// The first is0(x, z) whose z differs from `except`.
std::optional<std::string> parent_of(const std::string& x, const std::string& except) {
  std::optional<std::string> parent;
  // The visitor steers the scan: kNext passes over the excluded parent, kStop ends at the first
  // other one. With no such fact the result stays empty.
  semantics().each(t::f(fact::is0, {t::s(x), t::any()}), [&](const Term& f) {
    if (f.arg(1).as_str() == except) return kNext;
    parent = f.arg(1).as_str();
    return kStop;
  });
  return parent;
}

}  // namespace

FormulaValues& formula_values() { return installed_values.get(); }
void set_formula_values(FormulaValues* values) { installed_values.set(values); }

std::optional<double> is_num(const Term& word) {
  if (word.is(alt::r, 1)) return word.arg(0).as_real();
  if (word.is(alt::i, 1)) return static_cast<double>(word.arg(0).as_int());
  if (word.is(alt::e, 1)) return 0.0;
  return std::nullopt;
}

std::optional<std::string> word_str(const Term& word) {
  if (word.is(alt::w, 4)) return word.arg(1).as_str();
  if (word.is(alt::s, 1) || word.is(alt::v, 1)) return word.arg(0).as_str();
  if (word.is(alt::p, 1)) return prop_str(word.arg(0));
  return std::nullopt;
}

bool word_str(const Term& word, std::string_view text) {
  // A word that has no text equals nothing, not even an empty string.
  auto s = word_str(word);
  return s && *s == text;
}

std::optional<std::string> word_str1(const Term& word) {
  if (word.is(alt::n, 0) || word.is(alt::n1, 0)) return std::string();
  return word_str(word);
}

std::optional<std::string> wform_str(const Term& word) {
  if (word.is(alt::w, 4)) return word.arg(0).as_str();
  if (word.is(alt::i, 1)) return int_text(word.arg(0).as_int());
  if (word.is(alt::r, 1)) return real_text(word.arg(0).as_real());
  if (word.is(alt::s, 1)) return "\"" + word.arg(0).as_str() + "\"";
  if (word.is(alt::f, 1)) return dialogue_state().exists(fact::write_q_flag) ? std::string() : word.arg(0).as_str();
  if (word.is(alt::v, 1)) return chk_proc_var_str(word.arg(0).as_str());
  if (word.is(alt::p, 1)) return prop_str(word.arg(0));
  if (word.is(alt::e, 1)) {
    if (auto v = formula_values().value(word.arg(0))) return real_text(*v);
    return std::string("_Expression");
  }
  return std::nullopt;
}

std::optional<std::string> prop_str(const Term& names) {
  if (!names.is_list() || names.elements().empty()) return std::nullopt;
  // The words are kept last first: written in the other order, each with a
  // capital.
  const Terms& words = names.elements();
  std::string text;
  // The reverse walk puts the last element first: ["smith", "john"] gives "John", then "John
  // Smith".
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    if (!it->is_str() || it->as_str().empty()) return std::nullopt;
    // Empty names were refused above, so text is empty only before the first name and the blank
    // falls between names only.
    if (!text.empty()) text += ' ';
    // Marks where this name begins, since only that letter is raised: for "smith" after "John " it
    // is 5. The other letters keep their case.
    const std::size_t at = text.size();
    text += it->as_str();
    text[at] = text::to_upper(text[at]);
  }
  return text;
}

bool prop_str(const Term& names, std::string_view text) {
  auto s = prop_str(names);
  return s && *s == text;
}

std::optional<std::string> proc_var_str(const Term& value) {
  if (value.is(alt::r, 1)) return real_text(value.arg(0).as_real());
  if (value.is(alt::s, 1)) return value.arg(0).as_str();
  if (value.is(alt::i, 1)) return int_text(value.arg(0).as_int());
  return std::nullopt;
}

std::string chk_proc_var_str(std::string_view name) {
  // The scopes of the open blocks in order, then the top level.
  std::vector<std::string> scopes;
  for (const Term& f : dialogue_state().all(fact::block_flag)) scopes.push_back(f.arg(0).as_str());
  scopes.emplace_back();
  for (const std::string& scope : scopes) {
    std::optional<std::string> text;
    // A fact whose value is not i, r or s yields no text, so the scan moves on to the next fact
    // and then to the next scope instead of ending there.
    dialogue_state().each(t::f(fact::proc_var, {t::s(scope), t::s(name), t::any()}), [&](const Term& f) {
      text = proc_var_str(f.arg(2));
      return text ? kStop : kNext;
    });
    if (text) return *text;
  }
  return std::string(name);
}

bool equal0(std::string_view x, std::string_view y) {
  return semantics().exists(t::f(fact::eq0, {t::s(x), t::s(y)})) ||
         semantics().exists(t::f(fact::eq0, {t::s(y), t::s(x)}));
}

// One match is returned even when x has several synonyms, so the walk in is_a follows a single
// path and does not branch.
std::optional<std::string> equal0(std::string_view x) {
  if (auto f = semantics().first(t::f(fact::eq0, {t::s(x), t::any()}))) return f->arg(1).as_str();
  if (auto f = semantics().first(t::f(fact::eq0, {t::any(), t::s(x)}))) return f->arg(0).as_str();
  return std::nullopt;
}

// Each round tests the current word against y directly, then steps on. With eq0(dog, hound) and
// is0(dog, animal), is_a("hound", "animal") finds no direct fact, steps to the synonym dog, and
// succeeds there through is0.
bool is_a(std::string_view x, std::string_view y) {
  if (x == y) return true;
  // The walk goes on from (current, previous) alone: coming back to a pair
  // it has been at means it would go round for ever.
  std::set<std::pair<std::string, std::string>> visited;
  std::string current(x), previous;
  for (;;) {
    if (!visited.emplace(current, previous).second) return false;
    if (equal0(current, y)) return true;
    if (semantics().exists(t::f(fact::is0, {t::s(current), t::s(y)}))) return true;
    std::optional<std::string> next = equal0(current);
    // A synonym link can be followed both ways, so from dog the synonym would lead back to hound.
    // In that case the step goes to a parent instead, again not the word just left.
    if (!next || *next == previous) next = parent_of(current, previous);
    if (!next) return false;
    // The old current word becomes previous and next becomes current in one step; both are needed
    // together, as they form the key in visited.
    previous = std::exchange(current, std::move(*next));
  }
}

}  // namespace lumden
