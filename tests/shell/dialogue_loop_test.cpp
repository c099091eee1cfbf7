// The dialogue loop, driven as the user drives it: text in the command
// window, the caret, GO. The analyser, the reactions and the peer are
// stand-ins that record what reached them and accept every sentence.
#include <string>
#include <vector>

#include "terms/shared_state.h"
#include "runtime/errors.h"
#include "shell/dialogue.h"
#include "shell_fixture.h"

namespace lumden::testing {
namespace {

// Written when a run gets to the end of its text. In the expected messages its absence marks a run
// that stopped earlier, or a chain run.
constexpr const char* kEnd = "\nSet cursor in front of the sentence.";

// Each step records its input and succeeds, so what a test sees comes from the loop alone. A test
// about one step failing replaces just that step.
class DialogueLoop : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_dialogue();
    // Each analysed sentence as "@pos ^err_pos offset|text".
    steps_.tokl = [this](int offset, const std::string& text) -> std::optional<Term> {
      // run.pos counts the characters before the piece of text being cut, from 0; offset is the
      // number of blanks skipped at its front; sentence_start is the caret position of its first
      // character, from 1. So sentence_start is pos + offset + 1: in "John is a teacher. Who is a
      // teacher?" the second sentence has 18 + 1 + 1 = 20.
      const DialogueRun& run = steps_.run();
      analysed.push_back("@" + std::to_string(run.pos) + " ^" + std::to_string(run.sentence_start) + " " +
                         std::to_string(offset) + "|" + text);
      return t::l({});
    };
    steps_.parse_as = [](const Term&) -> std::optional<Term> { return t::f(alt::n); };
    steps_.reaction = [](int, const std::string&, const Term&) { return true; };
    steps_.send_as = [this](const std::string& text) {
      // Tells the loop that the partner cannot be reached, which ends the run.
      if (!connected) return false;
      sent.push_back(text);
      return true;
    };
    ui_.forget();
  }

  std::vector<std::string> analysed;
  std::vector<std::string> sent;
  bool connected = false;
};

// One text with the caret it starts from and all that the run leaves behind. final_pos counts the
// characters dealt with, from 0, and final_caret is the start of the last analysed sentence, from
// 1; sentences sent to the peer do not move it.
struct LoopCase {
  const char* name;
  std::string text;
  int caret;
  bool connected;
  std::vector<std::string> analysed;  // "@pos ^err_pos offset|text"
  std::vector<std::string> sent;      // to the peer
  std::string messages;
  int final_pos;
  int final_caret;  // 0: no sentence analysed yet (the editor's caret goes to its start)
};

