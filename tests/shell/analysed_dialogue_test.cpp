// The dialogue with the analyser behind it: the real start-up with the
// shipped dictionary, each sentence read into tokens and readings.
#include <string>
#include <vector>

#include "runtime/term_text.h"
#include "shell/subsystems.h"
#include "shell_fixture.h"
#include "support/strict_ui.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

class AnalysedDialogue : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    install_subsystems();
    start_dialogue();
    user_.forget();
  }
  void TearDown() override {
    shut_down();
    ShellTest::TearDown();
  }

  // The words of the recorded readings, one entry per run of one word.
  static std::vector<std::string> words_read() {
    std::vector<std::string> words;
    for (const Term& f : sentence_state().all(fact::tw))
      if (words.empty() || words.back() != f.arg(0).as_str()) words.push_back(f.arg(0).as_str());
    return words;
  }

  StrictUi user_;
};

TEST_F(AnalysedDialogue, EachSentenceIsReadWithOnlyItsOwnReadings) {
  sentence_state().add(fact::tw, {t::s("stale"), t::s("stale"), t::f(alt::unknown), t::i(0)});
  go("  Mary walked to the park.");
  EXPECT_EQ(user_.messages(), "\nAccepted.\nSet cursor in front of the sentence.");
  EXPECT_EQ(caret(), 3);
  EXPECT_EQ(words_read(), (std::vector<std::string>{"walked", "to", "the", "park"}));
  EXPECT_TRUE(sentence_state().exists(
      t::f(fact::tw, {t::s("walked"), t::s("walk"), term_from_text("v([])", "part"), t::i(2)})));

  user_.forget();
  go("Mary walked to the park. The dog ran.", 26);
  // "The" starts with a capital, but an article is no name: the sentence
  // is read in small letters to show the user, its readings after the others.
  EXPECT_EQ(words_read(), (std::vector<std::string>{"dog", "ran", "the"}));
  EXPECT_TRUE(user_.messages().ends_with("\nBegin with a small letter: \"the dog ran.\""));
  EXPECT_EQ(caret(), 26);
}

TEST_F(AnalysedDialogue, AFaultOfTheTokensStopsTheRunInFrontOfItsSentence) {
  go("% a note. #f(abc) walk.");
  EXPECT_EQ(user_.messages(), "\nSyntax error in function: #fun(...)");
  EXPECT_EQ(caret(), 11);
  EXPECT_TRUE(sentence_state().all(fact::tw).empty());
}

}  // namespace
}  // namespace lumden::testing
