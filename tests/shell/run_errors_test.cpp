// Run errors: the shipped "sarvel.err", the error box, the beeps of the
// sound switch and the object display, as a dialogue run meets them.
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "inference/prove.h"
#include "inference/trace_dialog.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/output.h"
#include "shell/guard.h"
#include "shell/positions.h"
#include "shell/runerr.h"
#include "shell_fixture.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

// Looks up each listed code through get_errmsg and checks the text twice, because a code without
// an entry still yields its number followed by "No error messages", as 1234 does further down. The
// number prefix alone would therefore let a missing entry pass.
TEST_F(ShellTest, TheShippedMessageFileCoversEveryCodeRaised) {
  for (int code : {err::kFileNotFound, err::kFileOpen, err::kFileWrite, err::kFreeValue, err::kFactSyntax,
                   err::kDbNotOpen, err::kDbOpen, err::kDbCorrupt, err::kDbExists, err::kNoSuchMemDb, err::kDbDamaged,
                   err::kDbReadOnly, err::kBadRef, err::kTermType, err::kTermDepth, err::kNoSuchTree, err::kTreeExists,
                   err::kBadTree, err::kKeyNotFound, err::kDbIo, err::kDiskFull,
                   err::kNoDirectory, err::kScriptRead, inference::err_code::kProofTooDeep,
                   inference::err_code::kProofTooLarge}) {
    std::string text = get_errmsg(code);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // The space after the number keeps a longer number from matching.
    EXPECT_EQ(text.rfind(std::to_string(code) + " ", 0), 0u) << text;
    EXPECT_EQ(text.find("No error messages"), std::string::npos) << text;
  }
}

class RunErrors : public ShellTest {
 protected:
  // Starts the dialogue and has each sentence analysed as the same term, so a test differs only in
  // its reaction, its switches and its text. Events are forgotten last, so that what the start-up
  // itself recorded doesn't enter the compared transcripts.
  void SetUp() override {
    ShellTest::SetUp();
    start_dialogue();
    analyse_every_sentence_as(t::f(alt::fun, {t::s("beep"), t::l({})}));
    ui_.forget();
  }
  // Gives the recorded events in order, one line each, as "[kind] title | text". The bar is left
  // out when the text is empty, so a beep reads "[beep] " with its trailing space. Events of kind
  // "message" are skipped; tests that need that text read ui_.messages().
  std::string boxes_and_beeps() {
    std::string s;
    for (const UiEvent& e : ui_.events())
      if (e.kind != "message") s += "[" + e.kind + "] " + e.title + (e.text.empty() ? "" : " | " + e.text) + "\n";
    return s;
  }
};

