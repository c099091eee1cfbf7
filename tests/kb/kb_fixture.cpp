/*
 * Builds sentence terms from plain words and runs a knowledge base for the tests that use them.
 * Words go into phrase elements, elements into linked lists, and these into a subject and
 * predicate that make a statement. clause_of turns a statement into the entry form that store
 * inserts, while dump and candidates read the base back as text lines, so a test can compare whole
 * results, order included.
 */
#include "kb_fixture.h"

#include "kb/retrieval.h"
#include "kb/store.h"
#include "runtime/term_text.h"
#include "runtime/ui_port.h"
#include "terms/convert.h"

namespace lumden::kbtest {

// An empty base falls back to the word itself: noun("ann") gives w("ann", "ann", n([1]), 1).
Term noun(const std::string& word, const std::string& base) {
  return t::f(alt::w, {t::s(word), t::s(base.empty() ? word : base), t::f(alt::n, {t::l({t::i(1)})}), t::i(1)});
}

Term verb(const std::string& word, const std::string& base) {
  return t::f(alt::w, {t::s(word), t::s(base.empty() ? word : base), t::f(alt::v, {t::l({t::i(5)})}), t::i(5)});
}

Term nounp1(const Term& noun_word) { return t::f(alt::n, {t::f(alt::n), noun_word, t::f(alt::n)}); }

Term nounps(const std::vector<Term>& elements) {
  Term list = t::f(alt::n);
  // Runs from the back because each cell wraps a finished tail: for a, b it makes ll("", b, n)
  // first, then ll("", a, ll("", b, n)). No elements leave the bare n.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) list = t::f(alt::ll, {t::s(""), *it, list});
  return t::f(alt::ml, {t::i(0), list});
}

namespace {
Term noun_phrase(const std::vector<Term>& nouns) {
  std::vector<Term> elements;
  for (const Term& n : nouns) elements.push_back(nounp1(n));
  return t::f(alt::n, {nounps(elements)});
}
}  // namespace

Term vp(const Term& verb_word, const Term& dirobj) {
  return t::f(alt::vp, {verb_word, dirobj, t::f(alt::n), t::f(alt::n), t::f(alt::n)});
}

Term obj(const std::vector<Term>& nouns) { return t::f(alt::d, {noun_phrase(nouns)}); }
Term subj(const std::vector<Term>& nouns) { return t::f(alt::s, {noun_phrase(nouns)}); }

Term pred(const std::vector<Term>& verb_elements) {
  Term list = t::f(alt::n);
  for (auto it = verb_elements.rbegin(); it != verb_elements.rend(); ++it) list = t::f(alt::ll, {t::s(""), *it, list});
  return t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(0), list})})});
}

Term statement(const Term& subjp, const Term& predp) { return t::f(alt::s, {subjp, predp, t::f(alt::s, {t::s("n")})}); }

Term simple(const std::string& subject, const std::string& verb_base, const std::string& object) {
  // A part left out becomes a bare n, not a phrase with an empty noun list.
  Term s = subject.empty() ? t::f(alt::n) : subj({noun(subject)});
  Term d = object.empty() ? t::f(alt::n) : obj({noun(object)});
  return statement(s, pred({vp(verb(verb_base + "s", verb_base), d)}));
}

Term clause_of(const Term& sent) {
  auto head = terms::to_generic::sent_list(sent);
  // A failed conversion is reported but does not stop the test; the n put in as head below keeps
  // value access valid.
  EXPECT_TRUE(head.has_value()) << term_text(sent);
  return t::f(alt::c, {head.value_or(t::f(alt::n)), t::f(alt::a, {t::s("true")})});
}

void KbTest::SetUp() {
  FreshState::SetUp();
  set_ui(&ui_);
  indexing(true);
  kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
}

void KbTest::TearDown() { FreshState::TearDown(); }

void KbTest::indexing(bool on) {
  // Cleared first even when turning on, so repeated calls leave one flag fact, not several.
  screen_cfg().clear(fact::indexing_flag);
  if (on) screen_cfg().add(fact::indexing_flag);
}

std::vector<std::string> KbTest::dump(const char* tree) const {
  std::vector<std::string> out;
  auto bt = kb::ind_name(tree);
  // A tree without a selector gives the same empty result as a tree without keys.
  if (!bt) return out;
  kb::all_keys(DbSelector::kb, *bt, [&](const std::string& key, Ref ref) {
    out.push_back(key + "|" + ref_text(ref));
    return kNext;
  });
  return out;
}

std::vector<std::string> KbTest::candidates(const Term& goal) const {
  std::vector<std::string> out;
  // Repeats are kept: a statement reached under two subjects is listed twice.
  kb::ind_clause(goal, [&](const Term& head, const Term&, Ref ref) {
    out.push_back(ref_text(ref) + ": " + term_text(head));
    return kNext;
  });
  return out;
}

Ref KbTest::store(const Term& sent, const std::string& chain) { return kb::insert_kb(1, chain, clause_of(sent)); }

}  // namespace lumden::kbtest
