// Stored terms from live ones and live terms from stored ones.
#include <functional>

#include "engine_fixture.h"
#include "terms/shared_state.h"

namespace lumden::inference::testing {
namespace {

// unify_term1 works in both directions: a stored term gives a live one, a live term gives a stored
// one, and an empty result means there is no such form. The helpers turn results into text, so a
// mismatch can be read in the test's output.
class Conversions : public Engine {
 protected:
  // The stored form of the live form of a stored term, in a new environment.
  std::string round(const Term& stored) {
    // One environment serves both directions, so a variable entered by name on the way in is found
    // under that name on the way out.
    Live env = new_env();
    auto l = unify_term1(stored, env);
    if (!l) return "(no live form)";
    return text(*l, env);
  }
  // Lists the names in the order they were entered. The walk goes on while the callback returns
  // kNext, and reaching the end closes the environment, so call this after the last conversion
  // that may have to add a name.
  std::vector<std::string> env_names(Live env) {
    std::vector<std::string> names;
    emember2(env, [&](Live b) { return names.push_back(vid_str(slot(deref(b), 0))), kNext; });
    return names;
  }
};

// ---- live from stored ----

TEST_F(Conversions, EveryStoredAlternativeWithALiveTwinComesBackUnchanged) {
  // The integer 3 and the real 3.0 stand side by side, so a conversion that lost the kind of a
  // number would show as a changed text.
  const Term cases[] = {
      sc("np", {sa("n"), si(3), sr(3.0), ss("x"), t::f(alt::ch, {Term::chr('q')})}),
      sn(),
      sn1(),
      sml(0, {{"and", sa("x")}, {"", sa("y")}}),
      sw("went", "go", part(alt::v, {1, 258}), 2),
      sw("the", "the", t::f(alt::art, {t::s("def")}), 0),
      sw("and", "and", t::f(alt::c), 0),
      sw("odd", "odd", t::f(alt::unknown), 0),
      se(sc("+", {si(1), si(2)})),
      sle(sc("=", {si(1), si(1)})),
      sp({"smith", "john"}),
      sfun("beep", {}),
      t::f(alt::comm, {t::s("remember"), t::l({sa("x")})}),
      sno("not", sa("x")),
  };
  for (const Term& c : cases) EXPECT_EQ(round(c), term_text(c));
}

// A head that stores as itself is not made live and stored again at a
// clause's exit: what is taken for one must come back unchanged, and what
// holds a variable or what a mode refuses must not be taken.
TEST_F(Conversions, AListStoresAsItselfOnlyWhereBothModesGiveItBack) {
  // The lists marked false hold a named or anonymous variable, a compound read as a phrase
  // variable such as "fn" with a string first, or a form that a conversion refuses, such as a verb
  // whose form list holds something other than integers.
  const struct {
    Term list;
    bool itself;
  } cases[] = {
      {t::l({sc("np", {sa("n"), si(3), sr(2.5), ss("x"), t::f(alt::ch, {Term::chr('q')}), sn(), sn1()})}), true},
      {t::l({sml(0, {{"and", sp({"smith", "john"})}, {"", sw("went", "go", part(alt::v, {1, 258}), 2)}})}), true},
      {t::l({sw("the", "the", t::f(alt::art, {t::s("def")}), 0), se(sc("+", {si(1), si(2)})), sno("not", sa("x"))}),
       true},
      {t::l({sfun("beep", {sa("y")}), sle(sc("=", {si(1), si(1)}))}), true},
      {t::l({}), true},
      {t::l({sc("np", {sa("n"), sv("A")})}), false},
      {t::l({sv("_")}), false},
      {t::l({sc("fn", {ss("X"), sa("n")})}), false},
      {t::l({sw("x", "x", t::f(alt::pt), 0)}), false},
      {t::l({sw("x", "x", t::f(alt::v, {t::l({sa("one")})}), 0)}), false},
      {t::l({t::f(alt::l, {sa("x"), sa("y")})}), false},
      {t::l({sml(1, {})}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::stores_as_itself(c.list), c.itself) << term_text(c.list);
    // A list that is not taken needs no round trip: it may have no live form at all, or come back
    // with other variables.
    if (!c.itself) continue;
    // Two separate environments are enough, since a list that stores as itself holds no variable
    // whose name would have to be carried across.
    auto live = unify_terml1(c.list, new_env());
    ASSERT_TRUE(live) << term_text(c.list);
    auto back = unify_terml1(*live, new_env());
    ASSERT_TRUE(back) << term_text(c.list);
    EXPECT_EQ(term_text(*back), term_text(c.list));
  }
}

TEST_F(Conversions, ThreeStoredAlternativesHaveNoLiveForm) {
  // Phrase lists and words do have live forms elsewhere; here the flag 1 without an element and
  // the part pt make them fail.
  for (const Term& c : {t::f(alt::l, {sa("x"), sa("y")}), spred("p", {}), t::f(alt::sck, {t::i(3)}),
                        sml(1, {}), sw("x", "x", t::f(alt::pt), 0)})
    EXPECT_FALSE(unify_term1(c, new_env())) << term_text(c);
}

TEST_F(Conversions, VariablesShareOneCellAndAnonymousOnesNone) {
  Live env = new_env();
  // The two "_" get cells of their own and no entry in the environment, so the names are A and B,
  // in the order first met.
  Live l = live(sc("x", {sv("A"), sv("_"), sv("A"), sv("_"), sv("B")}), env);
  EXPECT_EQ(env_names(env), (std::vector<std::string>{"A", "B"}));
  Live args = slot(deref(l), 1);
  // Follows k tails of the argument list and returns the cell of that item. Each step is
  // dereferenced, so two results are equal only when both places lead to the same cell; equal
  // contents would not be enough.
  auto item = [&](int k) {
    Live p = args;
    for (int j = 0; j < k; ++j) p = slot(deref(p), 1);
    return deref(slot(deref(p), 0));
  };
  EXPECT_EQ(item(0), item(2));
  EXPECT_NE(item(1), item(3));
  EXPECT_NE(item(1), item(0));
}

TEST_F(Conversions, AClosedEnvironmentRefusesAFreeVariable) {
  // A closed environment has no room for the new name A. "_" needs no entry, which is why the last
  // conversion still succeeds.
  EXPECT_FALSE(unify_term1(sc("x", {sv("A")}), closed_env()));
  EXPECT_TRUE(unify_term1(sc("x", {sv("A")}), new_env()));
  EXPECT_TRUE(unify_term1(sc("x", {sv("_")}), closed_env()));
}

TEST_F(Conversions, PhraseVariableForms) {
  Live env = new_env();
  // The letter f before a phrase name, with a string as first argument, makes a phrase variable:
  // "x" names it and the rest is its content. The content is converted first, so A enters the
  // environment before x.
  Live l = live(sc("fnp1", {ss("x"), sv("A")}), env);
  EXPECT_TRUE(is_struct(l, Alt::f));
  EXPECT_EQ(env_names(env), (std::vector<std::string>{"A", "x"}));  // content first
  // With a lone variable as content the slot holds that free cell itself, not a compound "np1"
  // around it; the text of a free cell starts with "_".
  EXPECT_EQ(live_text(slot(deref(l), 1)).substr(0, 1), "_");

  struct Case {
    Term stored;
    std::string content;
  } cases[] = {
      {sc("fnp1", {ss("x"), sa("a"), sa("b")}), "c(\"np1\",[a(\"a\"),a(\"b\")])"},
      {sc("fsp", {ss("x"), sa("a")}), "c(\"sp\",[a(\"a\")])"},
      {sc("f", {ss("x")}), "c(\"\",[])"},
  };
  for (const Case& c : cases) {
    // Taking the f off the name gives the compound of the content: "fnp1" leaves "np1", "fsp"
    // leaves "sp" and "f" leaves an empty name with no arguments.
    Live e = new_env();
    Live f = live(c.stored, e);
    ASSERT_TRUE(is_struct(f, Alt::f)) << term_text(c.stored);
    EXPECT_EQ(text(slot(deref(f), 1), e), c.content);
    // The variable's slot and the entry x must be one cell, so that binding either binds both.
    EXPECT_EQ(deref(*emember_by_name(*own_string("x"), e)), deref(slot(deref(f), 0)));
  }
  // A first argument that is no string: a plain compound.
  EXPECT_EQ(round(sc("fun", {sfun("cut")})), term_text(sc("fun", {sfun("cut")})));
  // In a closed environment without the name: the plain compound.
  Live f = *unify_term1(sc("fsp", {ss("x"), sa("a")}), closed_env());
  EXPECT_TRUE(is_struct(f, Alt::c));
}

TEST_F(Conversions, ScriptVariablesComeBeforeTheEnvironment) {
  // The first argument is the block that owns the variable, "" being the top level. The same name
  // N gets 1 there and 2 in the block "blk".
  dialogue_state().add(fact::proc_var, {t::s(""), t::s("N"), si(1)});
  dialogue_state().add(fact::proc_var, {t::s("blk"), t::s("N"), si(2)});
  Live env = new_env();
  // N is bound to 9 in the environment as well, so a result of 1 or 2 proves that the script's
  // value was looked up first.
  Live n = *emember_by_name(*own_string("N"), env);
  ASSERT_TRUE(unify(n, live(si(9))));
  EXPECT_EQ(text(live(sv("N"), env)), "i(1)");  // the top level: no block runs
  dialogue_state().add(fact::block_flag, {t::s("blk")});
  EXPECT_EQ(text(live(sv("N"), env)), "i(2)");  // the running block first
  EXPECT_EQ(env_names(env), (std::vector<std::string>{"N"}));
  // A script value without a live form makes the conversion fail. It does not fall back to the
  // environment, where P could have become a free variable.
  dialogue_state().add(fact::proc_var, {t::s(""), t::s("P"), spred("p")});
  EXPECT_FALSE(unify_term1(sv("P"), new_env()));
}

TEST_F(Conversions, AScriptVariableWhoseValueNamesItselfIsADepthError) {
  // Converting X fetches its value, which holds X again, so the conversion would never end by
  // itself; the depth limit turns it into a run error.
  dialogue_state().add(fact::proc_var, {t::s(""), t::s("X"), sc("np", {sv("X")})});
  EXPECT_EQ(run_error([&] { unify_term1(sv("X"), new_env()); }), err::kTermDepth);
  // The depth count must be back at 0 after the error, or later conversions would start nearer to
  // the limit.
  EXPECT_EQ(store().depth, 0);
}

TEST_F(Conversions, APendingBreakStopsEvenAConstant) {
  // A constant needs no descent into arguments, so the break has to be tested on entry. The second
  // call checks the same for the way from live to stored.
  dialogue_state().add(fact::break_flag);
  EXPECT_EQ(run_error([&] { unify_term1(sn(), new_env()); }), err::kBreak);
  Live x = fresh();
  EXPECT_EQ(run_error([&] { unify_term1(x, new_env()); }), err::kBreak);
}

// ---- stored from live ----

TEST_F(Conversions, AFreeCellIsNamedThroughTheEnvironment) {
  // Generated names come from a shared counter; without the reset the first one need not be "@1".
  reset_vargenerator();
  Live env = new_env();
  Live x = fresh();
  EXPECT_EQ(text(x, env), "v(\"@1\")");
  EXPECT_EQ(deref(*emember_by_name(*own_string("@1"), env)), deref(x));
  Live y = fresh();
  Live z = fresh();
  // z and y become one cell and so share one name. x was already named "@1" by the first
  // conversion and keeps it, which leaves "@2" for the pair.
  ASSERT_TRUE(unify(z, y));
  Live c = make(Alt::c, {c_str(own_string("f")), c_ref(live_list({x, y, z}))});
  EXPECT_EQ(text(c, env), "c(\"f\",[v(\"@1\"),v(\"@2\"),v(\"@2\")])");
}

TEST_F(Conversions, AnOpenArgumentListIsClosed) {
  Live tail = fresh();
  Live args = make(Alt::cons, {c_ref(live(sa("a"))), c_ref(tail)});
  Live c = make(Alt::c, {c_str(own_string("f")), c_ref(args)});
  // Storing binds the open tail to the empty list, a lasting effect on the live term. The mark is
  // set after the term is built, so undo takes back that binding and leaves the term.
  Mark m = mark();
  EXPECT_EQ(text(c), "c(\"f\",[a(\"a\")])");
  EXPECT_TRUE(is_nil(tail));
  undo(m);
  EXPECT_TRUE(is_unbound(tail));
}

TEST_F(Conversions, PhraseVariablesBecomeTheirValues) {
  Live v = fresh();
  Live f = make(Alt::f, {c_ref(v), c_ref(live(sa("p")))});
  // A phrase variable without a value is stored as the anonymous "_", not under a generated name;
  // once bound, its value is stored in its place and the content is ignored.
  EXPECT_EQ(text(f), "v(\"_\")");
  ASSERT_TRUE(unify(v, live(si(3))));
  EXPECT_EQ(text(f), "i(3)");
  Live w = fresh();
  // The value is a pred, which has no stored form. The phrase variable then counts as one without
  // a value, and the conversion does not fail.
  ASSERT_TRUE(unify(w, make(Alt::pred, {c_str(own_string("p")), c_nil()})));
  EXPECT_EQ(text(make(Alt::f, {c_ref(w), c_ref(live(sa("p")))})), "v(\"_\")");
}

TEST_F(Conversions, PhraseListsAndTheirFailures) {
  EXPECT_EQ(text(live(sml(1, {{"or", sa("x")}}))), term_text(sml(1, {{"or", sa("x")}})));
  // A list slot holding the wrong kind of term is an ordinary failure, while a free one, in the
  // next line, is a run error.
  EXPECT_EQ(text(make(Alt::ml, {c_int(1), c_ref(live(ss("x")))})), "(none)");
  EXPECT_EQ(run_error([&] { unify_term1(make(Alt::ml, {c_int(1), Cell()}), new_env()); }), err::kFreeValue);
}

TEST_F(Conversions, FreeValuesAreErrorsAndFreeListEndsAreClosed) {
  // An empty Cell() is a free value. Free text or a free list element is an error, but a free list
  // end is taken as the end of the list.
  EXPECT_EQ(run_error([&] { unify_term1(make(Alt::s, {Cell()}), new_env()); }), err::kFreeValue);
  Live words = make(Alt::cons, {Cell(), c_nil()});
  EXPECT_EQ(run_error([&] { unify_term1(make(Alt::p, {c_ref(words)}), new_env()); }), err::kFreeValue);
  Live open_words = make(Alt::cons, {c_str(own_string("john")), Cell()});
  EXPECT_EQ(text(make(Alt::p, {c_ref(open_words)})), "p([\"john\"])");
  // A free part of speech becomes v with an empty list, in the live word too.
  Live w = make(Alt::w, {c_str(own_string("x")), c_str(own_string("x")), Cell(), c_int(0)});
  EXPECT_EQ(text(w), "w(\"x\",\"x\",v([]),0)");
  // Storing has bound the free part inside the live word, not just filled in a default in the
  // copy.
  EXPECT_TRUE(is_struct(slot(deref(w), 2), Alt::pv));
  // The form code is tested before the part of speech is made.
  Live w2 = make(Alt::w, {c_str(own_string("x")), c_str(own_string("x")), Cell(), Cell()});
  EXPECT_EQ(run_error([&] { unify_term1(w2, new_env()); }), err::kFreeValue);
  // The error over the free form code comes first, so the part of speech must still be unbound.
  EXPECT_TRUE(is_unbound(slot(deref(w2), 2)));
}

// The walk that only gives the effects of storing (what a goal and an exit
// keep of it) must give the very names, the same counter and the same
// outcome as making the stored form, for plain terms and for the others.
TEST_F(Conversions, StoringForItsEffectsNamesAsTheStoredFormDoes) {
  auto name = [](const char* n) { return c_str(own_string(n)); };
  struct Case {
    const char* what;
    std::function<Live()> make_list;
  };
  // Each case is a function because its cells must be made anew for every way of storing; the
  // names and bindings left by one way would change the next.
  const Case cases[] = {
      {"ground", [&] { return live_list({live(sc("cons", {si(1), sc("cons", {si(2), sc("nil")})})), live(ss("x"))}); }},
      {"free cells, one twice",
       [&] {
         // x stands at the top and again inside g, so it must get one name, and y the next.
         Live x = fresh(), y = fresh();
         return live_list({x, make(Alt::c, {name("g"), c_ref(live_list({y, x, live(sr(2.5))}))}), y});
       }},
      {"empty phrases and a character", [&] { return live_list({live(sn()), live(sn1()), live(t::f(alt::ch, {Term::chr('q')}))}); }},
      {"an open argument list", [&] { return live_list({make(Alt::c, {name("f"), c_ref(live_list({fresh()}, true))})}); }},
      {"a word", [&] { return live_list({fresh(), live(sw("went", "go", part(alt::v, {1}), 2))}); }},
      {"a phrase variable", [&] { return live_list({make(Alt::f, {Cell(), c_ref(live(sa("p")))}), fresh()}); }},
      {"no term", [&] { return live_list({fresh(), live_int(3)}); }},
      {"a free name", [&] { return live_list({make(Alt::c, {Cell(), c_ref(live_nil())})}); }},
      {"a free integer", [&] { return live_list({fresh(), make(Alt::i, {Cell()})}); }},
      {"an open list", [&] { return live_list({fresh(), fresh()}, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The outcome, the counter and the names the environment holds.
    enum Way { effects, effects_unread, stored_form };
    // Runs one way from the same start and writes down what it did, for example "yes", "@" with
    // the counter, then the names, a blank before each. The mark and the undo keep the runs apart.
    auto outcome = [&](Way way) {
      Mark m = mark();
      reset_vargenerator();
      // Moves the counter off its reset value, so that a walk which did not go on from the current
      // count would be noticed.
      advance_vargenerator(4);
      Live env = new_env();
      Live list = c.make_list();
      std::string result;
      const int code = run_error([&] {
        const bool made = way == effects          ? detail::stored_list_effects(list, env)
                          : way == effects_unread ? detail::stored_list_effects(list)
                                                  : unify_terml1(list, env).has_value();
        result = made ? "yes" : "no";
      });
      // run_error gives -1 when nothing was raised; an error replaces the result, which is still
      // empty then.
      if (code != -1) result = "error " + std::to_string(code);
      result += " @" + std::to_string(current_var());
      // (a failed stored form undoes its names; the effects leave them to the caller)
      if (way != effects_unread && result.starts_with("yes") && !is_unbound(env))
        for (const std::string& n : env_names(env)) result += " " + n;
      undo(m);
      return result;
    };
    const std::string stored = outcome(stored_form);
    EXPECT_EQ(outcome(effects), stored);
    // Without an environment to read, the outcome and the count only.
    EXPECT_EQ(outcome(effects_unread), stored.substr(0, stored.find(' ', stored.find('@'))));
  }
  // Two terms named in one environment: a cell the first named keeps its
  // name in the second.
  reset_vargenerator();
  // x takes the first name and the fresh cell of the second term the next one. x is then found in
  // the environment, so the counter stops at 2 and not 3.
  Live env = new_env();
  Live x = fresh();
  ASSERT_TRUE(detail::stored_effects(make(Alt::c, {name("f"), c_ref(live_list({x}))}), env));
  ASSERT_TRUE(detail::stored_effects(make(Alt::c, {name("g"), c_ref(live_list({fresh(), x}))}), env));
  EXPECT_EQ(current_var(), 2);
  EXPECT_EQ(text(x, env), "v(\"@1\")");
  // So do the roots of one exit, plain or not.
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain roots" : "a word among the roots");
    reset_vargenerator();
    Live y = fresh();
    // y occurs in two roots and one other cell is free, so two names are used. The last root holds
    // no variable and changes only whether a word is among the roots.
    const std::uint32_t roots[] = {make(Alt::c, {name("f"), c_ref(live_list({y}))}).id,
                                   make(Alt::c, {name("g"), c_ref(live_list({fresh(), y}))}).id,
                                   (plain ? live(si(1)) : live(sw("went", "go", part(alt::v, {1}), 2))).id};
    ASSERT_TRUE(detail::stored_effects_of(roots, 3));
    EXPECT_EQ(current_var(), 2);
  }
}

TEST_F(Conversions, AClosedEnvironmentTakesGroundTermsOnly) {
  // A term without free cells needs no name, so a closed environment is enough; the free cell in
  // the next term has nowhere to be entered.
  Live ground = live(sc("f", {si(1), ss("x")}));
  EXPECT_TRUE(unify_term1(ground, closed_env()));
  Live open = make(Alt::c, {c_str(own_string("f")), c_ref(live_list({fresh()}))});
  EXPECT_FALSE(unify_term1(open, closed_env()));
  // A name the closed environment holds is still found.
  Live x = fresh();
  Live env = emember_start(binding("X", x));
  ASSERT_TRUE(emember_add(binding("Y", live(si(1))), env));
  emember2(env, [](Live) { return kNext; });  // closes it
  // The entry is found by its cell, which gives back the name X; a cell the environment does not
  // hold has no stored form here.
  EXPECT_EQ(text(x, env), "v(\"X\")");
  EXPECT_EQ(text(fresh(), env), "(none)");
}

TEST_F(Conversions, NumbersKeepTheirKindAndLiveOnlyAlternativesFail) {
  EXPECT_EQ(round(si(3)), "i(3)");
  EXPECT_EQ(round(sr(3.0)), "r(3.0)");
  Live pred = make(Alt::pred, {c_str(own_string("p")), c_nil()});
  Live sck = make(Alt::sck, {c_int(3)});
  // One argument without a stored form makes the whole compound fail, although "a" alone could be
  // stored.
  EXPECT_EQ(text(make(Alt::c, {c_str(own_string("f")), c_ref(live_list({live(sa("a")), pred}))})), "(none)");
  EXPECT_EQ(text(sck), "(none)");
}

TEST_F(Conversions, ANounTest) {
  // The form lists are not compared: a noun with form 1 passes against one with none. A free part
  // is bound to a noun, while the same call with a verb fails.
  EXPECT_TRUE(unify_part1(live_part(part(alt::n, {1})).value(), part(alt::n)));
  Live free_part = fresh();
  EXPECT_TRUE(unify_part1(free_part, part(alt::n)));
  EXPECT_TRUE(is_struct(free_part, Alt::pn));
  EXPECT_FALSE(unify_part1(live_part(part(alt::v)).value(), part(alt::n)));
  EXPECT_FALSE(unify_part1(fresh(), part(alt::v)));
}

}  // namespace
}  // namespace lumden::inference::testing
