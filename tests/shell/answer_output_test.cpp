// Answer output: the answer file "answer.txt" in the work directory, the
// answer window, the add-answer mode and the route to the peer, reached the
// way the reactions reach them while a typed question is answered.
#include <algorithm>
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "runtime/output.h"
#include "shell/answer.h"
#include "shell/dialogue.h"
#include "shell_fixture.h"
#include "support/peer_link.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

class AnswerOutput : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_dialogue();
    analyse_every_sentence_as(t::f(alt::n));
    // Every sentence is a question with two answer lines.
    steps_.reaction = [](int, const std::string& text, const Term&) {
      inference::open_ansstream();
      inference::clear_txt();
      inference::write_stream(" First answer to " + text + "\n");
      inference::write_stream(" Second answer.\n");
      inference::close_ansstream();
      return true;
    };
    // Texts for the peer are collected here, and returning true makes each sending count as done.
    link_.emplace([this](const std::string& s) {
      peer.push_back(s);
      return true;
    });
  }
  std::string answer_text() { return desk().editor_text(inference::answer_window()); }
  std::vector<std::string> peer;
  // Empty until SetUp fills it. Declared after peer so that it is destroyed first, as its callback
  // writes into that vector.
  std::optional<PeerLinkStandIn> link_;
};

TEST_F(AnswerOutput, WithoutAddModeTheFileHoldsTheAnswerAndTheWindowItsLastLine) {
  write("answer.txt", "an earlier answer\n");
  go("Who?");
  // The earlier content is gone and both lines are in the file, while in the window each written
  // line has replaced the one before.
  EXPECT_EQ(read("answer.txt"), " First answer to Who?\n Second answer.\n");
  EXPECT_EQ(answer_text(), " Second answer.\n");
  EXPECT_EQ(ui_.messages(), "\nSet cursor in front of the sentence.");
}

TEST_F(AnswerOutput, InAddModeTheFileAndTheWindowGainEveryLine) {
  write("answer.txt", "an earlier answer\n");
  dialogue_state().add(fact::add_flag);
  go("Who? Why?");
  EXPECT_EQ(read("answer.txt"),
            "an earlier answer\n First answer to Who?\n Second answer.\n First answer to Why?\n Second answer.\n");
  EXPECT_EQ(answer_text(), " First answer to Who?\n Second answer.\n First answer to Why?\n Second answer.\n");
}

TEST_F(AnswerOutput, APeerDialogueSendsTheAnswersToThePeerAndNothingToTheFile) {
  steps_.reaction = [](int, const std::string&, const Term&) {
    inference::open_ansstream();
    inference::write_stream(" Yes.\n");
    inference::close_ansstream();
    // Sent after the stream is closed, yet it must still reach the peer, behind the answer line.
    inference::chk_write_inet("#msg(\"Yes\")");
    return true;
  };
  inet_dialogue("Is John a teacher?");
  EXPECT_EQ(peer, (std::vector<std::string>{" Yes.\n", "#msg(\"Yes\")"}));
  EXPECT_EQ(read("answer.txt"), "<missing>");
  EXPECT_EQ(answer_text(), "");
}

TEST_F(AnswerOutput, TheAnswerFileFollowsTheWorkDirectory) {
  std::filesystem::create_directory(path("work"));
  app_state().replace_all(t::f(fact::work_dir, {t::s(path("work") + "/")}));
  go("Where?");
  EXPECT_EQ(read("work/answer.txt"), " First answer to Where?\n Second answer.\n");
  EXPECT_EQ(read("answer.txt"), "<missing>");
}

TEST_F(AnswerOutput, StreamStrReadsTheFileBackAndCreatesAMissingOne) {
  std::string seen = "unset";
  steps_.reaction = [&](int, const std::string&, const Term&) {
    // The first run finds no file: the result is empty and an empty answer.txt is left behind,
    // which the check below tells apart from "<missing>".
    seen = inference::stream_str();
    return true;
  };
  go("Show.");
  EXPECT_EQ(seen, "");
  EXPECT_EQ(read("answer.txt"), "");
  write("answer.txt", "kept\n");
  go("Show.");
  EXPECT_EQ(seen, "kept\n");
  EXPECT_EQ(inference::stream_str(), "");  // outside a run the answers go to no file
}

TEST_F(AnswerOutput, ShowingTheWholeFileInTheWindow) {
  write("answer.txt", "line one\nline two\n");
  steps_.reaction = [](int, const std::string&, const Term&) {
    // The file is read into a string before the window is cleared, and the text is added only if
    // clearing worked.
    std::string all = inference::stream_str();
    return inference::clear_txt2() && inference::add_txt1(all);
  };
  desk().set_editor_text(inference::answer_window(), "old");
  go("Tell.");
  EXPECT_EQ(answer_text(), "line one\nline two\n");
  // Caret positions count from 1, so this is in front of the text that was added.
  EXPECT_EQ(desk().caret(inference::answer_window()), 1);
}

TEST_F(AnswerOutput, AnAnswerOpenedOutsideARunGivesTheScreenBack) {
  inference::open_ansstream();
  // While the answer stream is open, plain output lands in the file; closing the stream must send
  // later output to the message window again.
  out("outside\n");
  inference::close_ansstream();
  out("on the screen");
  EXPECT_EQ(read("answer.txt"), "outside\n");
  EXPECT_EQ(ui_.messages(), "on the screen");
}

