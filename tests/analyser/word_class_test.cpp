// The word-class tests over readings recorded as the tokenizer records them.
#include <functional>
#include <string>
#include <vector>

#include "analyser/tokens.h"
#include "analyser/word_class.h"
#include "analyser_fixture.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden::antest {
namespace {

// The tests put readings in place directly through record_readings, so each one controls which
// readings exist and in what order.
class WordClass : public AnalyserTest {};

// Builds the token the tokenizer gives for a dictionary word, such as t("box").
Term tok(const char* word) { return t::f(alt::t, {t::s(word)}); }

// The test is held as a function, not as a result, because the lookup must happen after the case's
// readings have been recorded.
struct Case {
  const char* name;
  std::vector<std::string> readings;  // "word base part form", in recorded order
  std::function<std::optional<Term>()> test;
  const char* result;  // term text, "none" when the test fails
};

// Runs the cases in turn through the one shared store of readings; a mismatch is reported under
// the case's name and the remaining cases still run.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Recording adds to what is already there, so without this step a case would also see the
    // readings of the cases before it.
    forget_readings();
    record_readings(c.readings);
    EXPECT_EQ(token_text(c.test()), c.result);
  }
}

// A noun reading wins wherever it stands in the recorded order; only without one does a pronoun
// count. is_noun accepts object pronouns, is_noun_s subject pronouns and is_noun_so both, judged
// by the base: "ich" with base "i" is a subject. For "x" with bases "i" then "me", is_noun_so
// gives "me", since it tries the object case over all the readings before the subject case. Tokens
// that are not words need no reading: a string, name or variable comes back unchanged, and a call
// does so except as a subject.
TEST_F(WordClass, NounTestsTakeTheNounReadingElseAPronounOfTheirCase) {
  run({
      {"noun after pronoun", {R"(it it pro("pers") 1)", "it it n([]) 1"}, [] { return is_noun(tok("it")); },
       R"(w("it","it",n([]),1))"},
      {"noun before pronoun", {"it it n([]) 1", R"(it it pro("pers") 1)"}, [] { return is_noun(tok("it")); },
       R"(w("it","it",n([]),1))"},
      {"first of two nouns", {"box box n([]) 1", "box bx n([]) 1"}, [] { return is_noun(tok("box")); },
       R"(w("box","box",n([]),1))"},
      {"me as object", {R"(me me pro("pers") 1)"}, [] { return is_noun(tok("me")); }, R"(w("me","me",pro("pers"),1))"},
      {"me as either", {R"(me me pro("pers") 1)"}, [] { return is_noun_so(tok("me")); },
       R"(w("me","me",pro("pers"),1))"},
      {"me is no subject", {R"(me me pro("pers") 1)"}, [] { return is_noun_s(tok("me")); }, "none"},
      {"i is no object", {R"(i i pro("pers") 1)"}, [] { return is_noun(tok("i")); }, "none"},
      {"i as subject", {R"(i i pro("pers") 1)"}, [] { return is_noun_s(tok("i")); }, R"(w("i","i",pro("pers"),1))"},
      {"i as either", {R"(i i pro("pers") 1)"}, [] { return is_noun_so(tok("i")); }, R"(w("i","i",pro("pers"),1))"},
      {"the base decides, not the word", {R"(ich i pro("pers") 1)"}, [] { return is_noun_s(tok("ich")); },
       R"(w("ich","i",pro("pers"),1))"},
      {"one is noun-like: object", {R"(one one pro("indef") 1)"}, [] { return is_noun(tok("one")); },
       R"(w("one","one",pro("indef"),1))"},
      {"one is noun-like: subject", {R"(one one pro("indef") 1)"}, [] { return is_noun_s(tok("one")); },
       R"(w("one","one",pro("indef"),1))"},
      {"objects first through all readings", {R"(x i pro("pers") 1)", R"(x me pro("pers") 1)"},
       [] { return is_noun_so(tok("x")); }, R"(w("x","me",pro("pers"),1))"},
      {"subject in the same word", {R"(x i pro("pers") 1)", R"(x me pro("pers") 1)"},
       [] { return is_noun_s(tok("x")); }, R"(w("x","i",pro("pers"),1))"},
      {"an adjective is no noun", {"red red adj([]) 1"}, [] { return is_noun(tok("red")); }, "none"},
      {"another word's reading", {"box box n([]) 1"}, [] { return is_noun(tok("fox")); }, "none"},
      {"number", {}, [] { return is_noun_so(t::f(alt::i, {t::i(3)})); }, "none"},
      {"string", {}, [] { return is_noun_s(t::f(alt::s, {t::s("abc")})); }, R"(s("abc"))"},
      {"name", {}, [] { return is_noun_s(t::f(alt::p, {t::l({t::s("JOHN")})})); }, R"(p(["JOHN"]))"},
      {"variable", {}, [] { return is_noun(t::f(alt::v, {t::s("@X")})); }, R"(v("@X"))"},
      {"call as object", {}, [] { return is_noun(t::f(alt::fun, {t::s("f"), t::l({})})); }, R"(fun("f",[]))"},
      {"call as either", {}, [] { return is_noun_so(t::f(alt::fun, {t::s("f"), t::l({})})); }, R"(fun("f",[]))"},
      {"call is no subject", {}, [] { return is_noun_s(t::f(alt::fun, {t::s("f"), t::l({})})); }, "none"},
      {"phrase tag", {}, [] { return is_noun(t::f(alt::f, {t::s("@X"), t::s("np")})); }, "none"},
      {"predicate call", {}, [] { return is_noun(t::f(alt::pred, {t::s("p"), t::l({})})); }, "none"},
      {"sign", {}, [] { return is_noun(t::f(alt::comma)); }, "none"},
  });
}

