#include <string>
#include <vector>

#include "inference/bodies.h"
#include "inference/forget.h"
#include "kb/chains.h"
#include "kb/kb_file.h"
#include "kb/retrieval.h"
#include "prove_fixture.h"
#include "terms/accessors.h"

namespace lumden::inference::testing {
namespace {

class Forget : public ProofTest {
 protected:
  // The heads of every stored clause, as their subject and verb words.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const std::string& chain : extdb::chain_names(DbSelector::kb)) {
      if (chain == kb::kChainsChain) continue;
      kb::clause(chain, [&](const Term& head, const Term& body, Ref) {
        auto s = terms::from_generic::sent_list(head);
        std::string who = "?";
        if (s) terms::get_subjnoun(*s, [&](const Term& n) {
            who = n.is(alt::w, 4) ? n.arg(0).as_str() : "@";
            return kStop;
          });
        std::string verb = "?";
        if (s) terms::get_predp1(*s, [&](const Term& e) {
            if (auto v = terms::get_pred_(e)) verb = v->arg(0).as_str();
            return kStop;
          });
        out.push_back(chain + ":" + who + " " + verb + (rule_body(body) ? " (rule)" : ""));
        return kNext;
      });
    }
    return out;
  }
  static bool rule_body(const Term& body) { return !(body.is(alt::a, 1) && body.arg(0).as_str() == "true"); }
  // Pairs left in the word trees.
  std::int64_t index_keys() {
    std::int64_t n = 0;
    for (const char* tree : {kb::kPreds, kb::kSubjs, kb::kObjs, kb::kRefs, kb::kChainsTree})
      if (auto bt = kb::ind_name(tree)) n += extdb::bt_key_count(DbSelector::kb, *bt);
    return n;
  }
  Term runs(const std::string& who) { return generic(sentence(who, "runs", "run")); }
  void store_people() {
    store(fact(runs("John")));
    store(fact(runs("Mary")));
    store(fact(generic(sentence("John", "swims", "swim"))));
    store(rule(runs("Paul"), body_of(sentence("Paul", "swims", "swim"))));
  }
};

TEST_F(Forget, AStatementPatternDeletesEveryMatchingStatementAndItsKeys) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    reopen(indexed);
    EXPECT_EQ(del_kb(runs("?X"), sa("true")), 0);  // nothing stored yet
    store_people();
    const std::int64_t keys = index_keys();
    EXPECT_EQ(del_kb(runs("?X"), sa("true")), 2);
    EXPECT_EQ(get_del_cntr(), 2);
    // The rule's head matches too, but its body is no a("true").
    EXPECT_EQ(stored(), (std::vector<std::string>{"general:John swims", "general:Paul runs (rule)"}));
    if (indexed) {
      EXPECT_LT(index_keys(), keys);
      // What is left is found through the index as before, the rest is gone.
      EXPECT_EQ(proofs(sc(",", {runs("?X"), sa("true")})).size(), 0u);
      EXPECT_EQ(proofs(sc(",", {generic(sentence("?X", "swims", "swim")), sa("true")})).size(), 1u);
    }
    EXPECT_EQ(del_kb(runs("Mary"), sa("true")), 0);  // forgotten already
  }
}

TEST_F(Forget, AnEntryWithoutIndexKeysIsDeletedWithIndexingOff) {
  // Stored while Indexing was off: no key in the "chains" tree names its chain.
  reopen(true);
  indexing(false);
  store(fact(runs("John")), "work");
  kb::insert_kb(0, "general", fact(runs("Mary")));
  EXPECT_EQ(ref_chain(DbSelector::kb, *extdb::chain_first(DbSelector::kb, "work")), "work");
  EXPECT_EQ(del_kb(runs("?X"), sa("true")), 2);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(ref_chain(DbSelector::kb, 999999), std::nullopt);
}

TEST_F(Forget, ARuleIsForgottenByItsHeadAndBody) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    reopen(indexed);
    // "X wins if X runs": the variable of the head is the body's.
    const Term wins = generic(sentence("?X", "wins", "win"));
    store(rule(wins, body_of(sentence("?X", "runs", "run"))));
    store(rule(wins, body_of(sentence("?X", "swims", "swim"))));
    store(fact(generic(sentence("John", "wins", "win"))));
    EXPECT_EQ(del_kb(wins, body_of(sentence("?X", "swims", "swim"))), 1);
    // The pattern is unified, not compared: "John wins if Mary runs" meets
    // no rule, "X wins if John runs" would meet "X wins if X runs".
    EXPECT_EQ(del_kb(generic(sentence("John", "wins", "win")), body_of(sentence("Mary", "runs", "run"))), 0);
    EXPECT_EQ(stored(), (std::vector<std::string>{"general:@ wins (rule)", "general:John wins"}));
    EXPECT_EQ(del_kb(wins, body_of(sentence("?Y", "runs", "run"))), 1);
  }
}

