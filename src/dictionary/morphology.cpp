/*
 * Builds the inflected forms of an English base from its part and form-code list, and runs the
 * same spelling rules backwards to propose the bases a form may come from. In generation,
 * family_of picks the way the word inflects, and for regular families a Generator consults the
 * decoded flags first, then the irregular records, then regular_form. In the other direction
 * rmorpho only proposes candidates; lookup.cpp generates each form again with check_forms and
 * keeps those that match. A process-wide flag table is refilled at each choice of a family, while
 * every Generator works on its own copy. A spelling rule changed on one side needs its mirror
 * changed on the other.
 */
#include "dictionary/morphology.h"

#include <algorithm>
#include <unordered_map>

#include "dictionary/alphabet.h"
#include "dictionary/dupkeys.h"
#include "dictionary/store.h"
#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden {

// ---- Flag table -----------------------------------------------------------------

namespace {

// The reset hook is registered in the initializer of the static, so it is added once, on first
// use, together with the table.
FlagTable& global_flags() {
  static auto* t = [] {
    on_reset_state(clear_flag_table);
    return new FlagTable;  // never destroyed: usable from static destructors
  }();
  return *t;
}

bool holds(const FlagTable& t, int flag, int number) {
  return std::any_of(t.begin(), t.end(), [&](const FormFlag& f) { return f.flag == flag && f.number == number; });
}

// The number of a flag 2 entry is ignored: one such entry turns doubling on for all regular forms
// of the word that can double.
bool doubling_mark(const FlagTable& t) {
  return std::any_of(t.begin(), t.end(), [](const FormFlag& f) { return f.flag == 2; });
}

// Removes only the first entry of the number and returns its flag, or -1 when there is none.
// put_front takes that -1 as "nothing to put back", so the two can be paired without a test in
// between.
int take_first(FlagTable& t, int number) {
  auto it = std::find_if(t.begin(), t.end(), [&](const FormFlag& f) { return f.number == number; });
  if (it == t.end()) return -1;
  int flag = it->flag;
  t.erase(it);
  return flag;
}

// The entry returns to the front, not to its old place. It was the first of its number when taken,
// so it is again the first of its number, and the order among the others is unchanged.
void put_front(FlagTable& t, int flag, int number) {
  if (flag != -1) t.insert(t.begin(), FormFlag{flag, number});
}

}  // namespace

// A code is flag * 256 + number: 2 gives flag 0 (form 2 is lacking), 258 gives flag 1, number 2
// (form 2 is irregular), and 514 gives flag 2, number 2 (the doubling mark). List order is kept,
// which matters to take_first.
FlagTable decode_codes(const std::vector<int>& codes) {
  FlagTable t;
  t.reserve(codes.size());
  for (int c : codes) t.push_back(FormFlag{c / 256, c % 256});
  return t;
}

const FlagTable& flag_table() { return global_flags(); }
void clear_flag_table() { global_flags().clear(); }

// Appends without clearing; family_of clears the table first, so that codes of the previous word
// do not stay in it.
void get_an(const std::vector<int>& codes) {
  FlagTable more = decode_codes(codes);
  global_flags().insert(global_flags().end(), more.begin(), more.end());
}

// del_an and restore_an change the shared table only. A Generator already built holds its own copy
// and does not see the change.
int del_an(int number) { return take_first(global_flags(), number); }
void restore_an(int flag, int number) { put_front(global_flags(), flag, number); }

// ---- Spelling rules ---------------------------------------------------------------------

bool check_letts(std::string_view ending) { return ending == "sh" || ending == "ch"; }

// The regular past tense and past participle are spelled alike, so an "ed" word stands for both
// numbers. A true from the first yield stops before 4 is given.
bool forms_2_4(Yield<int> yield) { return yield(2) || yield(4); }

