// The accessors: the read interface of a parsed sentence term (`sent`).
// Other subsystems never take a sentence apart themselves; they ask an
// accessor for one kind of part.
//
// Calling forms. Every accessor has a delivering form (the part unknown) and
// most have a testing form (the part given: does the sentence hold an equal
// part where the delivering form would produce one?). Equality is structural,
// strings compared byte for byte.
//   - A single-result accessor delivers std::optional<Term>; its testing form
//     returns bool.
//   - An enumeration delivers its results one at a time to a Yield callback,
//     in the order of the term, depth first (every result found inside the
//     first verb element comes before any result of the second); the callback
//     answers kStop or kNext, and the accessor returns true when stopped,
//     false when it ran out. Its testing form takes the given part and a
//     Yield<> that is called once for each matching occurrence.
//   - The preposition families (get_advmnp_p, get_indirobjnp_p and their
//     inner steps) have mixed forms as well: the given parts are compared in
//     the step that produces them, the others are delivered.
// Results are the sentence's own sub-terms (terms share their contents).
//
// What the accessors look at:
//   - Only a sentence s(subject, predicate, type) has parts; every other
//     sentence kind delivers nothing (get_senttype and first_sent also read
//     the first clause of a compound sentence b(clauses)).
//   - Conjunction lists are walked front to back; flags and separators are
//     not looked at; the ends n and n1 end the walk.
//   - The named subject fs(name, np), predicate fp(name, vp) and direct
//     object fd(name, np) are read as their plain forms s(np), p(vp), d(np).
//     The other named forms (fi, fa, and one level further fn and fvp) deliver
//     nothing; element accessors look through fvp(name, vp/5) and
//     fn(name, n/3) only where noted.
//   - Phrase variables f(name), empty phrases n, negated elements no(..) and
//     elements of other forms deliver nothing; inside a walk they are skipped.
//
// Names ending in an underscore are the phrase-level steps: they start from a
// phrase or element the caller already holds. The sentence-level accessor of
// the same name is get_subjp/get_predp/get_predp1/get_advm followed by it.
// All accessors are pure and raise no errors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::terms {

using Parts = Yield<const Term&>;
// A noun-phrase element (or a noun list) with its preposition.
using PrepParts = Yield<const Term&, const std::string&>;
using Preps = Yield<const std::string&>;
using Matches = Yield<>;

// ---- Subject, predicate and modifiers ---------------------------------

// The `senttype` of s(_, _, type), or of the first clause of b(clauses) when
// that clause is s(_, _, type).
std::optional<Term> get_senttype(const Term& sent);
bool get_senttype(const Term& sent, const Term& senttype);
// The tag of a question, the Tag of its senttype q(Tag) ("g" for a yes/no
// question); nothing for a sentence that is no question.
std::optional<std::string> question_tag(const Term& sent);
// The `subjp` of s(subject, _, _).
std::optional<Term> get_subjp(const Term& sent);
bool get_subjp(const Term& sent, const Term& subjp);
// The `predp` of s(_, predicate, _).
std::optional<Term> get_predp(const Term& sent);
bool get_predp(const Term& sent, const Term& predp);

// Each `nounp1` of the subject: s(n(ml(_, list))) or fs(_, n(ml(_, list))).
bool get_subjnounp(const Term& sent, Parts yield);
bool get_subjnounp(const Term& sent, const Term& nounp1, Matches each);
bool get_subjnounp_(const Term& subjp, Parts yield);
bool get_subjnounp_(const Term& subjp, const Term& nounp1, Matches each);

// Each `verbp1` of the predicate: p(vp(ml(_, list))) or fp(_, vp(ml(_, list))).
bool get_predp1(const Term& sent, Parts yield);
bool get_predp1(const Term& sent, const Term& verbp1, Matches each);
bool get_predp1_(const Term& predp, Parts yield);
bool get_predp1_(const Term& predp, const Term& verbp1, Matches each);

// Each verb word (`words1`) of the predicate's elements vp(verb, ...) and
// fvp(name, vp(verb, ...)).
bool get_pred(const Term& sent, Parts yield);
bool get_pred(const Term& sent, const Term& verb, Matches each);
// The verb of vp(verb, ...) or of fvp(name, vp(verb, ...)).
std::optional<Term> get_pred_(const Term& verbp1);
bool get_pred_(const Term& verbp1, const Term& verb);

// Each second modifier phrase (`adv_m`, fifth argument of vp/5), also n.
bool get_advm(const Term& sent, Parts yield);
bool get_advm(const Term& sent, const Term& adv_m, Matches each);
std::optional<Term> get_advm_(const Term& verbp1);  // plain vp/5 only
bool get_advm_(const Term& verbp1, const Term& adv_m);
// Each first modifier phrase (third argument of vp/5), also n.
bool get_advmm(const Term& sent, Parts yield);
bool get_advmm(const Term& sent, const Term& adv_m, Matches each);
std::optional<Term> get_advmm_(const Term& verbp1);
bool get_advmm_(const Term& verbp1, const Term& adv_m);

