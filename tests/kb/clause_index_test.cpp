// The clause index: the clauses a goal takes by head name and first-argument
// key are those the walk over every chain gives, in its order, whatever was
// stored, forgotten or taken back since the index was read.
#include <string>
#include <vector>

#include "kb/chains.h"
#include "kb/clause_index.h"
#include "kb/store.h"
#include "kb_fixture.h"
#include "runtime/term_text.h"

namespace lumden::kbtest {
namespace {

using Lines = std::vector<std::string>;

Term c(std::string_view name, Terms args) { return t::f(alt::c, {t::s(name), t::l(std::move(args))}); }
Term i(int k) { return t::f(alt::i, {t::i(k)}); }
Term a(std::string_view text) { return t::f(alt::a, {t::s(text)}); }
Term v(std::string_view name) { return t::f(alt::v, {t::s(name)}); }
Term fact(Term head) { return t::f(alt::c, {std::move(head), a("true")}); }

// What the index gives a goal, each clause as its head's text.
Lines indexed(std::string_view name, const kb::ArgKey& key, const std::vector<kb::ArgText>& texts = {}) {
  Lines out;
  auto list = kb::clauses_for(name, key, texts);
  for (std::size_t k = 0; k < list->size(); ++k)
    if (const kb::StoredClause* cl = list->at(k)) out.push_back(term_text(cl->head));
  return out;
}

// Whether the head's text shows a variable v("..."), or its argument shows
// the string.
bool shows(const Term& head, const kb::ArgText& text) {
  if (term_text(head).find("v(\"") != std::string::npos) return true;
  const Terms& args = head.arg(1).elements();
  return text.arg < args.size() && term_text(args[text.arg]).find("\"" + text.text + "\"") != std::string::npos;
}

// What the walk over every chain gives: the clauses of the name whose
// first argument has the key or none and that hold each text in its
// argument, or a variable.
Lines walked(std::string_view name, const kb::ArgKey& key, const std::vector<kb::ArgText>& texts = {}) {
  Lines out;
  kb::clause([&](const Term& head, const Term&, Ref) {
    if (!head.is(alt::c, 2) || head.arg(0).as_str() != name) return kNext;
    const Terms& args = head.arg(1).elements();
    const kb::ArgKey k = args.empty() ? kb::ArgKey{} : kb::stored_arg_key(args[0]);
    for (const kb::ArgText& text : texts)
      if (!shows(head, text)) return kNext;
    if (key.kind == kb::ArgKey::Kind::any || k.kind == kb::ArgKey::Kind::any || k == key)
      out.push_back(term_text(head));
    return kNext;
  });
  return out;
}

const std::vector<kb::ArgKey> kKeys = {kb::ArgKey{},           kb::ArgKey::integer(1), kb::ArgKey::integer(2),
                                       kb::ArgKey::integer(9), kb::ArgKey::atom("x"),  kb::ArgKey::compound("f")};

// The texts a goal may narrow by: none, one that some heads hold in one
// argument and others in another, one stored late, one that no head holds
// but a rule's with a variable.
const std::vector<std::vector<kb::ArgText>> kTexts = {{}, {{1, "one"}}, {{0, "one"}}, {{1, "late"}}, {{0, "absent"}}};

void expect_as_walked(const std::string& step) {
  for (const char* name : {"p", "q"})
    for (const kb::ArgKey& key : kKeys)
      for (const auto& texts : kTexts)
        EXPECT_EQ(indexed(name, key, texts), walked(name, key, texts))
            << step << ", " << name << (texts.empty() ? "" : ", " + texts[0].text);
}

TEST_F(KbTest, TheClauseIndexGivesWhatTheWalkGivesThroughEveryChange) {
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  Ref first = 0, second = 0, in_rules = 0;
  const std::vector<Step> steps = {
      {"stored", [&] {
         first = kb::insert_kb(0, "general", fact(c("p", {i(1), a("one")})));
         kb::insert_kb(0, "general", fact(c("p", {a("one"), a("two")})));
         second = kb::insert_kb(0, "general", fact(c("p", {i(2)})));
         in_rules = kb::insert_kb(0, "rules", t::f(alt::c, {c("p", {v("X")}), c("q", {v("X")})}));
         kb::insert_kb(0, "general", fact(c("p", {a("x")})));
         kb::insert_kb(0, "general", fact(c("p", {c("f", {i(1)})})));
         kb::insert_kb(0, "general", fact(c("q", {})));
       }},
      {"read once, then stored again", [&] {
         (void)indexed("p", {});
         (void)indexed("p", {}, {{1, "one"}});
         kb::insert_kb(0, "rules", fact(c("p", {i(1), a("late")})));
         kb::insert_kb(0, "general", fact(c("p", {i(2), a("later")})));
       }},
      {"forgotten", [&] {
         kb::forget_entry("general", first);
         kb::forget_entry("general", second);
         kb::forget_entry("rules", in_rules);
       }},
      {"the future work chain", [&] { kb::insert_kb(0, kb::get_work_chain("future"), fact(c("p", {i(1), a("future")}))); }},
      {"a step of problem solving taken back", [&] {
         dialogue_state().add(fact::probl_id, {t::s("problem"), t::s("1")});
         kb::insert_kb(0, "problem", fact(c("p", {i(2), a("kept")})));
         kb::put_bcktrck_ch_ptr();
         kb::insert_kb(0, "problem", fact(c("p", {i(9)})));
         (void)indexed("p", kb::ArgKey::integer(9));
         kb::bcktrck_chain(DbSelector::kb, "problem");
         dialogue_state().clear(fact::probl_id);
       }},
      {"a chain deleted", [&] { extdb::chain_delete(DbSelector::kb, "rules"); }},
  };
  for (const Step& s : steps) {
    s.run();
    expect_as_walked(s.what);
  }
  EXPECT_EQ(indexed("p", kb::ArgKey::integer(2)).size(), 2u);  // "later", "kept"
  EXPECT_TRUE(indexed("p", kb::ArgKey::integer(9)).empty());
}

TEST_F(KbTest, ClausesPastTheKeptOnesAreReadFromTheDatabase) {
  const int n = static_cast<int>(kb::kMaxKeptClauses) + 2;
  std::vector<Ref> refs;
  for (int k = 0; k < n; ++k) refs.push_back(kb::insert_kb(0, "general", fact(c("p", {i(k)}))));
  EXPECT_EQ(indexed("p", kb::ArgKey::integer(n - 1)), walked("p", kb::ArgKey::integer(n - 1)));
  EXPECT_EQ(indexed("p", kb::ArgKey::integer(n - 1)).size(), 1u);
  // By a text, the clauses past the kept ones are read to list theirs;
  // one forgotten there is no longer given.
  kb::insert_kb(0, "general", fact(c("p", {a("rare")})));
  const Ref rare = kb::insert_kb(0, "general", fact(c("p", {a("rare"), i(2)})));
  EXPECT_EQ(indexed("p", {}, {{0, "rare"}}), walked("p", {}, {{0, "rare"}}));
  kb::forget_entry("general", rare);
  EXPECT_EQ(indexed("p", {}, {{0, "rare"}}), Lines{term_text(c("p", {a("rare")}))});
  // Deleted behind the index's back: the entry is passed over.
  auto list = kb::clauses_for("p", kb::ArgKey::integer(n - 2));
  extdb::term_delete(DbSelector::kb, "general", refs[n - 2]);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->at(0), nullptr);
  EXPECT_TRUE(indexed("p", kb::ArgKey::integer(n - 2)).empty());
}

// Large statements are kept decoded only up to a number of nodes in all;
// the rest are read from the database as they are taken (an entry deleted
// behind the index's back is then passed over, where a kept one is not).
TEST_F(KbTest, LargeClausesPastTheKeptNodesAreReadFromTheDatabase) {
  const Terms big(kb::kMaxKeptNodes / 8, a("x"));  // a quarter of the nodes a clause
  std::vector<Ref> refs;
  for (int k = 0; k < 6; ++k) refs.push_back(kb::insert_kb(0, "general", fact(c("p", {i(k), c("big", big)}))));
  auto list = kb::clauses_for("p", kb::ArgKey{});
  ASSERT_EQ(list->size(), 6u);
  for (Ref r : refs) extdb::term_delete(DbSelector::kb, "general", r);
  std::vector<bool> kept;
  for (std::size_t k = 0; k < list->size(); ++k) kept.push_back(list->at(k) != nullptr);
  EXPECT_EQ(kept, (std::vector<bool>{true, true, true, false, false, false}));
}

}  // namespace
}  // namespace lumden::kbtest