namespace {

// The last letter (L), the one before it (P) and the last two (E2) of a
// word; the tests on P and E2 fail for words shorter than two letters.
struct Ends {
  // Both the view and the letter table are borrowed and must outlive the object. last() and
  // before_last() do not check the length: call them after has_l() or has_p().
  std::string_view w;
  const Letters& letters;
  bool has_l() const { return !w.empty(); }
  bool has_p() const { return w.size() >= 2; }
  char last() const { return w.back(); }
  char before_last() const { return w[w.size() - 2]; }
  bool l_is(char c) const { return has_l() && last() == c; }
  bool l_consonant() const { return has_l() && letters.is_consonant(last()); }
  bool p_consonant() const { return has_p() && letters.is_consonant(before_last()); }
  bool p_vowel() const { return has_p() && letters.is_vowel(before_last()); }
  bool e2_sibilant() const { return has_p() && check_letts(w.substr(w.size() - 2)); }
  std::string without_l() const { return std::string(w.substr(0, w.size() - 1)); }
};

// The stem before "ed" (verbs) and "er"/"est" (adjectives).
std::string stem_ed(const Ends& e, bool doubling) {
  // The "e" goes whatever letter precedes it, since the ending brings its own: bake gives bak +
  // ed, free gives fre + ed.
  if (e.l_is('e')) return e.without_l();
  // carry gives carri + ed, while play keeps its "y" because a vowel precedes it.
  if (e.l_is('y') && e.p_consonant()) return e.without_l() + "i";
  // With the doubling mark stop gives stopp + ed; the spelling alone does not decide it, so
  // without the mark the stem stays stop.
  if (e.l_consonant() && e.p_vowel() && doubling) return std::string(e.w) + e.last();
  return std::string(e.w);
}

// The stem before "ing".
std::string stem_ing(const Ends& e, bool doubling) {
  // Here the "e" goes only after a consonant: make gives making, but see gives seeing. A final "y"
  // needs no rule, as in carrying.
  if (e.l_is('e') && e.p_consonant()) return e.without_l();
  if (e.l_consonant() && e.p_vowel() && doubling) return std::string(e.w) + e.last();
  return std::string(e.w);
}

// The tests run on the unchanged word and the first that fits wins: box, boxes; city, cities; day,
// days; potato, potatoes; radio, radios; church, churches. rcheck_n_end undoes the "es" and "ies"
// cases.
std::string noun_plural(const Ends& e) {
  const std::string w(e.w);
  if (e.l_is('s') || e.l_is('x')) return w + "es";
  if (e.l_is('y') && e.p_consonant()) return e.without_l() + "ies";
  if (e.l_is('o') && e.p_consonant()) return w + "es";
  if (e.e2_sibilant()) return w + "es";
  return w + "s";
}

// Differs from the noun rule in that "o" takes "es" after any letter, and "z" does too: go gives
// goes. rcheck_v_end is the mirror of these tests.
std::string third_person_singular(const Ends& e) {
  const std::string w(e.w);
  if (e.l_is('s') || e.l_is('x') || e.l_is('z') || e.l_is('o')) return w + "es";
  if (e.l_is('y') && e.p_consonant()) return e.without_l() + "ies";
  if (e.e2_sibilant()) return w + "es";
  return w + "s";
}

}  // namespace

// Knows nothing of flags or records beyond the doubling mark, and gives nullopt for number 1: the
// base itself is handled by Generator::form.
std::optional<std::string> regular_form(PartKind kind, std::string_view base, int number, bool doubling,
                                        const Letters& letters) {
  const Ends e{base, letters};
  switch (kind) {
    case PartKind::n:
      if (number == 2) return noun_plural(e);
      return std::nullopt;
    case PartKind::v:
      switch (number) {
        case 2:  // the past tense
        case 4: return stem_ed(e, doubling) + "ed";  // and the past participle
        case 3: return stem_ing(e, doubling) + "ing";  // the present participle
        case 5: return third_person_singular(e);  // the third person singular
        default: return std::nullopt;
      }
    case PartKind::adj:
      // Adjectives share the stem rules of "ed": happy gives happier, and big with the doubling
      // mark gives bigger.
      if (number == 2) return stem_ed(e, doubling) + "er";
      if (number == 3) return stem_ed(e, doubling) + "est";
      return std::nullopt;
    case PartKind::adv:
      if (number != 2 && number != 3) return std::nullopt;
      // An adverb in "ly", or one shorter than two letters, has no degrees. The others take the
      // ending with no change of stem, so rmorpho proposes just the bare stem for adverbs.
      if (!e.has_p() || base.substr(base.size() - 2) == "ly") return std::nullopt;
      return std::string(base) + (number == 2 ? "er" : "est");
    default: return std::nullopt;
  }
}

// ---- Generation -------------------------------------------------------------------------

