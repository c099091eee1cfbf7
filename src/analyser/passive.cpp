// The passive normalisation: "the book was written by John" is kept as
// John (subject) wrote-in-the-passive the book (direct object), so that it is
// stored and asked about like the active sentence and still written back in
// the passive.
#include <vector>

#include "analyser/closed_lists.h"
#include "analyser/phrase_util.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"

namespace lumden {

using namespace phrase;

namespace {

// The parts of a predicate of one plain verb-phrase element with the empty
// separator: p(vp(ml(F, ll("", vp(V, D, M1, I, M2), n)))).
struct Element {
  int flag;
  Terms vp;  // V, D, M1, I, M2
};

std::optional<Element> single_element(const Term& predp) {
  if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1)) return std::nullopt;
  const Term& list = predp.arg(0).arg(0);
  const Term& link = list.arg(1);
  if (!link.is(alt::ll, 3) || link.arg(0).as_str() != "" || !link.arg(2).is(alt::n, 0) || !link.arg(1).is(alt::vp, 5))
    return std::nullopt;
  return Element{list.arg(0).as_int(), link.arg(1).args()};
}

Term predicate(const Element& e) {
  return t::f(alt::p, {t::f(alt::vp, {ml(e.flag, ll("", t::f(alt::vp, e.vp), nil()))})});
}

// One noun-phrase element on the other side: a personal pronoun in its base
// form changes case, everything else stays.
// Which way a noun phrase changes sides: subject forms of the pronouns to
// object forms, or back.
enum class ToCase { object, subject };

Term obj_to_subj2(const Term& e, ToCase to) {
  if (!e.is(alt::n, 3)) return e;
  const Term& w = e.arg(1);
  if (!w.is(alt::w, 4) || !w.arg(2).is(alt::pro, 1) || w.arg(3) != t::i(1) || w.arg(0) != w.arg(1)) return e;
  const std::string& x = w.arg(0).as_str();
  auto y = to == ToCase::object ? prn_obj_case(x) : prn_subj_case(x);
  if (!y) return e;
  const Term word = t::f(alt::w, {t::s(*y), t::s(*y), w.arg(2), t::i(1)});
  return t::f(alt::n, {e.arg(0), word, e.arg(2)});
}

// A noun-phrase list on the other side. The walk ends at the end of the
// list whatever its or-flag; an open end ("|") is not converted.
std::optional<Term> obj_to_subj1(const Term& list, ToCase to) {
  std::vector<std::pair<std::string, Term>> links;
  Term link = list.arg(1);
  for (; link.is(alt::ll, 3); link = link.arg(2))
    links.emplace_back(link.arg(0).as_str(), obj_to_subj2(link.arg(1), to));
  if (!link.is(alt::n, 0)) return std::nullopt;
  Term chain = nil();
  for (auto it = links.rbegin(); it != links.rend(); ++it) chain = ll(it->first, it->second, chain);
  return ml(list.arg(0).as_int(), chain);
}

// From one side to the other: n and f(name) stay, s(n(list)) <-> d(n(list)).
std::optional<Term> obj_to_subj(const Term& from, Name plain, Name other, ToCase to) {
  if (from.is(alt::n, 0) || from.is(alt::f, 1)) return from;
  if (!from.is(plain, 1) || !from.arg(0).is(alt::n, 1)) return std::nullopt;
  auto list = obj_to_subj1(from.arg(0).arg(0), to);
  if (!list) return std::nullopt;
  return t::f(other, {t::f(alt::n, {*list})});
}

struct ByParts {
  Term indirobj;  // without the "by" phrase
  Term agent;     // n, or d(noun phrase)
};

