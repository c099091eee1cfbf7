// Stored terms written short, live terms made from them, and the fixture of
// the engine's tests: a fresh program with an empty store.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/live.h"
#include "runtime/errors.h"
#include "runtime/term.h"
#include "runtime/term_text.h"
#include "support/fresh_state.h"
#include "terms/shared_state.h"

namespace lumden::inference::testing {

// ---- stored terms (`sterm`) ----
inline Term sv(std::string_view name) { return t::f(alt::v, {t::s(name)}); }
inline Term sc(std::string_view name, Terms args = {}) { return t::f(alt::c, {t::s(name), t::l(std::move(args))}); }
inline Term sa(std::string_view text) { return t::f(alt::a, {t::s(text)}); }
inline Term si(int i) { return t::f(alt::i, {t::i(i)}); }
inline Term sr(double r) { return t::f(alt::r, {t::r(r)}); }
inline Term ss(std::string_view text) { return t::f(alt::s, {t::s(text)}); }
inline Term sn() { return t::f(alt::n); }
inline Term sn1() { return t::f(alt::n1); }
inline Term se(Term x) { return t::f(alt::e, {std::move(x)}); }
inline Term sle(Term x) { return t::f(alt::le, {std::move(x)}); }
inline Term sno(std::string_view w, Term x) { return t::f(alt::no, {t::s(w), std::move(x)}); }
inline Term sfun(std::string_view name, Terms args = {}) { return t::f(alt::fun, {t::s(name), t::l(std::move(args))}); }
inline Term spred(std::string_view name, Terms args = {}) { return t::f(alt::pred, {t::s(name), t::l(std::move(args))}); }
inline Term sp(std::vector<std::string> words) {
  Terms ws;
  for (auto& w : words) ws.push_back(t::s(w));
  return t::f(alt::p, {t::l(std::move(ws))});
}
inline Term forms(std::vector<int> fs) {
  Terms out;
  for (int f : fs) out.push_back(t::i(f));
  return t::l(std::move(out));
}
inline Term part(Name alternative, std::vector<int> fs = {}) { return t::f(alternative, {forms(std::move(fs))}); }
inline Term sw(std::string_view word, std::string_view base, Term part, int form) {
  return t::f(alt::w, {t::s(word), t::s(base), std::move(part), t::i(form)});
}
inline Term noun(std::string_view base) { return sw(base, base, part(alt::n), 0); }
inline Term verb(std::string_view word, std::string_view base, int form) { return sw(word, base, part(alt::v), form); }
// A phrase list: the elements with the separator that follows each.
inline Term sml(int flag, std::vector<std::pair<std::string, Term>> items, Term end = t::f(alt::n)) {
  Term list = std::move(end);
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = t::f(alt::ll, {t::s(it->first), it->second, list});
  return t::f(alt::ml, {t::i(flag), list});
}

// ---- live terms ----
inline Live live(const Term& stored, Live env) {
  auto l = unify_term1(stored, env);
  if (!l) throw std::runtime_error("no live form of " + term_text(stored));
  return *l;
}
inline Live live(const Term& stored) { return live(stored, new_env()); }
// The stored form of a live term as text, free cells named through env.
inline std::string text(Live l, Live env) {
  auto s = unify_term1(l, env);
  return s ? term_text(*s) : std::string("(none)");
}
inline std::string text(Live l) { return text(l, new_env()); }
inline std::string textl(Live list, Live env) {
  auto s = unify_terml1(list, env);
  return s ? term_text(*s) : std::string("(none)");
}

class Engine : public lumden::testing::FreshState {};

// The code of the run error the statement raises, or -1.
template <class F>
int run_error(F f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.code();
  }
  return -1;
}

}  // namespace lumden::inference::testing
