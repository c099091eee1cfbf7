// The word-class tests: the grammar's only view of the dictionary.
//
// A word test walks the readings the tokenizer recorded for the sentence
// (the tw facts of sentence_state) in their order and takes the first that
// fits its class, as the word term w(word, base, part, form); no later
// reading is ever offered. A test whose class has two alternatives tries the
// first against every reading before the second:
//
//   is_verb("walked")      w("walked", "walk", v([]), 2)
//   is_have_be("has")      the reading with base "have" before any with "be"
//   is_noun(t("me"))       the pronoun reading: "me" may be an object
//   is_noun_s(t("me"))     nothing: "me" is no subject
//
// A few tests compare with fixed words, and is_time also asks the word
// semantics (is0 facts). No test changes a fact.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/function_ref.h"
#include "runtime/term.h"
#include "terms/helpers.h"
#include "terms/word_tests.h"

namespace lumden {

// A list separator: the separator word ("" for a comma) and its kind, "or"
// for "or", else "and" ("but" counts as "and").
struct Separator {
  std::string word;
  std::string kind;
};
std::optional<Separator> is_separator(const Term& token);

// The noun tests, given a token: a word's first noun reading, else its
// first pronoun reading whose base may be an object (is_noun), a subject
// (is_noun_s), or either, objects tried through first (is_noun_so); a
// quoted string, proper name or variable as the word of the same name; a
// function call for is_noun and is_noun_so only. Numbers and signs fail.
std::optional<Term> is_noun(const Term& token);
std::optional<Term> is_noun_s(const Term& token);
std::optional<Term> is_noun_so(const Term& token);
// The same tests as enumerations: the one reading of the test, or, with the
// grammar's commits relaxed (phrase_util.h), each noun reading of the word
// that tells another base or form, then the pronoun. kStop ends it.
bool each_noun(const Term& token, FunctionRef<bool(const Term&)> yield);
bool each_noun_s(const Term& token, FunctionRef<bool(const Term&)> yield);
// The verb test as one: the word's verb readings in their order, each of
// another base or form ("found" of "found", then of "find").
bool each_verb(std::string_view word, FunctionRef<bool(const Term&)> yield);

// The word tests, given the word of a t(word) token.
std::optional<Term> is_art(std::string_view word);        // art(any kind)
std::optional<Term> is_verb(std::string_view word);       // v(any forms)
std::optional<Term> is_adv(std::string_view word);        // adv(any forms)
std::optional<Term> is_adj(std::string_view word);        // adj(any forms)
std::optional<Term> is_rel(std::string_view word);        // pro("rel")
std::optional<Term> is_prep(std::string_view word);       // pre
std::optional<Term> is_do(std::string_view word);         // base "do", a verb
std::optional<Term> is_be(std::string_view word);         // base "be", a verb
std::optional<Term> is_have_be(std::string_view word);    // base "have", else "be", a verb
std::optional<Term> is_who_what(std::string_view word);   // base "who", else "what", pro("int")
std::optional<Term> is_what_whom(std::string_view word);  // base "what", else "whom", pro("int")
std::optional<Term> is_many_much(std::string_view word);  // base "many", else "much", any part

// The word of the token has a reading of the part (v, n, adj, adv, pre, ...).
bool has_reading(const Term& token, Name part);
// The number a number word stands for ("two" is 2), nothing for another
// word; within a parse session looked up once a word.
std::optional<std::int32_t> number_of(std::string_view word);

// What the word of the token is first taken for: the part of its first
// reading when that is a noun, a verb or an adjective (n, v or adj);
// nothing otherwise ("in" is first a preposition).
std::optional<Name> first_class(const Term& token);
// It is first taken for an adjective ("old", "small", "poor").
bool adjective_first(const Term& token);
// The part of a demonstrative pronoun's reading, pro("demo").
bool demonstrative_part(const Term& part);

// The reverse forms, given a word term: its word when it is a verb reading
// of "be" (is_be) or of "have" or "be" (is_have_be) that the sentence's
// readings hold exactly.
std::optional<std::string> is_be(const Term& word_term);
std::optional<std::string> is_have_be(const Term& word_term);

// 1 for the first participle (form 3), 2 for the second (form 4).
std::optional<int> is_participle(int form);
// "time", or a word the user defined as a time (is0(word, "time")).
bool is_time(std::string_view word);
// The base of an indefinite pronoun reading, the test of a given word term,
// is terms::is_indef (terms/helpers.h), which the converters share; the
// tests of fixed words that the writer and the proof ask too (is_modal,
// is_and, ...) are terms/word_tests.h.

}  // namespace lumden
