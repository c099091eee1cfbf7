// The phrase grammar: noun phrases with their determiners and relative
// clauses, subordinate clauses, verb phrases with negation and tense,
// subject, predicate and object phrases, adverbial modifiers, the there-is
// and verbless predicates. The sentence grammar builds its terms from these.
//
// Every parser is an enumeration (docs/architecture.md): it is given the
// tokens at the parse position and hands each reading, with the tokens after
// it, to the callback; kNext asks for the next reading, kStop ends the
// search. Readings come in the grammar's order, depth first, the latest
// sub-parse retried first; a list gives its longest reading first and its
// shorter ones after. Where a parser commits, it hands over the one reading
// it found and nothing after it, whatever the callback answers (unless the
// commits are relaxed, phrase_util.h). Inside a parse session
// (parse_session.h) a parser remembers the readings it gave at each token
// position and gives them again without reading the tokens again.
//
//   s_nounp(0, [t(iron), t(dog)], yield), iron a noun and an adjective:
//     n(ml(0, ll("", n(n, iron, n), n)))                        rest [t(dog)]
//     n(ml(0, ll("", n(d(ml(0, ll("", iron, n))), dog, n), n)))  rest []
//
// The grammar reads the word readings of the sentence (the tw facts) through
// the word-class tests and the word semantics (means, is0); it changes no fact
// and writes no message. A parse that nests deeper than the grammar allows,
// or takes more steps than one sentence may, ends with a run error
// (kPhraseTooDeep, kPhraseTooLong) instead of exhausting the stack or the
// user's patience.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "analyser/tokens.h"
#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden {

// One reading of a phrase and the tokens after it.
using PhraseYield = Yield<const Term&, Tokens>;

namespace err {
inline constexpr int kPhraseTooDeep = 1200;  // the sentence nests deeper than the grammar allows
inline constexpr int kPhraseTooLong = 1201;  // the sentence has more readings than are tried
}  // namespace err

// The bounds: nested phrases (each list element, clause and embedded verb
// phrase is one level) and the parser steps of one outermost call.
inline constexpr int kMaxPhraseDepth = 2400;
inline constexpr long kMaxPhraseSteps = 3'000'000;

// ---- Entry points the sentence grammar fills -----------------------------

// The statement reading of a clause (s_stat3): each s(subject, predicate,
// s(kind)) with the tokens after it: every subject of s_subjp, for each
// every predicate of s_predp, kind "e" when the rest is one "!", else "n".
bool s_stat3(Tokens in, PhraseYield yield);

// The arithmetic expression at the front of the tokens (s_exp), read by the
// formula grammar (expressions.h): the generic term and the tokens after
// it; no result when none is there.
std::optional<std::pair<Term, Tokens>> s_exp(Tokens in);

// The end of a clause: nothing left, exactly one ".", "?" or "!", or a
// ";", "if" or "so as to" in front.
bool tom(Tokens in);

// ---- Noun phrases ----------------------------------------------------------
// The modal flag is 1 for the object of "can", "may" or "must": a bare base
// form then counts as an infinitive.
bool s_nounp(int modal, Tokens in, PhraseYield yield);    // nounp
bool s_nounp1(int modal, Tokens in, PhraseYield yield);   // nounps
bool s_onenounp(int modal, Tokens in, PhraseYield yield); // nounp1
// The subject twins: subject-case pronouns, no calls, "sp1" element variables.
bool s_nounp_s(Tokens in, PhraseYield yield);
bool s_nounp_s1(Tokens in, PhraseYield yield);
bool s_onenounp_s(Tokens in, PhraseYield yield);
// The optional article: its word term, or n; always one reading.
std::pair<Term, Tokens> s_art(Tokens in);

// ---- Determiners and relative clauses --------------------------------------
bool s_determ(Tokens in, PhraseYield yield);     // determ
bool s_determ1(Tokens in, PhraseYield yield);    // words
// Two or more adjectives side by side, as the list ml(0, ll("", A1, ...)).
bool side_by_side(Tokens in, PhraseYield yield);
bool s_onedeterm(Tokens in, PhraseYield yield);  // words1
bool s_relcl(Tokens in, PhraseYield yield);      // relcl

// ---- Subordinate clauses ---------------------------------------------------
bool s_onesubcla(Tokens in, PhraseYield yield);    // subcla1 after a clause word
bool s_onesubcla_d(Tokens in, PhraseYield yield);  // the same, relative clause words
bool s_onesubcla1(const std::string& conj, Tokens in, PhraseYield yield);
bool s_subcla_d(Tokens in, PhraseYield yield);     // subcla
bool s_subcla_d1(Tokens in, PhraseYield yield);    // subclas

