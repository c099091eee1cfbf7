// Verb phrases: the verb group with negation, tense and the passive mark,
// lists of elements and their order.
#include "phrase_fixture.h"

namespace lumden::antest {
namespace {

// Each row names a rule and a text, then the readings expected in order, written as the tree, "~"
// and the tokens left unread; an empty list means the rule fails.
class VerbPhrases : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    // The copy keeps these extra rows out of kCommonWords. A row is word, base, part and form, so
    // "went go v([]) 2" is form 2 of "go".
    auto w = kCommonWords;
    for (const char* s : {"go go v([]) 1", "goes go v([]) 5", "swim swim v([]) 1", "can can v([]) 1",
                          "does do v([]) 5", "have have v([]) 1", "has have v([]) 5", "will will v([]) 1",
                          "is be v([]) 5", "was be v([]) 2", "written write v([]) 4", "happy happy adj([]) 1",
                          "car car n([]) 1", "sleeps sleep v([]) 5", "runs run v([]) 5", "went go v([]) 2",
                          "john john n([]) 1"})
      w.push_back(s);
    words(w);
  }
};

// The article leaves no trace in the tree, so this one string serves both "a car" and "the car".
const char* const kCar = "d(n(ml(0,ll('',n(n,car,n),n))))";

std::string vp1(const std::string& verb, const std::string& dirobj = "n", const std::string& io = "n") {
  return "vp(" + verb + "," + dirobj + ",n," + io + ",n)";
}

// The negation wraps the whole vp and keeps "does" as its word, but has an empty word after "has"
// and "can", which stay the verb. After "is" the "not" goes to the adjective instead, or is left
// over as the token "no".
TEST_F(VerbPhrases, NegationAfterDoBeforeTheVerbAndNtAfterHaveBeAndModals) {
  check({
      {"does not go", predicate_vp, "does not go", {"no('does'," + vp1("go") + ") ~ "}, true},
      {"not tu go inside a phrase", embedded_vp, "not tu go", {"no(''," + vp1("go[go,0]") + ") ~ "}, true},
      {"does not have fails", predicate_vp, "does not have a car", {}, true},
      {"has nt", predicate_vp, "has nt a car",
       {"no(''," + vp1("has[have,5]", kCar) + ") ~ ", "no(''," + vp1("has[have,5]") + ") ~ a car"}, true},
      {"can nt swim", predicate_vp, "can nt swim",
       {"no(''," + vp1("can", "d(n(ml(0,ll('',vp(swim[swim,0],n,n,n,n),n))))") + ") ~ ",
        "no(''," + vp1("can") + ") ~ swim"},
       true},
      {"is not happy: the adjective negated, then not stays", predicate_vp, "is not happy",
       {"vp(is[be,5],d(n(ml(0,ll('',no('',n(n,happy,n)),n)))),n,n,n) ~ ", vp1("is[be,5]") + " ~ no happy"}, true},
      {"a bare not in a predicate is no negation", predicate_vp, "not go", {}, true},
  });
}

// The auxiliary disappears and its meaning goes into the form number of the verb that stays. "is
// written" gives 32773, which is 32768 plus the 5 of "is"; "was written" gives 32770 from the 2 of
// "was". "will" can fall back to being the verb itself when no base form follows, while "tu" has
// no such fallback and fails.
TEST_F(VerbPhrases, TenseIsCodedIntoTheOneVerbWord) {
  check({
      {"will go: the future", predicate_vp, "will go", {vp1("go[go,10]") + " ~ "}, true},
      {"will before no base form stays the verb", predicate_vp, "will goes", {vp1("will") + " ~ goes"}, true},
      {"is written: the passive of is", predicate_vp, "is written", {vp1("written[write,32773]") + " ~ "}, true},
      {"was written: the passive of was", predicate_vp, "was written", {vp1("written[write,32770]") + " ~ "}, true},
      {"tu go", embedded_vp, "tu go", {vp1("go[go,0]") + " ~ "}, true},
      {"tu goes fails", embedded_vp, "tu goes", {}, true},
      {"tu went fails", embedded_vp, "tu went", {}, true},
      {"a modal takes the infinitive as its object", predicate_vp, "can swim",
       {vp1("can", "d(n(ml(0,ll('',vp(swim[swim,0],n,n,n,n),n))))") + " ~ ", vp1("can") + " ~ swim"}, true},
      {"the word keeps its own form", predicate_vp, "went", {vp1("went[go,2]") + " ~ "}, true},
      {"a word without a verb reading", predicate_vp, "car", {}, true},
  });
}

// Each ll cell carries the connective that follows its element, so "or" sits in the cell of
// "goes"; a comma or the end of the list gives ''. The number in ml is 1 for the "or" list and 0
// for "and". When "or runs" is given back, the shorter list returns to 0.
TEST_F(VerbPhrases, ListsComeLongestFirstThenDepthFirst) {
  const std::string sleeps = vp1("sleeps[sleep,5]"), goes = vp1("goes[go,5]"), runs = vp1("runs[run,5]");
  check({
      {"three with or", s_verbp1, "sleeps , goes or runs",
       {"ml(1,ll(''," + sleeps + ",ll('or'," + goes + ",ll(''," + runs + ",n)))) ~ ",
        "ml(0,ll(''," + sleeps + ",ll(''," + goes + ",n))) ~ or runs", "ml(0,ll(''," + sleeps + ",n)) ~ comma goes or runs"},
       true},
      {"two with and", s_verbp1, "sleeps and goes", {"ml(0,ll('and'," + sleeps + ",ll(''," + goes + ",n))) ~ "}},
      {"the last element's other readings before the shorter list", s_verbp1, "sleeps and goes the car",
       {"ml(0,ll('and'," + sleeps + ",ll(''," + vp1("goes[go,5]", kCar) + ",n))) ~ ",
        "ml(0,ll('and'," + sleeps + ",ll(''," + goes + ",n))) ~ the car", "ml(0,ll(''," + sleeps + ",n)) ~ and goes the car"},
       true},
  });
}

// A list variable holds an ml list and an element variable holds the bare vp. Without the closing
// parenthesis the list variable still succeeds and leaves "(" unread, but the element variable
// fails altogether.
TEST_F(VerbPhrases, Variables) {
  check({
      {"list variable with its list", s_verbp, "vp:V ( sleeps ) .",
       {"fvp('V',ml(0,ll(''," + vp1("sleeps[sleep,5]") + ",n))) ~ fullstop"}, true},
      {"list variable not closed: the ( stays", s_verbp, "vp:V ( sleeps", {"f('V') ~ lpar sleeps"}, true},
      {"element variable not closed fails", predicate_vp, "vp1:V ( sleeps", {}, true},
      {"element variable", predicate_vp, "pp1:V ( sleeps )", {"fvp('V'," + vp1("sleeps[sleep,5]") + ") ~ "}, true},
      {"bare element variable", predicate_vp, "vp1:V sleeps", {"f('V') ~ sleeps"}, true},
      {"a verb written as a variable is no verb", predicate_vp, "p:V", {}, true},
  });
}

}  // namespace
}  // namespace lumden::antest
