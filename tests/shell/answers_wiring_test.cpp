// The answers of the running program: typed sentences read with the shipped
// dictionary, stored, asked and forgotten, the answer lines reaching
// "answer.txt" through the shell's answer output and the English writer.
#include <string>

#include "analyser/sentences.h"
#include "inference/answers.h"
#include "inference/env.h"
#include "inference/forget.h"
#include "inference/prove.h"
#include "inference/question.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "shell/menu.h"
#include "shell_fixture.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

// Runs sentences through the real reader, store and prover. tell puts a sentence into the
// knowledge base as a fact, and ask puts a question and returns what the answer file then holds.
class AnswersInTheProgram : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    install_subsystems();
    start_dialogue();
    // These meanings decide which question a phrase answers: "quickly" answers how and "in"
    // answers where, but "morning" is a time, so "in the morning" answers when and not where. They
    // are added after the start-up, which sets up the state they go into.
    semantics().add(fact::means, {t::s("quickly"), t::s("manner")});
    semantics().add(fact::means, {t::s("in"), t::s("place")});
    semantics().add(fact::is0, {t::s("morning"), t::s("time")});
    ui_.forget();
  }
  void TearDown() override {
    shut_down();
    ShellTest::TearDown();
  }
  Term read(const std::string& text) {
    auto s = read_sentence(text);
    EXPECT_TRUE(s) << text;
    // An unreadable sentence marks the test as failed but still yields a term, so the caller can
    // go on.
    return s ? *s : t::f(alt::n);
  }
  Term head(const std::string& text) { return *terms::to_generic::sent_list(read(text)); }
  void tell(const std::string& text) {
    // A fact is stored as a rule whose condition is "true"; del_kb must be given the same head and
    // condition to find it.
    kb::insert_kb(1, "general", t::f(alt::c, {head(text), t::f(alt::a, {t::s("true")})}));
  }
  // The answer file after the question.
  std::string ask(const std::string& text) {
    EXPECT_TRUE(inference::query_kb(read(text))) << text;
    // Qualified because read in this class takes a sentence and hides the fixture's file reader.
    return ShellTest::read("answer.txt");
  }
};

TEST_F(AnswersInTheProgram, QuestionsAreAnsweredInTheAnswerFile) {
  tell("John runs quickly.");
  tell("Mary swam in the morning.");
  tell("John runs in the park.");
  EXPECT_EQ(ask("who runs?"), " JOHN runs quickly.\n JOHN runs in park.\n");
  EXPECT_EQ(ask("how does John run?"), " JOHN runs quickly.\n");
  EXPECT_EQ(ask("where does John run?"), " JOHN runs in park.\n");
  // A question without an answer leaves a single line feed in the file, not an empty file.
  EXPECT_EQ(ask("when does John run?"), "\n");
  EXPECT_EQ(ask("when did Mary swim?"), " MARY swam in morning.\n");
  EXPECT_EQ(ask("where did Mary swim?"), "\n");
  EXPECT_EQ(inference::del_kb(head("John runs quickly."), t::f(alt::a, {t::s("true")})), 1);
  EXPECT_EQ(ask("who runs?"), " JOHN runs in park.\n");
}

TEST_F(AnswersInTheProgram, TheKnowledgeBaseStaysWhileAProofRuns) {
  tell("John runs quickly.");
  int proofs = 0;
  // The callback runs in the middle of the proof, at its one solution, and kNext asks for further
  // ones. Both menu commands must be refused there, each with one event.
  inference::proc_unif(read("who runs?"), inference::new_env(), [&](const Term&) {
    ++proofs;
    EXPECT_TRUE(inference::proof_running());
    menu_command(menu_id::kEraseKb);
    menu_command(menu_id::kLoadKb);
    return kNext;
  });
  EXPECT_EQ(proofs, 1);
  ASSERT_EQ(ui_.events().size(), 2u);
  EXPECT_EQ(ui_.events()[0].kind, "error");
  EXPECT_EQ(ui_.events()[0].text, "The knowledge base is in use by a running proof. Stop the proof first.");
  EXPECT_TRUE(extdb::is_open(DbSelector::kb));
  EXPECT_EQ(ask("who runs?"), " JOHN runs quickly.\n");
}

TEST_F(AnswersInTheProgram, ExitDuringAProofBreaksItFirst) {
  tell("John runs quickly.");
  bool may_close = true;
  inference::proc_unif(read("who runs?"), inference::new_env(), [&](const Term&) {
    may_close = command_exit();
    return kNext;
  });
  EXPECT_FALSE(may_close);
  EXPECT_TRUE(dialogue_state().exists(fact::break_flag));
  EXPECT_EQ(ui_.messages(), "\nPlease wait...");
  // The flag outlasts the proof it was meant to break, so it is removed here before exit is tried
  // again.
  dialogue_state().clear(fact::break_flag);
  EXPECT_TRUE(command_exit());
}

}  // namespace
}  // namespace lumden::testing