// ---- Verb phrases ------------------------------------------------------------
// do_form 1 in a predicate (negation as "does not"), 0 inside noun phrases and
// modifiers (a bare "not"); particle 1 when "tu" is implied.
bool s_verbp(Tokens in, PhraseYield yield);    // verbp
bool s_verbp1(Tokens in, PhraseYield yield);   // verbps
bool s_oneverbp(int do_form, int particle, Tokens in, PhraseYield yield);  // verbp1
// The same for a caller that takes only some of the readings: the plain
// vp(...) elements, or those whose verb is an infinitive (form code 0). The
// others are never built, so that a verb phrase inside a noun phrase does
// not enumerate every reading of its objects only to have each refused.
enum class VerbWanted { any, plain, infinitive };
bool s_oneverbp(int do_form, int particle, VerbWanted wanted, Tokens in, PhraseYield yield);

// ---- Subject, predicate and objects ----------------------------------------
bool s_subjp(Tokens in, PhraseYield yield);
bool s_predp(Tokens in, PhraseYield yield);
bool s_dirobj(int modal, Tokens in, PhraseYield yield);
// The object after a form of "be": the readings of s_dirobj, then a word or
// a list of words that stand alone as adjectives ("is happy", "is black and
// white"), each in a noun-phrase element n(n, adjective, n) of the object.
bool s_dirobj_of_be(Tokens in, PhraseYield yield);
bool s_indirobj(Tokens in, PhraseYield yield);
bool s_indirobj1(Tokens in, PhraseYield yield);    // prepp
bool s_oneindirobj(Tokens in, PhraseYield yield);  // prepp1
// 1 when the rest of the list holds an "or" or the separator kind is "or".
int set_sep_yesno(std::string_view kind, int inner_flag);

// ---- Adverbial modifiers -----------------------------------------------------
// mode "p" before the verb (no participle phrases), "" after the object.
bool s_adv_mm(std::string_view mode, Tokens in, PhraseYield yield);
bool s_adv_mm1(std::string_view mode, Tokens in, PhraseYield yield);
bool s_oneadv_mm(std::string_view mode, Tokens in, PhraseYield yield);
bool s_adv_m(Tokens in, PhraseYield yield);
bool s_adv_m1(Tokens in, PhraseYield yield);
bool s_oneadv_m(int var_flag, Tokens in, PhraseYield yield);
// The class of a prepositional phrase's noun (time, place), from the word
// semantics; nothing when it is none of them.
std::optional<std::string> select_am_type(std::string_view prep, std::string_view word);
// The class of an adverb: "t", "p", "m" or "unknown".
std::string select_adv_type(std::string_view adverb);
// The classes a sentence may write: "t", "p", "d".
bool chk_am_type(std::string_view cls);
// The manner modifiers before the verb (marked ap) followed by those after
// the object; nothing when either is a phrase variable.
std::optional<Term> add_adv_mm(const Term& pre, const Term& post);

// ---- There-is and verbless predicates --------------------------------------
// "there" and a form of "be": the be word and the tokens after the two.
std::optional<std::pair<Term, Tokens>> s_there_is(Tokens in);
bool s_predp_there_is(const Term& be, Tokens in, PhraseYield yield);
bool s_predp_wa_pred(int modal, int question, const Term& verb, Tokens in, PhraseYield yield);

// ---- Passive voice -----------------------------------------------------------
// A subject and predicate pair.
struct SubjPred {
  Term subjp;
  Term predp;
};
// The grammar's direction: a passive becomes agent-as-subject, patient-as-
// object, the verb keeping its passive mark. Mode 0 passes anything else
// through unchanged; mode 1 fails on it.
std::optional<SubjPred> chk_pred_form(int mode, const Term& subjp, const Term& predp);
// The writer's direction: a normalised pair back to the passive pair.
std::optional<SubjPred> chk_pred_form_passive(int mode, const Term& subjp, const Term& predp);
// The passive mark's tests chk_pred_form1 and chk_p_v are terms/word_tests.h
// and terms/question_vars.h.
// "by what/whom" asking for the agent of a passive: the subject becomes f(name).
SubjPred chk_pred_form2(std::string_view prep, const std::string& name, const Term& subjp, const Term& predp);
// The subject (subjp) as a direct object (dirobj), and back.
std::optional<Term> obj_to_subj_object(const Term& subjp);
std::optional<Term> obj_to_subj_subject(const Term& dirobj);

// ---- Question variables ------------------------------------------------------
std::optional<Term> set_det(const std::string& name, const Term& determ);
std::optional<Term> set_predp(const std::string& name, const Term& predp);
std::optional<Term> set_am(std::string_view cls, const Term& adv_m);
// Their readers, which the writer and the answers ask too, are
// terms/question_vars.h.
// A prepositional phrase of this preposition and noun is an indirect object,
// not a modifier of time or place.
bool check_indirobj(std::string_view prep, std::string_view noun);

}  // namespace lumden
