// The dispatcher: the order of its cases, the modes that see every sentence
// first, rules, and the last case that stops the run.
#include <string>
#include <vector>

#include "reaction_fixture.h"

namespace lumden::reactions::testing {
namespace {

using Dispatcher = ReactionTest;

TEST_F(Dispatcher, ASentenceNothingTakesGetsTheLastReplyAndStopsTheRun) {
  for (const char* text : {"X > 5 and Y <= 2 or not Z = 0.", "write:."}) {
    SCOPED_TRACE(text);
    dialogue_state().clear("stop_flag");
    dialogue_state().clear("edit_flag");
    EXPECT_EQ(say(text), "\n No reaction for this sentence.");
    EXPECT_EQ(dialogue_state().count("stop_flag"), 1u);
    EXPECT_EQ(dialogue_state().count("edit_flag"), 1u);
  }
  ui_.clear_messages();
  reaction(0, "", t::f("n"));  // the empty sentence too
  EXPECT_EQ(ui_.messages(), "\n No reaction for this sentence.");
}

TEST_F(Dispatcher, WriteReplyWritesALineBreakAndTheReplyAndNothingForNone) {
  write_reply("");
  EXPECT_EQ(ui_.messages(), "");
  write_reply("OK.");
  EXPECT_EQ(ui_.messages(), "\nOK.");
}

TEST_F(Dispatcher, ImperativesAndCompoundSentencesGoToTheExecutorNeverToTheLastCase) {
  for (const char* text : {"give the cat milk.", "John likes Mary; Mary likes books."}) {
    SCOPED_TRACE(text);
    const std::string said = say(text);
    EXPECT_EQ(said.find("No reaction"), std::string::npos) << said;
    EXPECT_FALSE(dialogue_state().exists("stop_flag"));
  }
  EXPECT_TRUE(chain("general").empty());  // not stored as a statement
}

TEST_F(Dispatcher, ARuleGoesToTheRulesWorkChain) {
  EXPECT_EQ(say("John likes Mary if Mary likes John."), "\nRule accepted.");
  std::vector<Term> general = chain("general");
  ASSERT_EQ(general.size(), 1u);
  const Term& rule = general[0];
  ASSERT_TRUE(rule.is("c", 2));
  EXPECT_EQ(rule.arg(0), head_of("John likes Mary."));
  // The conditions as a "," chain ended by a("true").
  EXPECT_EQ(rule.arg(1), t::f("c", {t::s(","), t::l({head_of("Mary likes John."), t::f("a", {t::s("true")})})}));

  // Inside a rules block the block's chain; with a problem open its chain.
  dialogue_state().add("work_chain", {t::s("misc"), t::s("R1")});
  EXPECT_EQ(say("John likes books if Mary likes books."), "\nRule accepted.");
  EXPECT_EQ(chain("R1").size(), 1u);
  dialogue_state().add("probl_id0", {t::s("tower"), t::s("1")});
  EXPECT_EQ(say("John likes cats if Mary likes cats."), "\nRule accepted.");
  EXPECT_EQ(chain("pr_sp_tower").size(), 1u);
  EXPECT_EQ(chain("general").size(), 1u);
}

// The modes of cases 1 to 5, each with its fact and handler, recorded.
class Modes : public ReactionTest {
 protected:
  void SetUp() override {
    ReactionTest::SetUp();
    ScriptServices& s = script_services();
    s.chk_chapt = [this](const Term&) { return take("chapt"); };
    s.chk_compile = [this](const Term&) { return take("comp"); };
    s.chk_end_cycle = [this](const std::string& v, const Term&) { return take("cyc " + v); };
    s.chk_sub = [this](const std::string& n, const Term&) { return take("sub " + n); };
    s.chk_end_if = [this](const std::string& n, const Term&) { return take("if " + n); };
  }
  bool take(const std::string& what) {
    tried_.push_back(what);
    return what == taker_;
  }
  std::vector<std::string> tried_;
  std::string taker_;
};

TEST_F(Modes, EveryModeSeesTheSentenceFirstInItsOrderAndTheFirstSuccessTakesIt) {
  FactDb& ds = dialogue_state();
  ds.add("block_flag1", {t::s("chapt"), t::s("ch1")});
  ds.add("block_flag1", {t::s("other"), t::s("x")});  // not a chapter: no try
  ds.add("block_flag", {t::s("comp")});
  ds.add("block_flag", {t::s("stat")});
  ds.add("end_cycle_flag", {t::s("@I")});
  ds.add("end_cycle_flag", {t::s("@J")});
  ds.add("call_flag", {t::s("sub1")});
  ds.add("end_if_flag", {t::s("2")});

  taker_ = "cyc @J";
  EXPECT_EQ(say("John is a teacher."), "");
  EXPECT_EQ(tried_, (std::vector<std::string>{"chapt", "comp", "cyc @I", "cyc @J"}));
  EXPECT_TRUE(chain("general").empty());  // taken by the mode: not stored

  // No mode takes it: all are tried, then the statement case.
  tried_.clear();
  taker_.clear();
  EXPECT_EQ(say("John is a teacher."), "\nAccepted.");
  EXPECT_EQ(tried_, (std::vector<std::string>{"chapt", "comp", "cyc @I", "cyc @J", "sub sub1", "if 2"}));
  EXPECT_EQ(chain("general").size(), 1u);
}

TEST_F(Modes, AModeWhoseSlotIsEmptyTakesNothing) {
  script_services() = ScriptServices{};
  dialogue_state().add("block_flag1", {t::s("chapt"), t::s("ch1")});
  dialogue_state().add("end_if_flag", {t::s("1")});
  EXPECT_EQ(say("John is a teacher."), "\nAccepted.");
}

}  // namespace
}  // namespace lumden::reactions::testing
