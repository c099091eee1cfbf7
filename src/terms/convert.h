// The converters between the typed sentence term and the generic term
// `sterm` (the shape in which sentences are stored in the knowledge base,
// unified by the proof, kept in script variables and compared).
//
// Every typed phrase type has one converter, named after the type with the
// ending _list, with two directions:
//
//   to_generic::X_list(typed)     the generic term of a typed value
//   from_generic::X_list(generic) the typed value of a generic term
//
// Each call gives exactly one result or fails (std::nullopt): a conversion
// that does not apply fails silently, and a conversion fails as a whole when
// any of its parts fails. The converters are pure functions.
//
// The generic shapes:
//   - a phrase becomes c(phrase name, [arguments...]), e.g. the sentence
//     s(subject, predicate, type) becomes c("s", [subject', predicate', type']);
//   - the empty phrase n becomes a("n"), the open direct object n1 a("n1");
//   - a phrase variable f(name) becomes v(name);
//   - a named phrase variable (fs, fp, fn, fd, fi, fa, fvp) becomes
//     c("f" + phrase name, [s(name), content'...]);
//   - a conjunction list ml(or-flag, ll(separator, element, rest) ... n|n1)
//     keeps its shape, flag and separators; the elements are converted. The
//     separator stored with an element is the conjunction that follows it in
//     the sentence ("and", "but", "or"), and the empty text after a comma and
//     on the last element; the converters copy flags and separators as they
//     are and never recompute them;
//   - negation no(word, X) becomes no(word, X');
//   - a string argument of a phrase (preposition, conjunction, relative word,
//     modifier class) becomes s(text); the kinds of the sentence type a(text).
//
// The two directions are mirror images except for variables:
//   - a noun-phrase element that is only an indefinite pronoun (no
//     determiner) becomes v(BASE IN UPPER CASE), its attribute dropped; a
//     generic variable read as a noun-phrase element becomes n(n, v(@name), n);
//   - a determiner whose first word is an indefinite pronoun becomes
//     v(BASE IN UPPER CASE), or v("Determ") when its base is "determ" in any
//     case; every v(name) reads back as the determiner variable f(name), and a
//     bare generic word reads back as a one-word determiner;
//   - a word that is a variable v(name), an indefinite pronoun (its base as
//     written) or a formula e(v(name)) becomes v(...); v(name) reads back as
//     the phrase-variable word f(name);
//   - from generic, the sentence converter reads every c(name, list) that is
//     no other sentence as the predicate call pred(name, list).
#pragma once

#include <optional>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::terms {

namespace to_generic {

// Sentences, rules and compound sentences.
std::optional<Term> sent_list(const Term& sent);    // fails for n, c(..) (rule) and b(..)
std::optional<Term> csent_list(const Term& sent);   // b(parts) as its "," chain, else sent_list
std::optional<Term> body_list(const Term& clal);    // [E1, E2] -> c(",", [E1', c(",", [E2', a("true")])])
std::optional<Term> senttype_list(const Term& senttype);

// Subject, noun phrases and prepositional phrases.
std::optional<Term> subjp_list(const Term& subjp);
std::optional<Term> nounp_list(const Term& nounp);
std::optional<Term> nounp1_list(const Term& nounp1);
std::optional<Term> prepp_list(const Term& prepp1);

// Subordinate clauses and determiners.
std::optional<Term> subcla_list(const Term& subcla);
std::optional<Term> subcla1_list(const Term& subcla1);
std::optional<Term> determ_list(const Term& determ);

// Predicate, verb phrases, objects and modifiers.
std::optional<Term> predp_list(const Term& predp);
std::optional<Term> verbp_list(const Term& verbp);
std::optional<Term> verbp1_list(const Term& verbp1);
std::optional<Term> dirobj_list(const Term& dirobj);
std::optional<Term> indirobj_list(const Term& indirobj);
std::optional<Term> adv_m_list(const Term& adv_m);
std::optional<Term> adv_m1_list(const Term& adv_m1);

// Modifier contents and noun attributes.
std::optional<Term> am_list(const Term& a_m);
std::optional<Term> relcl_list(const Term& relcl);

// Words and formulas.
std::optional<Term> word_list(const Term& words1);
std::optional<Term> logexp_list(const Term& logexp);

// Conjunction lists ml(or-flag, links), and their per-link steps.
std::optional<Term> nounpl_list(const Term& nounps);
std::optional<Term> subclal_list(const Term& subclas);
std::optional<Term> preppl_list(const Term& prepp);
std::optional<Term> verbpl_list(const Term& verbps);
std::optional<Term> adv_ml_list(const Term& adv_ms);
std::optional<Term> wordl_list(const Term& words);
std::optional<Term> nounpl_list1(const Term& llnounps);
std::optional<Term> subclal_list1(const Term& llsubclas);
std::optional<Term> preppl_list1(const Term& llprepp);
std::optional<Term> verbpl_list1(const Term& llverbps);
std::optional<Term> adv_ml_list1(const Term& lladv_ms);
std::optional<Term> wordl_list1(const Term& llwords);

// Tokens: only i, r, s and v tokens have a generic form.
std::optional<Term> tokl_terml(const Term& toklist);  // a list of tokens to a list of sterm
std::optional<Term> tok_term(const Term& onetok);

}  // namespace to_generic

