// Statement acceptance: ordinary statements, statements of an open problem,
// and the conscience with its bounded passes.
#include <string>
#include <vector>

#include "kb/store.h"
#include "reaction_fixture.h"
#include "reactions/statements.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "support/failing_disk.h"
#include "support/memory.h"
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

Term truth() { return t::f(alt::a, {t::s("true")}); }
Term fact(const Term& head) { return t::f(alt::c, {head, truth()}); }

using Statements = ReactionTest;

TEST_F(Statements, AStatementIsStoredAsAPlainStatementInTheSectionsWorkChain) {
  EXPECT_EQ(say("John is a teacher."), "\nAccepted.");
  // Not a definition: the "!" is not kept.
  EXPECT_EQ(say("John likes Mary!"), "\nAccepted.");
  EXPECT_EQ(chain("general"), (std::vector<Term>{fact(head_of("John is a teacher.")), fact(head_of("John likes Mary."))}));

  // A statements block's section: "present" names the work chain work1.
  dialogue_state().add(fact::kb_section, {t::s("present")});
  EXPECT_EQ(say("Mary likes books."), "\nAccepted.");
  EXPECT_EQ(chain("work1"), (std::vector<Term>{fact(head_of("Mary likes books."))}));
  EXPECT_EQ(chain("general").size(), 2u);
}

// "Accepted." only for what is stored: on a full disk the statement is
// refused with the disk's error and the base keeps what it had.
TEST_F(Statements, OnAFullDiskAStatementIsNotAcceptedAndNotKept) {
  EXPECT_EQ(say("John is a teacher."), "\nAccepted.");
  kb::close_kb();
  lumden::testing::limit_writes("inf.kbo", 0);
  kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
  try {
    say("Mary likes books.");
    ADD_FAILURE() << "stored on a full disk";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kDiskFull) << e.what();
  }
  lumden::testing::limit_writes("inf.kbo", std::nullopt);
  EXPECT_EQ(ui_.messages(), "");
  kb::close_kb();
  kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
  EXPECT_EQ(chain("general"), (std::vector<Term>{fact(head_of("John is a teacher."))}));
}

// What counts as said before: the very statement in the chain it goes to,
// in the knowledge base in use, as long as it is stored there.
TEST_F(Statements, AStatementSaidAgainIsKnownOnceInItsChainAsLongAsItIsThere) {
  const Term john = fact(head_of("John likes Mary."));
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(say("John likes Mary!"), "\nAccepted.");  // the same statement
  EXPECT_EQ(chain("general"), std::vector<Term>{john});
  // Another section's chain does not hold it yet; then it does.
  dialogue_state().add(fact::kb_section, {t::s("present")});
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(chain("work1"), std::vector<Term>{john});
  dialogue_state().clear(fact::kb_section);
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(chain("general").size(), 1u);
  // Forgotten, it is new again.
  EXPECT_EQ(say("forget: John likes Mary."), "\nDeleted 2.");
  EXPECT_TRUE(chain("general").empty());
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(chain("general"), std::vector<Term>{john});
  // Another knowledge base holds it only once said there; the first one
  // still knows it when it is in use again.
  kb::close_kb();
  kb::open_kb(DbSelector::kb, cwd() + "other.kbo", Place::in_file);
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(chain("general"), std::vector<Term>{john});
  kb::close_kb();
  kb::open_kb(DbSelector::kb, cwd() + "inf.kbo", Place::in_file);
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(chain("general"), std::vector<Term>{john});
  // A problem's chain is a chain of its own.
  dialogue_state().add(fact::probl_id0, {t::s("tower"), t::s("1")});
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(chain("pr_sp_tower"), std::vector<Term>{john});
}

// The check for a statement said again holds nothing of the chain in
// memory: the statements said stay in the file, and closing the base gives
// back whatever was taken for them.
TEST_F(Statements, TheStatementsOfTheBaseAreNotHeldInMemory) {
  if (!lumden::testing::kPlainHeap) GTEST_SKIP() << "the sanitizer's allocator counts its heap apart";
  constexpr int kSaid = 2000;
  std::vector<Term> said;
  for (int k = 0; k < kSaid; ++k) {
    const std::string name = "Kal" + std::string(1, static_cast<char>('a' + k % 26)) + std::to_string(k);
    said.push_back(read(name + " likes Mary."));
  }
  kb::close_kb();
  const std::size_t before = lumden::testing::heap_in_use();
  // A base in memory, so that the statements go in quickly; gone once closed.
  kb::open_kb(DbSelector::kb, "said.kbo", Place::in_memory);
  for (const Term& sent : said) ASSERT_TRUE(ins_statem(sent));
  kb::close_kb();
  extdb::delete_db("said.kbo", Place::in_memory);
  const std::size_t after = lumden::testing::heap_in_use();
  // A parsed statement is some kilobytes as a term (3.2 KB each here).
  EXPECT_LT(after, before + kSaid * 256) << "kept " << (after - before) / kSaid << " bytes a statement";
  kb::open_kb(DbSelector::kb, "said.kbo", Place::in_file);
  EXPECT_EQ(chain("general").size(), static_cast<std::size_t>(kSaid));
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(ins_statem(said[static_cast<std::size_t>(k)]));
  EXPECT_EQ(chain("general").size(), static_cast<std::size_t>(kSaid));
}

