/*
 * Leads the user through adding a word and writes the result to two databases. updat reads the
 * word and the part names, and add_part takes each part through the doubling question, the forms
 * step and the duplicate check before add_word stores it. The parts chain lies in cdba, while the
 * word keys and irregular forms lie in tdba and refer to it by Ref. Irregular forms reach
 * check_anom as w_an facts in sentence_state, which ties the order of the steps together.
 */
#include "dictionary/add_word.h"
#include "terms/shared_state.h"

#include <vector>

#include "dictionary/alphabet.h"
#include "dictionary/dic_types.h"
#include "dictionary/forms_check.h"
#include "dictionary/lookup.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "dictionary/word_dialogs.h"
#include "dictionary/word_state.h"
#include "runtime/output.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"

namespace lumden {

namespace {

constexpr const char* kPartNamesHelp =
    "\n"
    " v   - verb,   n - noun,        a - adjective,\n"
    " adv - adverb, p - preposition, c - conjunction,\n"
    " pro - pronoun(pers'onal,      pos'sessive,    refl'exive,\n"
    "               demo'nstrative, int'errogative, rel'ative,\n"
    "               conj'unctive,   def'ining,      indef'inite,\n"
    "               neg'ative),\n"
    "\n"
    " You can join several part names with spaces between them.";

constexpr const char* kPartNamesPrompt =
    " Input part of speech >>\n\n"
    "v-verb, n-noun, a-adjective, adv-adverb,\np-preposition, c-conjunction, pro-pronoun.\n\n"
    "You can join several part names with spaces between them.";

constexpr const char* kGroupPrompt =
    "Group - ?\n\npers'onal, pos'sessive, refl'exive,\ndemo'nstrative, int'errogative, rel'ative,\n"
    "conj'unctive, def'ining, indef'inite,\nneg'ative.\n\n";

// The yes/no choice list "Choose": 1 Yes, 2 No, 0 cancelled. With help, the
// entry "Help" explains that there is no help file and asks again.
int yes_no(bool help, int preselected) {
  std::vector<std::string> items = {"Yes", "No"};
  if (help) items.push_back("Help");
  for (;;) {
    // Answers count from 1 and list entries from 0, hence the shift both ways: a preselected 2
    // marks index 1, "No", and a chosen index 0 comes back as 1.
    auto choice = ui().select_from_list("Choose", items, preselected - 1);
    const int answer = choice ? choice->index + 1 : 0;
    if (help && answer == 3) {
      ui().note("", "  Help file is not available.");
      continue;
    }
    return answer;
  }
}

std::string letter(char c) { return std::string(1, c); }

// Checks and stores one part of the word; nothing is stored when a step fails.
void add_part(const std::string& word, const Term& typed) {
  auto doubled = check_doubling(word, typed);
  if (!doubled) return;
  // Facts left from an earlier part must go, or check_anom could store them as forms of this one.
  // A step that fails gives up this part only; the loop in updat goes on with the next name.
  sentence_state().clear(fact::w_an);
  auto part = show_w_forms(word, *doubled);
  if (!part) return;
  if (!check_unknown(word, *part)) return;
  // All three trees are looked up before the first write, so a missing one leaves nothing half
  // stored.
  auto ndic = get_bt_sel(DbSelector::tdba, kNdic);
  auto andic1 = get_bt_sel(DbSelector::tdba, kAndic1);
  auto andic2 = get_bt_sel(DbSelector::tdba, kAndic2);
  if (!ndic || !andic1 || !andic2) return;
  add_word(word, *part, *ndic, *andic1, *andic2);
  // The parts first: a word's key must never be kept without the part it points at.
  extdb::flush(DbSelector::cdba);
  extdb::flush(DbSelector::tdba);
}

}  // namespace

bool add_w(const std::string& word) {
  // A word of the peer's sentence is not offered to this side's user: the
  // sentence stops with the tokenizer's one line about the word.
  return !peer_run() && updat(dlg_add_word_Create(), word);
}

bool updat(int answer, const std::string& word) {
  if (answer != kFirstButton) return false;
  // The tokenizer looks words up in lower case: the word is kept so.
  const std::string w = text::to_lower(text::trim_blanks(dlg_myinpline_Create("Add word", "Edit word>> ", word)));
  if (w.empty()) return true;
  out(kPartNamesHelp);
  // restore_part shortens names on each call, which ends the loop below: "v n" gives the verb,
  // then the noun, then nothing.
  std::string names = dlg_myinpline_Create("Add word", kPartNamesPrompt, "");
  while (auto part = restore_part(names)) add_part(w, *part);
  return true;
}

std::optional<Term> restore_part(std::string& names) {
  for (;;) {
    auto token = text::front_token(names);
    if (!token) return std::nullopt;
    names = std::string(token->second);  // a copy first: the view is into names
    if (auto part = restore_part1(token->first)) return part;
  }
}

std::optional<Term> restore_part1(const std::string& name) {
  struct Abbreviation {
    const char* typed;
    PartKind kind;
  };
  static const Abbreviation kNames[] = {{"v", PartKind::v},     {"n", PartKind::n},   {"a", PartKind::adj},
                                        {"adv", PartKind::adv}, {"p", PartKind::pre}, {"c", PartKind::c},
                                        {"pt", PartKind::pt}};
  for (const Abbreviation& n : kNames)
    if (name == n.typed) return part_term(n.kind);
  if (name != "pro") return std::nullopt;
  auto group = ui().ask_string("", kGroupPrompt, "");
  if (!group) return std::nullopt;
  return pro_part(*group);
}

std::optional<Term> check_doubling(const std::string& word, const Term& part) {
  if (!str_part(part)) return part;
  // With a, e, i, o and u as the vowels, "stop" ends in a consonant after a vowel and brings the
  // question, while "walk" does not, because l is no vowel. One-letter words pass unasked, and so
  // does every word while the letter table is empty.
  if (word.empty() || !consonant(letter(word.back()))) return part;
  if (word.size() < 2 || !vowel(letter(word[word.size() - 2]))) return part;
  out("\n\n\n\n                  Must I double end letter?");
  // "No" is preselected. Cancelling gives 0, which str_part1 turns into nullopt, so the part is
  // dropped rather than stored undoubled.
  return str_part1(yes_no(true, 2), part);
}

bool str_part(const Term& part) {
  const PartKind kind = part_kind(part);
  return kind == PartKind::v || kind == PartKind::adj;
}

std::optional<Term> str_part1(int answer, const Term& part) {
  if (!str_part(part)) return std::nullopt;
  if (answer == 2) return part;
  if (answer == 1) return part_term(part_kind(part), {512});
  return std::nullopt;
}

bool check_unknown(const std::string& word, const Term& part) {
  if (!check_word(word, part)) return true;
  out("\n This word is already in the dictionary!");
  return false;
}

void add_word(const std::string& word, const Term& part, BtSelector ndic, BtSelector andic1, BtSelector andic2) {
  std::optional<Ref> stored;
  // Words with an equal part share one chain entry, so the chain is searched before anything is
  // inserted. The key written below holds the entry's reference, so the part has to exist first.
  extdb::chain_terms(DbSelector::cdba, kPartsChain, part_type(), [&](const Term& p, Ref ref) {
    if (p != part) return kNext;
    stored = ref;
    return kStop;
  });
  if (!stored) stored = extdb::chain_insertz(DbSelector::cdba, kPartsChain, part_type(), part);
  extdb::key_insert(DbSelector::tdba, ndic, word, *stored);
  dic_words_added();
  // check_anom reads the flag table, so marks left by another part must be gone before it runs.
  clear_flag_table();
  check_anom(word, part, andic1, andic2);
}

void check_anom(const std::string& word, const Term& part, BtSelector andic1, BtSelector andic2) {
  if (!has_codes(part_kind(part))) return;
  get_an(part_codes(part));
  const FlagTable flags = flag_table();
  FactDb& working = sentence_state();
  for (const FormFlag& f : flags) {
    if (f.flag != 1) continue;
    for (const Term& fact : working.all(t::f(fact::w_an, {t::s(word), t::i(f.number), t::any()}))) {
      // Taking the fact out keeps a form from being stored twice, should its number come up again.
      working.retract(fact);
      const std::string& form = fact.arg(2).as_str();
      // One record serves both trees. For "go" with form 2 "went", the key "go" in andic1 and the
      // key "went" in andic2 point at the same record, which can then be found from either side.
      const Ref ref = extdb::chain_insertz(DbSelector::tdba, kAnomsChain, anom_type(),
                                           Anom{word, part, f.number, form}.term());
      extdb::key_insert(DbSelector::tdba, andic1, word, ref);
      extdb::key_insert(DbSelector::tdba, andic2, form, ref);
      dic_words_added();
    }
  }
}

}  // namespace lumden