TEST_F(RunErrors, AnErrorStopsTheRunInFrontOfItsSentenceWithABeepAndTheBox) {
  steps_.reaction = [](int, const std::string& text, const Term&) {
    if (text == "Bad one.") throw RunError(1002, "x.txt");
    return true;
  };
  const RunOutcome outcome = dialogue("Good one.  Bad one. Never.", 1);
  EXPECT_EQ(boxes_and_beeps(), "[beep] \n[error] Error | 1002 File not found\n");
  // "Good one." fills offsets 0 to 8, so 9 is the offset just behind the last finished sentence.
  // Two blanks follow and "Bad" begins at offset 11, which is caret 12 when counted from 1.
  EXPECT_EQ(outcome.pos, 9);
  EXPECT_EQ(outcome.caret, 12);
  EXPECT_EQ(outcome.error, 1002);
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(RunErrors, AnErrorWhileAnAnswerIsWrittenClosesTheAnswerFile) {
  // The return type is spelled out because the body only throws; without it the lambda would be
  // deduced as returning void.
  steps_.reaction = [](int, const std::string&, const Term&) -> bool {
    inference::open_ansstream();
    inference::write_stream(" Half an answer.\n");
    throw RunError(1234);
  };
  go("Who knows?");
  EXPECT_FALSE(io().is_open(Stream::ansfil));
  EXPECT_EQ(io().write_device(), Stream::screen);
  // What was written before the error stays in the file: the stream is closed, not discarded.
  EXPECT_EQ(read("answer.txt"), " Half an answer.\n");
  EXPECT_EQ(boxes_and_beeps(), "[beep] \n[error] Error | 1234 No error messages\n");
}

TEST_F(RunErrors, TheSoundSwitchBeepsTwicePerAnalysedSentence) {
  steps_.reaction = [](int, const std::string&, const Term&) { return true; };
  dialogue_state().add(fact::beep_flag);
  go("One. Two.");
  // Two sentences give four beeps; the reaction itself makes no sound.
  EXPECT_EQ(boxes_and_beeps(), "[beep] \n[beep] \n[beep] \n[beep] \n");
}

TEST_F(RunErrors, TheObjectSwitchShowsTheTermBeforeTheReaction) {
  std::string seen_before_reaction;
  steps_.reaction = [&](int, const std::string&, const Term&) {
    // Taken inside the reaction, since a look at the events after the run could not tell whether
    // the note came before it or after it.
    seen_before_reaction = boxes_and_beeps();
    return true;
  };
  dialogue_state().add(fact::object_flag);
  go("Beep.");
  EXPECT_EQ(seen_before_reaction, "[note] SARVEL OBJECT | fun(\"beep\",[])\n");
}

TEST_F(RunErrors, BreakDuringATracedStepStopsTheRunWithBreak) {
  steps_.reaction = [](int, const std::string&, const Term&) {
    inference::trace_step("Trying: John is a teacher.");
    return true;
  };
  dialogue_state().add(fact::trace_flag);
  // Queued ahead of the run, because trace_step waits for the user's action while the dialogue
  // call is still going on.
  desk().queue_user_action(inference::trace_break);
  const RunOutcome outcome = dialogue("Who is a teacher? Next.", 1);
  EXPECT_EQ(ui_.messages(), "\nTrying: John is a teacher.");
  EXPECT_EQ(boxes_and_beeps(), "[beep] \n[error] Error |  Break.\n");
  EXPECT_FALSE(desk().trace_dialog_open());
  // The first sentence was broken off, so the position stays in front of it.
  EXPECT_EQ(outcome.pos, 0);
}

TEST_F(RunErrors, ContinueLetsEachTracedStepGoOnInOneTraceDialog) {
  int steps = 0;
  steps_.reaction = [&](int, const std::string&, const Term&) {
    inference::trace_step("step 1");
    EXPECT_TRUE(desk().trace_dialog_open());
    inference::trace_step("step 2");
    // Reached only when both traced steps have returned; a break would throw past it and leave 0.
    steps = 2;
    return true;
  };
  dialogue_state().add(fact::trace_flag);
  desk().queue_user_action(inference::trace_continue);
  desk().queue_user_action(inference::trace_continue);
  go("Go on.");
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(desk().waits(), 2);
  int opened = 0;
  for (const std::string& line : desk().log()) opened += line.rfind("open_trace_dialog", 0) == 0;
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(desk().trace_dialog_open());  // closed when the run ended
  EXPECT_EQ(boxes_and_beeps(), "");
}

TEST_F(RunErrors, ClosingTheTraceDialogWhileAStepWaitsActsAsBreak) {
  steps_.reaction = [](int, const std::string&, const Term&) {
    inference::trace_step("waiting");
    return true;
  };
  dialogue_state().add(fact::trace_flag);
  // Stands for the user closing the window: the dialog goes first, then the program is told of it
  // while the step is still waiting.
  desk().queue_user_action([this] {
    desk().close_trace_dialog();
    inference::trace_dialog_closed();
  });
  go("Wait here.");
  EXPECT_EQ(boxes_and_beeps(), "[beep] \n[error] Error |  Break.\n");
  EXPECT_FALSE(dialogue_state().exists(fact::wait_click_flag));
}

TEST_F(RunErrors, ContinueWithNoStepWaitingChangesNothing) {
  inference::trace_continue();
  EXPECT_FALSE(dialogue_state().exists(fact::break_flag));
  EXPECT_FALSE(desk().trace_dialog_open());
}

// The boundary: whatever an entry from the event loop throws, the run stops
// with a box that says what happened and the program goes on.
TEST_F(RunErrors, AMenuCommandThatThrowsStopsWithABoxAndTheProgramGoesOn) {
  struct Case {
    const char* name;
    std::function<bool()> handler;
    const char* box;
  };
  const std::vector<Case> cases = {
      {"run error", [] () -> bool { throw RunError(err::kFileOpen, "x.txt"); },
       "[beep] \n[error] Error | 1003 File can not be opened\n"},
      {"std::exception", [] () -> bool { throw std::runtime_error("disk on fire"); },
       "[beep] \n[error] Error | Internal error: disk on fire\n"},
      {"anything else", [] () -> bool { throw 42; }, "[beep] \n[error] Error | Internal error: unknown exception\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_menu_handler(menu_id::kEraseKb, c.handler);
    ui_.forget();
    // Opened anew in each round, so that the check for a closed answer file below has something to
    // prove.
    inference::open_ansstream();
    // An error that reaches the boundary while a run goes on (a timer's
    // handler rule, say) stops that run.
    DialogueRun run;
    // Declared after run and so destroyed before it at the end of each round; the later runs start
    // with no run in progress.
    RunInProgress in_progress(run);
    // Taken as handled: the desktop must not answer the command by itself too.
    EXPECT_TRUE(guarded([] { return menu_command(menu_id::kEraseKb); }, true));
    EXPECT_EQ(boxes_and_beeps(), c.box);
    EXPECT_TRUE(run.halted);
    EXPECT_FALSE(io().is_open(Stream::ansfil));
  }
  // The program goes on: the next command and the next run work.
  bool ran = false;
  set_menu_handler(menu_id::kEraseKb, [&] { return ran = true; });
  EXPECT_TRUE(run_guarded([] { menu_command(menu_id::kEraseKb); }));
  EXPECT_TRUE(ran);
  int sentences = 0;
  steps_.reaction = [&](int, const std::string&, const Term&) { return ++sentences, true; };
  ui_.forget();
  go("One. Two.");
  EXPECT_EQ(sentences, 2);
  EXPECT_EQ(boxes_and_beeps(), "");
}

TEST_F(RunErrors, AReactionThatThrowsStopsTheRunAndTheNextGoRunsAgain) {
  int calls = 0;
  steps_.reaction = [&](int, const std::string& text, const Term&) -> bool {
    ++calls;
    // Not a RunError, so the box shows the exception's own text behind "Internal error:" and no
    // code.
    if (text == "Bad one.") throw std::out_of_range("no fact kb_name in dialogue_state");
    return true;
  };
  WinHandle cw = command_window();
  desk().set_editor_text(cw, "Good one. Bad one. Never.");
  desk().set_caret(cw, 1);
  guarded(command_go);
  EXPECT_EQ(boxes_and_beeps(), "[beep] \n[error] Error | Internal error: no fact kb_name in dialogue_state\n");
  // "Good one." and "Bad one." were reacted to; "Never." was not reached.
  EXPECT_EQ(calls, 2);
  // The run is over (no run in progress holds the dialogue), so GO runs again.
  EXPECT_TRUE(command_exit());
  steps_.reaction = [&](int, const std::string&, const Term&) { return ++calls, true; };
  ui_.forget();
  // Back to the first sentence, so the new run covers the whole text.
  desk().set_caret(cw, 1);
  guarded(command_go);
  // The 2 calls of the stopped run plus 3 for the complete one.
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(boxes_and_beeps(), "");
}

}  // namespace
}  // namespace lumden::testing