TEST_F(DialogueLoop, CutsSentencesAndKeepsPositions) {
  // Two cases worked through. In "Say "oops. Next." the quote never closes, so the sentence is cut
  // at the next end mark as if the quote were plain text: it is analysed, and the run stops at 10
  // without the end message. With a remote partner and no connection, the "#talk_to" sentence is
  // dealt with, 24 characters, but " Hello." is not, so the position stays at 24 in front of it.
  const std::vector<LoopCase> cases = {
      {"two sentences", "John is a teacher. Who is a teacher?", 1, false,
       {"@0 ^1 0|John is a teacher.", "@18 ^20 1|Who is a teacher?"}, {}, kEnd, 36, 20},
      {"leading blanks", "  Hi there. Bye.", 1, false, {"@0 ^3 2|Hi there.", "@11 ^13 1|Bye."}, {}, kEnd, 16, 13},
      {"from the caret", "  Hi there. Bye.", 12, false, {"@11 ^13 1|Bye."}, {}, kEnd, 16, 13},
      {"quoted string skipped whole", "Say \"a. b\" now. Next.", 1, false,
       {"@0 ^1 0|Say \"a. b\" now.", "@15 ^17 1|Next."}, {}, kEnd, 21, 17},
      {"escaped quote inside a string", "A \"x\\\"y. z\" end. B.", 1, false,
       {"@0 ^1 0|A \"x\\\"y. z\" end.", "@16 ^18 1|B."}, {}, kEnd, 19, 18},
      {"no end mark: one sentence without its trailing blanks", "no end mark here  \n ", 1, false,
       {"@0 ^1 0|no end mark here"}, {}, kEnd, 16, 1},
      {"a number's point is no end mark", "The value is 3.5 now.", 1, false, {"@0 ^1 0|The value is 3.5 now."}, {},
       kEnd, 21, 1},
      {"each point of e.g. ends a sentence", "He left, e.g. yesterday.", 1, false,
       {"@0 ^1 0|He left, e.", "@11 ^12 0|g.", "@13 ^15 1|yesterday."}, {}, kEnd, 24, 15},
      {"two end marks in a row", "Stop.. Go.", 1, false, {"@0 ^1 0|Stop.", "@5 ^6 0|.", "@6 ^8 1|Go."}, {}, kEnd, 10,
       8},
      {"comment skipped", "% note. John is a teacher.", 1, false, {"@7 ^9 1|John is a teacher."}, {}, kEnd, 26, 9},
      {"quoted string inside a comment", "% say \"a. b\" here. Done.", 1, false, {"@18 ^20 1|Done."}, {}, kEnd, 24,
       20},
      {"lines joined by line feeds", "First one.\nSecond one.", 1, false,
       {"@0 ^1 0|First one.", "@10 ^12 1|Second one."}, {}, kEnd, 22, 12},
      {"caret behind the text", "Hi.", 4, false, {}, {}, kEnd, 3, 0},
      {"only blanks", "   \n\t ", 1, false, {}, {}, kEnd, 0, 0},
      {"unclosed quote: reported, the sentence still handled, the run stops", "Say \"oops. Next.", 1, false,
       {"@0 ^1 0|Say \"oops."}, {}, "\n   Quotation marks not closed.", 10, 1},
      {"quotes behind an unclosed one cannot close it: reported once", "Say \"a \\\"b \\\"c. Next.", 1, false,
       {"@0 ^1 0|Say \"a \\\"b \\\"c."}, {}, "\n   Quotation marks not closed.", 15, 1},
      {"talk to the remote user and back", "#talk_to(\"remote_user\"). Hello. #talk_to(\"me\"). Bye.", 1, true,
       {"@47 ^49 1|Bye."},
       {"#talk_to(\"remote_user\")", " Hello.", "#talk_to(\"me\")"},
       "\nTalk to remote_user.\nTalk to me." + std::string(kEnd), 52, 49},
      {"talk to the remote machine: nothing told, sentences sent", "# talk_to(\" remote_machine\"). Hi.", 1, true, {},
       {" Hi."}, "\nTalk to remote_machine." + std::string(kEnd), 33, 0},
      {"remote partner without a connection: the run ends silently", "#talk_to(\"remote_user\"). Hello.", 1,
       false, {}, {}, "\nTalk to remote_user.", 24, 0},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A case may leave the dialogue talking to a remote partner, so each one begins with a fresh
    // start-up.
    shut_down();
    reset_all_state();
    start_dialogue();
    analysed.clear();
    sent.clear();
    ui_.forget();
    ui_.clear_messages();
    connected = c.connected;
    // Called directly, not through the command window, so that the outcome itself can be compared.
    const RunOutcome outcome = dialogue(c.text, c.caret);
    EXPECT_EQ(analysed, c.analysed);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(ui_.messages(), c.messages);
    EXPECT_EQ(outcome.pos, c.final_pos);
    EXPECT_EQ(outcome.caret, c.final_caret);
  }
}

TEST_F(DialogueLoop, GoRunsTheCommandWindowFromItsCaretAndPutsTheCaretWhereTheRunStopped) {
  // Caret 12 stands behind the 11 characters of "  Hi there.", so only the second sentence is
  // left.
  go("  Hi there. Bye.", 12);
  EXPECT_EQ(analysed, (std::vector<std::string>{"@11 ^13 1|Bye."}));
  EXPECT_EQ(caret(), 13);
  // A run that hands no sentence to the analyser leaves the caret where
  // the run before put it, wherever it stands now.
  analysed.clear();
  // Caret 17 is behind all 16 characters, so there is nothing to analyse.
  go("  Hi there. Bye.", 17);
  EXPECT_TRUE(analysed.empty());
  EXPECT_EQ(caret(), 13);
}

