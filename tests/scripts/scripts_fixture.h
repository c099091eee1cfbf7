// A fresh program with a knowledge base of its own, answers going to the
// answer file of the test's directory and an answer window on a fake
// desktop, and a port whose event handling a test can script (what the
// user does while a telling waits or the virtual machine runs).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "scripts/telling.h"
#include "support/answer_window.h"
#include "support/builtin_calls.h"
#include "support/fresh_state.h"
#include "support/scripted_ui.h"
#include "support/sentence_reactions.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::scripts::testing {

// The port; `on_events` runs at each handling of the user's events, and
// `in_wait` at each that a wait (wait_tim) does.
class EventUi : public lumden::testing::ScriptedUi {
 public:
  void process_events() override {
    ScriptedUi::process_events();
    if (in_wait && dialogue_state().exists(fact::wait_flag1)) in_wait();
    if (on_events) on_events();
  }
  std::function<void()> on_events;
  std::function<void()> in_wait;
};

// ---- typed sentences, as the analyser makes them ----
inline Term word(const std::string& w, const std::string& base, const char* part, int form) {
  return t::f(alt::w, {t::s(w), t::s(base), t::f(part, {t::l({t::i(form)})}), t::i(form)});
}
inline Term one(const Term& element) {
  return t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), element, t::f(alt::n)})});
}
inline Term np(const Term& noun) { return t::f(alt::n, {one(t::f(alt::n, {t::f(alt::n), noun, t::f(alt::n)}))}); }
inline Term statement_type() { return t::f(alt::s, {t::s("n")}); }
inline Term sentence(const std::string& subject, const std::string& verb, const std::string& base,
                     const std::string& object = "", Term type = statement_type()) {
  Term d = object.empty() ? t::f(alt::n) : t::f(alt::d, {np(word(object, object, "n", 1))});
  Term vp = t::f(alt::vp, {word(verb, base, "v", 5), d, t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  return t::f(alt::s, {t::f(alt::s, {np(word(subject, subject, "n", 1))}), t::f(alt::p, {t::f(alt::vp, {one(vp)})}),
                       std::move(type)});
}
inline Term imperative(const std::string& verb, const std::string& object = "") {
  Term d = object.empty() ? t::f(alt::n) : t::f(alt::d, {np(word(object, object, "n", 1))});
  Term vp = t::f(alt::vp, {word(verb, verb, "v", 1), d, t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  return t::f(alt::s, {t::f(alt::n), t::f(alt::p, {t::f(alt::vp, {one(vp)})}), t::f(alt::o)});
}
// "Name" alone in quotation marks: the string clause of the commands.
inline Term quoted(const std::string& name) {
  return t::f(alt::s, {t::f(alt::s, {np(t::f(alt::s, {t::s(name)}))}), t::f(alt::n), statement_type()});
}
inline Term generic(const Term& sent) { return *terms::to_generic::sent_list(sent); }
inline Term sa(const char* text) { return t::f(alt::a, {t::s(text)}); }
// A stored statement and a stored rule of one condition.
inline Term statement(const Term& sent) { return t::f(alt::c, {generic(sent), sa("true")}); }
inline Term rule(const Term& head, const Term& condition) {
  return t::f(alt::c, {generic(head), t::f(alt::c, {t::s(","), t::l({generic(condition), sa("true")})})});
}
inline Term stored(const Term& sent) { return t::f(alt::s, {sent}); }

class ScriptsTest : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    set_ui(&ui_);
    kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
    app_state().add(fact::work_dir, {t::s(cwd())});
    run_.routing = "ansfile";
    window_ = std::make_unique<lumden::testing::FakeAnswerWindow>();
    // A wait time of none: each wait looks at the user's events once.
    dialogue_state().replace_all(t::f(fact::wait_t, {t::i(0)}));
    ui_.in_wait = [this] {
      ++waits_;
      if (on_wait) on_wait();
    };
    // The reactions, which stand above the scripts: each sentence a chain
    // run hands on is recorded with the chain it came from, and a sentence
    // carried out replies with itself, a line in the message window.
    reactions_.on_execute = [](DialogueRun&, const Term& sent) {
      out("\n" + write_sent(sent).value_or("(no English)"));
    };
    reactions_.on_react = [this](DialogueRun&, const Term& sent) {
      auto chain = dialogue_state().first(fact::cur_chain);
      const std::string name = chain ? chain->arg(0).as_str() : std::string();
      if (runs_.empty() || runs_.back() != name) {
        runs_.push_back(name);
        if (on_run) on_run();
      }
      run_entries_.push_back(stored(sent));
    };
  }
  void TearDown() override {
    window_.reset();
    FreshState::TearDown();
  }

  void store(const std::string& chain, const Term& entry) { kb::insert_kb(0, chain, entry); }
  std::vector<Term> entries(const std::string& chain) {
    std::vector<Term> out;
    extdb::chain_terms(DbSelector::kb, chain, kb::kbterm_type(), [&](const Term& e, Ref) {
      out.push_back(e);
      return kNext;
    });
    return out;
  }
  bool has_chain(const std::string& chain) { return extdb::chain_first(DbSelector::kb, chain).has_value(); }
  std::string answer_file() {
    std::string text;
    read_file(cwd() + "answer.txt", text);
    return text;
  }
  int count(const char* kind) { return static_cast<int>(dialogue_state().count(kind)); }

  // What the answer window shows.
  std::string window() { return window_->text(); }

  EventUi ui_;
  lumden::testing::StandInReactions reactions_;
  DialogueRun run_;  // the dialogue run the scripts run in
  RunInProgress in_progress_{run_};
  std::unique_ptr<lumden::testing::FakeAnswerWindow> window_;
  int waits_ = 0;
  std::function<void()> on_wait;
  // The chains run, in order, and the entries they handed to the reactions;
  // on_run runs at the first entry of each.
  std::vector<std::string> runs_;
  std::vector<Term> run_entries_;
  std::function<void()> on_run;

 private:
  lumden::testing::BuiltinStandIn builtins_;
};

}  // namespace lumden::scripts::testing
