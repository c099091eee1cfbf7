// The grammar's closed word classes, held here and not in the dictionary:
// the determiner words, the pronouns that stand alone like a noun, the
// subject and object forms of the personal pronouns, and the conjunctions
// that open subordinate and adverbial clauses. Each list is tried in its
// order and gives at most one result; no operation changes a fact.
//
//   may_be_det("her"), may_be_obj("her"), !may_be_subj("her")
//   prn_obj_case("she") == "her",  prn_subj_case("her") == "she"
//   is_qword_am("as", [soon, as, John])  "as soon as", [John], class "t"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analyser/tokens.h"
#include "runtime/term.h"

namespace lumden {

// A word that may stand in a determiner, given its token: a number word as
// its number i(value) ("two", terms/number_words.h); for another word its
// first adjective reading, else noun, else demonstrative pronoun, else a
// pronoun whose base is a determiner word, else a participle (form 3 or 4);
// numbers, strings, names and variables as the word of the same name.
std::optional<Term> is_det(const Term& token);

// my his her its our your their whose what which each every all either
// both other another some any no none neither
bool may_be_det(std::string_view word);
// one mine his hers ours yours theirs this these whoever everybody everyone
// everything somewhat somebody anybody something anything none nobody nothing
bool may_be_noun(std::string_view word);
// The pronoun table: i/me he/him she/her it/it we/us you/you they/them
// who/whom whoever/whomever. The object form of a subject form, and the
// subject form of an object form.
std::optional<std::string> prn_obj_case(std::string_view subject_form);
std::optional<std::string> prn_subj_case(std::string_view object_form);
// A subject (object) form of the table, or a noun-like pronoun.
bool may_be_subj(std::string_view word);
bool may_be_obj(std::string_view word);

// A verb-phrase element as a noun-phrase element: vp(...) and no(word,
// vp(...)) keep their arguments; infin_noun also wants the verb's form code
// 0 (a base form after "tu").
std::optional<Term> gerund_noun(const Term& verbp1);
std::optional<Term> infin_noun(const Term& verbp1);

// The conjunctions of subordinate clauses: that whether who whom whose what
// which when where how why; the shorter list without whether, what and how.
bool is_qword_s(std::string_view word);
bool is_qword_d(std::string_view word);

// An adverbial-clause conjunction that begins with the word and goes on
// with the t(word) tokens that follow: its text, the tokens after it and the
// modifier class ("t" time, "p" place, "c" cause, "m" manner, "prp"
// purpose, "r" result, "cnc" concession). The longest entries come first
// where they share a first word ("as soon as" before "as").
struct AdverbialConj {
  std::string text;
  Tokens rest;
  std::string kind;
};
std::optional<AdverbialConj> is_qword_am(std::string_view word, Tokens after);

}  // namespace lumden
