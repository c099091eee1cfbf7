/*
 * Drives the loop helpers, the report counter, the small boxes and the reading of whole files, and
 * checks them by what they leave behind: call counts, facts in the shared state, returned values
 * and logged boxes. The loop and counter tests need only a fresh state. The box tests also install
 * a fake UI port, which writes one log line per recorded call and answers from preset fields. A
 * test therefore sets the answer first, calls the helper and then compares the log, which fixes
 * both the wording and the order of the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "shell/loop_points.h"
#include "support/fresh_state.h"
#include "support/temp_dir.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::shell;

namespace {

// Records the boxes it is asked to show and answers from fixed values; the
// rest is the silent port's.
class FakeUi final : public SilentUi {
 public:
  std::vector<std::string> log;  // one line per call
  // Position of the pressed button, counted from 0. With -1 no button was pressed, which
  // yes_no_bib must count as no.
  int button_answer = -1;
  // Left empty, it stands for a list closed without a choice.
  std::optional<ListChoice> list_answer;

  void note(const std::string& title, const std::string& text) override { log.push_back("note[" + title + "] " + text); }
  void error(const std::string& title, const std::string& text) override { log.push_back("error[" + title + "] " + text); }
  // Logs the title only, so a test cannot see the question's text here.
  bool yes_no(const std::string& title, const std::string&) override {
    log.push_back("yes_no[" + title + "]");
    return true;
  }
  int ask_buttons(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) override {
    // An empty text still leaves its two spaces: title "T" with Yes and No gives "buttons[T]  |
    // Yes No".
    std::string line = "buttons[" + title + "] " + text + " |";
    for (const std::string& b : buttons) line += " " + b;
    log.push_back(line);
    return button_answer;
  }
  std::optional<ListChoice> select_from_list(const std::string& title, const std::vector<std::string>& items,
                                             int preselected) override {
    std::string line = "list[" + title + "] " + std::to_string(preselected) + " |";
    // The semicolon after each item keeps entries with spaces, such as "No conversion", apart in
    // the log.
    for (const std::string& i : items) line += " " + i + ";";
    log.push_back(line);
    return list_answer;
  }
  void message(const std::string& text) override { log.push_back("message " + text); }
  void beep() override { log.push_back("beep"); }
};

class SmallBoxes : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    set_ui(&fake);
  }
  // A member of the fixture, so each test begins with an empty log and the default answers.
  FakeUi fake;
};

class LoopPoints : public lumden::testing::FreshState {};
class ReportCounter : public lumden::testing::FreshState {};

}  // namespace

TEST_F(LoopPoints, RepeatRunsTheStepUntilItStops) {
  int calls = 0;
  // The step says kStop on its third call. True means that the step itself ended the loop.
  EXPECT_TRUE(repeat([&] { return ++calls == 3 ? kStop : kNext; }));
  EXPECT_EQ(calls, 3);
}

TEST_F(LoopPoints, CondRepeatWalksUntilTheStepRaisesTheFlag) {
  const std::vector<std::string> keys = {"k1", "k2", "k3"};
  std::size_t next = 0;
  std::vector<std::string> seen;
  dialogue_state().clear(fact::condrep_flag);
  bool stopped = cond_repeat([&] {
    // The fourth call finds no key left and raises the flag. It still returns kNext, so it is the
    // flag that ends the loop, and the result is false.
    if (next == keys.size()) {
      dialogue_state().add(fact::condrep_flag);
      return kNext;
    }
    seen.push_back(keys[next++]);
    return kNext;
  });
  EXPECT_FALSE(stopped);
  EXPECT_EQ(seen, keys);
  EXPECT_FALSE(dialogue_state().exists(fact::condrep_flag));  // removed when the loop ends

  // A step that is satisfied ends the walk early; the flag stays untouched.
  next = 0;
  // Here next only counts calls: the second one returns kStop.
  EXPECT_TRUE(cond_repeat([&] { return ++next == 2 ? kStop : kNext; }));
  EXPECT_EQ(next, 2u);
  EXPECT_FALSE(dialogue_state().exists(fact::condrep_flag));
}

// The flag is looked at after the step, not before it, so a flag left from earlier still allows
// one call and is then removed.
TEST_F(LoopPoints, CondRepeatDeliversOnceWhenTheFlagIsAlreadySet) {
  dialogue_state().add(fact::condrep_flag);
  int calls = 0;
  EXPECT_FALSE(cond_repeat([&] {
    ++calls;
    return kNext;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(dialogue_state().exists(fact::condrep_flag));
}

TEST_F(LoopPoints, Repeat1GoesOnOnlyWhileItsFactExists) {
  int calls = 0;
  // Without the fact the step runs once, and its kNext gives false.
  EXPECT_FALSE(repeat1(3, [&] {
    ++calls;
    return kNext;
  }));
  EXPECT_EQ(calls, 1);

  // With repflag_b(3) present the loop goes on until the step removes it;
  // repflag_b of another number does not count.
  app_state().add(fact::repflag_b, {t::i(4)});
  // Added behind repflag_b(4), so looking only at the first repflag_b would miss it.
  app_state().add(fact::repflag_b, {t::i(3)});
  calls = 0;
  EXPECT_FALSE(repeat1(3, [&] {
    if (++calls == 4) app_state().retract(t::f(fact::repflag_b, {t::i(3)}));
    return kNext;
  }));
  EXPECT_EQ(calls, 4);
  // The loop above took the fact away. It is put back so that only kStop can end this loop at the
  // second call.
  app_state().add(fact::repflag_b, {t::i(3)});
  calls = 0;
  EXPECT_TRUE(repeat1(3, [&] { return ++calls == 2 ? kStop : kNext; }));
  EXPECT_EQ(calls, 2);
}

TEST_F(ReportCounter, InitUpdateAndRead) {
  EXPECT_EQ(get_counter(), 0.0);
  EXPECT_FALSE(upd_counter(1.0));  // no counter yet: fails and leaves none
  EXPECT_EQ(app_state().count(fact::counter), 0u);

  init_counter();
  EXPECT_TRUE(upd_counter(2.5));
  EXPECT_TRUE(upd_counter(2.5));
  EXPECT_EQ(get_counter(), 5.0);
  EXPECT_EQ(app_state().count(fact::counter), 1u);

  // init_counter leaves exactly one counter(0.0).
  app_state().add(fact::counter, {t::r(9.0)});
  // Two counters stand here, 5.0 and 9.0, and both must give way to the new one.
  init_counter();
  EXPECT_EQ(app_state().all(fact::counter), std::vector<Term>{t::f(fact::counter, {t::r(0.0)})});

  // With several facts the first one is updated and moves to the end.
  app_state().clear(fact::counter);
  app_state().add(fact::counter, {t::r(1.0)});
  app_state().add(fact::counter, {t::r(2.0)});
  // 1.0 + 10.0 = 11.0 is stored behind 2.0, so the next read gives 2.0 and not the value just
  // updated.
  EXPECT_TRUE(upd_counter(10.0));
  EXPECT_EQ(app_state().all(fact::counter),
            (std::vector<Term>{t::f(fact::counter, {t::r(2.0)}), t::f(fact::counter, {t::r(11.0)})}));
  EXPECT_EQ(get_counter(), 2.0);
}

TEST_F(SmallBoxes, MessageBoxesBeepOnlyForFlagOne) {
  out_mess("plain");
  out_mess(0, "zero");
  out_mess(1, "one");
  out_mess(2, "two");
  // The beep comes before its note, and flag 2 is as silent as 0.
  EXPECT_EQ(fake.log, (std::vector<std::string>{"note[] plain", "note[] zero", "beep", "note[] one", "note[] two"}));
}

TEST_F(SmallBoxes, YesNoQuestionIsTitledWithTheText) {
  struct Case {
    int pressed;
    bool yes;
  };
  for (const Case& c : std::vector<Case>{{0, true}, {1, false}, {-1, false}}) {
    fake.log.clear();
    fake.button_answer = c.pressed;
    EXPECT_EQ(yes_no_bib("Delete the record?"), c.yes) << c.pressed;
    // The question goes into the title and the text stays empty, hence the two spaces before the
    // bar.
    EXPECT_EQ(fake.log, std::vector<std::string>{"buttons[Delete the record?]  | Yes No"});
  }
}

TEST_F(SmallBoxes, TextConversionChoiceChangesNothing) {
  fake.list_answer = ListChoice{"Win-DOS", 1};
  // The result is the entry's text, not its position.
  EXPECT_EQ(str_conv_dlg(), "Win-DOS");
  EXPECT_EQ(fake.log,
            std::vector<std::string>{"list[Text conversion] 0 | No conversion; Win-DOS; DOS-Win;"});
  fake.list_answer.reset();
  EXPECT_EQ(str_conv_dlg(), "");
  // Every choice, the empty one of a cancelled list included, must give back the same bytes, those
  // above ASCII and the line end too.
  for (const char* choice : {"No conversion", "Win-DOS", "DOS-Win", ""})
    EXPECT_EQ(str_conv(choice, "\x80\xC0 text\r\n"), "\x80\xC0 text\r\n") << choice;
}

TEST_F(SmallBoxes, MemoryReportShowsElevenFigures) {
  show_storage("Storage");
  ASSERT_EQ(fake.log.size(), 1u);
  const std::string& shown = fake.log[0];
  ASSERT_EQ(shown.rfind("note[Storage] ", 0), 0u) << shown;
  // A name, "=", and a number padded on the left with three decimals, ended by a space, a line end
  // or the end of the text.
  std::regex figure("([A-Za-z]+)=( *[0-9]+\\.[0-9]{3})(?=[ \n]|$)");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(shown.begin(), shown.end(), figure); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
    // The padding counts: eight places, the point and three decimals make 12.
    EXPECT_GE((*it)[2].length(), 12) << (*it)[0];
  }
  EXPECT_EQ(names.size(), 11u) << shown;
  // Counts the bare signs as well, so a figure in a form the pattern skips does not go unnoticed.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '='), 11);
}

TEST(FileContents, SmallFilesWholeLargeOnesRefused) {
  lumden::testing::TempDir dir;
  auto write = [&](const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // name is returned. Binary mode keeps "\r\n" as written.
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
    return dir.file(name);
  };

  // The length is given because the zero byte would otherwise end the string after "a".
  std::string small("a\0b\r\n\xC0\xFF", 7);
  EXPECT_EQ(file_contents(write("small.txt", small)), small);
  EXPECT_EQ(file_contents(write("empty.txt", "")), "");
  std::string just_under(65535, 'x');
  EXPECT_EQ(file_contents(write("under.txt", just_under)), just_under);

  // One byte more than the file above, which was still returned whole: 65535 passes, 65536 does
  // not.
  std::string big = write("big.txt", std::string(65536, 'x'));
  // The refusal raises no error. It comes back as the result, a fixed message with the file's path
  // inside, so a caller cannot tell it from contents by type.
  EXPECT_EQ(file_contents(big), "\xD4\xE0\xE9\xEB " + big +
                                    " \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xFB\xE9. "
                                    "\xC8\xF1\xEF\xEE\xEB\xFC\xE7\xF3\xE9\xF2\xE5 \xE2\xED\xE5\xF8\xED\xE8\xE9 "
                                    "\xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0.");

  try {
    file_contents(dir.file("missing.txt"));
    // Reached only when the call returns normally, which would otherwise let the test pass.
    ADD_FAILURE() << "a missing file must raise an error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kFileNotFound);
  }
}
