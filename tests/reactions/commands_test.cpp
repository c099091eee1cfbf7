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
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

constexpr const char* kNoReaction = "\n No reaction for this sentence.";

class Commands : public ReactionTest {
 protected:
  // The sentence typed with blanks before it, as the dialogue hands it on.
  std::string say_at(int blanks, const std::string& text) {
    ui_.clear_messages();
    reaction(run_, blanks, text, read(text));
    return ui_.messages();
  }
  // The facts of the kinds, in table order, as text.
  std::string facts(std::initializer_list<FactKind> kinds) {
    std::string out;
    for (const FactKind& kind : kinds)
      for (const Term& f : dialogue_state().all(kind)) out += (out.empty() ? "" : " ") + term_text(f);
    return out;
  }
};

// Each case hands its command to the scripts' handler with its arguments:
// each row starts from a fresh dialogue state, types what it needs first,
// then the command, and shows what the handler left.
TEST_F(Commands, EachCaseReachesItsScriptHandlerWithItsArguments) {
  kb::insert_kb(0, "Chain1", t::f(alt::s, {read("John is a teacher.")}));
  kb::insert_kb(0, "story", t::f(alt::c, {head_of("Mary is a doctor."), t::f(alt::a, {t::s("true")})}));
  struct Case {
    const char* before;  // typed first, "" for nothing
    const char* text;    // typed behind 3 blanks
    std::initializer_list<FactKind> kinds;  // the facts the row looks at
    const char* facts;
    const char* messages;
    bool halts = false;  // the command ends the dialogue's pass
  } cases[] = {
      // The way back is 13 characters and 3 blanks; the name lower-cased.
      {"", "call: \"Sub1\".", {fact::ret_sub_pos, fact::call_flag}, "ret_sub_pos(\"sub1\",16) call_flag(\"sub1\")", ""},
      {"", "variables: \"real\" \"@X\".", {fact::proc_var}, "proc_var(\"\",\"@X\",r(0.0))", ""},
      {"variables: \"real\" \"@X\".", "@X := @X + 1.", {fact::proc_var}, "proc_var(\"\",\"@X\",r(1.0))", ""},
      {"", "block: \"subroutine\" \"S2\".", {fact::sub_pos}, "sub_pos(\"s2\",0)", ""},
      {"", "block: \"compile to\" \"A\".", {fact::block_flag, fact::cur_chain},
       "block_flag(\"comp\") cur_chain(\"A\")", ""},
      {"block: \"compile to\" \"A\".", "end block: \"compile\".", {fact::block_flag, fact::cur_chain}, "", ""},
      {"", "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 4.", {fact::block_flag}, "block_flag(\"cyc @I\")", ""},
      {"", "start block: \"chapter\"; \"C1\"; John is a teacher.", {fact::block_flag1},
       "block_flag1(\"chapt\",\"C1\")", ""},
      {"start block: \"chapter\"; \"C1\"; John is a teacher.", "end block: \"chapter\"; \"C1\".",
       {fact::block_flag1}, "", ""},
      {"", "solve problem: \"p1\".", {fact::probl_id0}, "probl_id0(\"p1\",\"1\")", ""},
      {"solve problem: \"p1\".", "end problem: \"p1\".", {fact::probl_id0, fact::probl_id}, "",
       "\nI don't see a problem in p1.\n Can't find solution: p1.\n Can't solve problem: p1.", true},
      {"", "run: \"Chain1\".", {fact::cur_chain, fact::run_chain_flag}, "", "\nAccepted."},  // the chain name unchanged
      {"", "use chapter: \"story\".", {fact::cur_chain, fact::tell_flag}, "", ""},
      {"", "behavior: \"on\" \"Chain1\".", {fact::cur_chain}, "", "\nAccepted.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dialogue_state().clear_all();
    run_ = DialogueRun{};
    run_.routing = "ansfile";
    if (*c.before) say(c.before);
    clear_answers();
    EXPECT_EQ(say_at(3, c.text), c.messages);
    EXPECT_EQ(facts(c.kinds), c.facts);
    EXPECT_EQ(answers(), std::string(c.text).starts_with("use chapter") ? "\n MARY is doctor.\n" : "");  // told
    EXPECT_FALSE(run_.chains_stopped);
    EXPECT_EQ(run_.halted, c.halts);
  }
}

TEST_F(Commands, AWrongShapeOrAFailingHandlerIsNoReaction) {
  for (const char* text : {"call: teacher.", "run: teacher.", "variables: 3.", "behavior: \"on\" \"nowhere\".",
                           "start block: \"cycle\"."}) {
    SCOPED_TRACE(text);
    run_.halted = false;
    EXPECT_EQ(say(text), kNoReaction);
  }
}

TEST_F(Commands, RememberStoresAStatementInGeneralAndARuleIsNoReaction) {
  dialogue_state().add(fact::kb_section, {t::s("present")});
  EXPECT_EQ(say("remember: John likes Mary."), "\nAccepted.");
  const std::vector<Term> general = chain("general");
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(general[0], t::f(alt::c, {head_of("John likes Mary."), t::f(alt::a, {t::s("true")})}));
  // A rule has no stored form as a statement (typed, the whole sentence
  // reads as a rule, so the command is made here).
  ui_.clear_messages();
  reaction(run_, 0, "", t::f(alt::comm, {t::s("remember"), read("John likes Mary if Mary likes John.")}));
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
  // Routed to the answer: the line goes into the answer file and window.
  dialogue_state().add(fact::write_to, {t::s("answer")});
  EXPECT_EQ(say("write: John likes Mary."), "");
  EXPECT_EQ(window(), "\n JOHN likes MARY.");
  EXPECT_EQ(say("write:."), kNoReaction);
}

TEST_F(Commands, TheTraceFramesACommandBeforeItsReply) {
  dialogue_state().add(fact::trace_flag);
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
    return t::f(alt::s, {read(std::string("use chapter: \"") + name + "\".")});
  };
  auto statement = [&](const char* text) { return t::f(alt::c, {head_of(text), t::f(alt::a, {t::s("true")})}); };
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