namespace lumden::kbtest {
namespace {

Term p(std::string_view word) { return t::f(alt::p, {t::l({t::s(word)})}); }

// The name test passes over a head only where it cannot match: each text
// must stand in its own argument (a one-word name also with a capital),
// and a head with a variable or a phrase-variable form anywhere may match
// any. Heads that share an argument term (as the statements the word index
// decodes share their phrases) are told apart by the argument's place.
TEST(ClauseIndexNameTest, PassesOverOnlyHeadsThatCannotMatch) {
  const Term kalon = c("np", {p("kalon")}), lomin = c("np", {p("lomin")});
  const Term likes = c("likes", {kalon, lomin});
  const Term liked = c("likes", {lomin, kalon});  // the same argument terms, swapped
  const Term open_subject = c("likes", {c("np", {v("X")}), lomin});
  const Term phrase_var = c("likes", {kalon, c("fnp", {t::f(alt::s, {t::s("Who")}), p("mira")})});
  const Term listed = c("likes", {kalon, t::l({t::s("ann"), t::s("tom")})});
  struct Case {
    const Term* head;
    std::vector<kb::ArgText> texts;
    bool may;
  };
  const Case cases[] = {
      {&likes, {{1, "Lomin"}}, true},
      {&likes, {{1, "lomin"}}, true},
      {&likes, {{0, "Lomin"}}, false},
      {&likes, {{2, "Lomin"}}, false},
      {&likes, {{0, "Kalon"}, {1, "Lomin"}}, true},
      {&likes, {{0, "Mira"}, {1, "Lomin"}}, false},
      {&liked, {{0, "Lomin"}}, true},
      {&liked, {{1, "Lomin"}}, false},
      {&open_subject, {{0, "Mira"}, {1, "Mira"}}, true},
      {&phrase_var, {{1, "Lomin"}}, true},
      {&listed, {{1, "tom"}}, true},
      {&listed, {{1, "Tom"}}, false},
      {&listed, {{0, "tom"}}, false},
  };
  for (int round = 0; round < 2; ++round)  // the second time from what was kept
    for (const Case& k : cases) {
      std::string texts;
      for (const kb::ArgText& x : k.texts) texts += " " + std::to_string(x.arg) + ":" + x.text;
      SCOPED_TRACE(std::to_string(round) + " " + term_text(*k.head) + texts);
      EXPECT_EQ(kb::may_match(*k.head, k.texts), k.may);
    }
}

}  // namespace
}  // namespace lumden::kbtest
