// The fixture of the reactions' tests: a fresh program with the shipped
// dictionary, an empty knowledge base "inf.kbo", the writer behind the
// trace, a local dialogue run in progress (run_) whose answers go into the
// answer file and an answer window on a fake desktop, and a peer that
// records what it is sent. Sentences are typed texts read as the dialogue
// reads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "inference/answer_output.h"
#include "inference/answers.h"
#include "kb/kb_file.h"
#include "reactions/reaction.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "scripts/reactions.h"
#include "support/answer_window.h"
#include "support/builtin_calls.h"
#include "support/fresh_state.h"
#include "support/peer_link.h"
#include "support/scripted_ui.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::reactions::testing {

class ReactionTest : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    for (const char* f : {"fdic.prt", "fdic.dic", "alphab.dic"})
      std::filesystem::copy_file(std::filesystem::path(LUMDEN_DATA_DIR) / f, std::filesystem::path(cwd()) / f);
    declare_dictionary_types();
    app_state().replace_all(t::f(fact::exe_dir, {t::s(cwd())}));
    ASSERT_TRUE(begin_dic());
    kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
    install_reactions();  // the sentences of chain runs come back here
    // A local dialogue run: answers go into the answer file and window.
    run_.routing = "ansfile";
    window_ = std::make_unique<lumden::testing::FakeAnswerWindow>();
    link_.emplace([this](const std::string& text) {
      peer_ += text;
      return true;
    });
  }
  void TearDown() override {
    link_.reset();
    window_.reset();
    scripts::set_sentence_reactions(nullptr);
    if (extdb::is_open(DbSelector::kb)) kb::close_kb();
    end_dic();
    FreshState::TearDown();
  }

  // The desktop of the answer window, where the Trace dialog opens too.
  lumden::testing::FakeDesktop& desk() { return window_->desk; }
  // The answer window's text; the user's text in it; the window closed.
  std::string window() { return window_->text(); }
  void set_window(const std::string& text) { window_->set_text(text); }
  void close_window() { window_->close(); }
  // What the last answer wrote into the answer file; the file emptied.
  std::string answers() const { return window_->answers(); }
  void clear_answers() const { window_->clear_answers(); }
  // The action run for a sentence the peer sent: its answers go to the peer.
  template <class Action>
  void from_peer(Action action) {
    run_.routing = "inet";
    action();
    run_.routing = "ansfile";
  }

  // The sentence term of a typed sentence; the test fails when it has none.
  Term read(const std::string& text) {
    auto sent = read_sentence(text);
    EXPECT_TRUE(sent) << text;
    return sent ? *sent : t::f(alt::n);
  }
  // Types the sentence; gives what reached the message window.
  std::string say(const std::string& text) {
    ui_.clear_messages();
    reaction(run_, 0, text, read(text));
    return ui_.messages();
  }
  // The entries of a chain, as stored.
  std::vector<Term> chain(const std::string& name) {
    std::vector<Term> out;
    extdb::chain_terms(DbSelector::kb, name, kb::kbterm_type(), [&](const Term& e, Ref) {
      out.push_back(e);
      return kNext;
    });
    return out;
  }
  // The stored head of a typed statement, as a statement would store it.
  Term head_of(const std::string& text) {
    Term s = read(text);
    auto g = terms::to_generic::sent_list(t::f(alt::s, {s.arg(0), s.arg(1), t::f(alt::s, {t::s("n")})}));
    EXPECT_TRUE(g);
    return g ? *g : t::f(alt::n);
  }

  lumden::testing::ScriptedUi ui_;
  DialogueRun run_;
  RunInProgress in_progress_{run_};
  lumden::testing::BuiltinStandIn builtins_;
  std::unique_ptr<lumden::testing::FakeAnswerWindow> window_;
  std::string peer_;  // what went to the peer
  std::optional<lumden::testing::PeerLinkStandIn> link_;
};

}  // namespace lumden::reactions::testing
