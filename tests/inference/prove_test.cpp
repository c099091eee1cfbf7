#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "inference/eval.h"
#include "kb/clause_index.h"
#include "prove_fixture.h"

namespace lumden::inference::testing {
namespace {

// The value of a variable of the environment (a binding keeps its name's
// text, so the names live as long as the program).
Live var(Live env, const char* name) {
  static std::deque<std::string> names;
  names.emplace_back(name);
  return *emember_by_name(names.back(), env);
}

Term parent(Term a, Term b) { return sc("parent", {std::move(a), std::move(b)}); }
Term anc(Term a, Term b) { return sc("anc", {std::move(a), std::move(b)}); }

class Proof : public ProofTest {
 protected:
  void family() {
    store(fact(parent(ss("a"), ss("b"))));
    store(fact(parent(ss("b"), ss("c"))));
    store(fact(parent(ss("c"), ss("d"))));
    store(rule(anc(sv("X"), sv("Y")), parent(sv("X"), sv("Y"))));
    store(rule(anc(sv("X"), sv("Z")), conj({parent(sv("X"), sv("Y")), anc(sv("Y"), sv("Z"))})));
  }
};

TEST_F(Proof, TrueHasOneProof) {
  EXPECT_EQ(proofs(sa("true")), std::vector<std::string>{R"(a("true"))"});
}

// Predicate clauses have no words to index: they are found with Indexing off.
TEST_F(Proof, RecursiveRuleGivesAnswersInProofOrder) {
  family();
  EXPECT_EQ(proofs(anc(ss("a"), sv("W"))),
            (std::vector<std::string>{R"(c("anc",[s("a"),s("b")]))", R"(c("anc",[s("a"),s("c")]))",
                                      R"(c("anc",[s("a"),s("d")]))"}));
}

TEST_F(Proof, ConjunctionExhaustsTheRightGoalFirstAndBindsTheEnvironment) {
  family();
  Live env = new_env();
  std::vector<std::string> seen;
  unify_body1(conj({parent(sv("X"), sv("Y")), parent(sv("Y"), sv("Z"))}), env, [&](const Term& b) {
    seen.push_back(term_text(b));
    return kNext;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      R"(c(",",[c("parent",[s("a"),s("b")]),c("parent",[s("b"),s("c")])]))",
                      R"(c(",",[c("parent",[s("b"),s("c")]),c("parent",[s("c"),s("d")])]))"}));
  // Running out leaves nothing bound; a first proof keeps its bindings.
  EXPECT_TRUE(is_unbound(var(env, "X")));
  ASSERT_TRUE(prove_first(parent(sv("X"), sv("Y")), env));
  EXPECT_EQ(text(var(env, "Y")), R"(s("b"))");
}

TEST_F(Proof, CutReachesTheRuleButNotPastCall) {
  family();
  // first(X, Y) :- parent(X, Y), !.   first(z, z).
  store(rule(sc("first", {sv("X"), sv("Y")}), conj({parent(sv("X"), sv("Y")), cut()})));
  store(fact(sc("first", {ss("z"), ss("z")})));
  EXPECT_EQ(proofs(sc("first", {sv("A"), sv("B")})), std::vector<std::string>{R"(c("first",[s("a"),s("b")]))"});
  // A cut in the first branch of ";" removes the other branch and the
  // rule's other clauses.
  store(rule(sc("pick", {sv("X")}), sc(";", {conj({parent(sv("X"), sv("Y")), cut()}), parent(sv("Y"), sv("X"))})));
  store(fact(sc("pick", {ss("q")})));
  EXPECT_EQ(proofs(sc("pick", {sv("A")})), std::vector<std::string>{R"(c("pick",[s("a")]))"});
  // Inside call the cut keeps the rule's alternatives.
  store(rule(sc("each", {sv("X")}), sc("call", {conj({parent(sv("X"), sv("Y")), cut()})})));
  store(fact(sc("each", {ss("q")})));
  EXPECT_EQ(proofs(sc("each", {sv("A")})),
            (std::vector<std::string>{R"(c("each",[s("a")]))", R"(c("each",[s("q")]))"}));
  // A cut at the top discards what the body proved so far.
  EXPECT_EQ(proofs(conj({parent(sv("X"), sv("Y")), cut()})).size(), 1u);
}

TEST_F(Proof, DisjunctionTriesTheSecondBranchAfterTheFirst) {
  family();
  EXPECT_EQ(proofs(sc(";", {parent(ss("a"), sv("X")), parent(ss("c"), sv("X"))})),
            (std::vector<std::string>{R"(c("parent",[s("a"),s("b")]))", R"(c("parent",[s("c"),s("d")]))"}));
}

TEST_F(Proof, NotSucceedsExactlyWhenItsGoalHasNoProof) {
  family();
  Live env = new_env();
  EXPECT_TRUE(proofs(sc("not", {parent(ss("a"), sv("X"))})).empty());
  std::vector<std::string> got;
  unify_body1(sc("not", {parent(ss("z"), sv("X"))}), env, [&](const Term& b) {
    got.push_back(term_text(b));
    EXPECT_TRUE(is_unbound(var(env, "X")));
    return kNext;
  });
  EXPECT_EQ(got, std::vector<std::string>{"n"});
  EXPECT_EQ(proofs(sc("not", {})), std::vector<std::string>{"n"});
  EXPECT_EQ(proofs(sc("not", {parent(ss("a"), ss("b")), sa("true")})), std::vector<std::string>{"n"});
  // The fallback of a not is no second proof of the body around it.
  EXPECT_EQ(proofs(conj({parent(sv("X"), sv("Y")), sc("not", {parent(sv("Y"), ss("c"))})})).size(), 2u);
}

TEST_F(Proof, GoalsOfOtherShapesAreLookedUpByName) {
  store(fact(sc(",", {ss("x")})));
  store(fact(sc(";", {ss("y")})));
  EXPECT_EQ(proofs(sc(",", {sv("A")})), std::vector<std::string>{R"(c(",",[s("x")]))"});
  EXPECT_EQ(proofs(sc(";", {sv("A")})), std::vector<std::string>{R"(c(";",[s("y")]))"});
  // A comm goal whose argument is no comm term is a knowledge-base goal.
  store(fact(sc("comm", {ss("c")})));
  EXPECT_EQ(proofs(sc("comm", {sv("A")})), std::vector<std::string>{R"(c("comm",[s("c")]))"});
  // Atoms are goals without arguments.
  store(fact(sc("ready", {})));
  EXPECT_EQ(proofs(sa("ready")), std::vector<std::string>{R"(a("ready"))"});
  EXPECT_TRUE(proofs(sa("unknown")).empty());
}

// A goal that must match a name in one place finds every clause that can
// match it there: the name's own word, a text that is it, a word written
// with a small first letter (whose text begins with a capital), a variable;
// and not the clause that has the name in another place.
TEST_F(Proof, AGoalOfANameFindsEveryClauseThatCanMatchIt) {
  auto name = [](std::string_view word) { return t::f(alt::p, {t::l({t::s(word)})}); };
  auto likes = [](Term a, Term b) { return sc("likes", {std::move(a), std::move(b)}); };
  store(fact(likes(name("KALON"), name("LOMIN"))));
  store(fact(likes(name("LOMIN"), name("KALON"))));
  store(fact(likes(name("MIRA"), ss("LOMIN"))));
  store(fact(likes(name("ANN"), name("lOMIN"))));
  store(fact(likes(name("TOM"), sv("Anyone"))));
  EXPECT_EQ(proofs(likes(sv("Who"), name("LOMIN"))),
            (std::vector<std::string>{R"(c("likes",[p(["KALON"]),p(["LOMIN"])]))", R"(c("likes",[p(["MIRA"]),s("LOMIN")]))",
                                      R"(c("likes",[p(["ANN"]),p(["lOMIN"])]))", R"(c("likes",[p(["TOM"]),p(["LOMIN"])]))"}));
  // A goal holding a compound of more arguments than a walk may nest is
  // still looked at.
  const Term many = sc("many", Terms(5000, name("LOMIN")));
  store(fact(sc("all", {many})));
  EXPECT_EQ(proofs(sc("all", {many})).size(), 1u);
}

TEST_F(Proof, VariableGoals) {
  family();
  struct Case {
    const char* what;
    Term body;
    std::size_t proofs;
  } cases[] = {
      {"unbound", sv("G"), 0},
      {"a number", conj({sc("fun", {sfun("set", {sv("G")})}), sv("G")}), 0},
  };
  builtins_.on_func = [](const std::string& name, Live args) -> std::optional<Live> {
    if (name != "set") return std::nullopt;
    if (!unify(slot(deref(args), 0), live_int(4))) return std::nullopt;
    return live_int(1);
  };
  for (auto& c : cases) EXPECT_EQ(proofs(c.body).size(), c.proofs) << c.what;
  // Bound to a goal, it proves that goal with its own arguments.
  Live env = new_env();
  Live g = var(env, "G");
  ASSERT_TRUE(unify(g, live(parent(ss("b"), sv("W")), env)));
  std::vector<std::string> got;
  unify_body1(sv("G"), env, [&](const Term& b) {
    got.push_back(term_text(b));
    return kNext;
  });
  EXPECT_EQ(got, std::vector<std::string>{R"(c("parent",[s("b"),s("c")]))"});
  // A bound goal whose name is unbound is the run error 1040.
  Live env2 = new_env();
  Live nameless = make_open(Alt::c);
  ASSERT_TRUE(unify(slot(nameless, 1), live_nil()));
  ASSERT_TRUE(unify(var(env2, "G"), nameless));
  EXPECT_EQ(run_error([&] { prove_first(sv("G"), env2); }), err::kFreeValue);
}

TEST_F(Proof, BuiltinsAnswerWithoutTheKnowledgeBase) {
  store(fact(sc("fun", {sfun("no")})));
  store(fact(sc("l", {ss("x")})));
  int calls = 0;
  builtins_.on_func = [&](const std::string& name, Live) -> std::optional<Live> {
    ++calls;
    if (name == "yes") return live_int(1);
    return std::nullopt;
  };
  EXPECT_EQ(proofs(sc("fun", {sfun("yes")})), std::vector<std::string>{R"(c("fun",[]))"});
  EXPECT_TRUE(proofs(sc("fun", {sfun("no")})).empty());  // not looked up
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(proofs(sc("l", {sc(">", {si(2), si(1)})})), std::vector<std::string>{R"(c("l",[]))"});
  EXPECT_TRUE(proofs(sc("l", {sc("<", {si(2), si(1)})})).empty());
  // ehandler is answered by the user's rules.
  store(fact(sc("fun", {sfun("ehandler", {ss("timer"), si(1)})})));
  EXPECT_EQ(proofs(sc("fun", {sfun("ehandler", {ss("timer"), sv("T")})})).size(), 1u);
  EXPECT_EQ(calls, 2);
  // An unbound function name stops the run.
  Live nameless = make_open(Alt::fun);
  ASSERT_TRUE(unify(slot(nameless, 1), live_nil()));
  EXPECT_EQ(run_error([&] { prove_goal("fun", live_list({nameless})); }), err::kFreeValue);
}

TEST_F(Proof, AnEntryForgottenDuringTheProofIsNoLongerACandidate) {
  store(fact(sc("p", {ss("a")})));
  const Ref second = kb::insert_kb(1, "general", fact(sc("p", {ss("b")})));
  store(fact(sc("p", {ss("c")})));
  bool forgotten = false;
  builtins_.on_func = [&](const std::string&, Live) -> std::optional<Live> {
    if (!forgotten) extdb::term_delete(DbSelector::kb, "general", second);
    forgotten = true;
    return live_int(1);
  };
  // p(X), forget the second entry: the walk over p's candidates skips it.
  EXPECT_EQ(proofs(conj({sc("p", {sv("X")}), sc("fun", {sfun("forget")})})),
            (std::vector<std::string>{R"(c(",",[c("p",[s("a")]),c("fun",[])]))",
                                      R"(c(",",[c("p",[s("c")]),c("fun",[])]))"}));
}

TEST_F(Proof, RepeatYieldsWhileItsFunctionSaysSo) {
  int left = 5;
  builtins_.on_func1 = [&](const std::string& name, Live, int k) { return name == "repeat" && k < left; };
  EXPECT_EQ(proofs(sc("fun", {sfun("repeat", {ss("r")})})).size(), 5u);
  // A repeat/fail loop of many rounds runs in bounded memory.
  left = 200000;
  int rounds = 0;
  std::size_t cells_early = 0, cells_late = 0, trail_early = 0, trail_late = 0;
  builtins_.on_func = [&](const std::string&, Live) -> std::optional<Live> {
    ++rounds;
    if (rounds == 10) cells_early = inference::store().cells.size(), trail_early = inference::store().trail.size();
    if (rounds < 200000) return std::nullopt;
    cells_late = inference::store().cells.size(), trail_late = inference::store().trail.size();
    return live_int(1);
  };
  EXPECT_EQ(proofs(conj({sc("fun", {sfun("repeat", {ss("r")})}), sc("fun", {sfun("count")}), cut()})).size(), 1u);
  EXPECT_EQ(rounds, 200000);
  EXPECT_EQ(cells_late, cells_early);
  EXPECT_EQ(trail_late, trail_early);
}

// A proof thousands of frames deep that comes back through the goal each
// level left for later, then backs out into the choices left deep down.
TEST_F(Proof, ADeepProofComesBackThroughEveryLevel) {
  // sum(N, S) :- l(N > 0), l(M = N - 1), sum(M, R), l(S = R + N).
  // sum(N, S) :- l(N <= 0), l(S = 0).
  // Every level has work left after its call and the other clause left to
  // try; the terms stay shallow, so no walk's depth bound is met in any
  // build.
  store(rule(sc("sum", {sv("N"), sv("S")}),
             conj({sc("l", {sc(">", {sv("N"), si(0)})}),
                   conj({sc("l", {sc("=", {sv("M"), sc("-", {sv("N"), si(1)})})}),
                         conj({sc("sum", {sv("M"), sv("R")}),
                               sc("l", {sc("=", {sv("S"), sc("+", {sv("R"), sv("N")})})})})})})));
  store(rule(sc("sum", {sv("N"), sv("S")}),
             conj({sc("l", {sc("<=", {sv("N"), si(0)})}), sc("l", {sc("=", {sv("S"), si(0)})})})));
  EXPECT_EQ(proofs(sc("sum", {si(1500), sv("S")})), std::vector<std::string>{R"(c("sum",[i(1500),r(1125750.0)]))"});
}

TEST_F(Proof, DeepRecursionProvesAndEndlessRecursionIsAnError) {
  // down(N) :- l(N <= 0), !.   down(N) :- l(M = N - 1), down(M).
  store(rule(sc("down", {sv("N")}), conj({sc("l", {sc("<=", {sv("N"), si(0)})}), cut()})));
  store(rule(sc("down", {sv("N")}),
             conj({sc("l", {sc("=", {sv("M"), sc("-", {sv("N"), si(1)})})}), sc("down", {sv("M")})})));
  EXPECT_EQ(proofs(sc("down", {si(100000)})).size(), 1u);
  store(rule(sc("loop", {sv("X")}), sc("loop", {sv("X")})));
  EXPECT_EQ(run_error([&] { proofs(sc("loop", {ss("x")})); }), err_code::kProofTooDeep);
  // Large goals reach the memory bound long before the depth bound: each
  // level makes a goal of a thousand arguments live.
  Terms wide(1000, ss("x"));
  store(rule(sc("wide", {sv("X")}), sc("wide", {sc("big", wide)})));
  EXPECT_EQ(run_error([&] { proofs(sc("wide", {si(0)})); }), err_code::kProofTooLarge);
}

// The resident pages of the cell array that lie wholly between two cells.
std::size_t resident_pages(std::size_t from_cell, std::size_t to_cell) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(the_store.cells.data() + from_cell) + page - 1) / page * page;
  const auto to = reinterpret_cast<std::uintptr_t>(the_store.cells.data() + to_cell) / page * page;
  if (to <= from) return 0;
  std::vector<unsigned char> in((to - from) / page);
  if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return 0;
  return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

