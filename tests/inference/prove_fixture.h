// A knowledge base of the test's own for the proof, the built-in services
// as fakes, and short builders of clauses in stored form.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "support/builtin_calls.h"
#include "support/scripted_ui.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::inference::testing {

// A clause c(Head, Body); a fact has the body a("true").
inline Term rule(const Term& head, const Term& body) { return t::f(alt::c, {head, body}); }
inline Term fact(const Term& head) { return rule(head, sa("true")); }
inline Term conj(std::vector<Term> goals) {
  Term body = goals.back();
  for (auto it = goals.rbegin() + 1; it != goals.rend(); ++it) body = sc(",", {*it, body});
  return body;
}
inline Term cut() { return sc("fun", {sfun("cut")}); }

// ---- typed sentences, as the analyser makes them ----
inline Term word(const std::string& w, const std::string& base, Name part, int form) {
  return t::f(alt::w, {t::s(w), t::s(base), t::f(part, {t::l({t::i(form)})}), t::i(form)});
}
inline Term one(const Term& element) { return t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), element, t::f(alt::n)})}); }
inline Term np(const Term& noun) { return t::f(alt::n, {one(t::f(alt::n, {t::f(alt::n), noun, t::f(alt::n)}))}); }
// A subject word, or the phrase variable v(X) for a name "?X".
inline Term subject_word(const std::string& w) {
  return w[0] == '?' ? t::f(alt::v, {t::s(w.substr(1))}) : word(w, w, alt::n, 1);
}
inline Term sentence(const std::string& subject, const std::string& verb, const std::string& base,
              const std::string& object = "", Term type = t::f(alt::s, {t::s("n")})) {
  Term d = object.empty() ? t::f(alt::n) : t::f(alt::d, {np(word(object, object, alt::n, 1))});
  Term vp = t::f(alt::vp, {word(verb, base, alt::v, 5), d, t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  return t::f(alt::s, {t::f(alt::s, {np(subject_word(subject))}), t::f(alt::p, {t::f(alt::vp, {one(vp)})}), std::move(type)});
}
inline Term generic(const Term& sent) { return *terms::to_generic::sent_list(sent); }
// A rule body of one sentence, as rules are stored.
inline Term body_of(const Term& sent) { return sc(",", {generic(sent), sa("true")}); }

class ProofTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    set_ui(&ui_);
    indexing(false);
    kb::open_kb(DbSelector::kb, cwd() + "proof.kbo", Place::in_file);
  }
  void TearDown() override {
    Engine::TearDown();
  }
  void indexing(bool on) {
    screen_cfg().clear(fact::indexing_flag);
    if (on) screen_cfg().add(fact::indexing_flag);
  }
  // A new empty knowledge base of its own, with Indexing as given.
  void reopen(bool indexed) {
    extdb::close(DbSelector::kb);
    kb::open_kb(DbSelector::kb, cwd() + (indexed ? "on.kbo" : "off.kbo"), Place::in_file);
    indexing(indexed);
  }
  void store(const Term& clause, const std::string& chain = "general") { kb::insert_kb(1, chain, clause); }

  // Every proof of the body as the text of its instantiated form.
  std::vector<std::string> proofs(const Term& body, int most = 100) {
    std::vector<std::string> out;
    unify_body1(body, new_env(), [&](const Term& b) {
      out.push_back(term_text(b));
      return static_cast<int>(out.size()) >= most ? kStop : kNext;
    });
    return out;
  }

  lumden::testing::ScriptedUi ui_;
  lumden::testing::BuiltinStandIn builtins_;
};

}  // namespace lumden::inference::testing