// Readings of other classes are passed over, so "the" recorded first as an adverb is still found
// as an article. is_do also compares the base, which is why "did" with base "didder" fails,
// whereas is_verb takes any base.
TEST_F(WordClass, WordTestsTakeTheFirstReadingOfTheirClass) {
  const char* be = R"(is be v([258,259,260,261,262,263,264,265]) 5)";
  // A test with two candidate bases looks for the preferred one through all the readings before it
  // tries the other. "x" recorded as "be" and then "have" therefore gives "have"; likewise who
  // comes before what, what before whom, and many before much. is_many_much ignores the part, so
  // adjective and adverb readings both pass.
  run({
      {"article", {"the the adv([]) 1", R"(the the art("def") 1)"}, [] { return is_art("the"); },
       R"(w("the","the",art("def"),1))"},
      {"verb, any base", {"walks walk n([]) 2", "walks walk v([]) 5"}, [] { return is_verb("walks"); },
       R"(w("walks","walk",v([]),5))"},
      {"adverb", {"fast fast adj([]) 1", "fast fast adv([]) 1"}, [] { return is_adv("fast"); },
       R"(w("fast","fast",adv([]),1))"},
      {"relative pronoun", {R"(who who pro("int") 1)", R"(who who pro("rel") 1)"}, [] { return is_rel("who"); },
       R"(w("who","who",pro("rel"),1))"},
      {"preposition", {"in in adv([]) 1", "in in pre 1"}, [] { return is_prep("in"); }, R"(w("in","in",pre,1))"},
      {"do", {"does do n([]) 2", "does do v([]) 5"}, [] { return is_do("does"); }, R"(w("does","do",v([]),5))"},
      {"do wants the base", {"did didder v([]) 1"}, [] { return is_do("did"); }, "none"},
      {"be", {be}, [] { return is_be("is"); }, R"(w("is","be",v([258,259,260,261,262,263,264,265]),5))"},
      {"have before be, whatever the order", {"x be v([]) 5", "x have v([]) 5"}, [] { return is_have_be("x"); },
       R"(w("x","have",v([]),5))"},
      {"be when no have", {"x be v([]) 5"}, [] { return is_have_be("x"); }, R"(w("x","be",v([]),5))"},
      {"who before what", {R"(x what pro("int") 1)", R"(x who pro("int") 1)"}, [] { return is_who_what("x"); },
       R"(w("x","who",pro("int"),1))"},
      {"who wants the interrogative", {R"(who who pro("rel") 1)"}, [] { return is_who_what("who"); }, "none"},
      {"what before whom", {R"(x whom pro("int") 1)", R"(x what pro("int") 1)"},
       [] { return is_what_whom("x"); }, R"(w("x","what",pro("int"),1))"},
      {"whom", {R"(whom whom pro("int") 1)"}, [] { return is_what_whom("whom"); },
       R"(w("whom","whom",pro("int"),1))"},
      {"much under any part", {"more much adj([]) 2"}, [] { return is_many_much("more"); },
       R"(w("more","much",adj([]),2))"},
      {"many before much", {"x much adv([]) 1", "x many adj([]) 1"}, [] { return is_many_much("x"); },
       R"(w("x","many",adj([]),1))"},
      {"neither many nor much", {"few few adj([]) 1"}, [] { return is_many_much("few"); }, "none"},
  });
}