// The live cells sit in one array taken once: a proof that fills it ends
// with the memory error where the bound is, the array is never moved to a
// larger one (which would hold both copies at once), and the pages a large
// proof made resident go back once it is undone, but for those of the
// first cells, which stay for the next proofs. The bound is lowered here
// so that the test fills it quickly.
TEST_F(Proof, TheLiveCellsEndAtTheirBoundInTheArrayTakenOnce) {
  struct Lowered {
    explicit Lowered(std::uint32_t cells) { the_store.cell_limit = cells; }
    ~Lowered() { the_store.cell_limit = kMaxLiveCells; }
  };
  const Cell* cells = the_store.cells.data();
  ASSERT_EQ(the_store.cells.capacity(), kMaxLiveCells);
  Terms wide(100, ss("x"));
  store(rule(sc("wide", {sv("X")}), sc("wide", {sc("big", wide)})));
  store(rule(sc("loop", {sv("X")}), sc("loop", {sv("X")})));
  for (const std::uint32_t bound : {1u << 16, kKeptLiveCells + (3u << 17)}) {
    Lowered lowered(bound);
    for (const char* name : {"wide", "loop"}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(bound));
      EXPECT_EQ(run_error([&] { proofs(sc(name, {si(0)})); }), err_code::kProofTooLarge);
      EXPECT_EQ(the_store.cells.data(), cells);
      EXPECT_LT(the_store.cells.size(), std::size_t{1} << 16);
      // Those of a proof larger than the kept cells go back past them; those
      // of the kept cells, and a small proof's, stay.
      if (bound > kKeptLiveCells) {
        const std::size_t page_cells = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / sizeof(Cell);
        EXPECT_LT(resident_pages(kKeptLiveCells, the_store.cells.capacity()), 16u);
        EXPECT_GT(resident_pages(the_store.cells.size(), kKeptLiveCells),
                  (kKeptLiveCells - the_store.cells.size()) / page_cells - 16);
      }
    }
  }
}

