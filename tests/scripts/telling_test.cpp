/*
 * Tells chains of stored sentences through tell_o and its helpers, and checks what reaches the
 * answer file and the answer window. The fixture sets the wait time to zero and counts the waits,
 * so waits_ shows how many sentences were told, and a test can step in at a wait to stop, break or
 * fail the telling. Two facts steer the output: add_flag keeps earlier answers, and mark_head_flag
 * changes how a heading begins. Most tests end by checking that the telling's own facts are gone.
 */
#include <gtest/gtest.h>

#include "scripts/behaviours.h"
#include "scripts/telling.h"
#include "scripts_fixture.h"
#include "support/temp_dir.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::scripts::testing {
namespace {

// Each test starts with the chain "story" of three statements, of which the first is told as the
// heading.
class Telling : public ScriptsTest {
 protected:
  void SetUp() override {
    ScriptsTest::SetUp();
    store("story", statement(heading_));
    store("story", statement(second_));
    store("story", statement(third_));
  }
  std::string text(const Term& sent) { return *write_sent(sent); }

  const Term heading_ = sentence("John", "is", "be", "teacher");
  const Term second_ = sentence("Mary", "is", "be", "pupil");
  const Term third_ = sentence("Ann", "is", "be", "nurse");
};

TEST_F(Telling, AddedAnswersHoldTheHeadingOnItsOwnLineAndTheRestOnOne) {
  dialogue_state().add(fact::add_flag);
  tell_o(run_, "story");
  // The heading has a line end on both sides, while the later sentences follow each other
  // directly, parted only by the blank each begins with.
  const std::string told = "\n" + text(heading_) + "\n" + text(second_) + text(third_);
  EXPECT_EQ(text(second_), " Mary is pupil.");  // every word with its blank
  EXPECT_EQ(answer_file(), told);
  EXPECT_EQ(window(), told);
  EXPECT_EQ(waits_, 3);
  EXPECT_FALSE(dialogue_state().exists(fact::mark_head_flag));
  // The telling's facts are gone again.
  EXPECT_EQ(count("tell_flag") + count("cur_chain") + count("cpos"), 0);
  EXPECT_FALSE(run_.chain_begins);

  // A second telling: its heading starts on a new line right after the last sentence.
  tell_o(run_, "story");
  EXPECT_EQ(answer_file(), told + told);
}

TEST_F(Telling, WithoutAddedAnswersOnlyTheLastSentenceStays) {
  tell_o(run_, "story");
  // Without add_flag each sentence replaces the one before it, so the third is what remains.
  EXPECT_EQ(answer_file(), text(third_));
  EXPECT_EQ(window(), text(third_));
}

TEST_F(Telling, AHeadingAfterTheMarkHasNoLineEndBeforeIt) {
  dialogue_state().add(fact::add_flag);
  // The mark says that the line end before the heading is already taken care of, so only the one
  // after it is written.
  dialogue_state().add(fact::mark_head_flag);
  tell_o(run_, "story");
  EXPECT_EQ(answer_file(), text(heading_) + "\n" + text(second_) + text(third_));
}

TEST_F(Telling, ImperativesAndQuestionsAreToldRulesAndOtherEntriesPassedOver) {
  const Term question = sentence("John", "is", "be", "teacher", t::f(alt::q, {t::s("g")}));
  store("mixed", statement(heading_));
  store("mixed", stored(imperative("stop")));
  store("mixed", stored(question));
  store("mixed", rule(second_, third_));
  store("mixed", stored(second_));  // a statement stored as a sentence
  store("mixed", stored(t::f(alt::comm, {t::s("remember"), second_})));
  dialogue_state().add(fact::add_flag);
  tell_o(run_, "mixed");
  // Three of the six entries are told: the opening statement, the imperative and the question.
  // That also gives the three waits below.
  EXPECT_EQ(answer_file(), "\n" + text(heading_) + "\n" + text(imperative("stop")) + text(question));
  EXPECT_FALSE(run_.chains_stopped);  // told, not carried out
  EXPECT_EQ(waits_, 3);
}

TEST_F(Telling, AChapterUsedInsideIsToldWholeBeforeTheRestAndAPictureWaitsTwice) {
  store("outer", statement(heading_));
  store("outer", stored(t::f(alt::comm, {t::s("use chapter"), quoted("inner")})));
  store("outer", statement(third_));
  store("inner", statement(second_));
  store("inner",
        stored(t::f(alt::fun, {t::s("show"), t::l({t::f(alt::s, {t::s("picture")}), t::f(alt::s, {t::s("a.bmp")})})})));
  store("inner", statement(heading_));
  dialogue_state().add(fact::add_flag);
  tell_o(run_, "outer");
  // The inner heading follows the outer one's line end directly; the
  // use-chapter entry itself is told as an empty text after the chapter.
  EXPECT_EQ(answer_file(), "\n" + text(heading_) + "\n" + text(second_) + "\n" + text(heading_) + text(third_));
  // In order: the outer heading, the inner heading, the picture with two, the inner last sentence,
  // the use-chapter entry itself, and the outer last sentence, 7 in all.
  EXPECT_EQ(waits_, 1 + 1 + 2 + 1 + 1 + 1);
  EXPECT_EQ(count("tell_flag") + count("cur_chain") + count("cpos"), 0);
}

TEST_F(Telling, AStopEndsTheTellingAndABreakLeavesWithCodeZero) {
  // Set during the first wait, so the first sentence is told and the second is not begun.
  on_wait = [this] { run_.chains_stopped = true; };
  tell_o(run_, "story");
  EXPECT_EQ(waits_, 1);
  EXPECT_EQ(count("tell_flag") + count("cur_chain") + count("cpos"), 0);

  waits_ = 0;
  // Unlike a stop, a break leaves tell_o as a RunError. The facts must be taken away on that path
  // too, which the last count checks.
  on_wait = [] { dialogue_state().add(fact::break_flag); };
  try {
    tell_o(run_, "story");
    ADD_FAILURE() << "no break";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kBreak);
  }
  EXPECT_EQ(waits_, 1);
  EXPECT_EQ(count("tell_flag") + count("cur_chain") + count("cpos"), 0);
}

