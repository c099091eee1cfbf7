// Candidate retrieval through the word index and the plain chain scans,
// work chains and the undo stack of problem solving.
#include <string>
#include <vector>

#include "kb/chains.h"
#include "kb/index.h"
#include "kb/kb_file.h"
#include "kb/retrieval.h"
#include "kb/store.h"
#include "kb_fixture.h"
#include "runtime/term_text.h"

namespace lumden::kbtest {
namespace {

using Lines = std::vector<std::string>;

std::string head_text(const Term& sent) { return term_text(clause_of(sent).arg(0)); }

// "ref: head" of each stored statement.
std::string line(Ref r, const Term& sent) { return ref_text(r) + ": " + head_text(sent); }

Term variable_verb_goal() { return statement(t::f(alt::n), pred({vp(t::f(alt::f, {t::s("V")}))})); }

TEST_F(KbTest, AVerbWithoutEntriesGivesNoCandidates) {
  store(simple("john", "like", "mary"));
  EXPECT_TRUE(candidates(simple("john", "hate")).empty());
}

TEST_F(KbTest, AVariableVerbWithoutSubjectWalksEverySubject) {
  const Term two = statement(subj({noun("bob"), noun("ann")}), pred({vp(verb("run"))}));
  const Term none = statement(t::f(alt::n), pred({vp(verb("rain"))}));
  const Ref r1 = store(simple("carl", "see"));
  const Ref r2 = store(two);
  store(none);  // no subject noun: never found this way
  EXPECT_EQ(candidates(variable_verb_goal()), (Lines{line(r2, two), line(r2, two), line(r1, simple("carl", "see"))}));
}

TEST_F(KbTest, TwoVerbsMeetTheOpenEntriesTwice) {
  const Term open = statement(subj({noun("ann")}), t::f(alt::f, {t::s("P")}));
  const Ref ro = store(open);
  const Ref rs = store(simple("ann", "see"));
  const Ref rr = store(simple("ann", "run"));
  const Term goal = statement(subj({noun("ann")}), pred({vp(verb("sees", "see")), vp(verb("runs", "run"))}));
  EXPECT_EQ(candidates(goal), (Lines{line(rs, simple("ann", "see")), line(ro, open), line(rr, simple("ann", "run")),
                                     line(ro, open)}));
}

TEST_F(KbTest, VerbCandidatesAreConfirmedBySubjectAndObject) {
  const Ref r1 = store(simple("john", "like", "mary"));
  store(simple("ann", "like", "bob"));
  const Ref r3 = store(simple("mary", "like", "john"));  // john as object: any role counts
  EXPECT_EQ(candidates(simple("john", "like")), (Lines{line(r1, simple("john", "like", "mary")),
                                                     line(r3, simple("mary", "like", "john"))}));
  EXPECT_EQ(candidates(simple("john", "like", "mary")),
            (Lines{line(r1, simple("john", "like", "mary")), line(r3, simple("mary", "like", "john"))}));
  EXPECT_TRUE(candidates(simple("john", "like", "bob")).empty());
}

TEST_F(KbTest, AKnowledgeBaseOpenedAfterAnotherGetsItsOwnCandidates) {
  // Two bases, each reopened untouched, stand in the same state of their
  // trees and chains: what was worked out of the first one's index and
  // entries must not answer for the second one's, whose statements are in
  // other places. Many statements share the verb, so that its long list
  // is read whole and kept as well.
  const Term wanted = simple("john", "like", "mary");
  auto make = [&](const std::string& name, int before) {
    kb::close_kb();
    kb::open_kb(DbSelector::kb, file(name), Place::in_file);
    for (int k = 0; k < before; ++k) store(simple("s" + std::to_string(k), "like", "o" + std::to_string(k)));
    const Ref r = store(wanted);
    for (int k = 0; k < 150; ++k) store(simple("t" + std::to_string(k), "like", "p" + std::to_string(k)));
    return r;
  };
  const Ref in_a = make("a.kbo", 0), in_b = make("b.kbo", 1);
  for (const auto& [name, r] : {std::pair{"a.kbo", in_a}, std::pair{"b.kbo", in_b}, std::pair{"a.kbo", in_a}}) {
    kb::close_kb();
    kb::open_kb(DbSelector::kb, file(name), Place::in_file);
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_EQ(candidates(simple("john", "like")), (Lines{line(r, wanted)})) << name << ask;
      EXPECT_EQ(candidates(simple("", "like", "mary")), (Lines{line(r, wanted)})) << name << ask;
    }
  }
}

TEST_F(KbTest, ALongKeyListMeetsTheFewEntriesOfAWordInItsOwnOrder) {
  // 150 statements share the verb; four hold "x", three as object, one as
  // subject: the verb's list is not walked but asked for those four.
  Lines want;
  for (int k = 0; k < 150; ++k) {
    const bool object = k == 10 || k == 75 || k == 140, subject = k == 120;
    const Term sent = simple(subject ? "x" : "s" + std::to_string(k), "see", object ? "x" : "o" + std::to_string(k));
    const Ref r = store(sent);
    if (object || subject) want.push_back(line(r, sent));
  }
  EXPECT_EQ(candidates(simple("", "see", "x")), want);
  EXPECT_EQ(candidates(simple("x", "see")), want);
  // Asked again and again, the verb's list is read whole and kept; a
  // statement stored since is met all the same.
  EXPECT_EQ(candidates(simple("", "see", "x")), want);
  const Term late = simple("s", "see", "x");
  want.push_back(line(store(late), late));
  for (int ask = 0; ask < 3; ++ask) EXPECT_EQ(candidates(simple("", "see", "x")), want) << ask;
}

TEST_F(KbTest, WithIndexingOffEveryChainButTheFutureOneIsScanned) {
  const Ref g = store(simple("ann", "see"), "general");
  const Ref w1 = store(simple("bob", "see"), "work1");
  const Ref w2 = store(simple("carl", "see"), "work2");
  kb::insert_kb1(0, "general", simple("dan", "see"));  // s entries are never candidates
  indexing(false);
  EXPECT_EQ(kb::get_work_chain("future"), "work2");
  const Lines before = {line(g, simple("ann", "see")), line(w1, simple("bob", "see"))};
  EXPECT_EQ(candidates(simple("zed", "hate")), before);  // the goal is not looked at
  ASSERT_TRUE(kb::swap_work_chains());
  EXPECT_EQ(candidates(simple("zed", "hate")), (Lines{line(g, simple("ann", "see")), line(w2, simple("carl", "see"))}));
  EXPECT_FALSE(kb::exclude_chain("chains"));
  EXPECT_TRUE(kb::exclude_chain("general"));
}

TEST_F(KbTest, StoringInsideARetrievalNeitherSkipsNorRepeats) {
  std::vector<Ref> stored;
  for (const char* s : {"ann", "bob", "carl", "dan"}) stored.push_back(store(simple(s, "see")));
  Lines seen;
  int n = 0;
  kb::ind_clause(simple("", "see"), [&](const Term&, const Term&, Ref r) {
    seen.push_back(ref_text(r));
    if (n++ == 1) {
      store(simple("eve", "hate"));                                // another key
      candidates(simple("", "see"));                               // a retrieval inside
      kb::delete_ind1(1, "general", simple("carl", "see"), stored[2]);  // the next candidate goes
    }
    return kNext;
  });
  EXPECT_EQ(seen, (Lines{ref_text(stored[0]), ref_text(stored[1]), ref_text(stored[3])}));
}

TEST_F(KbTest, DeletedEntriesAreNeverDelivered) {
  const Ref r = store(simple("ann", "see"));
  extdb::term_delete(DbSelector::kb, "general", r);  // its keys stay
  EXPECT_TRUE(candidates(simple("ann", "see")).empty());
}

TEST_F(KbTest, ARetrievalLeavesTheCursorsAsItFoundThem) {
  store(simple("ann", "see"));
  store(simple("bob", "run"));
  const auto preds = *kb::ind_name("preds");
  ASSERT_TRUE(extdb::key_search(DbSelector::kb, preds, "see"));
  int n = 0;
  kb::ind_clause(variable_verb_goal(), [&](const Term&, const Term&, Ref) { return ++n == 1 ? kStop : kNext; });
  EXPECT_EQ(extdb::key_current(DbSelector::kb, preds)->first, "see");
  EXPECT_FALSE(dialogue_state().exists(fact::curr_ptr_pres));
  EXPECT_FALSE(kb::restore_curr_ind_ptr());
}

TEST_F(KbTest, KeyScans) {
  const auto objs = *kb::ind_name("objs");
  for (Ref r : {5u, 6u, 7u}) extdb::key_insert(DbSelector::kb, objs, "x", r);
  extdb::key_insert(DbSelector::kb, objs, "y", 8);
  std::vector<Ref> refs;
  kb::key_search_dupl(DbSelector::kb, objs, "x", [&](Ref r) { return refs.push_back(r), kNext; });
  EXPECT_EQ(refs, (std::vector<Ref>{5, 6, 7}));
  EXPECT_FALSE(kb::key_search_dupl(DbSelector::kb, objs, "z", [&](Ref) { return kNext; }));
  const auto subjs = *kb::ind_name("subjs");
  EXPECT_FALSE(kb::all_keys(DbSelector::kb, subjs, [&](const std::string&, Ref) { return kNext; }));
}

TEST_F(KbTest, SectionsAndWorkChains) {
  EXPECT_EQ(kb::get_kb_sect(), "main");
  EXPECT_EQ(kb::get_work_chain("main"), "general");
  EXPECT_FALSE(dialogue_state().exists(fact::work_chain));
  EXPECT_EQ(kb::get_work_chain("present"), "work1");
  EXPECT_EQ(dialogue_state().count(fact::work_chain), 2u);
  EXPECT_EQ(kb::get_work_chain("future"), "work2");
  ASSERT_TRUE(kb::swap_work_chains());
  EXPECT_EQ(kb::get_work_chain("present"), "work2");
  EXPECT_EQ(kb::get_work_chain("future"), "work1");
  ASSERT_TRUE(kb::swap_work_chains());
  EXPECT_EQ(kb::get_work_chain("present"), "work1");
  dialogue_state().clear(fact::work_chain);
  dialogue_state().add(fact::work_chain, {t::s("misc"), t::s("rules")});
  EXPECT_FALSE(kb::swap_work_chains());
  dialogue_state().add(fact::probl_id0, {t::s("tower"), t::s("1")});
  EXPECT_EQ(kb::get_work_chain("future"), "pr_sp_tower");
  EXPECT_EQ(kb::get_work_chain("main"), "pr_sp_tower");
}

TEST_F(KbTest, UndoRemovesWhatAStepAdded) {
  dialogue_state().add(fact::probl_id, {t::s("tower"), t::s("1")});
  dialogue_state().add(fact::find_solu_flag);
  kb::insert_kb1(0, "tower", simple("a", "be"));
  kb::insert_kb1(0, "tower", simple("b", "be"));
  kb::put_bcktrck_ch_ptr();                     // level on a chain of two entries
  kb::insert_kb1(0, "tower", simple("c", "be"));  // what the step concludes
  kb::insert_kb1(0, "tower", simple("d", "be"));
  EXPECT_TRUE(kb::bcktrck_chain(DbSelector::kb, "tower"));
  int n = 0;
  extdb::chain_terms(DbSelector::kb, "tower", kb::kbterm_type(), [&](const Term&, Ref) { return ++n, kNext; });
  EXPECT_EQ(n, 2);  // the two entries from before the step stay
  EXPECT_FALSE(kb::bcktrck_chain(DbSelector::kb, "tower"));  // no level left

  // A level saved on an empty chain removes everything.
  kb::put_bcktrck_ch_ptr();
  kb::insert_kb1(0, "tower2", simple("e", "be"));
  dialogue_state().replace_all(t::f(fact::probl_id, {t::s("tower2"), t::s("2")}));
  EXPECT_TRUE(kb::bcktrck_chain(DbSelector::kb, "tower2"));
  EXPECT_FALSE(extdb::chain_first(DbSelector::kb, "tower2"));

  // A step that succeeded drops its level.
  kb::put_bcktrck_ch_ptr();
  kb::del_bcktrck_ch_ptr();
  EXPECT_FALSE(dialogue_state().exists(fact::bcktrck_ch_ptr1));
  EXPECT_FALSE(dialogue_state().exists(fact::bcktrck_ch_ptr));
}

TEST_F(KbTest, TheScanOfOneChain) {
  const Ref r = store(simple("ann", "see"), "c1");
  kb::insert_kb1(0, "c1", simple("bob", "see"));
  Lines seen;
  kb::clause("c1", [&](const Term&, const Term&, Ref ref) { return seen.push_back(line(ref, simple("ann", "see"))), kNext; });
  EXPECT_EQ(seen, (Lines{line(r, simple("ann", "see"))}));
  EXPECT_FALSE(kb::clause("no such chain", [&](const Term&, const Term&, Ref) { return kNext; }));
}

}  // namespace
}  // namespace lumden::kbtest