TEST_F(AnswerOutput, WithoutAnAnswerWindowTheWindowOperationsFail) {
  // Closing the dialog takes the answer window with it, so its handle reads 0 and the calls below
  // have nothing to work on.
  command_dialog_closed();
  ASSERT_EQ(inference::answer_window(), 0);
  EXPECT_FALSE(inference::replace_txt("x"));
  EXPECT_FALSE(inference::clear_txt1());
  EXPECT_FALSE(inference::add_txt("x"));
  dialogue_state().add(fact::add_flag);
  EXPECT_TRUE(inference::clear_txt());  // the add mode does not touch the window at all
  draw_obj(1.5, 3);
  EXPECT_EQ(graphics_text(), "");
}

TEST_F(AnswerOutput, ReplaceTxtPutsTheWholeText) {
  desk().set_editor_text(inference::answer_window(), "old text");
  EXPECT_TRUE(inference::replace_txt("new"));
  EXPECT_EQ(answer_text(), "new");
  // Behind the three characters of "new", 3 + 1, whereas add_txt1 in the test before leaves the
  // caret at the start.
  EXPECT_EQ(desk().caret(inference::answer_window()), 4);
}

TEST_F(AnswerOutput, WriteFileWritesValuesWithoutSeparators) {
  std::string got;
  bool ok = false;
  steps_.reaction = [&](int, const std::string&, const Term&) {
    inference::open_ansstream();
    // With no separators, 2.5 and 3 run together as "2.53" behind "total ".
    ok = write_file({t::f(alt::s, {t::s("total ")}), t::f(alt::r, {t::r(2.5)}), t::f(alt::i, {t::i(3)})});
    // The variable in the middle cannot be written, so the call fails there: "|a" is already in
    // the file and "b" is not reached. An empty list, in contrast, succeeds and writes nothing.
    EXPECT_FALSE(write_file({t::f(alt::s, {t::s("|a")}), t::f(alt::v, {t::s("X")}), t::f(alt::s, {t::s("b")})}));
    EXPECT_TRUE(write_file({}));
    inference::close_ansstream();
    return true;
  };
  go("Write.");
  EXPECT_TRUE(ok);
  EXPECT_EQ(read("answer.txt"), "total 2.53|a");
}

TEST_F(AnswerOutput, TheGraphicsObjectKeepsAtMostTheLimitOfLines) {
  struct Case {
    int limit;
    std::string text;
  };
  // With a limit of 3, the five values drawn leave the last three, the oldest lines going first. A
  // limit of 0 means no limit, so all five stay.
  for (const Case& c : {Case{3, "3\n4\n5\n"}, Case{0, "1\n2\n3\n4\n5\n"}}) {
    SCOPED_TRACE(c.limit);
    // The graphics text outlives a case, so it has to be emptied before the next one counts its
    // lines.
    draw_obj("clear");
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) draw_obj(v, c.limit);
    EXPECT_EQ(graphics_text(), c.text);
  }
  draw_obj("clear");
  draw_obj(2.5, 3);
  EXPECT_EQ(graphics_text(), "2.5\n");
  // The count starts afresh after "clear": one value drawn gives 1, whatever the loop above drew.
  EXPECT_EQ(app_state().all(fact::obj_n), (Terms{t::f(fact::obj_n, {t::i(1)})}));
  // A text other than "clear" leaves the drawn lines as they are.
  draw_obj("other");
  EXPECT_EQ(graphics_text(), "2.5\n");
}

TEST_F(AnswerOutput, TheGraphIsRedrawnOnlyWhileTheMainWindowIsNotMinimised) {
  // Counts the graph openings in the desktop's log. The test compares against the count after
  // "clear", so openings logged before that do not matter.
  auto graphs = [&] { return std::count(desk().log().begin(), desk().log().end(), "open_graph_window"); };
  draw_obj("clear");
  const auto before = graphs();
  desk().set_main_state(WinState::minimised);
  // Nothing is redrawn while minimised, but the value is kept: the next draw shows both 1 and 2.
  draw_obj(1.0, 0);
  EXPECT_EQ(graphs(), before);
  desk().set_main_state(WinState::maximised);
  draw_obj(2.0, 0);
  EXPECT_EQ(graphs(), before + 1);
  EXPECT_EQ(graphics_text(), "1\n2\n");
  EXPECT_EQ(object_window(), 0);  // the record-text window made way for the graph
}

TEST(ConvRates, TheFirstTokenAsANumber) {
  struct Case {
    std::string text;
    double value;
  };
  // Leading blanks are skipped and the text behind the number is ignored. A text that does not
  // begin with a number gives 0, even if one follows later, and so does a leading minus: "-5" is
  // 0, not -5.
  for (const Case& c : {Case{"  12 apples", 12}, Case{"3.75", 3.75}, Case{"apples 12", 0}, Case{"", 0},
                        Case{"-5", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(conv_rates(c.text), c.value);
  }
}

}  // namespace
}  // namespace lumden::testing