namespace {

// The index is the form number, and entry 0 is a filler. "was" stands at both 2 and 8, so an
// analysis of "was" yields two readings.
const char* const kBeForms[] = {"", "be", "was", "being", "been", "is", "am", "are", "was", "were"};

// The 0 for the remaining kinds makes every number out of range in Generator::form.
int last_number(PartKind kind) {
  switch (kind) {
    case PartKind::n: return 2;
    case PartKind::v: return 5;
    case PartKind::adj:
    case PartKind::adv: return 3;
    default: return 0;
  }
}

// The forms of one word of the kinds v, n, adj and adv, over its own flag table.
class Generator {
 public:
  // Records come from "andic1", or from the caller when it gives them.
  Generator(std::string_view base, PartKind kind, FlagTable flags, const Letters& letters,
            const std::vector<Anom>* records = nullptr)
      : base_(base), kind_(kind), flags_(std::move(flags)), letters_(letters) {
    // Marking the records as loaded keeps the generator away from "andic1", even when the caller's
    // list is empty.
    if (records) {
      records_ = *records;
      records_loaded_ = true;
    }
  }

  std::optional<std::string> form(int k) {
    if (k < 1 || k > last_number(kind_)) return std::nullopt;
    if (k == 1) {
      // Form 1 can be lacking as well: code 1 decodes to flag 0, number 1.
      if (holds(flags_, 0, 1)) return std::nullopt;
      return std::string(base_);
    }
    // Lacking is tested before irregular, so a list holding both 2 and 258 gives no form 2,
    // whatever their order.
    if (holds(flags_, 0, k)) return std::nullopt;
    // An irregular flag without a matching record is not a failure: the form is then made by the
    // rules below.
    if (holds(flags_, 1, k))
      if (auto r = record(k)) return r;
    if (kind_ == PartKind::v && k == 4) {
      // The past participle without a flag of its own is the past tense as
      // computed without the entry of form 2.
      int flag = take_first(flags_, 2);
      // For go with the list [258], form 2 is the recorded went, but form 4 is computed with that
      // entry taken out and comes out as goed. An irregular participle therefore needs its own
      // code 260 and its own record.
      std::optional<std::string> past = form(2);
      // The entry must go back before returning, because the same generator may be asked for
      // further forms.
      put_front(flags_, flag, 2);
      return past;
    }
    return regular_form(kind_, base_, k, doubling_mark(flags_), letters_);
  }

 private:
  // The first record of the base with the same alternative and the number.
  std::optional<std::string> record(int k) {
    // Records are read on the first irregular flag met, so a wholly regular word costs no access
    // to the tree.
    if (!records_loaded_) load_records();
    for (const Anom& a : records_)
      if (a.number == k && part_kind(a.part) == kind_ && a.word == base_) return a.form;
    return std::nullopt;
  }

  void load_records() {
    // Set before the tree is looked up, so that a missing "andic1" is not tried again by this
    // generator.
    records_loaded_ = true;
    auto andic1 = get_bt_sel(DbSelector::tdba, kAndic1);
    if (!andic1) return;
    for (Ref ref : dupl_refs(DbSelector::tdba, *andic1, base_))
      records_.push_back(Anom::from(extdb::ref_term(DbSelector::tdba, ref, anom_type())));
  }

  // base_ and letters_ are borrowed, so the caller's text and letter table must outlive the
  // generator; flags_ is its own, since form() changes it for a moment.
  std::string_view base_;
  PartKind kind_;
  FlagTable flags_;
  const Letters& letters_;
  bool records_loaded_ = false;
  std::vector<Anom> records_;
};

// none gives no forms at all, closed gives the base as form 1 alone, be reads the fixed table, and
// regular goes through a Generator.
enum class Family { none, closed, be, regular };

// Steps 1 to 9 of the choice of a family; publishes the flag table.
Family family_of(std::string_view base, const Term& part, PartKind& kind, FlagTable& flags) {
  // Cleared for every kind, so after "be" or a part without codes the shared table is empty rather
  // than left from the word before.
  clear_flag_table();
  kind = part_kind(part);
  switch (kind) {
    case PartKind::v:
      // "be" never reaches the regular rules: with a part that is_be_part refuses, it has no
      // forms.
      if (base == "be") return is_be_part(part) ? Family::be : Family::none;
      [[fallthrough]];
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv: {
      std::vector<int> codes = part_codes(part);
      // The codes go to the shared table and, separately, to the caller's copy. A callback that
      // starts another generation refills the shared table but leaves the running Generator
      // intact.
      get_an(codes);
      flags = decode_codes(codes);
      return Family::regular;
    }
    case PartKind::art:
    case PartKind::pro:
    case PartKind::pre:
    case PartKind::c:
    case PartKind::pt: return Family::closed;
    case PartKind::unknown: return Family::none;
  }
  return Family::none;
}

}  // namespace

