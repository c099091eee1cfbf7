// The command sentences: each case hands its command to its handler with
// the right arguments, replies as it should, and a case whose shape or
// handler fails ends in " No reaction for this sentence.".
#include <string>
#include <vector>

#include "inference/trace_dialog.h"
#include "kb/store.h"
#include "reaction_fixture.h"
#include "reactions/commands.h"
#include "reactions/contents.h"
#include "runtime/term_text.h"

namespace lumden::reactions::testing {
namespace {

constexpr const char* kNoReaction = "\n No reaction for this sentence.";

class Commands : public ReactionTest {
 protected:
  void SetUp() override {
    ReactionTest::SetUp();
    ScriptServices& s = script_services();
    s.exe_call = [this](int offset, const std::string& name) {
      return log("exe_call " + std::to_string(offset) + " " + name);
    };
    s.sel_assign = [this](const std::string& var, const Term& e) { return log("sel_assign " + var + " " + term_text(e)); };
    s.put_proc_vars = [this](const std::string& block, const std::string& type, const Term& tokens) {
      return log("put_proc_vars [" + block + "] " + type + " " + term_text(tokens));
    };
    s.exe_behav = [this](const Term& tokens) { return log("exe_behav " + term_text(tokens)); };
    s.run_chapt = [this](const Term&) { return log("run_chapt"); };
    s.get_bkgr_id = [this] {
      log("get_bkgr_id");
      return std::string("7");
    };
    s.exe_solve = [this](const Term&, const std::string& id) { return log("exe_solve " + id); };
    s.exe_end_probl = [this](const Term&) { return log("exe_end_probl"); };
    s.exe_block = [this](const Term&) { return log("exe_block"); };
    s.exe_end_block = [this](const Term&) { return log("exe_end_block"); };
    s.exe_block1 = [this](const Term& tokens) { return log("exe_block1 " + term_text(tokens)); };
    s.exe_end_block1 = [this](const Term& tokens) { return log("exe_end_block1 " + term_text(tokens)); };
    s.run_chain = [this](const std::string& chain) { return log("run_chain " + chain); };
  }
  void TearDown() override {
    command_output() = CommandOutput{};
    ReactionTest::TearDown();
  }
  bool log(const std::string& call) {
    calls_.push_back(call);
    return handlers_succeed_;
  }
  // The sentence typed with blanks before it, as the dialogue hands it on.
  std::string say_at(int blanks, const std::string& text) {
    ui_.clear_messages();
    reaction(blanks, text, read(text));
    return ui_.messages();
  }
  std::vector<std::string> calls_;
  bool handlers_succeed_ = true;
};

TEST_F(Commands, EachCaseCallsItsHandlerWithItsArguments) {
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  } cases[] = {
      {"call: \"Sub1\".", {"exe_call 16 sub1"}},  // 13 characters and 3 blanks, the name lower-cased
      {"@X := @X + 1.", {"sel_assign @X c(\"+\",[v(\"@X\"),i(1)])"}},
      {"variables: \"real\", @X, @Y.", {"put_proc_vars [] real [comma,v(\"@X\"),comma,v(\"@Y\")]"}},
      {"behavior: \"on\", \"chain1\".", {"exe_behav [s(\"on\"),comma,s(\"chain1\")]"}},
      {"solve problem: \"p1\".", {"get_bkgr_id", "exe_solve 7"}},
      {"end problem: \"p1\".", {"exe_end_probl"}},
      {"start block: \"cycle\".", {"exe_block"}},
      {"block: \"subroutine\", \"s1\".", {"exe_block1 [s(\"subroutine\"),comma,s(\"s1\")]"}},
      {"end block: \"cycle\".", {"exe_end_block"}},
      {"end block: \"subroutine\".", {"exe_end_block1 [s(\"subroutine\")]"}},
      {"use chapter: \"c1\".", {"run_chapt"}},
      {"run: \"Chain1\".", {"run_chain Chain1"}},  // the chain name unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    calls_.clear();
    EXPECT_EQ(say_at(3, c.text), "");
    EXPECT_EQ(calls_, c.calls);
    // Only the behaviour command stops the dialogue after it.
    EXPECT_EQ(dialogue_state().exists("edit_flag"), std::string(c.text).starts_with("behavior"));
    dialogue_state().clear("edit_flag");
    EXPECT_FALSE(dialogue_state().exists("stop_flag"));
  }
}

TEST_F(Commands, AWrongShapeOrAFailingHandlerIsNoReaction) {
  for (const char* text : {"call: teacher.", "run: teacher.", "variables: 3."}) {
    SCOPED_TRACE(text);
    calls_.clear();
    EXPECT_EQ(say(text), kNoReaction);
    EXPECT_TRUE(calls_.empty());
  }
  handlers_succeed_ = false;
  for (const char* text : {"run: \"chain1\".", "behavior: \"on\".", "start block: \"cycle\"."}) {
    SCOPED_TRACE(text);
    dialogue_state().clear("edit_flag");
    EXPECT_EQ(say(text), kNoReaction);
  }
  // Without the scripts every handler fails.
  script_services() = ScriptServices{};
  EXPECT_EQ(say("run: \"chain1\"."), kNoReaction);
  EXPECT_EQ(say("@X := 1."), kNoReaction);
}

TEST_F(Commands, RememberStoresAStatementInGeneralAndARuleIsNoReaction) {
  dialogue_state().add("kb_section", {t::s("present")});
  EXPECT_EQ(say("remember: John likes Mary."), "\nAccepted.");
  const std::vector<Term> general = chain("general");
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(general[0], t::f("c", {head_of("John likes Mary."), t::f("a", {t::s("true")})}));
  // A rule has no stored form as a statement (typed, the whole sentence
  // reads as a rule, so the command is made here).
  ui_.clear_messages();
  reaction(0, "", t::f("comm", {t::s("remember"), read("John likes Mary if Mary likes John.")}));
  EXPECT_EQ(ui_.messages(), kNoReaction);
  EXPECT_EQ(say("remember:."), kNoReaction);
  EXPECT_EQ(chain("general").size(), 1u);
}

TEST_F(Commands, ForgetCountsWhatItDeleted) {
  EXPECT_EQ(say("forget: John is a teacher."), "\nDeleted 0.");
  EXPECT_EQ(say("forget sentence: John likes Mary if Mary likes John."), "\nDeleted 0.");
  EXPECT_EQ(say("forget sentence: John is a teacher."), kNoReaction);  // no rule
}

TEST_F(Commands, WriteGoesThroughTheLineWriter) {
  EXPECT_EQ(say("write: John likes Mary."), "\n JOHN likes MARY.");
  std::vector<std::string> lines;
  command_output().cond_write = [&](const std::string& line) { lines.push_back(line); };
  EXPECT_EQ(say("write: John likes Mary."), "");
  EXPECT_EQ(lines, (std::vector<std::string>{" JOHN likes MARY."}));
  EXPECT_EQ(say("write:."), kNoReaction);
}

TEST_F(Commands, TheTraceFramesACommandBeforeItsReply) {
  dialogue_state().add("trace_flag");
  desk().when_idle = [] { inference::trace_continue(); };
  EXPECT_EQ(say("remember: John likes Mary."),
            "\nTry:  remember: JOHN likes MARY.\nSuccess:  remember: JOHN likes MARY.\nAccepted.");
  // The shape of "contents:" is tested after the "Try: " line.
  EXPECT_EQ(say("contents: general."), std::string("\nTry:  contents: general.") + kNoReaction);
}

// The contents: the first entry of each chapter, the chapters it uses two
// blanks further in, and a chapter that uses itself listed once.
TEST_F(Commands, ContentsListsTheChaptersUsedAndEndsOnACycle) {
  auto use = [&](const char* name) {
    return t::f("s", {read(std::string("use chapter: \"") + name + "\".")});
  };
  auto statement = [&](const char* text) { return t::f("c", {head_of(text), t::f("a", {t::s("true")})}); };
  kb::insert_kb(0, "c1", statement("John likes Mary."));
  kb::insert_kb(0, "c1", use("c2"));
  kb::insert_kb(0, "c1", statement("Mary likes John."));  // not a first entry: no line
  kb::insert_kb(0, "c2", use("c3"));                      // a first entry that is no clause: no line
  kb::insert_kb(0, "c2", use("c1"));                      // c1 is being listed: not again
  kb::insert_kb(0, "c3", statement("Mary is a teacher."));
  kb::insert_kb(0, "c3", use("c2"));
  EXPECT_EQ(say("contents: \"c1\"."), "\nOK.");
  EXPECT_EQ(answers(), "\n     JOHN likes MARY.\n         MARY is teacher.");
  clear_answers();
  EXPECT_EQ(say("contents: \"nothing\"."), "\nOK.");
  EXPECT_EQ(answers(), "");
}

}  // namespace
}  // namespace lumden::reactions::testing