TEST_F(Statements, QuestionsAndImperativesAreNoStatements) {
  for (const char* text : {"who is a teacher?", "give the cat milk."}) EXPECT_FALSE(ins_statem(read(text))) << text;
  EXPECT_TRUE(chain("general").empty());
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(Statements, AnOpenProblemTakesItsGoalWithItsTypeThenOnlyStatements) {
  dialogue_state().add(fact::probl_id0, {t::s("tower"), t::s("1")});
  dialogue_state().add(fact::probl_flag);
  EXPECT_EQ(say("who is a teacher?"), "\nAccepted.");
  EXPECT_FALSE(dialogue_state().exists(fact::probl_flag));
  // A second question is not stored: it is answered.
  EXPECT_EQ(say("who is a teacher?"), "");
  EXPECT_EQ(answers(), "\n");
  EXPECT_EQ(say("John is a teacher!"), "\nAccepted.");
  const std::vector<Term> problem = chain("pr_sp_tower");
  ASSERT_EQ(problem.size(), 2u);
  auto goal = terms::to_generic::sent_list(read("who is a teacher?"));
  ASSERT_TRUE(goal);
  EXPECT_EQ(problem[0], fact(*goal));
  EXPECT_EQ(problem[1], fact(head_of("John is a teacher.")));
  // While a problem is open a definition is a statement of the problem.
  EXPECT_EQ(say("dogs are animals!"), "\nAccepted.");
  EXPECT_FALSE(semantics().exists(fact::is0));
  EXPECT_TRUE(chain("general").empty());
}

class Conscience : public ReactionTest {
 protected:
  void SetUp() override {
    ReactionTest::SetUp();
    dialogue_state().add(fact::conscience_flag);
  }
  // A rule of the conscience, from typed head and condition.
  void consc_rule(const std::string& head, const std::string& condition) {
    kb::insert_kb(1, "consc_rules",
                  t::f(alt::c, {head_of(head), t::f(alt::c, {t::s(","), t::l({head_of(condition), truth()})})}));
  }
};

TEST_F(Conscience, ConclusionsAreDrawnOnceIntoTheConscience) {
  EXPECT_EQ(say("John likes Mary."), "\nGot it.");  // no rules: nothing concluded
  EXPECT_TRUE(chain("conscience").empty());
  consc_rule("Mary likes John.", "John likes Mary.");
  EXPECT_EQ(say("John likes Mary!"), "\nGot it.");  // a statement, the "!" dropped
  EXPECT_EQ(say("John likes Mary."), "\nGot it.");
  EXPECT_EQ(chain("conscience"), (std::vector<Term>{fact(head_of("Mary likes John."))}));
  EXPECT_EQ(chain("general").size(), 1u);  // said three times, known once
  // A definition under the conscience is a statement too.
  EXPECT_EQ(say("dogs are animals!"), "\nGot it.");
  EXPECT_FALSE(semantics().exists(fact::is0));
}

TEST_F(Conscience, RulesThatLeadIntoEachOtherEndAtTheirFixedPoint) {
  // Each rule's condition is proved through the other rule, whose condition
  // is the first rule's conclusion again: that goal is not followed round.
  consc_rule("Tom likes Ann.", "Ann likes Tom.");
  consc_rule("Ann likes Tom.", "Tom likes Ann.");
  EXPECT_EQ(say("Mary likes Tom."), "\nGot it.");  // nothing to conclude
  EXPECT_TRUE(chain("conscience").empty());
  EXPECT_EQ(say("Tom likes Ann."), "\nGot it.");
  EXPECT_EQ(chain("conscience"), (std::vector<Term>{fact(head_of("Tom likes Ann.")), fact(head_of("Ann likes Tom."))}));
  EXPECT_EQ(say("Tom likes Ann."), "\nGot it.");  // drawn already: nothing new
  EXPECT_EQ(chain("conscience").size(), 2u);
}

TEST_F(Conscience, RulesThatNeverReachAFixedPointAreStoppedKeepingWhatTheyStored) {
  // num(M) if num(N) and M = N + 1, from the seed num(0): there is always
  // one more, and each one feeds the proofs that follow.
  auto sc = [](const char* name, Terms args) { return t::f(alt::c, {t::s(name), t::l(std::move(args))}); };
  const Term n = t::f(alt::v, {t::s("N")});
  const Term m = t::f(alt::v, {t::s("M")});
  kb::insert_kb(1, "conscience", fact(sc("num", {t::f(alt::i, {t::i(0)})})));
  const Term step = sc("l", {sc("=", {m, sc("+", {n, t::f(alt::i, {t::i(1)})})})});
  kb::insert_kb(1, "consc_rules", t::f(alt::c, {sc("num", {m}), sc(",", {sc("num", {n}), sc(",", {step, truth()})})}));
  EXPECT_EQ(say("John likes Mary."), std::string("\n") + kConscBound + "\nGot it.");
  const std::vector<Term> drawn = chain("conscience");
  EXPECT_GT(drawn.size(), 1u);
  EXPECT_LE(drawn.size(), 1u + kMaxConscConclusions);
  EXPECT_EQ(chain("general"), (std::vector<Term>{fact(head_of("John likes Mary."))}));
}

}  // namespace
}  // namespace lumden::reactions::testing