TEST_F(Forget, DeletingDuringAProofPassesTheEntryOver) {
  store(fact(runs("John")));
  store(fact(runs("Mary")));
  std::vector<std::string> seen;
  unify_body1(sc(",", {runs("?X"), sa("true")}), new_env(), [&](const Term& b) {
    seen.push_back(term_text(b).find("John") != std::string::npos ? "John" : "Mary");
    if (seen.size() == 1) {
      EXPECT_EQ(del_kb(runs("Mary"), sa("true")), 1);
    }
    return kNext;
  });
  EXPECT_EQ(seen, std::vector<std::string>{"John"});
}

TEST_F(Forget, RulesOfAChainGoAfterTheUsersOk) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    reopen(indexed);
    store_people();
    store(rule(runs("Ann"), body_of(sentence("Ann", "swims", "swim"))));
    store(rule(runs("Bob"), body_of(sentence("Bob", "swims", "swim"))), "work");
    kb::insert_kb1(1, "general", sentence("Ann", "swims", "swim"));
    ui_.forget();
    ui_.answer("Cancel");
    EXPECT_EQ(del_rules1("general"), "0 rules deleted.");
    ui_.answer("OK");
    EXPECT_EQ(del_rules1("general"), "2 rules deleted.");
    ASSERT_EQ(ui_.events().size(), 2u);
    EXPECT_EQ(ui_.events()[1].kind, "buttons");
    EXPECT_EQ(ui_.events()[1].title, "Warning");
    EXPECT_EQ(ui_.events()[1].text, "Erase all rules from chain \"general\"?");
    EXPECT_EQ(stored(), (std::vector<std::string>{"general:John runs", "general:Mary runs", "general:John swims",
                                                  "work:Bob runs (rule)"}));
    // The s entry of the chain stays as well.
    int s_entries = 0;
    extdb::chain_terms(DbSelector::kb, "general", kb::kbterm_type(), [&](const Term& e, Ref) {
      s_entries += e.is(alt::s, 1);
      return kNext;
    });
    EXPECT_EQ(s_entries, 1);
  }
}

TEST_F(Forget, TheChainOfRulesIsTheNounAfterFrom) {
  store(rule(runs("Bob"), body_of(sentence("Bob", "swims", "swim"))), "work");
  store(rule(runs("Ann"), body_of(sentence("Ann", "swims", "swim"))));
  auto forget_rules = [](Term indirobj) {
    Term vp = t::f(alt::vp, {word("forget", "forget", alt::v, 1), t::f(alt::d, {np(word("rules", "rule", alt::n, 2))}), t::f(alt::n),
                          std::move(indirobj), t::f(alt::n)});
    return t::f(alt::s, {t::f(alt::n), t::f(alt::p, {t::f(alt::vp, {one(vp)})}), t::f(alt::s, {t::s("i")})});
  };
  auto from = [](const Term& noun) { return t::f(alt::i, {one(t::f(alt::p, {t::s("from"), np(noun)}))}); };
  ui_.answer("OK");
  EXPECT_EQ(del_rules(forget_rules(from(word("work", "work", alt::n, 1)))), "1 rules deleted.");
  EXPECT_EQ(ui_.events().back().text, "Erase all rules from chain \"work\"?");
  ui_.answer("OK");
  EXPECT_EQ(del_rules(forget_rules(from(t::f(alt::i, {t::i(3)})))), "1 rules deleted.");  // a number names no chain
  EXPECT_EQ(ui_.events().back().text, "Erase all rules from chain \"general\"?");
  EXPECT_TRUE(stored().empty());
}

TEST_F(Forget, AChainGoesWithItsEntriesAndKeys) {
  reopen(true);
  store(fact(runs("John")), "work");
  store(fact(runs("Mary")), "general");
  kb::insert_kb1(0, "pr_sp_plan", sentence("Ann", "runs", "run"));  // a conclusion: no index keys
  const std::int64_t keys = index_keys();
  del_chain("work");
  EXPECT_LT(index_keys(), keys);
  del_chain("pr_sp_plan");
  del_chain("never_written");
  const auto names = extdb::chain_names(DbSelector::kb);
  EXPECT_EQ(std::count(names.begin(), names.end(), "work"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "pr_sp_plan"), 0);
  EXPECT_EQ(stored(), std::vector<std::string>{"general:Mary runs"});
  EXPECT_EQ(proofs(sc(",", {runs("?X"), sa("true")})).size(), 1u);
}

