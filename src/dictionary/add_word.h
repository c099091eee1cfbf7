// Adding a word the dictionary does not know.
//
// The word check of the tokenizer calls add_w with a word that has no
// reading. The user chooses in the "Unknown word" dialog between adding it
// and going on without it. To add it, the user edits the word, types one or
// more part names ("v n"), answers the doubling question where it applies
// and confirms or corrects the generated forms (forms_check.h); each part is
// then stored as one reading of the word, with its irregular forms, and the
// dictionary databases are flushed at once.
//
//   add_w("stop")   Add, "stop", "v", Yes (double), Yes (forms right):
//                   stop is stored as v([512]) and "stopped" reads as stop
//
// Words and forms are stored in lower case, the case in which the tokenizer
// looks words up, so that a word typed with capitals is found again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/extdb.h"
#include "runtime/term.h"

namespace lumden {

// The entry of the word check. True when the user chose to add the word
// (whether or not anything was stored: the check then looks the word up
// again); false when the user chose to continue the dialogue without it,
// and the tokenizer then stops the run. In a run of the peer's sentence
// (peer_run) nothing is asked: false at once.
bool add_w(const std::string& word);

// The add-word dialogue for the answer of "Unknown word": 1 runs it and
// succeeds; any other answer fails.
bool updat(int answer, const std::string& word);

// The next part from the typed part names, which lose the names it takes;
// nullopt when no name is left. Tokens that are no part name are dropped.
std::optional<Term> restore_part(std::string& names);
// One part name: v n a adv p c pt pro (pro asks the pronoun group at once);
// nullopt for any other token and for pro when the group is cancelled.
std::optional<Term> restore_part1(const std::string& name);

// The doubling question, asked for a verb or adjective whose last letter is
// a consonant after a vowel: the part with the doubling mark (list [512]) on
// Yes, unchanged on No or without the question; nullopt when cancelled.
std::optional<Term> check_doubling(const std::string& word, const Term& part);
// True for v and adj.
bool str_part(const Term& part);
// The answer of the doubling question applied: 2 the part, 1 the part with
// the list [512]; nullopt for any other answer.
std::optional<Term> str_part1(int answer, const Term& part);

// True when the word has no reading with exactly this part; otherwise writes
// " This word is already in the dictionary!" and gives false.
bool check_unknown(const std::string& word, const Term& part);

// Stores one reading: the part in the chain "parts" (an equal one is
// reused), the word under it in "ndic", and the irregular forms.
void add_word(const std::string& word, const Term& part, BtSelector ndic, BtSelector andic1, BtSelector andic2);
// Stores a record a(word, part, number, form) for every irregular form of
// the part's list that has a w_an fact (taking the facts out), under the word
// in "andic1" and under the form in "andic2".
void check_anom(const std::string& word, const Term& part, BtSelector andic1, BtSelector andic2);

}  // namespace lumden