// The first "by" phrase out of the indirect object; the other phrases stay
// in their order with their separators. Phrase variables are not searched.
std::optional<ByParts> chk_by(const Term& indirobj) {
  if (indirobj.is(alt::n, 0)) return ByParts{nil(), nil()};
  if (!indirobj.is(alt::i, 1)) return std::nullopt;
  const Term& list = indirobj.arg(0);
  std::vector<std::pair<std::string, Term>> before;
  Term agent = nil();
  Term link = list.arg(1);
  for (; link.is(alt::ll, 3); link = link.arg(2)) {
    const Term& e = link.arg(1);
    if (e.is(alt::p, 2) && e.arg(0).as_str() == "by") {
      agent = t::f(alt::d, {e.arg(1)});
      link = link.arg(2);
      break;
    }
    before.emplace_back(link.arg(0).as_str(), e);
  }
  Term chain = link;
  for (auto it = before.rbegin(); it != before.rend(); ++it) chain = ll(it->first, it->second, chain);
  if (!chain.is(alt::ll, 3)) return ByParts{nil(), agent};
  return ByParts{t::f(alt::i, {ml(list.arg(0).as_int(), chain)}), agent};
}

// The agent back in front of the indirect object as a "by" phrase.
std::optional<Term> chk_by2(const Term& indirobj, const Term& subjp) {
  if (subjp.is(alt::n, 0)) return indirobj;
  auto agent = obj_to_subj_object(subjp);
  if (!agent || !agent->is(alt::d, 1)) return std::nullopt;
  const Term by = t::f(alt::p, {t::s("by"), agent->arg(0)});
  if (indirobj.is(alt::n, 0)) return t::f(alt::i, {single(by)});
  if (!indirobj.is(alt::i, 1)) return std::nullopt;
  const Term& list = indirobj.arg(0);
  return t::f(alt::i, {ml(list.arg(0).as_int(), ll("", by, list.arg(1)))});
}

std::optional<SubjPred> unchanged(int mode, const Term& subjp, const Term& predp) {
  if (mode == 1) return std::nullopt;
  return SubjPred{subjp, predp};
}

}  // namespace

std::optional<Term> obj_to_subj_object(const Term& subjp) { return obj_to_subj(subjp, alt::s, alt::d, ToCase::object); }
std::optional<Term> obj_to_subj_subject(const Term& dirobj) {
  return obj_to_subj(dirobj, alt::d, alt::s, ToCase::subject);
}

std::optional<SubjPred> chk_pred_form(int mode, const Term& subjp, const Term& predp) {
  auto e = single_element(predp);
  if (!e || !e->vp[1].is(alt::n, 0) || !chk_pred_form1(e->vp[0])) return unchanged(mode, subjp, predp);
  auto object = obj_to_subj_object(subjp);
  auto by = chk_by(e->vp[3]);
  if (!object || !by) return unchanged(mode, subjp, predp);
  auto agent = obj_to_subj_subject(by->agent);
  if (!agent) return unchanged(mode, subjp, predp);
  e->vp[1] = *object;
  e->vp[3] = by->indirobj;
  return SubjPred{*agent, predicate(*e)};
}

std::optional<SubjPred> chk_pred_form_passive(int mode, const Term& subjp, const Term& predp) {
  auto e = single_element(predp);
  if (!e || !chk_pred_form1(e->vp[0])) return unchanged(mode, subjp, predp);
  auto subject = obj_to_subj_subject(e->vp[1]);
  if (!subject) return unchanged(mode, subjp, predp);
  auto indirobj = chk_by2(e->vp[3], subjp);
  if (!indirobj) return unchanged(mode, subjp, predp);
  e->vp[1] = nil();
  e->vp[3] = *indirobj;
  return SubjPred{*subject, predicate(*e)};
}

SubjPred chk_pred_form2(std::string_view prep, const std::string& name, const Term& subjp, const Term& predp) {
  if (prep == "by")
    if (auto e = single_element(predp); e && e->flag == 0 && e->vp[3].is(alt::n, 0) && chk_pred_form1(e->vp[0]))
      return SubjPred{t::f(alt::f, {t::s(name)}), predp};
  return SubjPred{subjp, predp};
}

}  // namespace lumden
