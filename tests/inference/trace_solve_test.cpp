#include <algorithm>
#include <string>
#include <vector>

#include "inference/trace_dialog.h"
#include "kb/kb_file.h"
#include "prove_fixture.h"
#include "runtime/desktop.h"
#include "runtime/extdb.h"
#include "support/fake_desktop.h"
#include "terms/convert.h"

namespace lumden::inference::testing {
namespace {

// The proof's trace, waiting in the Trace dialog of a fake desktop, where
// the user presses Continue (or, at the line break_at_, Break) at once.
class Trace : public ProofTest {
 protected:
  void SetUp() override {
    ProofTest::SetUp();
    set_desktop(&desk_);
    desk_.when_idle = [this] {
      EXPECT_TRUE(proof_running());  // what the shell refuses a second GO by
      lines_.push_back(ui_.messages());
      waits_.push_back(dialogue_state().exists(fact::wait_click_flag));
      if (break_at_ == static_cast<int>(waits_.size())) dialogue_state().add(fact::break_flag);
      trace_continue();
    };
    dialogue_state().add(fact::trace_flag);
  }
  void TearDown() override {
    set_desktop(nullptr);
    ProofTest::TearDown();
  }
  // The trace lines written, each marked (w) when it waited.
  std::vector<std::string> trace() {
    std::vector<std::string> out;
    std::string all = ui_.messages();
    std::size_t from = 0;
    std::size_t k = 0;
    while (from < all.size()) {
      std::size_t nl = all.find('\n', from + 1);
      std::string line = all.substr(from + 1, nl == std::string::npos ? std::string::npos : nl - from - 1);
      // Which dialog call came after this line (none for "Trace error.").
      std::string upto = all.substr(0, nl == std::string::npos ? all.size() : nl);
      bool waited = false;
      for (std::size_t i = k; i < lines_.size(); ++i)
        if (lines_[i] == upto) {
          waited = waits_[i];
          k = i + 1;
          break;
        }
      out.push_back(line + (waited ? " (w)" : ""));
      if (nl == std::string::npos) break;
      from = nl;
    }
    return out;
  }
  lumden::testing::FakeDesktop desk_;
  std::vector<std::string> lines_;
  std::vector<bool> waits_;
  int break_at_ = 0;
};

TEST_F(Trace, SentenceGoalShowsSampleOutputAgainAndEmpty) {
  store(fact(generic(sentence("John", "runs", "run"))));
  store(fact(generic(sentence("John", "runs", "run"))));
  EXPECT_EQ(proofs(generic(sentence("John", "runs", "run"))).size(), 2u);
  EXPECT_EQ(trace(), (std::vector<std::string>{"Sample:  John runs. (w)", "Output:  John runs. (w)", "Again:  John runs.",
                                               "Output:  John runs. (w)", "Again:  John runs.",
                                               "Empty:  John runs. (w)"}));
  ui_.clear_messages();
  EXPECT_TRUE(proofs(generic(sentence("Mary", "runs", "run"))).empty());
  EXPECT_EQ(trace(), (std::vector<std::string>{"Sample:  Mary runs. (w)", "Empty:  Mary runs. (w)"}));
}

TEST_F(Trace, OtherGoalsShowTryAndSuccessOrFailAndGiveOneResult) {
  store(fact(generic(sentence("John", "runs", "run"))));
  store(fact(sc("num", {si(1)})));
  store(fact(sc("num", {si(2)})));
  // A predicate goal has no English form: "Trace error." without a wait.
  EXPECT_EQ(proofs(sc("num", {sv("N")})), std::vector<std::string>{R"(c("num",[i(1)]))"});
  EXPECT_EQ(trace(), (std::vector<std::string>{"Trace error.", "Success: "}));
  ui_.clear_messages();
  builtins_.on_func = [](const std::string&, Live) -> std::optional<Live> { return std::nullopt; };
  EXPECT_TRUE(proofs(sc("fun", {sfun("beep")})).empty());
  EXPECT_EQ(trace(), (std::vector<std::string>{"Try:  #beep() (w)", "Fail:  #beep()"}));
  ui_.clear_messages();
  EXPECT_EQ(proofs(sc("l", {sc(">", {si(2), si(1)})})).size(), 1u);
  EXPECT_EQ(trace(), (std::vector<std::string>{"Sample:  2 > 1 (w)", "Logical expression is true."}));
}

// The conditions of a clause taken in its compiled form are traced as
// those of the clause proved from its stored form: each one tried.
TEST_F(Trace, ConditionsOfCompiledClausesShowTheirLines) {
  store(rule(sc("sign", {sv("N")}), sc("l", {sc(">", {sv("N"), si(0)})})));
  store(rule(sc("sign", {sv("N")}), sc("l", {sc("<", {sv("N"), si(-5)})})));
  std::vector<std::string> seen[2];
  for (bool compiled : {false, true}) {
    compile_clauses(compiled);
    ui_.clear_messages();
    EXPECT_TRUE(proofs(sc("sign", {si(-1)})).empty());
    seen[compiled] = trace();
  }
  compile_clauses(true);
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(std::count(seen[1].begin(), seen[1].end(), "Logical expression is false."), 2);
}

TEST_F(Trace, OffWritesNothingAndGivesEveryResult) {
  dialogue_state().retract(t::f(fact::trace_flag));
  store(fact(sc("num", {si(1)})));
  store(fact(sc("num", {si(2)})));
  store(fact(sc("num", {si(3)})));
  EXPECT_EQ(proofs(sc("num", {sv("N")})).size(), 3u);
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(Trace, BreakAtAWaitingLineStopsTheProofWithCodeZero) {
  store(fact(generic(sentence("John", "runs", "run"))));
  break_at_ = 1;
  EXPECT_EQ(run_error([&] { proofs(sc("s", {sv("S"), sv("P"), sv("T")})); }), err::kBreak);
  EXPECT_FALSE(dialogue_state().exists(fact::wait_click_flag));
  EXPECT_FALSE(proof_running());
}

class Solving : public ProofTest {
 protected:
  // The sentences stored in a chain, as s(...) entries.
  std::vector<Term> chain(const std::string& name) {
    std::vector<Term> out;
    extdb::chain_terms(DbSelector::kb, name, kb::kbterm_type(), [&](const Term& e, Ref) {
      if (e.is(alt::s, 1)) out.push_back(e.arg(0));
      return kNext;
    });
    return out;
  }
};

TEST_F(Solving, DoItRuleAppendsItsHeadToTheCurrentChain) {
  const Term conclusion = sentence("John", "wins", "win");
  const Term doit = sentence("you", "do", "do", "it");
  store(rule(generic(conclusion), body_of(doit)));
  dialogue_state().add(fact::find_solu_flag);
  dialogue_state().add(fact::probl_id, {t::s("sol"), t::s("1")});
  dialogue_state().add(fact::cur_chain, {t::s("sol")});  // the solver names its chain
  EXPECT_EQ(proofs(generic(conclusion)).size(), 1u);
  EXPECT_EQ(proofs(generic(conclusion)).size(), 1u);
  ASSERT_EQ(chain("sol").size(), 2u);
  EXPECT_EQ(chain("sol")[0], conclusion);
  // Outside the mode the do-it body is an ordinary goal, and nothing says it.
  dialogue_state().clear(fact::find_solu_flag);
  EXPECT_TRUE(proofs(generic(conclusion)).empty());
  EXPECT_EQ(chain("sol").size(), 2u);
}

TEST_F(Solving, ChainRunWritesTheHeadAndStoresNothing) {
  const Term conclusion = sentence("John", "wins", "win");
  store(rule(generic(conclusion), body_of(sentence("we", "do", "do", "it"))));
  dialogue_state().add(fact::run_chain_flag);
  EXPECT_EQ(proofs(generic(conclusion)).size(), 1u);
  EXPECT_EQ(ui_.messages(), "\n John wins.");
  EXPECT_TRUE(chain("sol").empty());
}

TEST_F(Solving, AnOrdinaryBodyIsProvedAndItsAdditionsAreCutBack) {
  // win :- (do it, do it): two sentences are no do-it body.
  const Term conclusion = sentence("John", "wins", "win");
  const Term doit = generic(sentence("you", "do", "do", "it"));
  store(rule(generic(conclusion), sc(",", {doit, sc(",", {doit, sa("true")})})));
  dialogue_state().add(fact::find_solu_flag);
  dialogue_state().add(fact::probl_id, {t::s("sol"), t::s("1")});
  EXPECT_TRUE(proofs(generic(conclusion)).empty());
  EXPECT_TRUE(chain("sol").empty());
  EXPECT_FALSE(dialogue_state().exists(fact::bcktrck_ch_ptr1));  // every record pushed was consumed
}

}  // namespace
}  // namespace lumden::inference::testing
