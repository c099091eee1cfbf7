// Adverbial modifiers and their classes from the word semantics.
#include "phrase_fixture.h"
#include "terms/shared_state.h"

namespace lumden::antest {
namespace {

// Parses short texts with adverbs, prepositional phrases and clauses, and compares the trees, each
// with its unread tokens after the ~, with the expected readings. Many class letters come from
// facts in the semantics store, which the parsers consult as they run, so a test states what its
// words mean before the check that depends on it. The word list is loaded before each test; the
// facts differ from test to test.
class Modifiers : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    auto w = kCommonWords;
    // An entry gives form, base, category and a number. A form that differs from its base is
    // printed with both: "ate eat v([]) 2" appears as ate[eat,2], while apple stays apple.
    for (const char* s : {"quickly quickly adv([]) 1", "slowly slowly adv([]) 1", "yesterday yesterday adv([]) 1",
                          "ate eat v([]) 2", "apple apple n([]) 1", "garden garden n([]) 1", "station station n([]) 1",
                          "morning morning n([]) 1", "time time n([]) 1", "at at pre 1", "because because c 1",
                          "as as c 1", "soon soon adv([]) 1", "it it pro(\"pers\") 1", "rains rain v([]) 5",
                          "singing sing v([]) 3", "or or c 1"})
      w.push_back(s);
    words(w);
  }
  void means(const char* word, const char* meaning) {
    semantics().assertz(t::f(fact::means, {t::s(word), t::s(meaning)}));
  }
};

// An object is a noun phrase wrapped in d; ml holds the or-flag 0 and the list, which n closes. np
// below builds the same phrase without the d, as it stands after a preposition.
const char* const kApple = "d(n(ml(0,ll('',n(n,apple,n),n))))";
std::string np(const char* noun) { return std::string("n(ml(0,ll('',n(n,") + noun + ",n),n)))"; }

// The third slot of vp holds the manner list, where ap marks an adverb before the verb and a one
// after it. "quickly ate the apple slowly" gives one list, ap(quickly) then a(slowly), joined by
// the empty separator; "or" sets the flag to 1.
TEST_F(Modifiers, MannerAdverbsBeforeTheVerbAreMarkedAndMerged) {
  means("quickly", "manner");
  means("slowly", "manner");
  check({
      {"before the verb", predicate_vp, "quickly ate the apple",
       {"vp(ate[eat,2]," + std::string(kApple) + ",a(ml(0,ll('',a(ap(quickly),'m'),n))),n,n) ~ "}},
      {"after the object", predicate_vp, "ate the apple quickly",
       {"vp(ate[eat,2]," + std::string(kApple) + ",a(ml(0,ll('',a(a(quickly),'m'),n))),n,n) ~ "}},
      {"two before the verb with or", predicate_vp, "quickly or slowly ate",
       {"vp(ate[eat,2],n,a(ml(1,ll('or',a(ap(quickly),'m'),ll('',a(ap(slowly),'m'),n)))),n,n) ~ "}},
      {"before and after: the groups meet without a separator", predicate_vp, "quickly ate the apple slowly",
       {"vp(ate[eat,2]," + std::string(kApple) + ",a(ml(0,ll('',a(ap(quickly),'m'),ll('',a(a(slowly),'m'),n)))),n,n) ~ "}},
      {"both places empty", predicate_vp, "ate", {"vp(ate[eat,2],n,n,n,n) ~ "}},
      {"a manner variable in either place", predicate_vp, "amm:M ate", {}, true},
      {"a manner variable after the object", predicate_vp, "ate amm:M", {}, true},
  });
}

// Without a means fact the adverb lands in the last slot as 'unknown' instead of the manner slot,
// and before the verb it gives no predicate. The participle phrase gets 'm' with no fact stated.
TEST_F(Modifiers, AnAdverbOfNoKnownMeaningTrailsTheVerb) {
  check({
      {"not before the verb", predicate_vp, "quickly ate", {}, true},
      {"after the object: unknown", predicate_vp, "ate the apple quickly",
       {"vp(ate[eat,2]," + std::string(kApple) + ",n,n,a(ml(0,ll('',a(a(quickly),'unknown'),n)))) ~ "}},
      {"a participle phrase after the object", adv_mm_post, "singing the apple",
       {"a(ml(0,ll('',a(vp(singing[sing,3]," + std::string(kApple) + ",n,n,n),'m'),n))) ~ ", "n ~ singing the apple"},
       true},
      {"never before the verb", adv_mm_pre, "singing", {"n ~ singing"}, true},
  });
}

TEST_F(Modifiers, PrepositionalModifiersTakeTheirClassFromTheSemantics) {
  check({
      {"at time: a time word", s_adv_m, "at time", {"a(ml(0,ll('',a(p('at'," + np("time") + "),'t'),n))) ~ "}},
      {"in the garden: no class, no modifier", s_adv_m, "in the garden", {"n ~ in the garden"}, true},
      {"a noun-phrase variable is no modifier outside advm1", s_adv_m, "in np:X", {"n ~ in f('X','np')"}, true},
  });
  // Added after the first check on purpose: there "in the garden" gave n with its tokens unread,
  // below it gives class 'p'.
  means("in", "place");
  means("to", "direction");
  // Places morning under time, so "at the morning" becomes 't' through its noun, with no fact
  // stated for "at".
  semantics().assertz(t::f(fact::is0, {t::s("morning"), t::s("time")}));
  check({
      {"means(in, place)", predicate_vp, "ate in the garden",
       {"vp(ate[eat,2],n,n,n,a(ml(0,ll('',a(p('in'," + np("garden") + "),'p'),n)))) ~ "}},
      {"a direction is a place", s_adv_m, "to the station", {"a(ml(0,ll('',a(p('to'," + np("station") + "),'p'),n))) ~ "}},
      {"is0(morning, time)", s_adv_m, "at the morning", {"a(ml(0,ll('',a(p('at'," + np("morning") + "),'t'),n))) ~ "}},
  });
}