TEST_F(DialogueLoop, HowARunEndedComesBackWithIt) {
  struct Case {
    const char* name;
    std::string text;
    bool connected;
    RunEnd end;
    std::optional<int> error;
  };
  const std::vector<Case> cases = {
      {"to the end of the text", "One. Two.", false, RunEnd::text_done, std::nullopt},
      {"a sentence failed", "Fail. Two.", false, RunEnd::halted, std::nullopt},
      {"a run error", "Error. Two.", false, RunEnd::halted, 1312},
      {"no connection for the remote partner", "#talk_to(\"remote_user\"). Hello.", false, RunEnd::send_failed,
       std::nullopt},
  };
  // Fails in two ways: a thrown RunError and a plain false both halt the run, but only the thrown
  // one leaves its number in the outcome.
  steps_.reaction = [](int, const std::string& text, const Term&) {
    if (text == "Error.") throw RunError(1312);
    return text != "Fail.";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connected = c.connected;
    // The partner set by "#talk_to" outlasts a run and would draw the sentences of a following one
    // away from the analyser.
    dialogue_state().clear(fact::talk_to);
    const RunOutcome outcome = dialogue(c.text, 1);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.error, c.error);
  }
  // A run in progress starts no other.
  DialogueRun running;
  // Registers the run for as long as this object lives, which is what makes dialogue return at
  // once with not_started.
  RunInProgress in_progress(running);
  EXPECT_EQ(dialogue("One.", 1).end, RunEnd::not_started);
}

TEST_F(DialogueLoop, APositionBeyondTheTextOnlyGivesTheEndMessage) {
  dialogue("Hi.", 11);
  EXPECT_TRUE(analysed.empty());
  EXPECT_EQ(ui_.messages(), kEnd);
}

TEST_F(DialogueLoop, NothingReactingStopsTheRunInFrontOfTheSentence) {
  steps_.reaction = nullptr;  // the reactions themselves, which take nothing of the empty sentence
  go("First. Second.");
  EXPECT_EQ(ui_.messages(), "\n No reaction for this sentence.");
  EXPECT_EQ(caret(), 1);
}