TEST_F(Forget, ChapterTreesAreClosedAndDeleted) {
  const BtSelector bt = extdb::bt_create(DbSelector::kb, "intro_w", 30, 4);
  extdb::bt_create(DbSelector::kb, "other_w", 30, 4);
  dialogue_state().add(fact::chapt_w, {t::s("intro_w"), t::i(static_cast<int>(bt.id))});
  close_bt("other_w");  // recorded by no chapter: nothing to close
  del_bt("intro_w");
  EXPECT_FALSE(dialogue_state().exists(fact::chapt_w));
  EXPECT_EQ(run_error([&] { extdb::key_first(DbSelector::kb, bt); }), err::kBadTree);
  del_bt("other_w");  // not open, but in the database
  del_bt("nowhere_w");
  del_bt(kb::kPreds);  // the knowledge base's own trees are no chapter's
  const auto trees = extdb::bt_names(DbSelector::kb);
  EXPECT_EQ(std::count(trees.begin(), trees.end(), "intro_w"), 0);
  EXPECT_EQ(std::count(trees.begin(), trees.end(), "other_w"), 0);
  EXPECT_EQ(std::count(trees.begin(), trees.end(), kb::kPreds), 1);

  const BtSelector again = extdb::bt_create(DbSelector::kb, "intro_w", 30, 4);
  dialogue_state().add(fact::chapt_w, {t::s("intro_w"), t::i(static_cast<int>(again.id))});
  close_bt("intro_w");
  EXPECT_FALSE(dialogue_state().exists(fact::chapt_w));
  EXPECT_EQ(run_error([&] { extdb::key_first(DbSelector::kb, again); }), err::kBadTree);
  const auto kept = extdb::bt_names(DbSelector::kb);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "intro_w"), 1);
}

// ---- the structural matching of bodies ----

using Bodies = Engine;

TEST_F(Bodies, LiveBodiesFromStoredOnes) {
  Live env = new_env();
  EXPECT_EQ(text(*unify_bodies(sa("true"), env)), "a(\"true\")");
  const Term goal = sc("s", {si(1), sv("X")});
  Live body = *unify_bodies(sc(",", {goal, sa("true")}), env);
  EXPECT_EQ(text(body, env), "c(\",\",[c(\"s\",[i(1),v(\"X\")]),a(\"true\")])");
  // A "," of three is one goal; a variable goal twice is one cell, and the
  // head's when the head was made live first in the same environment.
  EXPECT_EQ(text(*unify_bodies(sc(",", {si(1), si(2), si(3)}), env)), "c(\",\",[i(1),i(2),i(3)])");
  Live env2 = new_env();
  Live head = live(sc("h", {sv("G")}), env2);
  Live b2 = *unify_bodies(sc(",", {sv("G"), sc(",", {sv("G"), sa("true")})}), env2);
  Live g1 = slot(deref(slot(deref(b2), 1)), 0);
  EXPECT_TRUE(same(deref(g1), deref(slot(deref(slot(deref(head), 1)), 0))));
  EXPECT_FALSE(unify_bodies(sc(",", {t::f(alt::l, {sa("x")}), sa("true")}), env2).has_value());
}

TEST_F(Bodies, MatchingTwoBodies) {
  const Term stored = sc(",", {sc("s", {sv("X"), si(2)}), sc(",", {sv("G"), sa("true")})});
  Live env = new_env();
  Live own = *unify_bodies(stored, env);
  Mark m = mark();
  EXPECT_TRUE(unify_bodies(own, stored, env));
  undo(m);
  // Another goal name fails, whatever the arguments.
  EXPECT_FALSE(unify_bodies(*unify_bodies(sc(",", {sc("t", {sv("X"), si(2)}), sc(",", {sv("G"), sa("true")})}), new_env()),
                            stored, new_env()));
  // An unbound live body takes the stored shape.
  Live free_body = fresh();
  EXPECT_TRUE(unify_bodies(free_body, stored, new_env()));
  EXPECT_EQ(text(free_body), "c(\",\",[c(\"s\",[v(\"@1\"),i(2)]),c(\",\",[v(\"@2\"),a(\"true\")])])");
  // A stored variable goal always matches: a second binding of the name
  // when the first does not unify.
  Live env3 = new_env();
  static const std::string g = "G";  // a binding's name outlives it
  emember_by_name(g, env3);
  auto bindings = [](Live e) {
    int n = 0;
    for (Live p = deref(e); is_struct(p, Alt::cons); p = deref(slot(p, 1))) ++n;
    return n;
  };
  EXPECT_TRUE(unify_bodies(live(si(7)), sv("G"), env3));
  EXPECT_EQ(bindings(env3), 1);  // the fresh first binding took the value
  EXPECT_TRUE(unify_bodies(live(si(8)), sv("G"), env3));
  EXPECT_EQ(bindings(env3), 2);
  EXPECT_EQ(text(*emember_by_name(g, env3)), "i(7)");
  EXPECT_FALSE(unify_bodies(live(si(1)), sa("true"), new_env()));
}

}  // namespace
}  // namespace lumden::inference::testing