// A place and a time, or a place and a clause, follow each other with no
// separator, kept as the empty one; the list ending before them comes first.
TEST_F(Modifiers, TrailingModifiersFollowOneAnotherWithoutASeparator) {
  means("in", "place");
  means("yesterday", "time");
  const std::string garden = "a(p('in'," + np("garden") + "),'p')";
  // In the last case the first reading stops after yesterday with flag 0, the second takes all
  // three elements and carries the inner list's flag 1, and the third leaves "or at time" unread,
  // so its flag is 0.
  check({
      {"a place, then a time", s_adv_m, "in the garden yesterday",
       {"a(ml(0,ll(''," + garden + ",n))) ~ yesterday",
        "a(ml(0,ll(''," + garden + ",ll('',a(a(yesterday),'t'),n)))) ~ ", "n ~ in the garden yesterday"},
       true},
      {"a place, then a clause", s_adv_m, "in the garden because it rains",
       {"a(ml(0,ll(''," + garden + ",n))) ~ because it rains",
        "a(ml(0,ll(''," + garden +
            ",ll('',a(ca(sc('because',s(n(ml(0,ll('',n(n,it,n),n)))),p(vp(ml(0,ll('',vp(rains[rain,5],n,n,n,n),"
            "n)))))),'c'),n)))) ~ "}},
      {"the juxtaposed element starts a list of its own, its or-flag kept", s_adv_m,
       "yesterday in the garden or at time",
       {"a(ml(0,ll('',a(a(yesterday),'t'),n))) ~ in the garden or at time",
        "a(ml(1,ll('',a(a(yesterday),'t'),ll('or'," + garden + ",ll('',a(p('at'," + np("time") + "),'t'),n))))) ~ ",
        "a(ml(0,ll('',a(a(yesterday),'t'),ll(''," + garden + ",n)))) ~ or at time"}},
  });
}

TEST_F(Modifiers, ClausesNegationAndWrittenClasses) {
  means("yesterday", "time");
  means("to", "direction");
  const std::string rains = "sc('%',s(n(ml(0,ll('',n(n,it,n),n)))),p(vp(ml(0,ll('',vp(rains[rain,5],n,n,n,n),n)))))";
  // Works on a copy, so the template keeps its single % for the next conjunction.
  auto clause = [&](const char* conj) {
    std::string s = rains;
    s.replace(s.find('%'), 1, conj);
    return s;
  };
  // A class written in advm1 replaces the one found: "to the station" would be 'p' by its
  // direction fact but comes out as the written 'd'. The letter 'x' makes the whole reading fail.
  check({
      {"because it rains", s_oneadv_m0, "because it rains", {"a(ca(" + clause("because") + "),'c') ~ "}},
      {"as soon as it rains", s_oneadv_m0, "as soon as it rains", {"a(ca(" + clause("as soon as") + "),'t') ~ "}},
      {"not yesterday", s_oneadv_m0, "not yesterday", {"no('',a(a(yesterday),'t')) ~ "}, true},
      {"a written class d", s_oneadv_m0, "advm1:A ( 'd' to the station )",
       {"fa('A',p('to'," + np("station") + "),'d') ~ "}, true},
      {"a class that may not be written", s_oneadv_m0, "advm1:A ( 'x' to the station )", {}, true},
      {"a noun-phrase variable inside: u, replaced by the written class", s_oneadv_m0, "advm1:A ( 't' to np:X )",
       {"fa('A',p('to',f('X')),'t') ~ "}, true},
      {"bare", s_oneadv_m0, "advm1:A yesterday", {"f('A') ~ yesterday"}, true},
  });
}

TEST_F(Modifiers, Classes) {
  means("in", "time");
  means("on", "place");
  means("up", "direction");
  means("here", "place");
  means("fast", "manner");
  // Either word can decide: "in" has a time fact, while "by" has none and gets 't' from the noun
  // time. A preposition without a class gives nullopt, an adverb without one the text "unknown".
  EXPECT_EQ(select_am_type("in", "garden"), "t");
  EXPECT_EQ(select_am_type("by", "time"), "t");
  EXPECT_EQ(select_am_type("on", "garden"), "p");
  EXPECT_EQ(select_am_type("up", "garden"), "p");
  EXPECT_EQ(select_am_type("to", "garden"), std::nullopt);
  EXPECT_EQ(select_adv_type("here"), "p");
  EXPECT_EQ(select_adv_type("fast"), "m");
  EXPECT_EQ(select_adv_type("soon"), "unknown");
  for (const char* c : {"t", "p", "d"}) EXPECT_TRUE(chk_am_type(c)) << c;
  for (const char* c : {"m", "u", "unknown", ""}) EXPECT_FALSE(chk_am_type(c)) << c;
}

}  // namespace
}  // namespace lumden::antest