// Forms come in ascending number, and numbers the word lacks are skipped. A true from yield ends
// the run and is passed on; false means that the run was not stopped, not that nothing was found.
bool check_forms(std::string_view base, const Term& part, Yield<int, const std::string&> yield) {
  PartKind kind;
  FlagTable flags;
  switch (family_of(base, part, kind, flags)) {
    case Family::none: return false;
    case Family::closed: return yield(1, std::string(base));
    case Family::be:
      for (int k = 1; k <= 9; ++k)
        if (yield(k, kBeForms[k])) return true;
      return false;
    case Family::regular: break;
  }
  Generator gen(base, kind, std::move(flags), letters());
  for (int k = 1; k <= last_number(kind); ++k)
    if (auto f = gen.form(k))
      if (yield(k, *f)) return true;
  return false;
}

namespace {

// Makes the same choice of family as the delivering check_forms, so the two must stay in step.
std::optional<std::string> generated_form(std::string_view base, const Term& part, int number) {
  PartKind kind;
  FlagTable flags;
  switch (family_of(base, part, kind, flags)) {
    case Family::none: return std::nullopt;
    case Family::closed:
      if (number == 1) return std::string(base);
      return std::nullopt;
    case Family::be:
      // The range test guards the index into kBeForms.
      if (number >= 1 && number <= 9) return std::string(kBeForms[number]);
      return std::nullopt;
    case Family::regular: break;
  }
  return Generator(base, kind, std::move(flags), letters()).form(number);
}

// The forms asked for before, while the dictionary and the letter table
// stay as they were: the sentence grammar asks for the same few (the verb
// of a question in the tense of its "do") sentence after sentence.
struct FormKey {
  std::string base;
  Term part;
  int number;
  bool operator==(const FormKey&) const = default;
};
// The part is left out of the hash but not out of the equality: the same base and number with
// different code lists share a hash value and are told apart by operator==.
struct FormKeyHash {
  std::size_t operator()(const FormKey& k) const noexcept {
    return std::hash<std::string>{}(k.base) * 31 + static_cast<std::size_t>(k.number);
  }
};
// A nullopt is kept as an answer too, so a form the word lacks is not worked out again.
struct FormCache {
  std::unordered_map<FormKey, std::optional<std::string>, FormKeyHash> forms;
  std::uint64_t dic = 0, letters = 0;
};
constexpr std::size_t kFormCacheLimit = 1 << 14;

}  // namespace

std::optional<std::string> check_forms(std::string_view base, const Term& part, int number) {
  static auto* cache = new FormCache;  // never destroyed: usable from static destructors
  // Entries do not record what they depend on, so a change of either version empties the whole
  // cache.
  if (cache->dic != dic_version() || cache->letters != letters_version()) {
    cache->forms.clear();
    cache->dic = dic_version();
    cache->letters = letters_version();
  }
  FormKey key{std::string(base), part, number};
  // A hit returns before family_of runs and leaves the shared flag table as it was; do not rely on
  // that table after this call.
  if (auto it = cache->forms.find(key); it != cache->forms.end()) return it->second;
  auto form = generated_form(base, part, number);
  if (cache->forms.size() >= kFormCacheLimit) cache->forms.clear();
  cache->forms.emplace(std::move(key), form);
  return form;
}

// Works from the caller's records and letters and touches neither the shared flag table, nor the
// form cache, nor "andic1". An empty record list means no irregular texts, so flagged forms fall
// back to the rules.
std::vector<std::pair<int, std::string>> forms_with_records(std::string_view base, const Term& part,
                                                            const std::vector<Anom>& records,
                                                            const Letters& letters) {
  std::vector<std::pair<int, std::string>> out;
  const PartKind kind = part_kind(part);
  if (kind == PartKind::v && base == "be") {
    if (is_be_part(part))
      for (int k = 1; k <= 9; ++k) out.emplace_back(k, kBeForms[k]);
    return out;
  }
  if (!has_codes(kind)) {
    if (kind != PartKind::unknown) out.emplace_back(1, std::string(base));
    return out;
  }
  Generator gen(base, kind, decode_codes(part_codes(part)), letters, &records);
  for (int k = 1; k <= last_number(kind); ++k)
    if (auto f = gen.form(k)) out.emplace_back(k, *f);
  return out;
}