TEST_F(DialogueLoop, AStepFailingWithoutAStopRequestIsNotTakenAgain) {
  int calls = 0;
  steps_.tokl = [&](int, const std::string&) -> std::optional<Term> {
    ++calls;
    return std::nullopt;  // fails, and does not halt the run
  };
  const RunOutcome outcome = dialogue("Unknown words here. Next.", 1);
  // A loop that only watched for a halt would offer the same sentence again without end, as the
  // position has not moved. One call, and position 0 with caret 1, show that the run ends in front
  // of the failed sentence.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(outcome.end, RunEnd::halted);
  EXPECT_EQ(outcome.pos, 0);
  EXPECT_EQ(outcome.caret, 1);
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(DialogueLoop, AChainRunTakesOneSentenceWithoutTheEndMessage) {
  dialogue_state().add(fact::run_chain_flag);
  const RunOutcome outcome = dialogue("One. Two.", 1);
  EXPECT_EQ(analysed, (std::vector<std::string>{"@0 ^1 0|One."}));
  EXPECT_EQ(ui_.messages(), "");
  // Behind "One.", so "Two." is still to be taken.
  EXPECT_EQ(outcome.pos, 4);
}

TEST_F(DialogueLoop, ARunIsRoutedWhileItGoesOnAndGoneAfterwards) {
  DialogueRun* during = nullptr;
  std::string routing;
  steps_.reaction = [&](int, const std::string&, const Term&) {
    during = run_in_progress();
    // The routing is copied while the run is alive. Afterwards the saved pointer may only be
    // compared with null, as the run it pointed to is gone.
    routing = during->routing;
    return true;
  };
  go("One.");
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(routing, "ansfile");
  EXPECT_EQ(run_in_progress(), nullptr);
  inet_dialogue("Two.");
  EXPECT_EQ(routing, "inet");
  EXPECT_EQ(run_in_progress(), nullptr);
  EXPECT_FALSE(peer_run());
}

TEST_F(DialogueLoop, APeerTextRunsFromItsStart) {
  const RunOutcome outcome = inet_dialogue("Hello there. Bye.");
  EXPECT_EQ(analysed, (std::vector<std::string>{"@0 ^1 0|Hello there.", "@12 ^14 1|Bye."}));
  EXPECT_EQ(outcome.end, RunEnd::text_done);
  EXPECT_EQ(outcome.pos, 17);
}

TEST_F(DialogueLoop, GoWhileARunIsInProgressStartsNoNestedRun) {
  int nested_analysed = -1;
  steps_.reaction = [&](int, const std::string& text, const Term&) {
    // Only the first sentence presses GO again. A nested run would have recorded "Other text."
    // before go came back, so a count of 1 means that just "First." was analysed. The outer run
    // then goes on with the text it began with.
    if (text == "First.") {
      // The user presses GO again while the run lets events through.
      go("Other text. Entirely.", 1);
      nested_analysed = static_cast<int>(analysed.size());
    }
    return true;
  };
  go("First. Second.");
  EXPECT_EQ(nested_analysed, 1);
  EXPECT_EQ(analysed, (std::vector<std::string>{"@0 ^1 0|First.", "@6 ^8 1|Second."}));
}

TEST_F(DialogueLoop, ExitIsRefusedWhileARunIsInProgress) {
  bool may_close = true;
  steps_.reaction = [&](int, const std::string&, const Term&) {
    may_close = command_exit();
    return true;
  };
  go("One.");
  EXPECT_FALSE(may_close);
  // The end message behind the refusal shows that asking to exit did not break the run off.
  EXPECT_EQ(ui_.messages(), "\nPlease wait..." + std::string(kEnd));
  EXPECT_TRUE(command_exit());
}

TEST(ScanStr, FindsTheClosingQuoteAndRemovesEscapes) {
  // value is the string without its escapes, rest is what follows the closing quote, and escapes
  // counts the backslashes removed. raw is the length used up in the text, closing quote included:
  // for a\"b" it is 5, made of 3 characters of value, 1 escape and 1 quote.
  struct Case {
    std::string text;  // after the opening quote
    std::optional<std::string> value;
    std::string rest;
    int escapes;
  };
  const std::vector<Case> cases = {
      {"abc\" tail", "abc", " tail", 0},
      {"\"", "", "", 0},
      {"a\\\"b\" x", "a\"b", " x", 1},
      {"a\\\\b\"", "a\\b", "", 1},
      {"no end", std::nullopt, "", 0},
      {"ends in escape\\\"", std::nullopt, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = find_closing_quote('"', c.text);
    // Asserted, not just expected, because the checks below dereference both sides.
    ASSERT_EQ(r.has_value(), c.value.has_value());
    if (!r) continue;
    EXPECT_EQ(r->value, *c.value);
    EXPECT_EQ(r->rest, c.rest);
    EXPECT_EQ(r->escapes, c.escapes);
    EXPECT_EQ(r->raw, c.text.size() - c.rest.size());
  }
}

TEST_F(DialogueLoop, ScanStrReportsAnUnclosedQuoteAtTheRunningPosition) {
  DialogueRun run{"", 10};
  ErrorReport report(run);
  EXPECT_FALSE(scan_str(4, '"', "never closed", report));
  EXPECT_EQ(ui_.messages(), "\n   Quotation marks not closed.");
  // The position moves from 10 by the 4 passed in, not by the length of the text searched, so it
  // points at the quote's place in the run.
  EXPECT_EQ(run.pos, 14);
  EXPECT_TRUE(run.halted);
}

}  // namespace
}  // namespace lumden::testing
