// The text and value of a word, synonyms and the taxonomy walk.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/term_text.h"
#include "support/fresh_state.h"
#include "terms/sentence_types.h"
#include "terms/shared_state.h"
#include "terms/word_values.h"

namespace lumden {
namespace {

// The engine's value of a formula, which stands above the terms: a
// stand-in that values a sum at 5 and nothing else.
class SumsAreFive final : public FormulaValues {
 public:
  // Only the operator and the argument count are looked at, not the operands. The formula tests
  // below use 2 + 3, so the fixed 5 is also the true sum.
  std::optional<double> value(const Term& formula) override {
    if (formula.is(alt::c, 2) && formula.arg(0).as_str() == "+") return 5.0;
    return std::nullopt;
  }
};

class WordValues : public testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    terms::declare_sentence_types();
    set_formula_values(&values_);
  }
  // The registered pointer leads to a member of this fixture, so it is cleared before the fixture
  // object is destroyed.
  void TearDown() override {
    set_formula_values(nullptr);
    FreshState::TearDown();
  }
  SumsAreFive values_;
  static Term word(const char* text) { return term_from_text(text, "words1"); }
  // Reads "x is a y": is0("dog", "animal") makes animal the parent of dog. The direction matters
  // here, unlike in eq0.
  static void is0(const char* x, const char* y) { semantics().add(fact::is0, {t::s(x), t::s(y)}); }
  static void eq0(const char* x, const char* y) { semantics().add(fact::eq0, {t::s(x), t::s(y)}); }
};

// The brackets keep an empty text, "[]", apart from no text at all, "none".
std::string text_of(const std::optional<std::string>& s) { return s ? "[" + *s + "]" : "none"; }

