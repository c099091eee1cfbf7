/*
 * Sentences are recorded here instead of being acted on, in two ways: a chapter keeps what is
 * dictated until its end, and a "compile to" block turns commands into a chain that can be run
 * later. The tests feed sentences through run_text, read the stored chain back by the kinds of its
 * entries, and use the log to show that nothing was carried out while recording. Open blocks and
 * the current chain are facts in the dialogue state, which must be gone after the end. Blocks for
 * statements, rules and subroutines are tested through their handlers directly.
 */
#include "scripts/chapters.h"
#include "scripts/compile.h"
#include "scripts/headers.h"

#include "script_fixture.h"
#include "terms/sentence_types.h"

namespace lumden::scripts::testing {
namespace {

using Recording = ScriptTest;

// The entries of a chain, one term text per entry.
std::string chain_text(const std::string& chain) {
  std::string s;
  // Returning kNext keeps the walk going to the chain's last entry.
  extdb::chain_terms(DbSelector::kb, chain, kb::kbterm_type(), [&](const Term& e, Ref) {
    s += (s.empty() ? "" : "\n") + term_text(e);
    return kNext;
  });
  return s;
}

// Gives one word per entry, its functor. An entry that wraps a sentence also shows the functor
// inside, so a stored function call reads "s:fun" and a stored statement "c".
std::string kind_of_entries(const std::string& chain) {
  std::string s;
  extdb::chain_terms(DbSelector::kb, chain, kb::kbterm_type(), [&](const Term& e, Ref) {
    std::string k = e.functor();
    if (e.is(alt::s, 1)) k += ":" + e.arg(0).functor();
    s += (s.empty() ? "" : " ") + k;
    return kNext;
  });
  return s;
}

// The start command carries the chapter's first sentence as its third part, and that sentence
// becomes the first entry.
Term chapter(const std::string& name, const Term& first) {
  return comm("start block", compound({str("chapter"), str(name), first}));
}
Term end_chapter(const std::string& name) { return comm("end block", compound({str("chapter"), str(name)})); }
// This and the next two helpers set the sentence type through the last argument of is_a.
Term imperative() { return is_a("JOHN", "teacher", t::f(alt::o)); }
Term question() { return is_a("JOHN", "teacher", t::f(alt::q, {t::s("g")})); }
Term exclamation(const std::string& s, const std::string& o) { return is_a(s, o, t::f(alt::s, {t::s("e")})); }
Term rule() { return t::f(alt::c, {is_a("JOHN", "teacher"), t::l({is_a("JOHN", "pilot")})}); }

TEST_F(Recording, AChapterKeepsWhatIsDictatedUntilItsEnd) {
  run_text({chapter("Intro", is_a("JOHN", "teacher")), exclamation("MARY", "doctor"), imperative(), question(),
            mark("told"), comm("use chapter", str("Other")), cycle("@I", "1", "1", {}), rule(),
            comm("remember", is_a("A", "b")), end_chapter("Intro"), is_a("PAUL", "pilot")});
  // Nine sentences are dictated, counting the one in the start command, and six are kept.
  EXPECT_EQ(kind_of_entries("Intro"), "c c s:s s:s s:fun s:comm");
  // The one "accepted" belongs to PAUL, after the end. The mark "told" was stored and not run.
  EXPECT_EQ(log(), "accepted");
  EXPECT_EQ(facts(fact::block_flag1), "");
  EXPECT_EQ(facts(fact::cur_chain), "");
  // Statements, imperatives and questions have one key each, all the same.
  const BtSelector tree = extdb::bt_open(DbSelector::kb, "Intro_w");
  // The two statements, the imperative and the question make four keys. The function and command
  // entries add none.
  EXPECT_EQ(extdb::bt_key_count(DbSelector::kb, tree), 4);
  // The tree has to be placed on its first key before key_current can read one.
  ASSERT_TRUE(extdb::key_first(DbSelector::kb, tree));
  EXPECT_EQ(extdb::key_current(DbSelector::kb, tree)->first, kChapterKey);
  // The exclamation is a plain statement.
  EXPECT_NE(chain_text("Intro").find("c(\"st\",[a(\"n\")])"), std::string::npos);
  EXPECT_EQ(chain_text("Intro").find("c(\"st\",[a(\"e\")])"), std::string::npos);
}

TEST_F(Recording, ANestedChapterIsNamedInTheOuterOneFirst) {
  // Starting Inner writes a "use chapter" command into Outer. The imperative then goes to Inner,
  // and once that is closed the question goes to Outer again.
  run_text({chapter("Outer", is_a("JOHN", "teacher")), chapter("Inner", is_a("MARY", "doctor")), imperative(),
            end_chapter("Inner"), question(), end_chapter("Outer")});
  EXPECT_EQ(kind_of_entries("Outer"), "c s:comm s:s");
  EXPECT_EQ(kind_of_entries("Inner"), "c s:s");
  EXPECT_NE(chain_text("Outer").find("use chapter"), std::string::npos);
}

TEST_F(Recording, AChapterStartOfAnotherShapeHasNoReaction) {
  // The first sentence is missing from the start command, so no chapter is opened and the run ends
  // before the mark.
  run_text({comm("start block", compound({str("chapter"), str("Intro")})), mark("after")});
  EXPECT_EQ(log(), "no reaction");
  // An end with nothing open to close still counts as handled.
  EXPECT_TRUE(exe_end_block(run_, end_chapter("Other")));
  EXPECT_TRUE(exe_end_block(run_, comm("end block", str("nothing"))));
}

TEST_F(Recording, ACompiledChainHoldsTheCommandsAndCanBeRun) {
  // The name in the end command must match in case: "Compile" does not close the block and is
  // stored like any other command, so "two" is recorded as well. Only "compile" ends the
  // recording.
  run_text({comm1("block", {"compile to", "Plan"}), mark("one"), assign("@X", t::f(alt::i, {t::i(1)})),
            exclamation("JOHN", "teacher"), question(), compound({is_a("A", "b"), is_a("C", "d")}), rule(),
            comm1("end block", {"Compile"}), mark("two"), comm1("end block", {"compile"}), mark("after")});
  EXPECT_EQ(kind_of_entries("Plan"), "s:fun s:comm2 c s:c s:comm1 s:fun");
  EXPECT_EQ(log(), "after");
  EXPECT_EQ(facts(fact::block_flag), "");
  EXPECT_EQ(facts(fact::cur_chain), "");
  // The chain runs: its sentences are acted on, the statement is passed over.
  store_chain("main", {comm1("variables", {"real", "@X"})});
  run_chain("main");
  run_chain("Plan");
  // The first "after" is from the recording run. Plan logs "one" and stops at an entry without a
  // reaction, before it reaches "two".
  EXPECT_EQ(log(), "after | one | no reaction");
}

TEST_F(Recording, StatementsAndRulesBlocksSetWhereNewEntriesGo) {
  EXPECT_TRUE(exe_block1(run_, t::l({t::f(alt::s, {t::s("statements")}), t::f(alt::s, {t::s("Facts")})})));
  EXPECT_EQ(facts(fact::kb_section), "kb_section(\"Facts\")");
  EXPECT_TRUE(exe_block1(run_, t::l({t::f(alt::s, {t::s("rules")}), t::f(alt::s, {t::s("R1")})})));
  EXPECT_EQ(facts(fact::work_chain), "work_chain(\"misc\",\"R1\")");
  // The newest flag stands first, and the blocks are closed below in the reverse of the order in
  // which they were opened.
  EXPECT_EQ(facts(fact::block_flag), "block_flag(\"rul\") block_flag(\"stat\")");
  EXPECT_TRUE(exe_end_block1(run_, t::l({t::f(alt::s, {t::s("rules")})})));
  EXPECT_TRUE(exe_end_block1(run_, t::l({t::f(alt::s, {t::s("statements")})})));
  EXPECT_EQ(facts(fact::work_chain) + facts(fact::kb_section) + facts(fact::block_flag), "");
}

TEST_F(Recording, TokensOfNoHeaderOrEnd) {
  EXPECT_FALSE(exe_block1(run_, t::l({t::f(alt::s, {t::s("cycle")}), t::f(alt::s, {t::s("X")})})));
  // The name is given under alt::t where the accepted call below has alt::s, and that is enough to
  // refuse the header.
  EXPECT_FALSE(exe_block1(run_, t::l({t::f(alt::s, {t::s("subroutine")}), t::f(alt::t, {t::s("greet")})})));
  EXPECT_FALSE(exe_end_block1(run_, t::l({t::f(alt::s, {t::s("subroutine")})})));
  EXPECT_FALSE(exe_end_block1(run_, t::l({t::f(alt::s, {t::s("cycle")})})));
  EXPECT_TRUE(exe_block1(
      run_, t::l({t::f(alt::s, {t::s("subroutine")}), t::f(alt::s, {t::s("A")}), t::f(alt::s, {t::s("B")})})));
  // The name is kept in small letters, "A" as "a", and the token after it does no harm.
  EXPECT_EQ(facts(fact::sub_pos), "sub_pos(\"a\",0)");
}

TEST_F(Recording, AChapterStartedAgainBeginsAfresh) {
  run_text({chapter("Intro", is_a("JOHN", "teacher")), imperative(), end_chapter("Intro")});
  run_text({chapter("Intro", is_a("MARY", "doctor")), end_chapter("Intro")});
  // The first recording left two entries. Starting again must empty the chain and its key tree, or
  // old entries and keys would mix with the new.
  EXPECT_EQ(kind_of_entries("Intro"), "c");
  EXPECT_NE(chain_text("Intro").find("MARY"), std::string::npos);
  const BtSelector tree = extdb::bt_open(DbSelector::kb, "Intro_w");
  EXPECT_EQ(extdb::bt_key_count(DbSelector::kb, tree), 1);
  EXPECT_EQ(facts(fact::chapt_w), "");
}

TEST_F(Recording, TheRegisterOfChainsIsNoChapterAndNoCompiledChain) {
  // "chains" is the name of the register itself, so recording under it is refused in both forms
  // and no block is left open.
  run_text({chapter("chains", is_a("JOHN", "teacher")), mark("after")});
  run_text({comm1("block", {"compile to", "chains"}), mark("after")});
  EXPECT_EQ(log(), "no reaction | no reaction");
  EXPECT_EQ(facts(fact::block_flag1) + facts(fact::block_flag), "");
}

}  // namespace
}  // namespace lumden::scripts::testing
