// The command goals: commands met as goals of a proof, with their live
// arguments.
#include <string>

#include "functions/command_goals.h"
#include "inference/builtin_calls.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/prove.h"
#include "kb/store.h"
#include "reactions/commands.h"
#include "reactions/reaction_fixture.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden::functions {
namespace {

using reactions::testing::ReactionTest;

class CommandGoals : public ReactionTest {
 protected:
  void SetUp() override {
    ReactionTest::SetUp();
    // Hands each command goal that a proof meets to command_goal, the function under test.
    builtins_.on_comm = command_goal;
  }
  // A goal c(kind, [comm(name, args)]) proved once, as a rule body holds it.
  bool prove(const char* kind, const char* name, Terms args) {
    // Lets each call be checked against its own messages alone.
    ui_.clear_messages();
    const Term goal = t::f(alt::c, {t::s(kind), t::l({t::f(alt::comm, {t::s(name), t::l(std::move(args))})})});
    const Term body = t::f(alt::c, {t::s(","), t::l({goal, t::f(alt::a, {t::s("true")})})});
    // Undoing the mark takes back variable bindings, not effects: sentences stored in the
    // knowledge base and dialogue facts last from one call to the next.
    inference::Mark m = inference::mark();
    const bool proved = inference::prove_first(body, inference::new_env());
    inference::undo(m);
    return proved;
  }
  Term s(const char* text) { return t::f(alt::s, {t::s(text)}); }
};

TEST_F(CommandGoals, RememberWriteAndForgetASentence) {
  const Term head = head_of("John likes Mary.");
  EXPECT_TRUE(prove("comm", "remember", {head}));
  EXPECT_EQ(ui_.messages(), "\nAccepted.");
  // A remembered sentence is stored as a rule whose body is "true", that is, as a plain fact.
  EXPECT_EQ(chain("general"), std::vector<Term>{t::f(alt::c, {head, t::f(alt::a, {t::s("true")})})});
  EXPECT_TRUE(prove("comm", "write", {head}));
  EXPECT_EQ(ui_.messages(), "\n JOHN likes MARY.");
  // Nothing matches this sentence, as the stored one has the names the other way round. Forgetting
  // nothing still counts as success.
  EXPECT_TRUE(prove("comm", "forget", {head_of("Mary likes John.")}));
  EXPECT_EQ(ui_.messages(), "\nDeleted 0.");
  // A command name that is not known makes the goal fail rather than raise an error.
  EXPECT_FALSE(prove("comm", "shout", {head}));
}

TEST_F(CommandGoals, WriteRoutedToTheAnswerGoesIntoTheAnswerFileAndWindow) {
  app_state().replace_all(t::f(fact::work_dir, {t::s(cwd())}));
  // This fact diverts the output, which is why the messages stay empty below.
  dialogue_state().add(fact::write_to, {t::s("answer")});
  EXPECT_TRUE(prove("comm", "write", {head_of("John likes Mary.")}));
  EXPECT_EQ(ui_.messages(), "");
  EXPECT_EQ(window(), "\n JOHN likes MARY.");
  // Typed, the command takes the same way.
  EXPECT_EQ(say("write: Mary likes John."), "");
  // The window now holds the second sentence alone.
  EXPECT_EQ(window(), "\n MARY likes JOHN.");
}

TEST_F(CommandGoals, RunAndAssignmentGoToTheScripts) {
  // run carries out the sentences of a chain, so the chain needs one whose reaction leaves a
  // visible message.
  kb::insert_kb(0, "chain1", t::f(alt::s, {read("John is a teacher.")}));
  EXPECT_TRUE(prove("comm1", "run", {s("chain1")}));
  EXPECT_EQ(ui_.messages(), "\nAccepted.");  // the chain's sentence reacted
  // A chain is named by a string; an integer makes the goal fail.
  EXPECT_FALSE(prove("comm1", "run", {t::f(alt::i, {t::i(1)})}));
  say("variables: \"real\" \"@X\".");
  EXPECT_TRUE(prove("comm2", ":=", {s("@X"), t::f(alt::i, {t::i(2)})}));
  // The variable was declared real, so the integer 2 is stored as 2.0.
  EXPECT_EQ(term_text(dialogue_state().first(fact::proc_var)->arg(2)), "r(2.0)");
  EXPECT_FALSE(prove("comm2", ":=", {s("@X")}));  // no expression
  EXPECT_FALSE(prove("comm2", "=", {s("@X"), t::f(alt::i, {t::i(2)})}));
}

TEST_F(CommandGoals, ForecastAndContents) {
  EXPECT_TRUE(prove("comm1", "forecast", {s("off")}));
  // With a string argument "off" is accepted but "on" is not; the next line passes a sentence
  // under the kind "comm".
  EXPECT_FALSE(prove("comm1", "forecast", {s("on")}));
  EXPECT_TRUE(prove("comm", "forecast", {head_of("John works.")}));
  EXPECT_TRUE(prove("comm1", "contents", {s("general")}));
  EXPECT_FALSE(prove("comm1", "contents", {t::f(alt::i, {t::i(1)})}));
}

}  // namespace
}  // namespace lumden::functions