TEST_F(Telling, AnErrorIsReportedOnceAndEndsTheTelling) {
  lumden::testing::copy_program_files(cwd(), {"sarvel.err"});
  // The error arises inside the telling. tell_o does not pass it on as it does a break: it returns
  // normally, with one report made and both stop flags set.
  on_wait = [] { throw RunError(err::kFileWrite); };
  tell_o(run_, "story");
  EXPECT_EQ(waits_, 1);
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "error");
  EXPECT_EQ(ui_.events()[0].text, "1004 Error writing the file");
  EXPECT_TRUE(run_.chains_stopped);
  EXPECT_TRUE(run_.halted);
  EXPECT_EQ(count("tell_flag") + count("cur_chain"), 0);
}

TEST_F(Telling, ALeftoverJumpMarkDoesNotTellAnEntryTwice) {
  // In a chain run this mark means that the current entry is to be run again instead of the next.
  // Left over from earlier, it must not make the telling repeat its heading.
  run_.chain_jumped = true;
  dialogue_state().add(fact::add_flag);
  tell_o(run_, "story");
  EXPECT_EQ(answer_file(), "\n" + text(heading_) + "\n" + text(second_) + text(third_));
}

TEST_F(Telling, APauseHoldsTheTellingWhileTheUsersEventsRun) {
  run_.paused = true;
  int rounds = 0;
  ui_.on_events = [&] {
    // The pause can end only through the handling of events, so a telling that waited without it
    // would never return. Later waits handle events too, hence "at least 3" below.
    if (++rounds == 3) run_.paused = false;  // "Continue."
  };
  tell_o(run_, "story");
  EXPECT_GE(rounds, 3);
  EXPECT_EQ(answer_file(), text(third_));
}

TEST_F(Telling, NothingIsToldWhenAnswersDoNotGoToTheAnswerFile) {
  // With this routing the telling neither creates the file nor waits.
  run_.routing = "inet";
  tell_o(run_, "story");
  EXPECT_FALSE(file_exists(cwd() + "answer.txt"));
  EXPECT_EQ(waits_, 0);
  tell_o(run_, "missing");  // a missing chain tells nothing
  EXPECT_EQ(count("tell_flag"), 0);
}

TEST_F(Telling, TheAnswerSeparatorMarksAnEmptyFileAndIsWrittenIntoAFullOne) {
  dialogue_state().add(fact::add_flag);
  // With an empty file no line end is written; the mark is set instead, and the next heading
  // leaves out its own.
  EXPECT_TRUE(tell_sent3(run_, "\n"));
  EXPECT_TRUE(dialogue_state().exists(fact::mark_head_flag));
  EXPECT_EQ(answer_file(), "");
  // Written straight to the file, past the answer window, which is why the window below shows only
  // the line end.
  ASSERT_TRUE(write_file(cwd() + "answer.txt", " Yes."));
  EXPECT_TRUE(tell_sent3(run_, "\n"));
  EXPECT_FALSE(dialogue_state().exists(fact::mark_head_flag));
  EXPECT_EQ(answer_file(), " Yes.\n");
  EXPECT_EQ(window(), "\n");

  run_.routing.clear();  // a run of a built-in's own between runs
  EXPECT_FALSE(tell_sent3(run_, "\n"));
}

TEST_F(Telling, UseChapterTellsTheChapterItsQuotedTextNames) {
  EXPECT_TRUE(run_chapt(run_, quoted("story")));
  EXPECT_EQ(answer_file(), text(third_));
  // The subject here is a word and not a quoted text, so there is no chapter name to take and the
  // handler declines.
  EXPECT_FALSE(run_chapt(run_, sentence("John", "is", "be", "teacher")));  // no quoted name
}

}  // namespace
}  // namespace lumden::scripts::testing
