// A knowledge base of the test's own for the proof, the built-in services
// as fakes, and short builders of clauses in stored form.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "inference/prove.h"
#include "inference/services.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "support/scripted_ui.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::inference::testing {

// A clause c(Head, Body); a fact has the body a("true").
inline Term rule(const Term& head, const Term& body) { return t::f("c", {head, body}); }
inline Term fact(const Term& head) { return rule(head, sa("true")); }
inline Term conj(std::vector<Term> goals) {
  Term body = goals.back();
  for (auto it = goals.rbegin() + 1; it != goals.rend(); ++it) body = sc(",", {*it, body});
  return body;
}
inline Term cut() { return sc("fun", {sfun("cut")}); }

// ---- typed sentences, as the analyser makes them ----
inline Term word(const std::string& w, const std::string& base, const char* part, int form) {
  return t::f("w", {t::s(w), t::s(base), t::f(part, {t::l({t::i(form)})}), t::i(form)});
}
inline Term one(const Term& element) { return t::f("ml", {t::i(0), t::f("ll", {t::s(""), element, t::f("n")})}); }
inline Term np(const Term& noun) { return t::f("n", {one(t::f("n", {t::f("n"), noun, t::f("n")}))}); }
// A subject word, or the phrase variable v(X) for a name "?X".
inline Term subject_word(const std::string& w) {
  return w[0] == '?' ? t::f("v", {t::s(w.substr(1))}) : word(w, w, "n", 1);
}
inline Term sentence(const std::string& subject, const std::string& verb, const std::string& base,
              const std::string& object = "", Term type = t::f("s", {t::s("n")})) {
  Term d = object.empty() ? t::f("n") : t::f("d", {np(word(object, object, "n", 1))});
  Term vp = t::f("vp", {word(verb, base, "v", 5), d, t::f("n"), t::f("n"), t::f("n")});
  return t::f("s", {t::f("s", {np(subject_word(subject))}), t::f("p", {t::f("vp", {one(vp)})}), std::move(type)});
}
inline Term generic(const Term& sent) { return *terms::to_generic::sent_list(sent); }
// A rule body of one sentence, as rules are stored.
inline Term body_of(const Term& sent) { return sc(",", {generic(sent), sa("true")}); }

class ProofTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    saved_ = engine_services();
    set_ui(&ui_);
    indexing(false);
    kb::open_kb(DbSelector::kb, cwd() + "proof.kbo", Place::in_file);
  }
  void TearDown() override {
    set_engine_services(saved_);
    Engine::TearDown();
  }
  void indexing(bool on) {
    screen_cfg().clear("indexing_flag");
    if (on) screen_cfg().add("indexing_flag");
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
  EngineServices saved_;
};

}  // namespace lumden::inference::testing