TEST_F(Proof, BreakEndsTheProofWithCodeZero) {
  family();
  builtins_.on_func = [](const std::string&, Live) -> std::optional<Live> {
    dialogue_state().add(fact::break_flag);
    return live_int(1);
  };
  EXPECT_EQ(run_error([&] { proofs(conj({sc("fun", {sfun("stop")}), parent(sv("X"), sv("Y"))})); }), err::kBreak);
}

// The goal's own free cells take "@1" and "@2" when it is made stored to find
// candidates; the answer's names go on from there, from the same start at
// every goal.
TEST_F(Proof, FreeVariablesAreNamedFromTheFirstNameAtEveryGoal) {
  store(fact(sc("same", {sv("X"), sv("X")})));
  EXPECT_EQ(proofs(conj({sc("same", {sv("A"), sv("B")}), sc("same", {sv("C"), sv("D")})})),
            std::vector<std::string>{R"(c(",",[c("same",[v("@3"),v("@3")]),c("same",[v("@3"),v("@3")])]))"});
}

// A compound found ground by one goal's walk is not taken as ground once
// backing out has freed a cell inside it: the goal names that cell "@1"
// again, so the name its exit gives is "@2". (Each goal's result is kept
// as its exit gave it: hold's names are those of its own exit.)
TEST_F(Proof, ACompoundMadeGroundAndFreedAgainIsNamedAgain) {
  store(fact(sc("hold", {sc("box", {sv("Y")}), sv("Y")})));
  store(fact(sc("pick", {si(1)})));
  store(fact(sc("pick", {sv("Z")})));
  store(fact(sc("look", {sv("W")})));
  EXPECT_EQ(proofs(conj({sc("hold", {sv("L"), sv("X")}), sc("pick", {sv("X")}), sc("look", {sv("L")})})),
            (std::vector<std::string>{
                R"(c(",",[c("hold",[c("box",[v("@3")]),v("@3")]),c(",",[c("pick",[i(1)]),c("look",[c("box",[i(1)])])])]))",
                R"(c(",",[c("hold",[c("box",[v("@3")]),v("@3")]),c(",",[c("pick",[v("@1")]),c("look",[c("box",[v("@2")])])])]))"}));
}

