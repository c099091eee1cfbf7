// Full unification of a stored term with a live term: the order of its
// cases, their commit points, and the vocabulary they know.
#include <functional>
#include <regex>

#include "inference/builtin_calls.h"
#include "inference/eval.h"
#include "inference/unify.h"
#include "inference/words.h"

#include "engine_fixture.h"
#include "terms/shared_state.h"

namespace lumden::inference::testing {
namespace {

// Helpers that unify one stored term with one live term. match() gives the outcome as text, so a
// test sees both whether the terms met and what the live side became; ok() keeps only whether they
// met. Variables of the stored term are looked up by name in an environment, while live variables
// are cells that are bound in place.
class Unification : public Engine {
 protected:
  // Unifies and, on success, gives the live side's stored form.
  std::string match(const Term& stored, Live l, Live env) {
    // The trail is noted before the attempt, because a failing unify_term1 must leave it as it
    // was. Otherwise whatever is tried next would see half-made bindings.
    Mark m = mark();
    if (!unify_term1(l, stored, env)) {
      EXPECT_EQ(mark().trail, m.trail) << "a failed unification left bindings";
      return "no";
    }
    return text(l, new_env());
  }
  // Each call gets an environment of its own, so a stored variable bound in one match has no value
  // in the next.
  std::string match(const Term& stored, const Term& question) {
    Live env = new_env();
    return match(stored, live(question), env);
  }
  // Any text other than the literal "no" counts as success; a matched term prints in its stored
  // form, such as i(3).
  bool ok(const Term& stored, const Term& question) { return match(stored, question) != "no"; }
};

TEST_F(Unification, TheAnonymousVariableMatchesAndBindsNothing) {
  Live x = fresh();
  EXPECT_TRUE(unify_term1(x, sv("_"), new_env()));
  EXPECT_TRUE(is_unbound(x));
  EXPECT_TRUE(ok(sv("_"), sc("np", {si(1)})));
}

TEST_F(Unification, ARepeatedVariableMustMatchItself) {
  // A gets its value at the first argument and is compared at the second: against (1, 2) it
  // already holds 1 when it meets 2.
  Term pattern = sc("x", {sv("A"), sv("A")});
  EXPECT_TRUE(ok(pattern, sc("x", {si(1), si(1)})));
  EXPECT_FALSE(ok(pattern, sc("x", {si(1), si(2)})));
  Live env = new_env();
  Live y = fresh();
  // The same pattern against an unbound y and then 2: A becomes one with y, and when A meets 2 the
  // value reaches y too, so both arguments read i(2).
  Live q = make(Alt::c, {c_str(own_string("x")), c_ref(live_list({y, live(si(2))}))});
  EXPECT_EQ(match(pattern, q, env), "c(\"x\",[i(2),i(2)])");
}

TEST_F(Unification, AScriptVariableIsMatchedByItsValueAndLeavesTheEnvironmentAlone) {
  // The fact gives the script variable N the value 5, and that value is what the live term is
  // compared with. So 5 matches, 6 does not, and env is still unbound after both calls.
  dialogue_state().add(fact::proc_var, {t::s(""), t::s("N"), si(5)});
  Live env = new_env();
  EXPECT_TRUE(unify_term1(live(si(5)), sv("N"), env));
  EXPECT_FALSE(unify_term1(live(si(6)), sv("N"), env));
  EXPECT_TRUE(is_unbound(env));
}

TEST_F(Unification, AScriptVariableWhoseValueNamesItselfIsADepthError) {
  // The value of N is np(N), so every replacement uncovers N again. The expansion has no end of
  // its own and has to be stopped by the depth bound.
  dialogue_state().add(fact::proc_var, {t::s(""), t::s("N"), sc("np", {sv("N")})});
  EXPECT_EQ(run_error([&] { unify_term1(fresh(), sv("N"), new_env()); }), err::kTermDepth);
}

TEST_F(Unification, NumbersMeetAcrossIntegerAndReal) {
  struct Case {
    Term stored, live;
    std::string result;
  } cases[] = {
      {sr(2.5), t::f(alt::i, {t::i(0)}), "no"},
      {sr(2147483648.0), si(0), "no"},
      {si(3), sr(3.0), "r(3.0)"},
      {si(3), sr(3.5), "no"},
      {sr(3.0), si(3), "i(3)"},
  };
  // A row holds the stored term, the live term and the expected text. The live side keeps its own
  // kind when the numbers meet: stored 3 against live 3.0 reads r(3.0), stored 3.0 against live 3
  // reads i(3).
  for (const Case& c : cases) EXPECT_EQ(match(c.stored, c.live), c.result) << term_text(c.stored);
  // A free integer takes the real rounded, halves away from zero.
  for (auto [r, i] : std::vector<std::pair<double, std::string>>{{2.5, "i(3)"},
                                                                 {-2.5, "i(-3)"},
                                                                 {2147483647.4, "i(2147483647)"},
                                                                 {-2147483648.0, "i(-2147483648)"}}) {
    // The rounded value is what has to fit: 2147483647.4 becomes 2147483647, the largest 32-bit
    // integer, and is taken. At the other end -2147483648.0 is the smallest one and fits as well.
    Live j = make(Alt::i, {Cell()});
    EXPECT_EQ(match(sr(r), j, new_env()), i) << r;
  }
  // 2147483648.0 is one above the largest 32-bit integer, so even a free integer refuses it.
  Live j = make(Alt::i, {Cell()});
  EXPECT_EQ(match(sr(2147483648.0), j, new_env()), "no");
  // A free real takes the stored integer converted, 3 as 3.0. A wholly unbound cell has no kind
  // yet, so nothing is converted for it.
  Live x = make(Alt::r, {Cell()});
  EXPECT_EQ(match(si(3), x, new_env()), "r(3.0)");
  EXPECT_EQ(match(si(3), fresh(), new_env()), "i(3)");  // its own kind first
  // The live expression meets the number inside it and keeps its e(...) wrapper in the result.
  EXPECT_EQ(match(si(6), se(si(6))), "e(i(6))");
}

TEST_F(Unification, CaseMattersEverywhere) {
  EXPECT_FALSE(ok(sa("Dog"), sa("dog")));
  EXPECT_FALSE(ok(ss("Dog"), ss("dog")));
  EXPECT_FALSE(ok(noun("Dog"), noun("dog")));
}

TEST_F(Unification, TheLiveEmptyPhraseMatchesAnythingButAVariable) {
  // The live atoms n and n1 both count as the empty phrase, so the stored side may be a compound,
  // a number or a word and is not compared with their text.
  for (const Term& s : {sc("np", {si(1)}), si(1), sw("x", "x", part(alt::v), 0), sn()}) {
    EXPECT_TRUE(ok(s, sa("n"))) << term_text(s);
    EXPECT_TRUE(ok(s, sa("n1"))) << term_text(s);
  }
  // A variable comes first: it binds the cell to a("n").
  Live env = new_env();
  EXPECT_TRUE(unify_term1(live(sa("n")), sv("X"), env));
  EXPECT_EQ(text(*emember_by_name(*own_string("X"), env)), "a(\"n\")");
}

TEST_F(Unification, ALiveAtomWithAFreeTextIsTakenForTheEmptyPhraseFirst) {
  // The text of this atom is a free cell. The empty-phrase case fills it with "n" and succeeds, so
  // the stored x never gets there. An atom whose text is already y, as below, is left to the
  // atom's own case and fails against x.
  Live a = make(Alt::a, {Cell()});
  ASSERT_TRUE(unify_term1(a, sa("x"), new_env()));
  EXPECT_EQ(text(a), "a(\"n\")");  // case 21 before the atom's own case 30
  Live i = make(Alt::a, {c_str(own_string("y"))});
  EXPECT_FALSE(unify_term1(i, sa("x"), new_env()));
  EXPECT_TRUE(unify_term1(live(sa("x")), sa("x"), new_env()));
}

TEST_F(Unification, ALiveNegationSucceedsWhereItsElementDoesNotMatch) {
  // The element is tried and the result turned round: y does not meet x, so "not x" accepts y,
  // while x meets x and is refused.
  EXPECT_TRUE(ok(sa("y"), sno("not", sa("x"))));
  EXPECT_FALSE(ok(sa("x"), sno("not", sa("x"))));
  // A stored negation is matched element-wise first (case 38 before 39).
  EXPECT_TRUE(ok(sno("not", sa("x")), sno("not", sa("x"))));
  // Element by element x does not meet y, and that failure is final. Going on to the live-negation
  // case would give a match, since the stored negation does not meet y.
  EXPECT_FALSE(ok(sno("not", sa("x")), sno("not", sa("y"))));
}

TEST_F(Unification, SubordinateClauseNamesStandForEachOtherOnlyAfterTheirOwnMatch) {
  // The names sc1 and sc11 differ, so the plain compound case does not settle the pair, and the
  // later case compares their arguments.
  EXPECT_TRUE(ok(sc("sc1", {sa("x")}), sc("sc11", {sa("x")})));
  // Equal names commit in the plain compound case: no second chance.
  EXPECT_FALSE(ok(sc("sc1", {sa("x")}), sc("sc1", {sa("y")})));
  // Standing for each other covers the names alone; the arguments x and y still have to match, and
  // do not.
  EXPECT_FALSE(ok(sc("sc1", {sa("x")}), sc("sc11", {sa("y")})));
}

TEST_F(Unification, AStoredCompoundGivesAnUnboundCellItsLiveCopy) {
  Live env = new_env();
  // The cell receives a copy of f(A, 1) in which A is a new unbound variable. It has no value to
  // print, so it appears under a generated name, here @1.
  EXPECT_EQ(match(sc("f", {sv("A"), si(1)}), fresh(), env), "c(\"f\",[v(\"@1\"),i(1)])");
  EXPECT_TRUE(emember_by_name(*own_string("A"), env));
}

TEST_F(Unification, APhraseVariableMeetingAnUnboundCell) {
  Live env = new_env();
  Live x = fresh();
  // The cell becomes an f structure: slot 0 holds the variable, slot 1 the phrase np around the
  // content p. The variable in slot 0 must be the very one known as X in env, so that a later
  // binding of either is seen through both.
  ASSERT_TRUE(unify_term1(x, sc("fnp", {ss("X"), sa("p")}), env));
  ASSERT_TRUE(is_struct(x, Alt::f));
  EXPECT_EQ(text(slot(deref(x), 1)), "c(\"np\",[a(\"p\")])");
  Live v = *emember_by_name(*own_string("X"), env);
  EXPECT_EQ(deref(v), deref(slot(deref(x), 0)));
  // With a binding of X already there, V is made one with it.
  Live env2 = new_env();
  // Looking X up in the new environment already yields a cell for it, so old exists before the
  // match. The variable slot of the new structure must then lead to old and not to a second
  // variable.
  Live old = *emember_by_name(*own_string("X"), env2);
  Live y = fresh();
  ASSERT_TRUE(unify_term1(y, sc("fnp1", {ss("X"), sa("p")}), env2));
  EXPECT_EQ(deref(slot(deref(y), 0)), deref(old));
  EXPECT_EQ(text(slot(deref(y), 1)), "a(\"p\")");  // the two-argument form: its content
}

TEST_F(Unification, APhraseVariableMeetingABoundTermEntersTheWholeTerm) {
  Live env = new_env();
  Live q = live(sc("np", {sa("dog")}));
  // X gets the whole np(dog), not only its content dog. The check compares the dereferenced cells
  // and not their text.
  ASSERT_TRUE(unify_term1(q, sc("fnp", {ss("X"), sa("dog")}), env));
  EXPECT_EQ(deref(*emember_by_name(*own_string("X"), env)), deref(q));
  // The content has to match before X counts: cat does not meet dog, so the phrase variable fails.
  EXPECT_FALSE(unify_term1(live(sc("np", {sa("cat")})), sc("fnp", {ss("X"), sa("dog")}), new_env()));
}

TEST_F(Unification, ALiveNamedPhraseIsTakenApartBeforeAStoredVariableIsLookedUp) {
  Live env = new_env();
  Live v = fresh();
  // The structure has the unbound v in slot 0 and the content p in slot 1. Both are matched with
  // X, so X reads p and v, which had no value, takes it too.
  Live f = make(Alt::f, {c_ref(v), c_ref(live(sa("p")))});
  ASSERT_TRUE(unify_term1(f, sv("X"), env));
  // Content and variable both matched the stored variable: all three one.
  Live x = *emember_by_name(*own_string("X"), env);
  EXPECT_EQ(text(x), "a(\"p\")");
  EXPECT_EQ(text(v), "a(\"p\")");
}

TEST_F(Unification, ALiveLogicalExpressionDecidesAloneAfterTheVariables) {
  // The stored atom plays no part in the verdict. 2 > 1 holds, so the unrelated atom is accepted;
  // 1 > 2 does not hold, so the same atom is refused.
  Live t1 = live(sle(sc(">", {si(2), si(1)})));
  EXPECT_TRUE(unify_term1(t1, sa("anything"), new_env()));
  EXPECT_FALSE(unify_term1(live(sle(sc(">", {si(1), si(2)}))), sa("anything"), new_env()));
  // A stored variable comes first and simply binds.
  EXPECT_TRUE(unify_term1(live(sle(sc(">", {si(1), si(2)}))), sv("X"), new_env()));
}

TEST_F(Unification, EmptyListsAndPredicatesHaveNoCase) {
  // Stored and live side have the same shape here, and so do the two predicates below. Being equal
  // does not help where none of the cases takes the terms.
  Live empty = make(Alt::ml, {c_int(0), c_struct(Alt::n, 0)});
  EXPECT_FALSE(unify_term1(empty, t::f(alt::ml, {t::i(0), sn()}), new_env()));
  Live pred = make(Alt::pred, {c_str(own_string("p")), c_nil()});
  EXPECT_FALSE(unify_term1(pred, spred("p"), new_env()));
}

TEST_F(Unification, APendingBreakEndsEvenTheAnonymousMatch) {
  // The break has to be looked for before the first case, because the anonymous variable would
  // otherwise match at once and the proof would run on.
  dialogue_state().add(fact::break_flag);
  EXPECT_EQ(run_error([&] { unify_term1(fresh(), sv("_"), new_env()); }), err::kBreak);
}

TEST_F(Unification, AnOpenLiveListTakesTheRestOfTheStoredList) {
  // The live list has one unbound element and an unbound tail. The element takes x and the tail
  // takes what is left, [y], which closes the list at two elements.
  Live l1 = fresh(), tail = fresh();
  Live list = make(Alt::cons, {c_ref(l1), c_ref(tail)});
  ASSERT_TRUE(unify_terml1(list, t::l({sa("x"), sa("y")}), new_env()));
  EXPECT_EQ(textl(list, new_env()), "[a(\"x\"),a(\"y\")]");
  EXPECT_EQ(text(l1), "a(\"x\")");
}

TEST_F(Unification, ALiveOneElementDeterminerIsMatchedByItsElement) {
  // The determiner's list has one element with an empty separator, so 3 is compared with that
  // element. With the separator "and" the list is not taken apart, and even the equal 3 fails.
  Term det = sc("d", {sml(0, {{"", si(3)}})});
  EXPECT_TRUE(ok(si(3), det));
  EXPECT_FALSE(ok(si(4), det));
  EXPECT_FALSE(ok(si(3), sc("d", {sml(0, {{"and", si(3)}})})));
}

// ---- the noun phrase: list match, then meaning, then arguments ----

TEST_F(Unification, ANounPhraseTriesTheListThenTheMeaningThenTheArguments) {
  Term dog = sc("np1", {noun("dog")}), cat = sc("np1", {noun("cat")}), cow = sc("np1", {noun("cow")});
  // The list match (a stored element serves the question)...
  EXPECT_TRUE(ok(sc("np", {sml(0, {{"and", dog}, {"", cat}})}), sc("np", {sml(0, {{"", cat}})})));
  // ...then the meaning, through an is-a link of the semantics...
  semantics().add(fact::is, {sc("np", {sml(0, {{"", dog}})}), sc("np", {sml(0, {{"", cow}})})});
  // The link leads from dog to cow: a stored dog serves a question about a cow, but a stored cow
  // does not serve one about a dog.
  EXPECT_TRUE(ok(sc("np", {sml(0, {{"", dog}})}), sc("np", {sml(0, {{"", cow}})})));
  EXPECT_FALSE(ok(sc("np", {sml(0, {{"", cow}})}), sc("np", {sml(0, {{"", dog}})})));
  // ...then the arguments of a noun phrase of two arguments.
  EXPECT_TRUE(ok(sc("np", {sa("x"), sa("y")}), sc("np", {sa("x"), sa("y")})));
}

TEST_F(Unification, EquivalenceLinksWorkBothWaysAndOnlyOneLinkIsUsed) {
  Term a = sc("np", {sa("a")}), b = sc("np", {sa("b")}), c = sc("np", {sa("c")});
  // One eq fact serves both directions, whichever of the two terms is the stored one.
  semantics().add(fact::eq, {a, b});
  EXPECT_TRUE(ok(a, b));
  EXPECT_TRUE(ok(b, a));
  // Now a leads to b by eq and b leads to c by is. Reaching c from a would take two links, so that
  // pair still fails.
  semantics().add(fact::is, {b, c});
  EXPECT_TRUE(ok(b, c));
  EXPECT_FALSE(ok(a, c));  // no chain of links
  semantics().add(fact::is, {ss("a"), c});  // not both compounds: never used
  EXPECT_FALSE(ok(ss("a"), c));
}

// ---- "and"/"or" lists ----

class Lists : public Unification {
 protected:
  // Elements for the lists below. A separator is written with the element it follows: {"and", D},
  // {"", C} reads dog and cat.
  Term D = sc("np1", {noun("dog")}), C = sc("np1", {noun("cat")}), W = sc("np1", {noun("cow")});
  // The flag is the list's or-flag. In these tests it is 0 for lists without an "or" and 1 for
  // lists that contain one.
  Term np(int flag, std::vector<std::pair<std::string, Term>> items) { return sc("np", {sml(flag, std::move(items))}); }
};

// Without "or", each element of the question must be in the stored list, in any order, and extra
// stored elements do no harm. In a question "dog or cat" one alternative is enough. In "dog, cat
// or cow" the first element is required and one of the last two is enough, so a stored cat and cow
// fails for want of the dog.
TEST_F(Lists, TheEdgeTable) {
  struct Case {
    Term stored, question;
    bool matches;
  } cases[] = {
      {np(0, {{"and", C}, {"", D}}), np(0, {{"and", D}, {"", C}}), true},
      {np(0, {{"", W}, {"", C}, {"and", D}}), np(0, {{"and", D}, {"", C}}), true},
      {np(0, {{"", D}}), np(0, {{"and", D}, {"", C}}), false},
      {np(0, {{"", C}}), np(1, {{"or", D}, {"", C}}), true},
      {np(0, {{"", D}}), np(1, {{"or", D}, {"", C}}), true},
      {np(0, {{"and", W}, {"", C}}), np(1, {{"or", D}, {"", C}}), true},
      {np(0, {{"", W}}), np(1, {{"or", D}, {"", C}}), false},
      {np(0, {{"and", D}, {"", W}}), np(1, {{"", D}, {"or", C}, {"", W}}), true},
      {np(0, {{"and", D}, {"", C}}), np(1, {{"", D}, {"or", C}, {"", W}}), true},
      {np(0, {{"and", C}, {"", W}}), np(1, {{"", D}, {"or", C}, {"", W}}), false},
      {np(1, {{"and", D}, {"or", C}, {"", W}}), np(0, {{"", D}}), true},
      {np(1, {{"and", D}, {"or", C}, {"", W}}), np(0, {{"", C}}), false},
      {np(1, {{"and", D}, {"or", C}, {"", W}}), np(0, {{"", W}}), false},
  };
  // The last three rows have the "or" on the stored side, where only what is certain can serve. Of
  // "dog and cat or cow" that is dog; cat and cow are mere alternatives and answer nothing.
  for (const Case& c : cases)
    EXPECT_EQ(ok(c.stored, c.question), c.matches) << term_text(c.stored) << " / " << term_text(c.question);
}

TEST_F(Lists, AListWithoutCertainElementsIsMatchedOnlyAsEqualArguments) {
  Live env = new_env();
  // In a stored "dog or cat" neither element is certain, so nothing is left to serve a question
  // about a dog.
  EXPECT_FALSE(unify_llists(live(sml(0, {{"", D}})), sml(1, {{"or", D}, {"", C}}), env));
  // The plain argument match of the noun phrase still takes two equal lists.
  EXPECT_TRUE(ok(np(1, {{"or", D}, {"", C}}), np(1, {{"or", D}, {"", C}})));
}

TEST_F(Lists, EmptyOpenAndUnboundLiveListsMatchAnything) {
  Live env = new_env();
  EXPECT_TRUE(unify_llists(make(Alt::ml, {c_int(0), c_struct(Alt::n, 0)}), sa("x"), env));
  EXPECT_TRUE(unify_llists(make(Alt::ml, {c_int(0), c_struct(Alt::n1, 0)}), sa("x"), env));
  Live free_list = fresh();
  // An unbound list does not stay open after the match. It is bound to an ml whose content is n,
  // an empty list, and the stored side is not looked at.
  EXPECT_TRUE(unify_llists(free_list, sa("x"), env));
  EXPECT_TRUE(is_struct(free_list, Alt::ml));
  EXPECT_TRUE(is_struct(slot(deref(free_list), 1), Alt::n));
}

TEST_F(Lists, AFreeElementTakesTheStoredElementInItsPlace) {
  Live x = fresh();
  Live c = live(C);
  Live rest = make(Alt::ll, {c_str(own_string("")), c_ref(c), c_struct(Alt::n, 0)});
  Live list = make(Alt::ml, {c_int(0), c_ref(make(Alt::ll, {c_str(own_string("")), c_ref(x), c_ref(rest)}))});
  Mark m = mark();
  // The live list is x followed by cat. The stored first element is dog, so x takes dog by
  // position, and cat is found in the stored list as well.
  ASSERT_TRUE(unify_llists(list, sml(0, {{"and", D}, {"and", C}, {"", W}}), new_env()));
  EXPECT_EQ(text(x), term_text(D));
  // x is released here; still bound to dog, it could not take another element in the second match.
  undo(m);
  // With an or-flag of 1 the positional case is skipped: the first certain element.
  ASSERT_TRUE(unify_llists(list, sml(1, {{"and", W}, {"and", C}, {"or", D}, {"", D}}), new_env()));
  EXPECT_EQ(text(x), term_text(W));
}

TEST_F(Lists, AFreeSeparatorIsAFreeValue) {
  // The separator slot is an empty cell. How an element is joined has to be known to match the
  // list, so this is reported as an error and does not pass for a mismatch.
  Live list = make(Alt::ml, {c_int(0), c_ref(make(Alt::ll, {Cell(), c_ref(live(D)), c_struct(Alt::n, 0)}))});
  EXPECT_EQ(run_error([&] { unify_llists(list, sml(0, {{"", D}}), new_env()); }), err::kFreeValue);
}

TEST_F(Lists, ProperNamesMatchWordByWord) {
  // Each word of the live name has to occur in the stored one, whatever the order. Repeats are no
  // obstacle: smith is found twice over in smith, john, while brown is not found at all.
  EXPECT_TRUE(ok(sp({"smith", "john"}), sp({"john"})));
  EXPECT_TRUE(ok(sp({"smith", "john"}), sp({"john", "smith"})));
  EXPECT_TRUE(ok(sp({"smith", "john"}), sp({"smith", "smith"})));
  EXPECT_FALSE(ok(sp({"smith", "john"}), sp({"brown", "john"})));
  EXPECT_FALSE(unify_sls(t::l({t::s("Smith")}), t::l({t::s("smith")})));
  // (The whole match still takes it: the string views of both write it "Smith".)
  EXPECT_TRUE(ok(sp({"smith"}), sp({"Smith"})));
  // The first list has no words to look for, so it matches whatever the second one holds.
  EXPECT_TRUE(unify_sls(t::l({}), t::l({t::s("x")})));
  // A live name with a free word list: closed empty, which every name takes.
  Live words = fresh();
  Live p = make(Alt::p, {c_ref(words)});
  EXPECT_TRUE(unify_term1(p, sp({"smith", "john"}), new_env()));
  EXPECT_TRUE(is_nil(words));
  // An unbound live term: the same words in the same order.
  EXPECT_EQ(match(sp({"smith", "john"}), fresh(), new_env()), "p([\"smith\",\"john\"])");
}

// ---- words ----

class Words : public Unification {};

TEST_F(Words, AnUnboundCellBecomesTheStoredWord) {
  EXPECT_EQ(match(sw("went", "go", part(alt::v, {2}), 2), fresh(), new_env()), "w(\"went\",\"go\",v([2]),2)");
}

TEST_F(Words, TheBaseWordDecidesWhenTheFormDiffers) {
  // went and goes have the base go and the part v in common, so the differing forms and the codes
  // 2 and 1 do not count. An equal form does not replace the base: went from go does not meet went
  // from walk.
  EXPECT_TRUE(ok(sw("went", "go", part(alt::v), 2), sw("goes", "go", part(alt::v), 1)));
  EXPECT_FALSE(ok(sw("went", "go", part(alt::v), 2), sw("went", "walk", part(alt::v), 2)));
  // Form lists of different length: neither the exact nor the base match.
  EXPECT_FALSE(ok(sw("big", "big", part(alt::adj, {1, 2}), 0), sw("big", "big", part(alt::adj, {1, 2, 3}), 0)));
  // Form and base are equal here. The text inside the part, def against Def, is compared with its
  // case and is enough to refuse the match.
  EXPECT_FALSE(ok(sw("the", "the", t::f(alt::art, {t::s("def")}), 0), sw("the", "the", t::f(alt::art, {t::s("Def")}), 0)));
}

TEST_F(Words, WithTenseMatchingTheFutureMeetsOnlyTheFuture) {
  // With this flag set the form code counts. In the rows 10 is the future: it meets 10 but not 1,
  // while 1 and 2 still meet each other. The base is needed as well, so go and walk fail even with
  // equal codes.
  dialogue_state().add(fact::unify_tense_flag);
  struct Case {
    Term stored, question;
    bool matches;
  } cases[] = {
      {verb("goes", "go", 1), verb("went", "go", 2), true},
      {verb("goes", "go", 1), verb("go", "go", 10), false},
      {verb("go", "go", 10), verb("go", "go", 10), true},
      {verb("go", "go", 10), verb("goes", "go", 1), false},
      {verb("go", "go", 10), verb("walk", "walk", 10), false},
      {verb("goes", "go", 1), verb("went", "walk", 2), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ok(c.stored, c.question), c.matches) << term_text(c.stored) << " / " << term_text(c.question);
  // A free form code becomes the future and then meets only a future form.
  Live w = make(Alt::w, {c_str(own_string("go")), c_str(own_string("go")), c_ref(*live_part(part(alt::v))), Cell()});
  EXPECT_FALSE(unify_term1(w, verb("goes", "go", 1), new_env()));
  // The future code put in during the failed match has been taken back, so the cell is free again
  // for the next one.
  EXPECT_TRUE(is_unbound(slot(deref(w), 3)));
  EXPECT_TRUE(unify_term1(w, verb("will", "go", 10), new_env()));
}

TEST_F(Words, WithoutTenseMatchingTheBaseWordDecides) {
  // The same pair of codes, 10 and 1, is refused when unify_tense_flag is set. Without it the
  // common base go is enough.
  EXPECT_TRUE(ok(verb("go", "go", 10), verb("goes", "go", 1)));
}

TEST_F(Words, APartPtMatchesNoLiveWord) {
  // An unbound cell takes a stored word such as went whole, but not one whose part is pt. A live
  // word with the same texts and code and a free part slot refuses it too.
  Term pt = sw("x", "x", t::f(alt::pt), 0);
  EXPECT_FALSE(unify_term1(fresh(), pt, new_env()));
  Live w = make(Alt::w, {c_str(own_string("x")), c_str(own_string("x")), Cell(), c_int(0)});
  EXPECT_FALSE(unify_term1(w, pt, new_env()));
}

TEST_F(Words, NounsMatchThroughIsAOfTheirBaseWords) {
  EXPECT_FALSE(ok(noun("dog"), noun("animal")));
  // The link joins base words and runs one way, from dog to animal: a stored dog serves a question
  // about an animal, not the reverse.
  semantics().add(fact::is0, {t::s("dog"), t::s("animal")});
  EXPECT_TRUE(ok(noun("dog"), noun("animal")));
  EXPECT_FALSE(ok(noun("animal"), noun("dog")));
  // The form lists play no part.
  EXPECT_TRUE(ok(sw("dog", "dog", part(alt::n, {1}), 0), sw("animals", "animal", part(alt::n, {2, 3}), 1)));
  // A free base word of a live noun is a free value.
  Live w = make(Alt::w, {c_str(own_string("x")), Cell(), c_ref(*live_part(part(alt::n))), c_int(0)});
  Live q = make(Alt::c, {c_str(own_string("q")), c_ref(live_list({w}))});
  EXPECT_TRUE(unify_term1(q, sc("q", {noun("dog")}), new_env()));  // the exact match binds it
}

TEST_F(Words, StringsMatchThroughIsAOfTheirViews) {
  // A noun and a string are compared through their string views, so the link from rex to dog works
  // whichever of the two sides is the noun.
  semantics().add(fact::is0, {t::s("rex"), t::s("dog")});
  EXPECT_TRUE(ok(ss("rex"), noun("dog")));
  EXPECT_TRUE(ok(noun("rex"), ss("dog")));
  // The pronoun has a string view and meets the equal string. The verb has none, so run does not
  // meet "run".
  EXPECT_TRUE(ok(sw("he", "he", t::f(alt::pro, {t::s("pers")}), 0), ss("he")));
  EXPECT_FALSE(ok(sw("run", "run", part(alt::v), 0), ss("run")));
  // The view of a proper name turns the word order round and capitalises the words: smith, john
  // becomes John Smith.
  EXPECT_EQ(*str_un(sp({"smith", "john"})), "John Smith");
  // An empty name and an adjective have no view, which is an ordinary empty result. A live term
  // whose text is not yet bound raises kFreeValue instead, since its view cannot be known.
  EXPECT_FALSE(str_un(sp({})));
  EXPECT_FALSE(str_un(sw("big", "big", part(alt::adj), 0)));
  EXPECT_EQ(run_error([&] { refstr_un(make(Alt::s, {Cell()})); }), err::kFreeValue);
  EXPECT_EQ(run_error([&] { refstr_un(fresh()); }), err::kFreeValue);
}

TEST_F(Words, PhraseNameTests) {
  // The leading f is cut off, so fnp gives np. The name f alone gives the empty text, which still
  // counts as a result, whereas an empty name or one without the f gives none.
  EXPECT_EQ(*spec_un1("fnp"), "np");
  EXPECT_EQ(*spec_un1("f"), "");
  EXPECT_FALSE(spec_un1(""));
  EXPECT_FALSE(spec_un1("np"));
  // The trailing 1 tells the two-argument form fnp1 from fnp.
  EXPECT_TRUE(spec_un1_1("fnp1"));
  EXPECT_FALSE(spec_un1_1("fnp"));
  for (const char* n : {"np", "vp", "io", "am", "d"}) EXPECT_TRUE(spec_un(n));
  EXPECT_FALSE(spec_un("sp"));
  EXPECT_TRUE(spec_un3("sc11"));
}


// ---- a stored term met again ----
//
// A stored term is unified from a compiled form from its second meeting on;
// each row is unified three times with the same stored term and must give
// what the first, by the full cases, gave.
class MetAgain : public Unification {
 protected:
  // Turns each ending of a match into one comparable string: the matched text, "no", or "error"
  // with its code. The question comes as a function because every run needs a new live term with
  // its cells still unbound, while the stored term is passed by reference so that all runs meet
  // the same one.
  std::string outcome(const Term& stored, const std::function<Live()>& question) {
    std::string out;
    int code = run_error([&] {
      Mark m = mark();
      Live q = question();
      out = match(stored, q, new_env());
      // The text has been taken by now, so the bindings can go and do not carry over into the next
      // run.
      undo(m);
    });
    // The variable generator counts on across runs: the names are left out.
    return code == -1 ? std::regex_replace(out, std::regex("@[0-9]+"), "@") : "error " + std::to_string(code);
  }
};

TEST_F(MetAgain, AStoredTermMetAgainUnifiesAsTheFirstTime) {
  // q makes a function that builds the live term anew at each call. in_t puts a given live cell
  // inside t(...), for cells made by hand such as an atom with a free text.
  auto q = [](Term t) { return std::function<Live()>([t] { return live(t); }); };
  auto in_t = [](Live x) { return make(Alt::c, {c_str(own_string("t")), c_ref(live_list({x}))}); };
  Term dog = sc("np1", {noun("dog")}), cat = sc("np1", {noun("cat")});
  struct Row {
    Term stored;
    std::function<Live()> question;
  };
  // Many rows pair a stored constant with a live term that is not simply equal to it: 3 with 3.0,
  // 1 with the atom n, an atom with a negation, 3 with a one-element determiner. Comparing
  // constants alone would go wrong there, so the compiled form must reach the same result as the
  // full cases.
  const std::vector<Row> rows = {
      {sc("t", {sa("a"), si(1), sr(2.5), ss("s")}), q(sc("t", {sv("X"), si(1), sv("Y"), ss("s")}))},
      {sc("t", {sa("a"), si(1)}), q(sc("t", {sa("a"), si(2)}))},
      {sc("t", {sa("a"), si(1)}), q(sc("t", {sa("b"), sv("X")}))},
      {sc("t", {si(3), sr(2.5)}), q(sc("t", {sr(3.0), si(3)}))},
      {sc("t", {si(3)}), q(sc("t", {sr(3.5)}))},
      {sc("t", {t::f(alt::ch, {Term::chr('x')}), ss("s")}), q(sc("t", {sv("C"), ss("z")}))},
      {sc("t", {si(1), sa("x")}), q(sc("t", {sa("n"), sa("n1")}))},
      {sc("t", {sa("x")}), [&] { return in_t(make(Alt::a, {Cell()})); }},
      {sc("t", {sa("y")}), q(sc("t", {sno("not", sa("x"))}))},
      {sc("t", {sa("x")}), q(sc("t", {sno("not", sa("x"))}))},
      {sc("t", {si(3)}), q(sc("t", {sc("d", {sml(0, {{"", si(3)}})})}))},
      {sc("t", {si(1)}), q(sc("t", {se(si(1))}))},
      {sc("t", {sc("np", {sml(0, {{"and", dog}, {"", cat}})})}), q(sc("t", {sc("np", {sml(0, {{"", cat}})})}))},
      {sc("x", {sv("A"), sv("A")}), q(sc("x", {si(1), si(1)}))},
      {sc("x", {sv("A"), sv("A")}), q(sc("x", {si(1), si(2)}))},
      {sc("f", {sv("A"), si(1), sc("g", {sa("b"), sc("h", {si(2)})})}), [] { return fresh(); }},
      {sc("f", {sa("a"), sc("g", {sa("b"), sv("Y")})}), q(sc("f", {sv("X"), sc("g", {sa("b"), sc("h", {})})}))},
      {sc("fnp1", {ss("V"), sa("x")}), [] { return fresh(); }},
      {sc("t", {sc("sc1", {sa("x")})}), q(sc("t", {sc("sc11", {sa("x")})}))},
      {sc("t", {sc("g", {si(1)})}), q(sc("t", {sc("h", {si(1)})}))},
      {sc("t", {si(1), si(2)}), q(sc("t", {si(1)}))},
      {sc("t", {si(1), si(2)}), [] {
         return make(Alt::c, {c_str(own_string("t")), c_ref(live_list({live(si(1))}, true))});
       }},
      {sc("t", {sa("x")}), [&] {
         // The cell is first turned into a named phrase by a match of its own, so the stored atom
         // then meets a live f structure and not an unbound variable.
         Live x = fresh();
         unify_term1(x, sc("fnp1", {ss("V"), sa("x")}), new_env());
         return in_t(x);
       }},
      {sc("t", {sa("x"), sc("g", {sa("y")})}), [] { return make(Alt::c, {c_str(own_string("t")), Cell()}); }},
  };
  for (const Row& row : rows) {
    // Only agreement with the first run is checked, not the outcome itself, so a row that gives
    // "no" three times passes. What the full cases should give is the concern of the tests above.
    const std::string first = outcome(row.stored, row.question);
    EXPECT_EQ(outcome(row.stored, row.question), first) << term_text(row.stored);
    EXPECT_EQ(outcome(row.stored, row.question), first) << term_text(row.stored);
  }
}

TEST_F(MetAgain, TheCompiledFormKeepsTheBreakAndTheDepthBound) {
  Term stored = sc("f", {sa("a"), sc("g", {si(1)})});
  auto question = [] { return live(sc("f", {sv("X"), sv("Y")})); };
  // Two successful matches come first, so that the run with the flag set goes through the compiled
  // form and the break has to be noticed there.
  ASSERT_NE(outcome(stored, question), "no");
  ASSERT_NE(outcome(stored, question), "no");
  dialogue_state().add(fact::break_flag);
  EXPECT_EQ(outcome(stored, question), "error " + std::to_string(err::kBreak));
  // Left in place, the flag would end the runs below with the break and hide the depth error they
  // look for.
  dialogue_state().retract(t::f(fact::break_flag));

  Term deep = si(1);
  // Nesting t three times as deep as kMaxLiveDepth puts the term well past the bound.
  for (int k = 0; k < 3 * kMaxLiveDepth; ++k) deep = sc("t", {deep});
  // The first run goes by the full cases and the later ones meet the term again; each has to
  // report the depth error.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(outcome(deep, [] { return fresh(); }), "error " + std::to_string(err::kTermDepth));
}

}  // namespace
}  // namespace lumden::inference::testing
