// The writer's tests: sentence terms built in short, the shipped dictionary
// for the forms of "be" and "do", and the text a writer gives from a start.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runtime/term.h"
#include "support/fresh_state.h"
#include "support/scripted_ui.h"
#include "terms/sentence_types.h"

namespace lumden::wrtest {

// The fresh program with the shipped dictionary open, as at start-up.
class WriterTest : public lumden::testing::FreshState {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Records a reading of the sentence being analysed, as the tokenizer does.
  static void reading(const Term& word);
  lumden::testing::ScriptedUi ui_;
};

// What a writer gives from `start`, or "FAILS".
std::string run(const std::function<bool(std::string&)>& writer, std::string start = "");
inline const char* kFails = "FAILS";

// A table of writers, each with the text it must give from its start.
using Writer = std::function<bool(std::string&)>;
struct Case {
  const char* what;
  Writer writer;
  std::string text;
  std::string start = "";
};
void check(const std::vector<Case>& cases);

// ---- Terms in short ---------------------------------------------------------------
inline Term n() { return t::f(alt::n); }
inline Term n1() { return t::f(alt::n1); }
inline Term var(const char* name) { return t::f(alt::f, {t::s(name)}); }
// A verb word: w(word, base, v([]), code).
inline Term verb(const char* word, const char* base, int code) {
  return t::f(alt::w, {t::s(word), t::s(base), t::f(alt::v, {t::l({})}), t::i(code)});
}
// A noun (or any other plain word) in form 1.
inline Term noun(const char* word) { return t::f(alt::w, {t::s(word), t::s(word), t::f(alt::n, {t::l({})}), t::i(1)}); }
inline Term name(const char* upper) { return t::f(alt::p, {t::l({t::s(upper)})}); }
// A chain of (separator, element) cells ending in `end`.
Term chain(std::vector<std::pair<const char*, Term>> cells, Term end = n());
inline Term ml(Term chain, int flag = 0) { return t::f(alt::ml, {t::i(flag), std::move(chain)}); }
// One element lists.
inline Term one(Term e) { return ml(chain({{"", std::move(e)}})); }
// A noun element n(determiner, noun, attribute).
inline Term el(Term word, Term det = n(), Term rel = n()) {
  return t::f(alt::n, {std::move(det), std::move(word), std::move(rel)});
}
// A noun phrase of one element, and a determiner of one word.
inline Term np(Term e) { return t::f(alt::n, {one(std::move(e))}); }
inline Term det(Term word) { return t::f(alt::d, {one(std::move(word))}); }
inline Term subj(Term e) { return t::f(alt::s, {np(std::move(e))}); }
inline Term dobj(Term e) { return t::f(alt::d, {np(std::move(e))}); }
// A verb-phrase element.
inline Term vp(Term v, Term d = n(), Term a1 = n(), Term i = n(), Term a2 = n()) {
  return t::f(alt::vp, {std::move(v), std::move(d), std::move(a1), std::move(i), std::move(a2)});
}
inline Term neg(const char* word, Term e) { return t::f(alt::no, {t::s(word), std::move(e)}); }
inline Term pred(Term element) { return t::f(alt::p, {t::f(alt::vp, {one(std::move(element))})}); }
inline Term stmt(Term s, Term p, const char* kind = "n") {
  return t::f(alt::s, {std::move(s), std::move(p), t::f(alt::s, {t::s(kind)})});
}
inline Term question(Term s, Term p, const char* tag) {
  return t::f(alt::s, {std::move(s), std::move(p), t::f(alt::q, {t::s(tag)})});
}
// A prepositional phrase, an indirect object of one, and a modifier.
inline Term pp(const char* prep, Term e) { return t::f(alt::p, {t::s(prep), np(std::move(e))}); }
inline Term io(Term phrase) { return t::f(alt::i, {one(std::move(phrase))}); }
inline Term mod(Term content, const char* kind = "m") { return t::f(alt::a, {std::move(content), t::s(kind)}); }
inline Term mods(std::vector<std::pair<const char*, Term>> cells) {
  return t::f(alt::a, {ml(chain(std::move(cells)))});
}
inline Term adv(const char* w) { return t::f(alt::a, {noun(w)}); }
inline Term pre_adv(const char* w) { return t::f(alt::ap, {noun(w)}); }
// Generic terms: c(op, args), i(n), v(name).
inline Term c(const char* op, Terms args) { return t::f(alt::c, {t::s(op), t::l(std::move(args))}); }
inline Term gi(int v) { return t::f(alt::i, {t::i(v)}); }

}  // namespace lumden::wrtest