// An exit nobody records is folded, and gives the names of its head's free
// cells all the same: a compound with a free cell counts it, a ground one
// nothing, so the recorded exit after them names Y "@2" (keep's own goal
// counted it once, its exit once more).
TEST_F(Proof, AFoldedExitCountsTheFreeCellsOfItsCompoundsAlone) {
  store(rule(sc("outer", {sv("A"), sv("B")}), sc("keep", {sv("A"), sv("B")})));
  store(rule(sc("keep", {sv("X"), sv("Z")}), sc("inner", {})));
  store(fact(sc("inner", {})));
  EXPECT_EQ(proofs(sc("outer", {sc("f", {sv("Y")}), sc("g", {si(1)})})),
            std::vector<std::string>{R"(c("outer",[c("f",[v("@2")]),c("g",[i(1)])]))"});
}

// ---- clauses in their compiled form ----------------------------------------
//
// A clause is taken in its compiled form (numbered variables) with Indexing
// off; every proof, its order and the "@N" names must be those of the
// clause unified and proved from its stored form.

Term cons(Term head, Term tail) { return sc("cons", {std::move(head), std::move(tail)}); }
Term nil() { return sc("nil"); }
Term ints(std::vector<int> items) {
  Term list = nil();
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = cons(si(*it), list);
  return list;
}
Term formula(std::string_view op, Term a, Term b) { return sc(op, {std::move(a), std::move(b)}); }
Term holds(Term condition) { return sc("l", {std::move(condition)}); }

class CompiledClauses : public Proof {
 protected:
  void TearDown() override {
    compile_clauses(true);
    Proof::TearDown();
  }
  // An empty knowledge base of its own, Indexing off.
  void fresh_kb() {
    extdb::close(DbSelector::kb);
    kb::open_kb(DbSelector::kb, cwd() + "compiled" + std::to_string(kbs_++) + ".kbo", Place::in_file);
  }
  int kbs_ = 0;
  // The proofs of the body over a knowledge base of just these clauses,
  // stored afresh, with the clauses compiled or not.
  std::vector<std::string> proofs_of(const std::vector<Term>& clauses, const Term& body, bool compiled) {
    fresh_kb();
    for (const Term& c : clauses) store(c);
    compile_clauses(compiled);
    std::vector<std::string> out = proofs(body);
    compile_clauses(true);
    return out;
  }
};

