// The sentence vocabulary of the unification: phrase names, words and
// parts of speech, the tense rule, the string views for the "is a" test,
// noun phrases matched by meaning through the semantics facts, "and"/"or"
// lists and proper names.
//
// Every operation gives its first result only and, when it fails, leaves
// the store as it found it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "inference/convert.h"
#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

// ---- phrase names -----------------------------------------------------------

// "np", "vp", "io", "am", "d": the phrases whose one argument is a list.
bool spec_un(std::string_view name);
// "np": the phrase matched by meaning.
bool spec_un2(std::string_view name);
// "sc1", "sc11": the two names of a subordinate-clause element.
bool spec_un3(std::string_view name);
// "fnp1", "fvp1", "fpr": the phrase-variable forms with one content argument.
bool spec_un1_1(std::string_view name);
// Any name that begins with "f": the phrase name without it ("fsp" -> "sp").
std::optional<std::string_view> spec_un1(std::string_view name);

// ---- words --------------------------------------------------------------------

// Mode 2 of the parts of speech and their lists: decided by the stored
// alternative; an unbound live part or list end takes the stored one.
bool unify_part(Live part, const Term& stored_part);
bool unify_refil(Live list, const Term& stored_list);
bool unify_refsl(Live list, const Term& stored_list);

// The tense rule for a stored verb and a bound live verb: a future form
// (form code 10) matches only a future form of the same base word, every
// other form any other by base word.
bool unify_tense(Live live, const Term& stored_word);

// The string views: s its string, a noun or pronoun word its base, a proper
// name its words as the analyser's word_str writes them. refstr_un may bind
// the live term (an unbound one becomes s(...) and is then a free value,
// error 1040; an unbound part of speech becomes a noun).
std::optional<std::string> str_un(const Term& stored);
// The same, with the stored alternative known.
std::optional<std::string> str_un(const Term& stored, S alternative);
std::optional<std::string> refstr_un(Live live);

// Two noun phrases by meaning: argument by argument, else through one
// eq(A, B) fact (both ways) or one is(A, B) fact (A is a B: a stored A
// answers a question about B).
bool is1_a(const Term& stored, Live live, Live env);

// ---- lists --------------------------------------------------------------------

// A question's phrase list against a statement's: each element the question
// joins with "and", "but", a comma or nothing must be one of the statement's
// certain elements (those before its first "or"); of the elements joined with
// "or" one is enough.
bool unify_llists(Live live, const Term& stored, Live env);
// The element among the certain elements of the stored list (found given as
// 1); found_out: also the mode that reports whether it was found (always
// succeeds).
bool unify_term_llist(Live live, const Term& stored_list, Live env);
int unify_term_llist_found(Live live, const Term& stored_list, Live env);
// Every word of the question's name is a word of the statement's.
bool unify_sls(const Term& live_words, const Term& stored_words);
bool unify_l_s(const std::string& word, const Term& words);

}  // namespace lumden::inference
