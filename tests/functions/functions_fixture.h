// The built-in functions installed in a fresh program with the scripted
// user interface, a fake clock, an empty knowledge base for the user's
// rules, and short builders of stored argument terms.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "functions/args.h"
#include "functions/install.h"
#include "functions/table.h"
#include "inference/builtin_calls.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/term_text.h"
#include "support/fresh_state.h"
#include "support/scripted_ui.h"
#include "terms/shared_state.h"

namespace lumden::functions::testing {

using inference::Live;

// ---- stored terms ----
inline Term sv(std::string_view name) { return t::f(alt::v, {t::s(name)}); }
inline Term si(int i) { return t::f(alt::i, {t::i(i)}); }
inline Term sr(double r) { return t::f(alt::r, {t::r(r)}); }
inline Term ss(std::string_view text) { return t::f(alt::s, {t::s(text)}); }
inline Term sc(std::string_view name, Terms args = {}) { return t::f(alt::c, {t::s(name), t::l(std::move(args))}); }
inline Term sfun(std::string_view name, Terms args = {}) { return t::f(alt::fun, {t::s(name), t::l(std::move(args))}); }
// A goal calling a function, and a body of goals joined by ",".
inline Term call_goal(std::string_view name, Terms args = {}) { return sc("fun", {sfun(name, std::move(args))}); }
inline Term conj(std::vector<Term> goals) {
  Term body = goals.back();
  for (auto it = goals.rbegin() + 1; it != goals.rend(); ++it) body = sc(",", {*it, body});
  return body;
}

// A clock that stands still until set or paused: pause() moves it on.
class FakeClock : public Clock {
 public:
  ClockTime time;
  std::int64_t ms = 0;
  bool refuse = false;
  std::vector<ClockTime> sets;
  ClockTime now() override { return time; }
  bool set(const ClockTime& t) override {
    if (refuse) return false;
    sets.push_back(t);
    time = t;
    return true;
  }
  std::int64_t steady_ms() override { return ms; }
  void pause(std::int64_t d) override { ms += d; }
};

class FunctionsTest : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    env_ = inference::new_env();
    set_ui(&ui_);
    set_clock_port(&clock_);
    install_functions();
    app_state().replace_all(t::f(fact::work_dir, {t::s(cwd())}));
  }
  void TearDown() override {
    set_clock_port(nullptr);
    inference::set_builtin_calls(nullptr);
    clear_functions();
    FreshState::TearDown();
  }

  // An empty knowledge base for rules of the test's own.
  void open_kb() {
    screen_cfg().clear(fact::indexing_flag);
    kb::open_kb(DbSelector::kb, cwd() + "f.kbo", Place::in_file);
  }
  void store_rule(const Term& head, const Term& body) { kb::insert_kb(1, "general", t::f(alt::c, {head, body})); }

  // FUNC on stored arguments: the result's text, or "fails"; the bindings
  // of the arguments' variables stay in env_.
  std::string call(const std::string& name, Terms args) {
    auto list = inference::unify_terml1(t::l(std::move(args)), env_);
    if (!list) return "(no live form)";
    auto r = call_func(name, *list);
    if (!r) return "fails";
    auto stored = inference::unify_term1(*r, env_);
    return stored ? term_text(*stored) : "(no stored form)";
  }
  // The value the call bound to the variable, as text.
  std::string var(const std::string& name) {
    auto cellv = inference::emember_by_name(*inference::own_string(name), env_);
    if (!cellv) return "(none)";
    auto stored = inference::unify_term1(*cellv, env_);
    return stored ? term_text(*stored) : "(none)";
  }
  // The call's result, "fails", or "error N" for the run error it raises.
  std::string outcome(const std::string& name, Terms args) {
    try {
      return call(name, std::move(args));
    } catch (const RunError& e) {
      return "error " + std::to_string(e.code());
    }
  }
  // The code of the run error the call raises, or -1.
  int error_of(const std::string& name, Terms args) {
    try {
      call(name, std::move(args));
    } catch (const RunError& e) {
      return e.code();
    }
    return -1;
  }

  lumden::testing::ScriptedUi ui_;
  FakeClock clock_;
  Live env_;
};

}  // namespace lumden::functions::testing
