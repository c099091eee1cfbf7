/*
 * These tests hand token lists to exe_behav as a script would and then check what it started, told
 * or stopped. The fixture stores chain X before each test with the same sentence twice, as a
 * statement and as a stored sentence, so a telling and a run leave different traces: the told text
 * goes to the answer file and the window, while a run adds its name to runs_. Chains in progress
 * are facts in the shared dialogue state, which "off" takes away. The last test covers the reading
 * of a chapter name from a quoted subject.
 */
#include <gtest/gtest.h>

#include "runtime/term_text.h"
#include "scripts/behaviours.h"
#include "scripts_fixture.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::scripts::testing {
namespace {

Term str(const char* text) { return t::f(alt::s, {t::s(text)}); }
Term plain(const char* text) { return t::f(alt::t, {t::s(text)}); }

class Behaviours : public ScriptsTest {
 protected:
  // told_ is declared further down but is built with the object, so it is ready by the time SetUp
  // runs.
  void SetUp() override {
    ScriptsTest::SetUp();
    // Told as a chapter, the statement is its heading; run, the stored sentence reacts.
    store("X", statement(told_));
    store("X", stored(told_));
  }
  const Term told_ = sentence("John", "is", "be", "teacher");
};

TEST_F(Behaviours, FormsThatFitNoCaseFail) {
  const std::vector<Terms> refused = {
      {str("on"), str("missing")},              // no such chain
      {plain("on"), str("X")},                  // "on" not quoted
      {str("on"), plain("X")},                  // the name not quoted
      {str("off"), str("X")},                   // too few tokens
      {str("start"), str("conversation"), str("X")},
      {},
  };
  for (const Terms& tokens : refused) {
    EXPECT_FALSE(exe_behav(run_, t::l(tokens))) << term_text(t::l(tokens));
  }
  // A refused form must leave no trace: no run started and neither stop flag set.
  EXPECT_TRUE(runs_.empty());
  EXPECT_FALSE(run_.halted);
  EXPECT_FALSE(run_.chains_stopped);
}

TEST_F(Behaviours, OnRunsAChainThatHasEntries) {
  // A token after the chain's name does not spoil the form.
  EXPECT_TRUE(exe_behav(run_, t::l({str("on"), str("X"), str("more")})));
  EXPECT_EQ(runs_, std::vector<std::string>{"X"});
  EXPECT_FALSE(file_exists(cwd() + "answer.txt"));
}

TEST_F(Behaviours, AConversationTellsTheChainAfterTheAnswersSoFar) {
  dialogue_state().add(fact::add_flag);
  ASSERT_TRUE(write_file(cwd() + "answer.txt", " Yes."));
  EXPECT_TRUE(exe_behav(run_, t::l({str("on"), str("conversation"), str("X")})));
  EXPECT_TRUE(runs_.empty());
  // The telling adds to what the file holds: the old " Yes.", an empty line, the sentence, a line
  // end.
  const std::string told = " Yes.\n\n" + *write_sent(told_) + "\n";
  EXPECT_EQ(answer_file(), told);
  EXPECT_EQ(window(), told);

  // Not from the peer: the separator refuses, nothing is told.
  run_.routing = "inet";
  EXPECT_FALSE(exe_behav(run_, t::l({str("on"), str("conversation"), str("X")})));
  EXPECT_EQ(answer_file(), told);
}

TEST_F(Behaviours, OffStopsAndUnwindsTheCurrentChainsDownToTheNamedOne) {
  // Nothing runs: the dialogue pass ends.
  EXPECT_TRUE(exe_behav(run_, t::l({str("off"), str("anything"), str("Y")})));
  EXPECT_TRUE(run_.halted);
  EXPECT_FALSE(run_.chains_stopped);

  // Chains X (outer) and Z (inner) told, no chain named Y: both go.
  auto tell = [](const char* chain) {
    // asserta puts the newest fact first, so the inner chain is met before the outer one when the
    // facts are unwound.
    dialogue_state().asserta(t::f(fact::cur_chain, {t::s(chain)}));
    dialogue_state().asserta(Term::compound(fact::tell_flag, {}));
  };
  tell("X");
  tell("Z");
  EXPECT_TRUE(exe_behav(run_, t::l({str("off"), str("conversation"), str("Y")})));
  EXPECT_TRUE(run_.chains_stopped);
  EXPECT_EQ(count("cur_chain") + count("tell_flag"), 0);

  // Down to and including X only.
  dialogue_state().asserta(t::f(fact::cur_chain, {t::s("general")}));
  // "general" was put in before X and Z, so it lies beneath them and must outlive the unwinding
  // that ends at X.
  tell("X");
  tell("Z");
  del_behav_flags("X");
  EXPECT_EQ(dialogue_state().all(fact::cur_chain), std::vector<Term>{t::f(fact::cur_chain, {t::s("general")})});
  EXPECT_EQ(count("tell_flag"), 0);
}

TEST_F(Behaviours, TheChapterNameIsTheQuotedTextThatIsTheWholeSubject) {
  EXPECT_EQ(string_clause_name(quoted("Intro")), "Intro");
  EXPECT_EQ(string_clause_name(sentence("John", "is", "be", "teacher")), std::nullopt);
  EXPECT_EQ(string_clause_name(stored(quoted("Intro"))), std::nullopt);
  // Two quoted texts joined: no single name.
  Term two = quoted("A");
  // The subject is a list of two quoted texts, "A" and then "B" after a comma, so neither is the
  // whole subject.
  Term list = t::f(
      alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), t::f(alt::n, {t::f(alt::n), str("A"), t::f(alt::n)}),
                                        t::f(alt::ll, {t::s(","), t::f(alt::n, {t::f(alt::n), str("B"), t::f(alt::n)}),
                                                       t::f(alt::n)})})});
  Term joined = t::f(alt::s, {t::f(alt::s, {t::f(alt::n, {list})}), t::f(alt::n), statement_type()});
  EXPECT_EQ(string_clause_name(joined), std::nullopt);
  EXPECT_EQ(string_clause_name(two), "A");
}

}  // namespace
}  // namespace lumden::scripts::testing