TEST_F(CompiledClauses, GiveTheProofsOfTheStoredForm) {
  const std::vector<Term> q = {fact(sc("q", {ss("a"), ss("b")})), fact(sc("q", {ss("b"), ss("c")})),
                               fact(sc("q", {ss("c"), ss("a")})), fact(sc("q", {ss("b"), ss("d")}))};
  auto with_q = [&](std::vector<Term> more) {
    more.insert(more.begin(), q.begin(), q.end());
    return more;
  };
  const std::vector<Term> reverse = {
      fact(sc("app", {nil(), sv("L"), sv("L")})),
      rule(sc("app", {cons(sv("H"), sv("T")), sv("L"), cons(sv("H"), sv("R"))}), sc("app", {sv("T"), sv("L"), sv("R")})),
      fact(sc("nrev", {nil(), nil()})),
      rule(sc("nrev", {cons(sv("H"), sv("T")), sv("R")}),
           conj({sc("nrev", {sv("T"), sv("RT")}), sc("app", {sv("RT"), cons(sv("H"), nil()), sv("R")})}))};
  struct Case {
    const char* what;
    std::vector<Term> clauses;
    Term body;
  };
  const std::vector<Case> cases = {
      {"a variable repeated in the head",
       {fact(sc("same", {sv("X"), sv("X")})), fact(sc("pair", {sv("X"), sc("f", {sv("X"), sv("Y")}), sv("Y")}))},
       conj({sc("same", {sv("A"), sv("B")}), sc("pair", {sv("B"), sv("W"), si(2)}), sc("same", {sv("W"), sv("V")})})},
      {"a repeated head variable that does not unify", {fact(sc("same", {sv("X"), sv("X")}))},
       sc("same", {si(1), si(2)})},
      {"variables only in the body, some left free",
       with_q({rule(sc("two", {sv("X"), sv("Z")}), conj({sc("q", {sv("X"), sv("Y")}), sc("q", {sv("Y"), sv("Z")})})),
               rule(sc("loose", {sv("X")}), sc("same", {sv("X"), sv("Y")})), fact(sc("same", {sv("X"), sv("X")}))}),
       conj({sc("two", {sv("A"), sv("B")}), sc("loose", {sv("C")})})},
      {"body variables first met after a choice point",
       with_q({rule(sc("three", {sv("X"), sv("W")}),
                    conj({sc("q", {sv("X"), sv("Y")}), sc("q", {sv("Y"), sv("Z")}), sc("q", {sv("Z"), sv("W")})}))}),
       sc("three", {sv("A"), sv("B")})},
      {"a variable met first inside a term left to the full cases",
       {fact(sc("tag", {se(sv("X")), sv("X"), sc("k", {sv("X")})})), fact(sc("same", {sv("X"), sv("X")}))},
       conj({sc("tag", {sv("E"), sv("V"), sv("K")}), sc("same", {sv("V"), si(5)}), sc("same", {sv("E"), sv("F")})})},
      {"nested lists reversed", reverse, sc("nrev", {ints({1, 2, 3, 4}), sv("R")})},
      {"a list with its end left open", reverse, sc("app", {sv("X"), sv("Y"), ints({1, 2})})},
      {"nested compounds matched and copied",
       {fact(sc("wrap", {sc("box", {sc("pair", {sv("X"), ints({1})})}), sc("out", {sv("X"), sv("X")})}))},
       conj({sc("wrap", {sc("box", {sc("pair", {ss("k"), sv("L")})}), sv("O")}), sc("wrap", {sv("P"), sv("O")})})},
      {"a cut inside",
       with_q({rule(sc("first", {sv("X")}), conj({sc("q", {sv("X"), sv("_")}), cut()})),
               rule(sc("most", {sv("X"), sv("Y"), sv("X")}), conj({holds(formula(">=", sv("X"), sv("Y"))), cut()})),
               fact(sc("most", {sv("X"), sv("Y"), sv("Y")}))}),
       conj({sc("first", {sv("F")}), sc("most", {si(3), si(5), sv("M")}), sc("most", {si(7), si(5), sv("N")})})},
      {"the same clause entered recursively",
       {rule(sc("down", {sv("N")}), conj({holds(formula("<=", sv("N"), si(0))), cut()})),
        rule(sc("down", {sv("N")}),
             conj({holds(formula("=", sv("M"), formula("-", sv("N"), si(1)))), sc("down", {sv("M")})})),
        fact(sc("anc", {ss("a"), ss("b")})), fact(sc("anc", {ss("b"), ss("c")})),
        rule(sc("up", {sv("X"), sv("Y")}), sc("anc", {sv("X"), sv("Y")})),
        rule(sc("up", {sv("X"), sv("Z")}), conj({sc("anc", {sv("X"), sv("Y")}), sc("up", {sv("Y"), sv("Z")})}))},
       conj({sc("down", {si(50)}), sc("up", {sv("A"), sv("B")})})},
      {"disjunction, negation and call",
       with_q({rule(sc("either", {sv("X")}), sc(";", {sc("q", {sv("X"), ss("a")}), sc("q", {ss("a"), sv("X")})})),
               rule(sc("lone", {sv("X")}), conj({sc("q", {sv("X"), sv("Y")}), sc("not", {sc("q", {sv("Y"), sv("_")})})})),
               rule(sc("via", {sv("X")}), sc("call", {conj({sc("q", {sv("X"), sv("Y")}), cut()})}))}),
       conj({sc("either", {sv("E")}), sc("lone", {sv("L")}), sc("via", {sv("V")})})},
      {"a variable goal", with_q({rule(sc("run", {sv("G")}), sv("G"))}),
       sc("run", {sc("q", {sv("A"), sv("B")})})},
      {"free variables named in every answer",
       {fact(sc("any", {sv("X")})), rule(sc("mk", {sc("f", {sv("X"), sv("Y")})}), sc("any", {sv("X")}))},
       conj({sc("mk", {sv("M")}), sc("any", {sc("g", {sv("Z"), sv("M")})})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> stored = proofs_of(c.clauses, c.body, false);
    EXPECT_EQ(proofs_of(c.clauses, c.body, true), stored);
  }
  // The table is not vacuous: the two forms agree on proofs, not on none.
  EXPECT_EQ(proofs_of(reverse, sc("nrev", {ints({1, 2, 3}), sv("R")}), true),
            std::vector<std::string>{R"(c("nrev",[c("cons",[i(1),c("cons",[i(2),c("cons",[i(3),c("nil",[])])])]),)"
                                     R"(c("cons",[i(3),c("cons",[i(2),c("cons",[i(1),c("nil",[])])])])]))"});
}

// The numeric conditions a compiled clause decides from its variables'
// cells, or before it enters a clause whose body begins with one, give the
// verdicts, bindings, run errors and passes of the window's events of the
// general evaluator, which the stored form takes, for every kind of value.
TEST_F(CompiledClauses, ConditionsGiveWhatTheEvaluatorGives) {
  screen_cfg().add(fact::interr_flag);
  auto minus = [](Term x) { return sc("-", {std::move(x)}); };
  // test(X, Y, Z) holds when the condition on them does; Z may be left free.
  auto tested = [&](Term condition) {
    return std::vector<Term>{rule(sc("test", {sv("X"), sv("Y"), sv("Z")}), holds(std::move(condition)))};
  };
  auto run = [](Term x, Term y) { return sc("test", {std::move(x), std::move(y), sv("Z")}); };
  struct Case {
    const char* what;
    Term condition;
    std::vector<Term> goals;  // each proved on its own
  };
  const Term big = si(2147483647), tiny = sr(1e-300), huge = sr(1e308);
  const std::vector<Case> cases = {
      {"the comparisons of integers and reals", formula("<=", sv("X"), sv("Y")),
       {run(si(1), si(2)), run(si(2), si(2)), run(si(3), si(2)), run(sr(2.5), si(2)), run(si(2), sr(2.0))}},
      {"strict comparisons", formula("<", formula("+", sv("X"), sr(0.5)), sv("Y")),
       {run(si(1), si(2)), run(sr(1.5), si(2)), run(si(2), si(2))}},
      {"greater, with the unary minus", formula(">", minus(sv("X")), sv("Y")), {run(si(-3), si(2)), run(si(3), si(-3))}},
      {"greater or equal, with abs", formula(">=", sc("abs", {sv("X")}), sv("Y")),
       {run(si(-3), si(3)), run(sr(-2.5), si(3))}},
      {"a free left side takes the value", formula("=", sv("Z"), formula("*", formula("-", sv("X"), si(1)), sv("Y"))),
       {run(si(5), sr(0.5)), run(sr(1e10), si(3)), sc("test", {si(2), si(3), si(4)}), sc("test", {si(2), si(3), sr(3.0)}),
        sc("test", {si(2), si(3), ss("3")}), sc("test", {si(2), si(3), sc("f", {sv("Q")})})}},
      {"equal numbers on both sides", formula("=", formula("+", sv("X"), si(1)), sv("Y")),
       {run(si(3), si(4)), run(si(3), sr(4.0)), run(sr(3.5), si(4)), run(sv("U"), si(4))}},
      {"strings and unbound values",
       formula("=", sv("X"), formula("+", sv("Y"), si(1))),
       {run(ss("a"), si(1)), run(si(2), ss("a")), run(sv("U"), sv("V")), run(sv("U"), si(1)), run(si(2), sc("f", {si(1)}))}},
      {"a string compared", formula("<", sv("X"), sv("Y")), {run(ss("a"), ss("b")), run(ss("a"), si(1)), run(sv("U"), si(1))}},
      {"strings equal", formula("=", sv("X"), sv("Y")), {run(ss("a"), ss("a")), run(ss("a"), ss("b")), run(sv("U"), ss("b"))}},
      {"a side that uses the free left side", formula("=", sv("Z"), formula("+", sv("Z"), sv("X"))), {run(si(1), si(2))}},
      {"big numbers and faults of the arithmetic", formula("=", sv("Z"), formula("*", sv("X"), sv("Y"))),
       {run(big, big), run(huge, si(10)), run(tiny, tiny), run(si(-2147483647), big)}},
      {"division", formula(">", formula("/", sv("X"), sv("Y")), si(1)),
       {run(si(3), si(2)), run(si(1), si(0)), run(si(0), si(0)), run(sr(0.0), sr(-0.0))}},
      {"a fault left of a value that is no number", formula("<", formula("/", sv("X"), si(0)), sv("Y")),
       {run(si(1), ss("a")), run(si(1), sv("U"))}},
  };
  auto outcome = [&](const std::vector<Term>& clauses, const Term& goal, bool compiled) {
    const int events = ui_.process_events_calls();
    std::vector<std::string> out;
    try {
      out = proofs_of(clauses, goal, compiled);
    } catch (const RunError& e) {
      compile_clauses(true);
      out = {e.what()};
    }
    out.push_back("events " + std::to_string(ui_.process_events_calls() - events));
    return out;
  };
  for (const Case& c : cases) {
    for (const Term& goal : c.goals) {
      SCOPED_TRACE(std::string(c.what) + ": " + term_text(goal));
      EXPECT_EQ(outcome(tested(c.condition), goal, true), outcome(tested(c.condition), goal, false));
    }
  }
  // A clause passed over for the condition its body begins with, and heads
  // where the condition cannot be read from the goal's arguments alone.
  const Term positive = holds(formula(">", sv("N"), si(0)));
  const std::vector<Case> clauses = {
      {"a countdown", {}, {sc("down", {si(3)}), sc("down", {sr(2.5)}), sc("down", {ss("a")})}},
      {"a repeated head variable", {}, {sc("same", {si(1), si(1)}), sc("same", {si(-1), si(1)}), sc("same", {si(1), si(2)})}},
      {"a compound in the head", {}, {sc("boxed", {sc("f", {si(1)}), si(1)}), sc("boxed", {sc("g", {si(1)}), si(-1)})}},
      {"a goal of another length", {}, {sc("down", {si(1), si(2)})}},
      {"a guard that holds, with clauses after it", {}, {sc("pos", {si(1)}), sc("pos", {si(-1)}), sc("pos", {sv("U")})}},
      {"a guard of two variables", {}, {sc("lt", {si(1), si(2)}), sc("lt", {si(2), si(1)}), sc("lt", {sr(1.5), si(1)}),
                                        sc("lt", {si(1), sr(1.5)}), sc("lt", {ss("a"), si(1)}), sc("lt", {sv("U"), si(1)})}},
      {"a guard with its variable on the right", {}, {sc("small", {si(3)}), sc("small", {si(4)}), sc("small", {sr(2.5)})}},
      {"a value taken by a variable of the body alone", {},
       {sc("sq", {si(3), sv("Y")}), sc("sq", {sr(0.5), sr(0.25)}), sc("sq", {si(2), si(5)}), sc("sq", {sr(1e308), sv("Y")}),
        sc("sq", {ss("a"), sv("Y")}), sc("sq", {sv("U"), sv("Y")}), sc("grow", {si(1)})}},
  };
  const std::vector<Term> program = {
      rule(sc("down", {sv("N")}), conj({holds(formula("<=", sv("N"), si(0))), cut()})),
      rule(sc("down", {sv("N")}), conj({holds(formula("=", sv("M"), formula("-", sv("N"), si(1)))), sc("down", {sv("M")})})),
      rule(sc("same", {sv("N"), sv("N")}), positive), fact(sc("same", {sv("A"), sv("B")})),
      rule(sc("boxed", {sc("f", {sv("X")}), sv("N")}), positive), fact(sc("boxed", {sv("A"), sv("B")})),
      rule(sc("down", {sv("A"), sv("N")}), positive), rule(sc("pos", {sv("N")}), positive),
      fact(sc("pos", {sv("A")})),
      rule(sc("lt", {sv("A"), sv("B")}), holds(formula("<", sv("A"), sv("B")))), fact(sc("lt", {sv("C"), sv("D")})),
      rule(sc("small", {sv("N")}), holds(formula(">=", si(3), sv("N")))), fact(sc("small", {sv("A")})),
      rule(sc("sq", {sv("X"), sv("Y")}), conj({holds(formula("=", sv("Z"), formula("*", sv("X"), sv("X")))),
                                              holds(formula("=", sv("Y"), sv("Z")))})),
      rule(sc("grow", {sv("X")}), holds(formula("=", sv("W"), formula("+", sv("W"), sv("X")))))};
  for (const Case& c : clauses) {
    for (const Term& goal : c.goals) {
      SCOPED_TRACE(std::string(c.what) + ": " + term_text(goal));
      EXPECT_EQ(outcome(program, goal, true), outcome(program, goal, false));
    }
  }
  // Not vacuous: a value taken, a comparison that holds and a fault.
  EXPECT_EQ(outcome(tested(cases[4].condition), run(si(5), sr(0.5)), true),
            (std::vector<std::string>{R"(c("test",[i(5),r(0.5),r(2.0)]))", "events 3"}));
  EXPECT_EQ(outcome(tested(cases[0].condition), run(si(2), sr(2.0)), true).size(), 2u);
  EXPECT_EQ(outcome(tested(cases[10].condition), run(huge, si(10)), true),
            (std::vector<std::string>{"run error 1030", "events 3"}));
  EXPECT_EQ(outcome(program, sc("down", {si(3)}), true), (std::vector<std::string>{R"(c("down",[i(3)]))", "events 15"}));
  EXPECT_EQ(outcome(program, sc("sq", {si(3), sv("Y")}), true),
            (std::vector<std::string>{R"(c("sq",[i(3),r(9.0)]))", "events 4"}));
}

// A clause forgotten, and one stored in its place, while a proof through
// it still has choices to back into: the proof goes on with the clause it
// took, as the stored form does.
TEST_F(CompiledClauses, AClauseForgottenOrReplacedWhileItsBodyBacktracks) {
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "forgotten");
    std::vector<std::string> seen[2];
    for (bool compiled : {false, true}) {
      fresh_kb();
      store(fact(sc("q", {si(1)})));
      store(fact(sc("q", {si(2)})));
      store(fact(sc("q", {si(3)})));
      const Ref rule_ref = kb::insert_kb(1, "general", rule(sc("p", {sv("X"), sv("Y")}),
                                                            conj({sc("q", {sv("X")}), sc("fun", {sfun("change")}),
                                                                  sc("q", {sv("Y")})})));
      bool changed = false;
      builtins_.on_func = [&](const std::string&, Live) -> std::optional<Live> {
        if (!changed) {
          kb::forget_entry("general", rule_ref);
          if (replace) kb::insert_kb(1, "general", rule(sc("p", {sv("X"), sv("Y")}), sc("q", {sv("Y")})));
        }
        changed = true;
        return live_int(1);
      };
      compile_clauses(compiled);
      // Once replaced, a later goal takes the new clause.
      const Term later = replace ? sc("p", {sv("C"), sv("D")}) : sc("q", {sv("C")});
      seen[compiled] = proofs(conj({sc("p", {sv("A"), sv("B")}), later}));
      compile_clauses(true);
    }
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_FALSE(seen[1].empty());
  }
}

// The bindings a first proof keeps point at texts of the clauses it took;
// they stay readable once the knowledge base that held them is closed.
TEST_F(CompiledClauses, KeptBindingsOutliveTheClausesTheyCameFrom) {
  fresh_kb();
  store(fact(sc("word", {ss("a text longer than any short string buffer")})));
  store(rule(sc("said", {sv("W"), sv("T")}), conj({sc("word", {sv("W")}), holds(formula("=", sv("T"), si(1)))})));
  Live env = new_env();
  ASSERT_TRUE(prove_first(sc("said", {sv("X"), sv("Y")}), env));
  fresh_kb();
  store(fact(sc("word", {ss("another text")})));
  EXPECT_EQ(proofs(sc("word", {sv("Z")})), std::vector<std::string>{R"(c("word",[s("another text")]))"});
  std::vector<std::string> filler(64, std::string(48, 'x'));  // memory freed would be taken again
  EXPECT_EQ(text(var(env, "X")), R"(s("a text longer than any short string buffer"))");
  EXPECT_EQ(text(var(env, "Y")), "r(1.0)");
}

// The bindings a first proof leaves hold texts of the compiled clauses it
// took (a head's value, a body goal's compound): they stay readable after
// the clauses are gone with the knowledge base they were kept in.
TEST_F(CompiledClauses, AFirstProofKeepsTheTextsOfItsClausesOnceTheyAreGone) {
  const std::string name = "a name longer than any text kept in place";
  fresh_kb();
  store(fact(sc("name", {ss(name)})));
  store(rule(sc("tagged", {sv("N"), sv("T")}), sc("wrap", {sc("label", {sv("N")}), sv("T")})));
  store(fact(sc("wrap", {sv("X"), sv("X")})));
  Live env = new_env();
  ASSERT_TRUE(prove_first(conj({sc("name", {sv("N")}), sc("tagged", {sv("N"), sv("T")})}), env));
  fresh_kb();
  kb::clauses_for("name", {});  // the index of the other knowledge base: the clauses go
  EXPECT_EQ(text(var(env, "N")), R"(s(")" + name + R"("))");
  EXPECT_EQ(text(var(env, "T")), R"(c("label",[s(")" + name + R"(")]))");
}

TEST_F(Proof, ConditionsOfLogicalExpressionsUseTheProof) {
  family();
  Live env = new_env();
  Live e = live(sc("s", {}), env);  // no statement answers it
  EXPECT_FALSE(eval_log(e));
  store(fact(sc("s", {ss("x")})));
  EXPECT_TRUE(eval_log(live(sc("s", {sv("Q")}), env)));
  EXPECT_EQ(text(var(env, "Q")), R"(s("x"))");
}

}  // namespace
}  // namespace lumden::inference::testing

