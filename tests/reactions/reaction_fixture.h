// The fixture of the reactions' tests: a fresh program with the shipped
// dictionary, an empty knowledge base "inf.kbo", the writer behind the
// answers and the trace, and a fake answer window that records what it is
// shown. Sentences are typed texts read as the dialogue reads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "inference/answers.h"
#include "inference/services.h"
#include "kb/kb_file.h"
#include "reactions/questions.h"
#include "reactions/reaction.h"
#include "reactions/script_services.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "support/fresh_state.h"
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
    app_state().replace_all(t::f("exe_dir", {t::s(cwd())}));
    ASSERT_TRUE(begin_dic());
    kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
    saved_engine_ = inference::engine_services();
    inference::engine_services().write_sent = [](const Term& s) { return write_sent(s); };
    inference::AnswerOutput& a = inference::answer_output();
    a.write = [this](const std::string& line) {
      answers_ += line;
      return true;
    };
    a.write_sentterm = [](const Term& part) { return write_sentterm(part); };
    AnswerWindow& w = answer_window();
    w.clear_txt = [this] {
      if (dialogue_state().exists("add_flag")) return true;
      if (!window_open_) return false;
      ++clears_;
      window_.clear();
      return true;
    };
    w.clear_txt2 = [this] {
      if (!window_open_) return false;
      window_.clear();
      return true;
    };
    w.add_txt1 = [this](const std::string& text) {
      if (!window_open_) return false;
      window_ += text;
      return true;
    };
    w.open_ansstream = [this] {
      io().open(Stream::ansfil, cwd() + "answer.txt", OpenMode::write);
      io().set_write_device(Stream::ansfil);
    };
    w.close_ansstream = [] {
      io().set_write_device(Stream::screen);
      io().close(Stream::ansfil);
    };
    w.stream_str = [this] {
      std::string text;
      read_file(cwd() + "answer.txt", text);
      return text;
    };
    w.chk_write_inet = [this](const std::string& text) { peer_ += text; };
  }
  void TearDown() override {
    answer_window() = AnswerWindow{};
    inference::answer_output() = inference::AnswerOutput{};
    inference::engine_services() = saved_engine_;
    script_services() = ScriptServices{};
    if (extdb::is_open(DbSelector::kb)) kb::close_kb();
    end_dic();
    FreshState::TearDown();
  }

  // The sentence term of a typed sentence; the test fails when it has none.
  Term read(const std::string& text) {
    auto sent = read_sentence(text);
    EXPECT_TRUE(sent) << text;
    return sent ? *sent : t::f("n");
  }
  // Types the sentence; gives what reached the message window.
  std::string say(const std::string& text) {
    ui_.clear_messages();
    reaction(0, text, read(text));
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
    auto g = terms::to_generic::sent_list(t::f("s", {s.arg(0), s.arg(1), t::f("s", {t::s("n")})}));
    EXPECT_TRUE(g);
    return g ? *g : t::f("n");
  }

  lumden::testing::ScriptedUi ui_;
  inference::EngineServices saved_engine_;
  std::string answers_;  // what the answers wrote, as the answer file would hold it
  std::string window_;   // the answer window's text
  std::string peer_;     // what went to the peer
  bool window_open_ = true;
  int clears_ = 0;
};

}  // namespace lumden::reactions::testing