TEST_F(WordValues, TextsAndValuesOfEachKindOfWord) {
  struct Case {
    const char* word;
    const char* word_str;
    const char* word_str1;
    const char* wform_str;
    const char* is_num;
  };
  // For w the word's text is its second argument and the written form its first. A p list is
  // stored last word first, and one empty element leaves it without text. The formula e(i(2)) is
  // no sum, so it is written as _Expression, yet it still counts as the number 0. Only word_str1
  // gives n and n1 an empty text; word_str gives none.
  const std::vector<Case> cases = {
      {R"(w("went","go",v([258,260]),2))", "[go]", "[go]", "[went]", "none"},
      {"i(-5)", "none", "none", "[-5]", "-5.000000"},
      {"r(2.5)", "none", "none", "[2.5]", "2.500000"},
      {"r(1e+20)", "none", "none", "[1e+20]", "100000000000000000000.000000"},
      {R"(s("abc"))", "[abc]", "[abc]", "[\"abc\"]", "none"},
      {R"(f("X"))", "none", "none", "[X]", "none"},
      {R"(v("Count"))", "[Count]", "[Count]", "[Count]", "none"},
      {R"(p(["YORK","NEW"]))", "[NEW YORK]", "[NEW YORK]", "[NEW YORK]", "none"},
      {R"(p(["smith"]))", "[Smith]", "[Smith]", "[Smith]", "none"},
      {"p([])", "none", "none", "none", "none"},
      {R"(p(["A",""]))", "none", "none", "none", "none"},
      {"e(i(2))", "none", "none", "[_Expression]", "0.000000"},
      {"n", "none", "[]", "none", "none"},
      {"n1", "none", "[]", "none", "none"},
      {R"(fun("f",[]))", "none", "none", "none", "none"},
      {R"(pred("p",[]))", "none", "none", "none", "none"},
      {R"(no("",s("a")))", "none", "none", "none", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const Term w = word(c.word);
    EXPECT_EQ(text_of(word_str(w)), c.word_str);
    EXPECT_EQ(text_of(word_str1(w)), c.word_str1);
    EXPECT_EQ(text_of(wform_str(w)), c.wform_str);
    auto n = is_num(w);
    EXPECT_EQ(n ? std::to_string(*n) : "none", c.is_num);
  }
  // With a second argument, word_str tests whether the word has exactly that text: "go" matches
  // and the written form "went" does not. A word without text does not match even "".
  EXPECT_TRUE(word_str(word(R"(w("went","go",v([]),2))"), "go"));
  EXPECT_FALSE(word_str(word(R"(w("went","go",v([]),2))"), "went"));
  EXPECT_TRUE(word_str(word(R"(p(["YORK","NEW"]))"), "NEW YORK"));
  EXPECT_FALSE(word_str(word("n"), ""));
  EXPECT_TRUE(prop_str(t::l({t::s("jones"), t::s("smith")}), "Smith Jones"));
  EXPECT_FALSE(prop_str(t::l({}), ""));
  // The list is joined from its end and the first letter of each word is raised, also for
  // single-byte letters above ASCII: \xE0 becomes \xC0 and the bytes after it stay as they are.
  EXPECT_EQ(text_of(prop_str(t::l({t::s("york"), t::s("new"), t::s("\xE0\xED\xED\xE0")}))), "[\xC0\xED\xED\xE0 New York]");
  // One element that is empty or not a string takes the text from the whole list; it is not
  // skipped.
  EXPECT_EQ(text_of(prop_str(t::l({t::s("york"), t::s(""), t::s("new")}))), text_of(std::nullopt));
  EXPECT_EQ(text_of(prop_str(t::l({t::s("york"), t::i(1)}))), text_of(std::nullopt));
}

TEST_F(WordValues, PhraseVariableIsWrittenEmptyInASpecialQuestion) {
  // The flag changes only the written form: f("X") gives "" instead of "X", and word_str still
  // gives nothing.
  dialogue_state().add(fact::write_q_flag);
  EXPECT_EQ(wform_str(word(R"(f("X"))")), "");
  EXPECT_FALSE(word_str(word(R"(f("X"))")));
}

TEST_F(WordValues, FormulaIsWrittenWithTheEnginesValue) {
  EXPECT_EQ(wform_str(word(R"(e(c("+",[i(2),i(3)])))")), "5");
  EXPECT_EQ(wform_str(word(R"(e(a("x")))")), "_Expression");
  // is_num does not ask for the formula's value: it gives 0 even where wform_str writes 5.
  EXPECT_EQ(is_num(word(R"(e(c("+",[i(2),i(3)])))")), 0.0);
}

TEST_F(WordValues, ScriptVariablesAreWrittenWithTheirValue) {
  // Each call adds a fact of scope, name and value. The scope "" applies with no block open.
  auto var = [&](const char* scope, const char* name, const char* value) {
    dialogue_state().add(fact::proc_var, {t::s(scope), t::s(name), term_from_text(value, "sterm")});
  };
  EXPECT_EQ(wform_str(word(R"(v("Count"))")), "Count");
  var("", "Count", R"(w("x","x",n([]),1))");
  EXPECT_EQ(chk_proc_var_str("Count"), "Count");  // a word has no text as a value
  // The word stored for Count above does not hide this number: the lookup now gives "3".
  var("", "Count", "i(3)");
  EXPECT_EQ(wform_str(word(R"(v("Count"))")), "3");
  var("loop", "Count", R"(s("red"))");
  EXPECT_EQ(chk_proc_var_str("Count"), "3");  // that block is not open
  dialogue_state().add(fact::block_flag, {t::s("loop")});
  EXPECT_EQ(chk_proc_var_str("Count"), "red");  // the open block's scope wins
  var("", "Rate", "r(0.5)");
  EXPECT_EQ(chk_proc_var_str("Rate"), "0.5");
  // A name without a stored value stands for itself.
  EXPECT_EQ(chk_proc_var_str("Other"), "Other");
  EXPECT_FALSE(proc_var_str(term_from_text(R"(a("x"))", "sterm")));
}

TEST_F(WordValues, SynonymsBothWays) {
  eq0("car", "auto");
  EXPECT_TRUE(equal0("car", "auto"));
  EXPECT_TRUE(equal0("auto", "car"));
  EXPECT_FALSE(equal0("car", "bus"));
  // One eq0 fact serves both directions: either word of the pair gives the other.
  EXPECT_EQ(equal0("car"), "auto");
  EXPECT_EQ(equal0("auto"), "car");
  EXPECT_FALSE(equal0("bus"));
  eq0("car", "motor");  // only the first synonym is ever given
  EXPECT_EQ(equal0("car"), "auto");
}

TEST_F(WordValues, IsAFollowsOnePathAndEndsOnEveryCycle) {
  // The order of the facts is part of each case, because the walk takes the first parent that is
  // not the word it has just left.
  struct Case {
    const char* name;
    std::vector<std::pair<char, std::pair<const char*, const char*>>> facts;  // 'i' is0, 'e' eq0
    const char* x;
    const char* y;
    bool result;
  };
  // In "the synonym is preferred to the parent" the walk goes from car to auto, and auto leads
  // only back to car, so machine and device are not reached. In the last case it goes s, b, c, e,
  // f and c again. Coming from b, c had to pass over b and took e; coming from f it may take b,
  // which then passes over c and reaches d and goal.
  const std::vector<Case> cases = {
      {"the same word", {}, "dog", "dog", true},
      {"a parent", {{'i', {"dog", "animal"}}}, "dog", "animal", true},
      {"not the child", {{'i', {"dog", "animal"}}}, "animal", "dog", false},
      {"through a synonym", {{'e', {"car", "auto"}}, {'i', {"auto", "vehicle"}}}, "car", "vehicle", true},
      {"a synonym of the parent", {{'i', {"dog", "animal"}}, {'e', {"animal", "beast"}}}, "dog", "beast", true},
      {"grandparent", {{'i', {"dog", "mammal"}}, {'i', {"mammal", "animal"}}}, "dog", "animal", true},
      {"the synonym is preferred to the parent",
       {{'e', {"car", "auto"}}, {'i', {"car", "machine"}}, {'i', {"machine", "device"}}},
       "car",
       "device",
       false},
      {"only the first parent", {{'i', {"a", "b"}}, {'i', {"a", "c"}}, {'i', {"c", "d"}}}, "a", "d", false},
      {"no step straight back: synonyms", {{'e', {"a", "b"}}}, "a", "c", false},
      {"no step straight back: parents", {{'i', {"a", "b"}}, {'i', {"b", "a"}}}, "a", "c", false},
      {"a parent that is not the word just left",
       {{'i', {"a", "b"}}, {'i', {"b", "a"}}, {'i', {"b", "c"}}},
       "a",
       "c",
       true},
      {"cycle of three", {{'i', {"a", "b"}}, {'i', {"b", "c"}}, {'i', {"c", "a"}}}, "a", "z", false},
      {"cycle of synonyms and parents",
       {{'e', {"a", "b"}}, {'i', {"b", "c"}}, {'e', {"c", "d"}}, {'i', {"d", "a"}}},
       "a",
       "z",
       false},
      {"long cycle away from the start",
       {{'i', {"s", "a"}}, {'i', {"a", "b"}}, {'i', {"b", "c"}}, {'i', {"c", "d"}}, {'i', {"d", "a"}}},
       "s",
       "z",
       false},
      // c is reached twice, from b and then from f, and goes on differently:
      // the walk ends only when it repeats a step, not a word.
      {"the goal behind a word visited twice",
       {{'i', {"s", "b"}},
        {'i', {"b", "c"}},
        {'i', {"b", "d"}},
        {'i', {"c", "b"}},
        {'i', {"c", "e"}},
        {'i', {"e", "f"}},
        {'i', {"f", "c"}},
        {'i', {"d", "goal"}}},
       "s",
       "goal",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test and so one set-up; without this the facts of one case would lead
    // the walk of the next.
    semantics().clear_all();
    for (const auto& [kind, pair] : c.facts) (kind == 'i' ? is0 : eq0)(pair.first, pair.second);
    // The cyclic cases check two things: the result is false, and the call returns at all.
    EXPECT_EQ(is_a(c.x, c.y), c.result);
  }
}

}  // namespace
}  // namespace lumden