namespace lumden::inference::testing {
namespace {

class Forward : public ProofTest {
 protected:
  std::vector<std::string> conclusions(const char* chain = nullptr) {
    std::vector<std::string> out;
    auto keep = [&](const Term& c) {
      out.push_back(term_text(c));
      return kNext;
    };
    if (chain) frw_inf(chain, keep);
    else frw_inf(keep);
    return out;
  }
};

TEST_F(Forward, EveryRuleGivesItsConclusionsInProofOrder) {
  store(fact(sc("p", {ss("a")})));
  EXPECT_TRUE(conclusions().empty());  // statements only
  store(fact(sc("p", {ss("b")})));
  store(rule(sc("q", {sv("X"), sv("Free")}), sc("p", {sv("X")})));
  store(rule(sv("H"), sc("p", {sv("X")})));                          // no c head: skipped
  store(rule(sc("r", {}), sc(",", {sa("true"), sa("true")})), "other");  // not a statement
  // The free head variable is named from where the generator stands: the
  // goal p(X) took "@1" when it was made stored to find its candidates.
  EXPECT_EQ(conclusions(), (std::vector<std::string>{R"(c("q",[s("a"),v("@2")]))", R"(c("q",[s("b"),v("@3")]))",
                                                     R"(c("r",[]))"}));
  EXPECT_EQ(conclusions("other"), std::vector<std::string>{R"(c("r",[]))"});
}

TEST_F(Forward, ACutCommitsTheWholeWalk) {
  store(fact(sc("p", {ss("a")})));
  store(fact(sc("p", {ss("b")})));
  store(rule(sc("q", {sv("X"), sv("Y")}), conj({sc("p", {sv("X")}), cut(), sc("p", {sv("Y")})})));
  store(rule(sc("never", {}), sa("ready")));
  store(fact(sc("ready", {})));
  EXPECT_EQ(conclusions(),
            (std::vector<std::string>{R"(c("q",[s("a"),s("a")]))", R"(c("q",[s("a"),s("b")]))"}));
}

}  // namespace
}  // namespace lumden::inference::testing