// ---- Names ----------------------------------------------------------------------------------

std::optional<Term> restore_chars(const Term& part, int number, std::string_view base) {
  // Both tables are indexed by form number. Their entry 0 is never read, as number 0 gets its
  // answer at the end of the function.
  static const char* const kVerb[] = {"",           "infinitive",     "past_indefinite", "participle_1",
                                      "participle_2", "person_3",     "person_1",        "present_plural",
                                      "past_singular", "past_plural"};
  static const char* const kGrade[] = {"", "initial", "comparative", "superlative"};
  const PartKind kind = part_kind(part);
  switch (kind) {
    case PartKind::v:
      if (number >= 1 && number <= 5) return t::f(alt::v_chars, {t::s(kVerb[number])});
      // Numbers 6 to 9 exist for "be" alone, which is why the base is asked for here.
      if (number >= 6 && number <= 9 && base == "be") return t::f(alt::v_chars, {t::s(kVerb[number])});
      break;
    case PartKind::n:
      if (number == 1) return t::f(alt::n_chars, {t::s("singular")});
      if (number == 2) return t::f(alt::n_chars, {t::s("plural")});
      break;
    case PartKind::adj:
    case PartKind::adv:
      if (number >= 1 && number <= 3)
        return t::f(kind == PartKind::adj ? alt::adj_chars : alt::adv_chars, {t::s(kGrade[number])});
      break;
    case PartKind::art:
    case PartKind::pt:
    case PartKind::pro:
    case PartKind::pre:
    case PartKind::c:
      if (number == 1) return t::f(alt::n);
      break;
    case PartKind::unknown: break;
  }
  // Number 0 is the form number of the unknown reading; it gives the same bare term for every
  // kind. Any other number not matched above has no name.
  if (number == 0) return t::f(alt::n);
  return std::nullopt;
}

// A number without a name gives no line at all, rather than a line with a gap.
std::optional<std::string> form_line(const Term& part, int number, const std::string& form, std::string_view base) {
  auto name = restore_chars(part, number, base);
  if (!name) return std::nullopt;
  return std::to_string(number) + "  " + form + "  " + term_text(*name);
}

// ---- Reverse morphology ----------------------------------------------------------------------

namespace {

bool ends_with(std::string_view w, std::string_view end) {
  // The length is compared first, since the unsigned subtraction would wrap for a word shorter
  // than the ending.
  return w.size() >= end.size() && w.substr(w.size() - end.size()) == end;
}

// What is left of a word after an ending is cut off, as a view into that word. It may be empty,
// which the tests allow for; cut(k) needs at least k letters.
struct Stem {
  std::string_view s;
  const Letters& letters;
  bool last_is(char c) const { return !s.empty() && s.back() == c; }
  bool last_consonant() const { return !s.empty() && letters.is_consonant(s.back()); }
  // The last letter is `c` and the letter before it a consonant.
  bool last_after_consonant(char c) const {
    return s.size() >= 2 && s.back() == c && letters.is_consonant(s[s.size() - 2]);
  }
  // Two equal consonants at the end, after a vowel.
  bool doubled_after_vowel() const {
    const std::size_t n = s.size();
    // stopp qualifies, with "pp" after "o"; the three-letter minimum keeps s[n - 3] in range.
    return n >= 3 && s[n - 1] == s[n - 2] && letters.is_consonant(s[n - 1]) && letters.is_vowel(s[n - 3]);
  }
  std::string cut(std::size_t k) const { return std::string(s.substr(0, s.size() - k)); }
};

// rcheck_n_end with rcheck_lett_n.
std::optional<std::string> rcheck_n_end(const Stem& st) {
  // boxes leaves box and cities leaves citi, which becomes city. cakes leaves cak, which fits no
  // case and gives nullopt; the plain "s" cut in rmorpho then finds cake.
  if (st.last_is('s') || st.last_is('x')) return std::string(st.s);
  if (st.last_after_consonant('i')) return st.cut(1) + "y";
  if (st.last_after_consonant('o')) return std::string(st.s);
  if (st.s.size() >= 2 && check_letts(st.s.substr(st.s.size() - 2))) return std::string(st.s);
  return std::nullopt;
}

// rcheck_v_end with rcheck2_lett_v.
std::optional<std::string> rcheck_v_end(const Stem& st) {
  if (st.last_is('s') || st.last_is('x') || st.last_is('z') || st.last_is('o')) return std::string(st.s);
  if (st.last_after_consonant('i')) return st.cut(1) + "y";
  if (st.s.size() >= 2 && check_letts(st.s.substr(st.s.size() - 2))) return std::string(st.s);
  return std::nullopt;
}

// rcheck_lett_v and rcheck_lett_adj.
std::vector<std::string> rcheck_lett_v(const Stem& st) {
  // Several bases can lead to one stem, so all are proposed and the later check sorts them out:
  // stopped leaves stopp and gives stoppe, stop, stopp; carried leaves carri and gives carrie,
  // carry, carri.
  std::vector<std::string> bases{std::string(st.s) + "e"};
  if (st.last_after_consonant('i')) bases.push_back(st.cut(1) + "y");
  if (st.doubled_after_vowel()) bases.push_back(st.cut(1));
  bases.emplace_back(st.s);
  return bases;
}

// rcheck1_lett_v.
std::vector<std::string> rcheck1_lett_v(const Stem& st) {
  std::vector<std::string> bases;
  // An "e" is put back only after a consonant, because stem_ing drops it only there: making gives
  // make and mak, seeing gives just see.
  if (st.last_consonant()) bases.push_back(std::string(st.s) + "e");
  if (st.doubled_after_vowel()) bases.push_back(st.cut(1));
  bases.emplace_back(st.s);
  return bases;
}

}  // namespace