// Given a w term instead of a word, is_be and is_have_be work backwards and return the word, but
// only if the store holds a reading equal to that term.
TEST_F(WordClass, ReverseFormsWantARecordedReading) {
  record_readings({R"(is be v([258,259,260,261,262,263,264,265]) 5)", "has have v([]) 5"});
  const Term is = term_from_text(R"(w("is","be",v([258,259,260,261,262,263,264,265]),5))", "words1");
  const Term has = term_from_text(R"(w("has","have",v([]),5))", "words1");
  EXPECT_EQ(is_be(is), "is");
  EXPECT_EQ(is_have_be(is), "is");
  EXPECT_EQ(is_have_be(has), "has");
  // This reading is recorded, so it is the base "have" that makes is_be refuse it.
  EXPECT_FALSE(is_be(has));
  // The part is compared in full, form list included.
  EXPECT_FALSE(is_be(term_from_text(R"(w("is","be",v([]),5))", "words1")));
  // Word, base and form list all match here; form 6 against the recorded 5 is enough to fail.
  EXPECT_FALSE(is_be(term_from_text(R"(w("is","be",v([258,259,260,261,262,263,264,265]),6))", "words1")));
  // A quoted string that spells "is" is not a w term and matches no reading.
  EXPECT_FALSE(is_be(t::f(alt::s, {t::s("is")})));
  // The readings of another sentence.
  forget_readings();
  // Another verb is recorded so that the store is not empty: the failures below come from
  // comparing readings, not from having none.
  record_readings({"walks walk v([]) 5"});
  // The term is the same one that succeeded above; only the store has changed.
  EXPECT_FALSE(is_be(is));
  EXPECT_FALSE(is_have_be(has));
}

// No readings are recorded here: the token alone decides. "but" counts as the kind "and", while a
// comma succeeds with both word and kind empty. A quoted "and" is text and does not separate.
TEST_F(WordClass, SeparatorsGiveTheirWordAndKind) {
  const std::vector<std::pair<Term, const char*>> cases = {
      {t::f(alt::comma), "|"}, {tok("and"), "and|and"}, {tok("but"), "but|and"}, {tok("or"), "or|or"},
      {tok("nor"), "none"}, {t::f(alt::semicolon), "none"}, {t::f(alt::s, {t::s("and")}), "none"},
  };
  for (const auto& [token, expected] : cases) {
    SCOPED_TRACE(term_text(token));
    auto s = is_separator(token);
    // The "|" keeps a comma's two empty strings distinct from failure, which shows as "none".
    EXPECT_EQ(s ? s->word + "|" + s->kind : "none", expected);
  }
}

// Forms 3 and 4 map to participles 1 and 2. The form is compared whole, so 0x8003, which is 3 with
// 0x8000 added, is not a participle. is_indef wants the pronoun part: the article "a" is also
// marked "indef" and still fails.
TEST_F(WordClass, ParticiplesAndIndefinitePronouns) {
  EXPECT_EQ(is_participle(3), 1);
  EXPECT_EQ(is_participle(4), 2);
  for (int f : {0, 1, 2, 5, 0x8003}) EXPECT_FALSE(is_participle(f)) << f;
  EXPECT_EQ(terms::is_indef(term_from_text(R"(w("someone","someone",pro("indef"),1))", "words1")), "someone");
  EXPECT_FALSE(terms::is_indef(term_from_text(R"(w("a","a",art("indef"),1))", "words1")));
}

TEST_F(WordClass, TimeWordsAreTimeAndWhatIsDefinedAsATime) {
  EXPECT_TRUE(is_time("time"));
  // This has to run before the facts are added; the same call succeeds once "hour" is defined as a
  // time.
  EXPECT_FALSE(is_time("hour"));
  semantics().add(fact::is0, {t::s("hour"), t::s("time")});
  // This makes a chain of two steps, minute to hour to time, which is_time must not follow.
  semantics().add(fact::is0, {t::s("minute"), t::s("hour")});
  EXPECT_TRUE(is_time("hour"));
  EXPECT_FALSE(is_time("minute"));  // only direct definitions count
}

}  // namespace
}  // namespace lumden::antest
