// Cells, the undo trail, environments and the variable generator.
#include "engine_fixture.h"

namespace lumden::inference::testing {
namespace {

class LiveTerms : public Engine {};

// Aliasing makes x and y one variable, so binding y to 5 must show through x. The undo has to take
// back both steps, the value and the aliasing, or x and y would still be the same free cell. The
// cells of `five` were made after the mark and go back too, so `five` must not be used past the
// undo.
TEST_F(LiveTerms, BindingsAreUndoneNewestFirstAndCellsGivenBack) {
  Live x = fresh(), y = fresh();
  Mark m = mark();
  ASSERT_TRUE(unify(x, y));  // aliasing: one variable
  Live five = live(si(5));
  ASSERT_TRUE(unify(y, five));
  EXPECT_EQ(text(x), "i(5)");
  undo(m);
  EXPECT_TRUE(is_unbound(x));
  EXPECT_TRUE(is_unbound(y));
  EXPECT_NE(deref(x), deref(y));
  EXPECT_EQ(mark().cells, m.cells);
}

// The store's invariants are checked in the builds that check (debug and
// sanitizer): a cell bound twice, or an undo to a mark the store was
// already undone below, stops the program there and then.
TEST_F(LiveTerms, BreakingTheStoresInvariantsStopsACheckingBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "the invariants are not checked in this build";
#else
  // The threadsafe style runs the death test's child from a new start of the test program instead
  // of going on in a fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Live x = fresh();
  bind(x, c_int(1));
  EXPECT_DEATH(bind(x, c_int(2)), "unbound");
  Mark before = mark();
  // This puts `after` above `before`. Once the store is undone to `before`, `after` counts more
  // cells than the store holds, which is the condition the second death checks.
  live(si(5));
  Mark after = mark();
  undo(before);
  EXPECT_DEATH(undo(after), "m.cells <= s.cells.size()");
#endif
}

// X could take 2, but 1 against 3 fails. Both the printed free name and the `1` show that a failed
// unify gives back whatever it bound on the way.
TEST_F(LiveTerms, AFailedUnificationBindsNothing) {
  Live a = live(sc("f", {sv("X"), si(1)}));
  Live b = live(sc("f", {si(2), si(3)}));
  EXPECT_FALSE(unify(a, b));
  EXPECT_EQ(text(a), "c(\"f\",[v(\"@1\"),i(1)])");
}

TEST_F(LiveTerms, UnificationHasNoOccursCheckAndACyclicTermIsADepthError) {
  Live x = fresh();
  Live f = make(Alt::e, {c_ref(x)});
  // With no occurs check this binding succeeds and makes x contain itself, so a walk over it ends
  // only at the depth bound.
  ASSERT_TRUE(unify(x, f));  // x = e(x)
  EXPECT_EQ(run_error([&] { unify_term1(x, new_env()); }), err::kTermDepth);
  Live y = fresh();
  ASSERT_TRUE(unify(y, make(Alt::e, {c_ref(y)})));
  EXPECT_EQ(run_error([&] { unify(x, y); }), err::kTermDepth);
  // The depth errors broke off walks partway down; the count must still be back at 0 for the walks
  // that follow.
  EXPECT_EQ(store().depth, 0);
}

TEST_F(LiveTerms, AMillionDeepTermIsARunErrorNotACrash) {
  Live inner = live(si(1));
  for (int k = 0; k < 1000000; ++k) inner = make(Alt::e, {c_ref(inner)});
  EXPECT_EQ(run_error([&] { unify_term1(inner, new_env()); }), err::kTermDepth);
  Live other = fresh();
  EXPECT_TRUE(unify(other, inner));  // binding needs no walk
  // A second chain with no cell shared with `inner`, so unify has to descend both level by level
  // and meets the bound.
  Live copy = live(si(1));
  for (int k = 0; k < 1000000; ++k) copy = make(Alt::e, {c_ref(copy)});
  EXPECT_EQ(run_error([&] { unify(inner, copy); }), err::kTermDepth);
}

// ---- environments ----

TEST_F(LiveTerms, LookupByNameAppendsOnceAndNamesAreCaseSensitive) {
  Live env = new_env();
  // A binding refers to the text of its name, which therefore has to outlive it; own_string
  // supplies such a text.
  const std::string& X = *own_string("X");
  const std::string& x = *own_string("x");
  Live a = *emember_by_name(X, env);
  EXPECT_EQ(*emember_by_name(X, env), a);
  Live b = *emember_by_name(x, env);
  EXPECT_NE(deref(a), deref(b));
  int n = 0;
  emember2(env, [&](Live) { return ++n, kNext; });
  EXPECT_EQ(n, 2);
}

TEST_F(LiveTerms, FindOrAddCompletesAFreeBindingOrAppendsASecond) {
  Live env = new_env();
  const std::string& N = *own_string("N");
  Live v = *emember_by_name(N, env);
  ASSERT_TRUE(emember_add(binding("N", live(si(5))), env));
  EXPECT_EQ(text(v), "i(5)");  // completed, nothing appended

  // N is already 6 here, so N = 5 cannot unify with it and goes in as a second binding. Compare
  // the case above, where N was still free and took the 5.
  Live env2 = emember1(binding("N", live(si(6))));
  ASSERT_TRUE(emember1(binding("N", live(si(5))), env2));  // appended after
  EXPECT_EQ(text(*emember_by_name(N, env2)), "i(6)");  // the older one wins
  std::vector<std::string> values;
  emember2(env2, [&](Live b) { return values.push_back(text(slot(deref(b), 1))), kNext; });
  EXPECT_EQ(values, (std::vector<std::string>{"i(6)", "i(5)"}));
}

TEST_F(LiveTerms, BacktrackingPastAnAppendRemovesIt) {
  Live env = new_env();
  const std::string& A = *own_string("A");
  const std::string& B = *own_string("B");
  emember_by_name(A, env);
  Mark m = mark();
  // Adding B binds the open end of the environment's list. As this happens after the mark, undo
  // opens the end again and leaves A alone.
  emember_by_name(B, env);
  undo(m);
  int n = 0;
  emember2(env, [&](Live) { return ++n, kNext; });
  EXPECT_EQ(n, 1);
}

TEST_F(LiveTerms, Emember2YieldsOldestFirstAndClosesTheEnvironment) {
  Live env = new_env();
  for (const char* name : {"A", "B", "C"}) emember_by_name(*own_string(name), env);
  std::vector<std::string> names;
  emember2(env, [&](Live b) { return names.push_back(vid_str(slot(deref(b), 0))), kNext; });
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  // The walk ran to the end and closed the list there, so a name not yet in it can no longer be
  // appended.
  EXPECT_FALSE(emember_by_name(*own_string("D"), env));  // closed now

  // An open environment with no bindings still yields once, with an unbound element, while a
  // closed one yields nothing.
  Live empty = new_env();
  int n = 0;
  emember2(empty, [&](Live b) {
    EXPECT_TRUE(is_unbound(b));
    ++n;
    return kNext;
  });
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(emember2(closed_env(), [&](Live) { return kStop; }));
  EXPECT_FALSE(emember_first(closed_env()));
}

TEST_F(LiveTerms, LookupByTermGivesTheNameOrAppendsAnUnnamedBinding) {
  Live env = new_env();
  Live five = live(si(5));
  ASSERT_TRUE(emember_add(binding("F", five), env));
  // This 5 is another cell than `five`: the lookup matches the value and gives its name F. The 6
  // below matches nothing, so a binding is appended whose name is still free.
  Live name = *emember_by_term(live(si(5)), env);
  EXPECT_EQ(refstr_str(name), "F");
  Live other = *emember_by_term(live(si(6)), env);
  EXPECT_TRUE(is_unbound(other));
}

TEST_F(LiveTerms, EeqComparesFreeVariablesByIdentity) {
  Live x = fresh(), y = fresh();
  EXPECT_TRUE(eeq(x, x));
  EXPECT_FALSE(eeq(x, y));
  EXPECT_TRUE(is_unbound(x));
  EXPECT_TRUE(is_unbound(y));
  EXPECT_FALSE(eeq(x, live(si(1))));
  auto np = [](Live v) { return make(Alt::c, {c_str(own_string("np")), c_ref(live_list({v}))}); };
  EXPECT_TRUE(eeq(np(x), np(x)));
  // Different free variables make the lists unequal, and the comparison must leave them unbound;
  // the Alt::f case below is the one that binds.
  EXPECT_FALSE(eeq(np(x), np(y)));
  EXPECT_TRUE(is_unbound(y));
  // Inside f the two are unified: afterwards they are one variable.
  Live one = live(si(1));
  EXPECT_TRUE(eeq(make(Alt::f, {c_ref(x), c_ref(one)}), make(Alt::f, {c_ref(y), c_ref(one)})));
  EXPECT_EQ(deref(x), deref(y));
  Live z = fresh();
  EXPECT_FALSE(eeqterml(live_list({z}), live_list({z, fresh()})));
}

// ---- the variable generator ----

TEST_F(LiveTerms, FreshNamesFollowTheCounterAndSkipNamesInUse) {
  Live a = fresh(), b = fresh();
  Live env = new_env();
  reset_vargenerator();
  // The environment records each name as it is given, so the second `a` finds "@1" again and the
  // counter stops at 2.
  Live goal = live_list({a, b, a});
  EXPECT_EQ(textl(goal, env), "[v(\"@1\"),v(\"@2\"),v(\"@1\")]");
  EXPECT_EQ(current_var(), 2);

  reset_vargenerator();
  Live env2 = new_env();
  emember_by_name(*own_string("@1"), env2);
  // The counter goes to 1, finds "@1" taken in env2 and moves on to 2. The next call goes straight
  // to 3.
  EXPECT_EQ(*createvar(fresh(), env2), "@2");
  EXPECT_EQ(current_var(), 2);
  EXPECT_EQ(*createvar(fresh(), env2), "@3");
}

TEST_F(LiveTerms, AVariableTheEnvironmentNamesKeepsItsName) {
  Live env = new_env();
  Live x = *emember_by_name(*own_string("X"), env);
  reset_vargenerator();
  // The variable is found in the environment by identity, so no name is made and the counter stays
  // at 0.
  EXPECT_EQ(*createvar(x, env), "X");
  EXPECT_EQ(current_var(), 0);
}

TEST_F(LiveTerms, AClosedEnvironmentCannotNameAndTheCounterStays) {
  reset_vargenerator();
  // A new name must be appended to the environment, which a closed one refuses. The failed try
  // uses up no number, so the next name is still "@1".
  EXPECT_FALSE(createvar(fresh(), closed_env()));
  EXPECT_EQ(current_var(), 0);
  EXPECT_EQ(*createvar(fresh(), new_env()), "@1");
}

TEST_F(LiveTerms, TheFirstNameOfAFreshProgramIsAt1AndBacktrackingKeepsTheCounter) {
  Mark m = mark();
  EXPECT_EQ(*createvar(fresh(), new_env()), "@1");
  // Undo frees the cells but does not turn the counter back, so even a new environment gets "@2".
  undo(m);
  EXPECT_EQ(*createvar(fresh(), new_env()), "@2");
}

TEST_F(LiveTerms, ABindingWithAnUnboundNameStopsTheIdentityLookup) {
  Live env = new_env();
  // Cell() leaves the name unbound while the value is 1. The lookup reports such a binding as a
  // run error instead of passing over it.
  ASSERT_TRUE(emember_add(make(Alt::be, {Cell(), c_ref(live(si(1)))}), env));
  EXPECT_EQ(run_error([&] { lookup_termid(fresh(), env); }), err::kFreeValue);
}

}  // namespace
}  // namespace lumden::inference::testing