// Candidates are not looked up here, and many are no words. The order of the blocks is the order
// in which lookup.cpp tries them, and so the order of its readings. An ending standing alone, such
// as "s", gives an empty base, for which stored_parts finds nothing.
bool rmorpho(std::string_view word, Yield<const Candidate&> yield) {
  const Letters& lt = letters();
  const Term n = part_term(PartKind::n), v = part_term(PartKind::v), adj = part_term(PartKind::adj),
             adv = part_term(PartKind::adv);
  auto give = [&](std::string base, const Term& kind, int form) {
    return yield(Candidate{std::move(base), kind, form});
  };
  // Call only after ends_with has confirmed the ending, or the length subtraction could wrap.
  auto stem_of = [&](std::string_view end) { return Stem{word.substr(0, word.size() - end.size()), lt}; };

  if (ends_with(word, "es"))
    if (auto b = rcheck_n_end(stem_of("es")))
      if (give(*b, n, 2)) return true;
  // Tried in addition to the "es" cut, not instead of it: boxes gives box and then boxe.
  if (ends_with(word, "s"))
    if (give(std::string(stem_of("s").s), n, 2)) return true;
  // Each base is given as form 2 and then form 4 before the next one: walked gives walke 2, walke
  // 4, walk 2, walk 4.
  if (ends_with(word, "ed"))
    for (const std::string& b : rcheck_lett_v(stem_of("ed")))
      if (forms_2_4([&](int k) { return give(b, v, k); })) return true;
  if (ends_with(word, "ing"))
    for (const std::string& b : rcheck1_lett_v(stem_of("ing")))
      if (give(b, v, 3)) return true;
  if (ends_with(word, "es"))
    if (auto b = rcheck_v_end(stem_of("es")))
      if (give(*b, v, 5)) return true;
  if (ends_with(word, "s"))
    if (give(std::string(stem_of("s").s), v, 5)) return true;
  if (ends_with(word, "er"))
    for (const std::string& b : rcheck_lett_v(stem_of("er")))
      if (give(b, adj, 2)) return true;
  if (ends_with(word, "est"))
    for (const std::string& b : rcheck_lett_v(stem_of("est")))
      if (give(b, adj, 3)) return true;
  if (ends_with(word, "er"))
    if (give(std::string(stem_of("er").s), adv, 2)) return true;
  if (ends_with(word, "est"))
    if (give(std::string(stem_of("est").s), adv, 3)) return true;
  return false;
}

// For kinds with a code list only the kind counts, so a candidate verb matches a stored verb
// whatever its codes. Other parts must be equal as whole terms.
bool eq_parts(const Term& kind, const Term& part) {
  const PartKind a = part_kind(kind), b = part_kind(part);
  if (has_codes(a) && a == b) return true;
  return kind == part;
}

}  // namespace lumden