// Each noun-phrase element of the prepositional modifiers
// a(p(preposition, n(nouns)), class) in the second modifier phrases, with the
// preposition (first modifier phrases are not searched).
bool get_advmnp_p(const Term& sent, PrepParts yield);
bool get_advmnp_p(const Term& sent, const Term& nounp1, std::string_view prep, Matches each);
bool get_advmnp_p(const Term& sent, const Term& nounp1, Preps yield);
// Each prepositional modifier of a modifier phrase a(ml(_, list)): its noun
// list (`nounps`) and preposition.
bool get_advmnpl_p_(const Term& adv_m, PrepParts yield);
bool get_advmnpl_p_(const Term& adv_m, const Term& nounps, std::string_view prep, Matches each);
bool get_advmnpl_p_(const Term& adv_m, const Term& nounps, Preps yield);
bool get_advmnpl_p_(const Term& adv_m, std::string_view prep, Parts yield);
// Each element of a noun list, with the preposition passed through.
bool get_advmnp_p_(const Term& nounps, std::string_view prep, PrepParts yield);
bool get_advmnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, std::string_view prep_again,
                   Matches each);
bool get_advmnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, Preps yield);

// ---- Objects and noun phrases -----------------------------------------

// Each direct object (`dirobj`, also n, n1 or f(name)) of the verb elements.
bool get_dirobj(const Term& sent, Parts yield);
bool get_dirobj(const Term& sent, const Term& dirobj, Matches each);
// The direct object of vp/5 or of fvp(name, vp/5).
std::optional<Term> get_dirobj_(const Term& verbp1);
bool get_dirobj_(const Term& verbp1, const Term& dirobj);
// Each `nounp1` of the direct objects d(n(ml(_, list))) and fd(_, n(...)).
bool get_dirobjnounp(const Term& sent, Parts yield);
bool get_dirobjnounp(const Term& sent, const Term& nounp1, Matches each);
bool get_dirobjnounp_(const Term& dirobj, Parts yield);
bool get_dirobjnounp_(const Term& dirobj, const Term& nounp1, Matches each);
// Each noun (`words1`) of the direct objects' elements.
bool get_dirobjnoun(const Term& sent, Parts yield);
bool get_dirobjnoun(const Term& sent, const Term& noun, Matches each);
// Each noun of the subject's elements.
bool get_subjnoun(const Term& sent, Parts yield);
bool get_subjnoun(const Term& sent, const Term& noun, Matches each);
// The noun of n(_, noun, _) or fn(name, n(_, noun, _)), the verb of vp(verb, ...).
std::optional<Term> get_noun_(const Term& nounp1);
bool get_noun_(const Term& nounp1, const Term& noun);

// Each indirect object (`indirobj`, also n or f(name)) of the plain verb elements.
bool get_indirobj(const Term& sent, Parts yield);
bool get_indirobj(const Term& sent, const Term& indirobj, Matches each);
std::optional<Term> get_indirobj_(const Term& verbp1);  // plain vp/5 only
bool get_indirobj_(const Term& verbp1, const Term& indirobj);

// Each noun-phrase element of the indirect objects' phrases
// p(preposition, n(nouns)), with the preposition.
bool get_indirobjnp_p(const Term& sent, PrepParts yield);
bool get_indirobjnp_p(const Term& sent, const Term& nounp1, std::string_view prep, Matches each);
// Each prepositional phrase of i(ml(_, list)): its noun list and preposition
// (the named fi(name, list) is not looked through).
bool get_indirobjnpl_p_(const Term& indirobj, PrepParts yield);
bool get_indirobjnpl_p_(const Term& indirobj, const Term& nounps, std::string_view prep, Matches each);
bool get_indirobjnpl_p_(const Term& indirobj, const Term& nounps, Preps yield);
bool get_indirobjnpl_p_(const Term& indirobj, std::string_view prep, Parts yield);
bool get_indirobjnp_p_(const Term& nounps, std::string_view prep, PrepParts yield);
bool get_indirobjnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, std::string_view prep_again,
                       Matches each);
bool get_indirobjnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, Preps yield);

// Every noun-phrase element of a sentence: the subject's, then for each verb
// element its direct object's, indirect objects' and second modifiers'.
bool get_nounp(const Term& sent, Parts yield);
bool get_nounp(const Term& sent, const Term& nounp1, Matches each);
bool get_predpnounp_(const Term& verbp1, Parts yield);
bool get_predpnounp_(const Term& verbp1, const Term& nounp1, Matches each);

// The function of a calculation command: the first direct-object noun
// fun(name, [v(variable)]) gives the function name and the variable name.
struct CalcFun {
  std::string fun;
  std::string var;
};
std::optional<CalcFun> get_calc_fun(const Term& sent);

// The first sentence: s(...) itself, or the first clause of b(clauses) as a
// sentence; fails for every other sentence and for b([]).
std::optional<Term> first_sent(const Term& sent);

}  // namespace lumden::terms
