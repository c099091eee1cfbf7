// The dispatcher: the order of its cases, the modes that see every sentence
// first, rules, and the last case that stops the run.
#include <map>
#include <string>
#include <vector>

#include "reaction_fixture.h"
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

using Dispatcher = ReactionTest;

TEST_F(Dispatcher, ASentenceNothingTakesGetsTheLastReplyAndStopsTheRun) {
  for (const char* text : {"X > 5 and Y <= 2 or not Z = 0.", "write:."}) {
    SCOPED_TRACE(text);
    run_.chains_stopped = false;
    run_.halted = false;
    EXPECT_EQ(say(text), "\n No reaction for this sentence.");
    EXPECT_TRUE(run_.chains_stopped);
    EXPECT_TRUE(run_.halted);
  }
  ui_.clear_messages();
  reaction(run_, 0, "", t::f(alt::n));  // the empty sentence too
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
    EXPECT_FALSE(run_.chains_stopped);
  }
  EXPECT_TRUE(chain("general").empty());  // not stored as a statement
}

TEST_F(Dispatcher, ARuleGoesToTheRulesWorkChain) {
  EXPECT_EQ(say("John likes Mary if Mary likes John."), "\nRule accepted.");
  std::vector<Term> general = chain("general");
  ASSERT_EQ(general.size(), 1u);
  const Term& rule = general[0];
  ASSERT_TRUE(rule.is(alt::c, 2));
  EXPECT_EQ(rule.arg(0), head_of("John likes Mary."));
  // The conditions as a "," chain ended by a("true").
  EXPECT_EQ(rule.arg(1), t::f(alt::c, {t::s(","), t::l({head_of("Mary likes John."), t::f(alt::a, {t::s("true")})})}));

  // Inside a rules block the block's chain; with a problem open its chain.
  dialogue_state().add(fact::work_chain, {t::s("misc"), t::s("R1")});
  EXPECT_EQ(say("John likes books if Mary likes books."), "\nRule accepted.");
  EXPECT_EQ(chain("R1").size(), 1u);
  dialogue_state().add(fact::probl_id0, {t::s("tower"), t::s("1")});
  EXPECT_EQ(say("John likes cats if Mary likes cats."), "\nRule accepted.");
  EXPECT_EQ(chain("pr_sp_tower").size(), 1u);
  EXPECT_EQ(chain("general").size(), 1u);
}

TEST_F(Dispatcher, ARuleTheChainHoldsIsNotStoredAgainWhetherIndexedOrNot) {
  const std::string rule = "John likes Mary if Mary is a teacher.";
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "Indexing on" : "Indexing off");
    if (indexed) screen_cfg().add(fact::indexing_flag);
    // A chain of statements to look through, and a statement of the head.
    for (const char* s : {"Ann likes Bob.", "John likes Mary.", "Mary is a painter."})
      EXPECT_EQ(say(s), "\nAccepted.");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(say(rule), "\nRule accepted.");
    // The same head with other conditions is another rule.
    EXPECT_EQ(say("John likes Mary if Mary is a painter."), "\nRule accepted.");
    // Another chain holds a rule of its own, however many others hold it.
    dialogue_state().add(fact::work_chain, {t::s("misc"), t::s("Mine")});
    for (int i = 0; i < 2; ++i) EXPECT_EQ(say(rule), "\nRule accepted.");
    dialogue_state().clear(fact::work_chain);
    // Found in the file after it was closed and opened again.
    kb::close_kb();
    kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
    EXPECT_EQ(say(rule), "\nRule accepted.");
    EXPECT_EQ(chain("general").size(), 5u);  // three statements and two rules
    EXPECT_EQ(chain("Mine").size(), 1u);
    kb::close_kb();
    std::filesystem::remove(cwd() + "inf.kbo");
    kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
  }
}

// The recording and skipping modes of the scripts take the sentence before
// the statement case, in their order.
using Modes = ReactionTest;

TEST_F(Modes, EachModeTakesTheSentenceBeforeTheStatementCase) {
  struct Case {
    const char* name;
    std::vector<Term> facts;  // of dialogue_state: the mode
    const char* chain;        // where the statement is stored, "" for nowhere
  };
  const std::vector<Case> cases = {
      {"a chapter being recorded",
       {t::f(fact::block_flag1, {t::s("chapt"), t::s("ch1")}), t::f(fact::cur_chain, {t::s("ch1")})},
       "ch1"},
      {"a chain being compiled", {t::f(fact::block_flag, {t::s("comp")}), t::f(fact::cur_chain, {t::s("c2")})}, "c2"},
      {"a cycle's sentences passed over", {t::f(fact::end_cycle_flag, {t::s("@I")})}, ""},
      {"a subroutine searched for", {t::f(fact::call_flag, {t::s("sub1")})}, ""},
      {"a conditional block passed over", {t::f(fact::end_if_flag, {t::s("2")})}, ""},
      {"no mode", {}, "general"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogue_state().clear_all();
    for (const Term& f : c.facts) dialogue_state().assertz(f);
    std::map<std::string, std::size_t> before;
    for (const char* name : {"ch1", "c2", "general"}) before[name] = chain(name).size();
    EXPECT_EQ(say("John is a teacher."), std::string(c.chain) == "general" ? "\nAccepted." : "");
    for (const char* name : {"ch1", "c2", "general"})
      EXPECT_EQ(chain(name).size() - before[name], std::string(c.chain) == name ? 1u : 0u) << name;
  }
}

TEST_F(Modes, AModeThatPassesTheSentenceOnLeavesItToTheNext) {
  // A cycle's own end ends its skipping; the conditional block still
  // passes over it, so the cycle's end is not carried out.
  dialogue_state().add(fact::end_cycle_flag, {t::s("@I")});
  dialogue_state().add(fact::end_if_flag, {t::s("1")});
  dialogue_state().add(fact::if_flag, {t::s("1")});
  EXPECT_EQ(say("end block: \"cycle\"; \"@I\"."), "");
  EXPECT_TRUE(dialogue_state().exists(fact::end_cycle_flag));
  EXPECT_TRUE(dialogue_state().exists(fact::if_flag));
}

}  // namespace
}  // namespace lumden::reactions::testing