namespace from_generic {

std::optional<Term> sent_list(const Term& sterm);
// The same, a statement's subject, predicate and type each converted
// through `part` (given the converter and the generic part), for a caller
// that keeps what it converted: the statements of a knowledge base share
// their phrases.
using PartConv = std::optional<Term> (*)(const Term&);
std::optional<Term> sent_list(const Term& sterm, FunctionRef<std::optional<Term>(PartConv, const Term&)> part);
std::optional<Term> csent_list(const Term& sterm);  // a "," chain (or a("true")) as b(parts), else sent_list
std::optional<Term> body_list(const Term& sterm);   // gives a `clal` list
std::optional<Term> senttype_list(const Term& sterm);
// The sentence part (`sentterm`) a generic term stands for, by its phrase
// name: "s", "sp", "pp", "do", "io", "np", "am", "d", else a word.
std::optional<Term> term_list(const Term& sterm);

std::optional<Term> subjp_list(const Term& sterm);
std::optional<Term> nounp_list(const Term& sterm);
std::optional<Term> nounp1_list(const Term& sterm);
std::optional<Term> prepp_list(const Term& sterm);

std::optional<Term> subcla_list(const Term& sterm);
std::optional<Term> subcla1_list(const Term& sterm);
std::optional<Term> determ_list(const Term& sterm);

std::optional<Term> predp_list(const Term& sterm);
std::optional<Term> verbp_list(const Term& sterm);
std::optional<Term> verbp1_list(const Term& sterm);
std::optional<Term> dirobj_list(const Term& sterm);
std::optional<Term> indirobj_list(const Term& sterm);
std::optional<Term> adv_m_list(const Term& sterm);
std::optional<Term> adv_m1_list(const Term& sterm);

std::optional<Term> am_list(const Term& sterm);
std::optional<Term> relcl_list(const Term& sterm);

std::optional<Term> word_list(const Term& sterm);
std::optional<Term> logexp_list(const Term& sterm);

std::optional<Term> nounpl_list(const Term& sterm);
std::optional<Term> subclal_list(const Term& sterm);
std::optional<Term> preppl_list(const Term& sterm);
std::optional<Term> verbpl_list(const Term& sterm);
std::optional<Term> adv_ml_list(const Term& sterm);
std::optional<Term> wordl_list(const Term& sterm);
std::optional<Term> nounpl_list1(const Term& sterm);
std::optional<Term> subclal_list1(const Term& sterm);
std::optional<Term> preppl_list1(const Term& sterm);
std::optional<Term> verbpl_list1(const Term& sterm);
std::optional<Term> adv_ml_list1(const Term& sterm);
std::optional<Term> wordl_list1(const Term& sterm);

std::optional<Term> tokl_terml(const Term& sterml);  // a list of sterm to a list of tokens
std::optional<Term> tok_term(const Term& sterm);

}  // namespace from_generic

}  // namespace lumden::terms
