/*
 * Checks how script variables are declared, assigned and looked up, by comparing the stored
 * proc_var facts and the message window with expected text. The tests either run whole statements
 * through run_text and run_chain, or call put_proc_vars and sel_assign directly. A fact holds the
 * owning block, the name in capitals and a value whose kind is the variable's type, so declaring
 * and assigning show up in the same list. Opening and closing blocks decides which fact a name
 * resolves to.
 */
#include "scripts/variables.h"

#include "script_fixture.h"
#include "terms/shared_state.h"

namespace lumden::scripts::testing {
namespace {

using Variables = ScriptTest;

Term declare(std::vector<std::string> strings) { return comm1("variables", std::move(strings)); }

TEST_F(Variables, DeclaredAtTheTopLevelAndAssigned) {
  // A real starts at 0.0, so the one assignment takes @COUNT to 1.0 while @SUM keeps its starting
  // value.
  run_text({declare({"real", "@Count", "@Sum"}), assign("@COUNT", plus("@COUNT", 1))});
  EXPECT_EQ(facts(fact::proc_var), "proc_var(\"\",\"@COUNT\",r(1.0)) proc_var(\"\",\"@SUM\",r(0.0))");
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(Variables, DeclarationsThatFail) {
  struct Case {
    Term tokens;
    std::string type;
    bool ok;
    std::string declared;
  } cases[] = {
      {t::l({t::f(alt::s, {t::s("@A")})}), "Real", false, ""},
      {t::l({t::f(alt::s, {t::s("@A")}), t::f(alt::t, {t::s(",")}), t::f(alt::s, {t::s("@B")})}), "real", false,
       "proc_var(\"\",\"@A\",r(0.0))"},
      {t::l({t::f(alt::s, {t::s("@a")})}), "string", true, "proc_var(\"\",\"@A\",s(\"\"))"},
      {t::l({t::f(alt::s, {t::s("@Sock")})}), "socket", true, "proc_var(\"\",\"@SOCK\",n)"},
  };
  for (const Case& c : cases) {
    // A failed declaration can leave variables behind: with a comma between @A and @B, @A is
    // stored before the call fails.
    ds().clear(fact::proc_var);
    EXPECT_EQ(put_proc_vars("", c.type, c.tokens), c.ok) << c.type;
    EXPECT_EQ(facts(fact::proc_var), c.declared) << c.type;
  }
}

TEST_F(Variables, ADeclarationAgainResetsToTheNewType) {
  put_proc_vars("", "real", t::l({t::f(alt::s, {t::s("@X")})}));
  sel_assign(run_, "@X", t::f(alt::i, {t::i(5)}));
  put_proc_vars("", "string", t::l({t::f(alt::s, {t::s("@X")})}));
  EXPECT_EQ(facts(fact::proc_var), "proc_var(\"\",\"@X\",s(\"\"))");
}

TEST_F(Variables, AnUndefinedVariableStopsTheTextAndTheChain) {
  // The empty log shows that mark("after") was not reached.
  run_text({assign("@X", t::f(alt::i, {t::i(1)})), mark("after")});
  EXPECT_EQ(ui_.messages(), "\n Variable is not defined: @X.");
  EXPECT_EQ(log(), "");
  EXPECT_TRUE(run_.halted);

  ui_.clear_messages();
  store_chain("script", {assign("@X", t::f(alt::i, {t::i(1)})), mark("after")});
  run_chain("script");
  EXPECT_EQ(ui_.messages(), "\n Variable is not defined: @X.");
  EXPECT_EQ(log(), "");
}

TEST_F(Variables, AnExpressionOfTheWrongKindKeepsTheOldValue) {
  put_proc_vars("", "real", t::l({t::f(alt::s, {t::s("@R")})}));
  put_proc_vars("", "string", t::l({t::f(alt::s, {t::s("@S")})}));
  put_proc_vars("", "socket", t::l({t::f(alt::s, {t::s("@K")})}));
  // Three values of the wrong kind, then two expressions using an undeclared name: each reports
  // once and stores nothing.
  sel_assign(run_, "@R", t::f(alt::s, {t::s("text")}));
  sel_assign(run_, "@S", t::f(alt::i, {t::i(3)}));
  sel_assign(run_, "@K", t::f(alt::i, {t::i(3)}));
  sel_assign(run_, "@R", plus("@UNDECLARED", 1));
  sel_assign(run_, "@S", t::f(alt::v, {t::s("@UNDECLARED")}));
  std::string five;
  for (int k = 0; k < 5; ++k) five += "\n Invalid expression.";
  EXPECT_EQ(ui_.messages(), five);
  EXPECT_EQ(facts(fact::proc_var),
            "proc_var(\"\",\"@K\",n) proc_var(\"\",\"@S\",s(\"\")) proc_var(\"\",\"@R\",r(0.0))");
  sel_assign(run_, "@S", t::f(alt::s, {t::s("abc")}));
  EXPECT_EQ(value_of("@S"), "s(\"abc\")");
}

TEST_F(Variables, TheInnermostBlockOwnsTheName) {
  put_proc_vars("", "real", t::l({t::f(alt::s, {t::s("@X")})}));
  open_block("sub greet");
  put_proc_vars("sub greet", "real", t::l({t::f(alt::s, {t::s("@X")})}));
  // The 7 goes to the inner @X, so the outer one still reads 0.0 once the block is closed.
  sel_assign(run_, "@X", t::f(alt::i, {t::i(7)}));
  EXPECT_EQ(owner_block("@X"), "sub greet");
  close_block("sub greet");
  EXPECT_EQ(value_of("@X"), "r(0.0)");
  EXPECT_FALSE(owner_block("@NONE"));
}

}  // namespace
}  // namespace lumden::scripts::testing
