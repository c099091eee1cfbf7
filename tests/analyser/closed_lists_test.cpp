// The closed word lists: determiners, pronoun cases, verb elements as noun
// elements, and the conjunctions of clauses.
#include <string>
#include <vector>

#include "analyser/closed_lists.h"
#include "analyser/tokens.h"
#include "analyser_fixture.h"
#include "runtime/term_text.h"
#include "terms/sentence_types.h"

namespace lumden::antest {
namespace {

// Checks the word tests that rest on fixed lists rather than on a dictionary file. Only the
// determiner test needs readings, which it records as tw facts; the pronoun and conjunction tests
// pass bare words, and the verb tests pass terms parsed from text. The tables hold near misses
// beside the hits, since a word wrongly let in or kept out changes which phrases the grammar can
// build. No test opens a dictionary, so the inherited SetUp and TearDown are all the preparation
// they share.
class ClosedLists : public AnalyserTest {};

// A plain word token, as opposed to the name, number, string and sign tokens that the tables build
// themselves.
Term tok(const char* word) { return t::f(alt::t, {t::s(word)}); }

// The order of the classes decides, not the order of the recorded readings: iron has its noun
// reading first, yet the adjective is returned.
TEST_F(ClosedLists, DeterminerTestTriesItsClassesInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> readings;
    Term token;
    const char* result;
  };
  // A number word wins over any reading it has: "two" gives i(2) despite its adjective reading,
  // and "hundred" needs no reading at all. It must be the whole word, so "someone" is not taken
  // for "one". Pronouns are chosen by word and not by part, which is why "my" passes and "mine"
  // fails with the same pro("pos"). Of the verb forms shown, 3 and 4 pass and 5 does not.
  const std::vector<Case> cases = {
      {"adjective before noun", {"iron iron n([]) 1", "iron iron adj([]) 1"}, tok("iron"),
       R"(w("iron","iron",adj([]),1))"},
      {"noun as a modifier", {"stone stone v([]) 1", "stone stone n([]) 1"}, tok("stone"),
       R"(w("stone","stone",n([]),1))"},
      {"demonstrative outside the list", {R"(this this pro("demo") 1)"}, tok("this"),
       R"(w("this","this",pro("demo"),1))"},
      {"pronoun of the list", {R"(my my pro("pos") 1)"}, tok("my"), R"(w("my","my",pro("pos"),1))"},
      {"pronoun not of the list", {R"(mine mine pro("pos") 1)"}, tok("mine"), "none"},
      {"second participle", {"broken break v([]) 4"}, tok("broken"), R"(w("broken","break",v([]),4))"},
      {"first participle", {"running run v([]) 3"}, tok("running"), R"(w("running","run",v([]),3))"},
      {"other verb forms", {"runs run v([]) 5"}, tok("runs"), "none"},
      {"pronoun before participle", {"x x v([]) 3", R"(x its pro("pos") 1)"}, tok("x"),
       R"(w("x","its",pro("pos"),1))"},
      {"number word before its adjective reading", {"two two adj([2,3]) 1", "two two n([258]) 1"}, tok("two"),
       "i(2)"},
      {"number word without readings", {}, tok("hundred"), "i(100)"},
      {"number word as a pronoun", {R"(one one pro("indef") 1)"}, tok("one"), "i(1)"},
      {"word with a number word inside", {R"(someone someone pro("indef") 1)"}, tok("someone"), "none"},
      {"number", {}, t::f(alt::i, {t::i(3)}), "i(3)"},
      {"real", {}, t::f(alt::r, {t::r(2.5)}), "r(2.5)"},
      {"string", {}, t::f(alt::s, {t::s("x")}), R"(s("x"))"},
      {"name", {}, t::f(alt::p, {t::l({t::s("ANN")})}), R"(p(["ANN"]))"},
      {"variable", {}, t::f(alt::v, {t::s("@X")}), R"(v("@X"))"},
      {"call", {}, t::f(alt::fun, {t::s("f"), t::l({})}), "none"},
      {"sign", {}, t::f(alt::comma), "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // record_readings only adds facts, so without this a row would also see the readings of the
    // rows before it.
    forget_readings();
    record_readings(c.readings);
    EXPECT_EQ(token_text(is_det(c.token)), c.result);
  }
}

TEST_F(ClosedLists, PronounCasesAndTheWordsThatStandAlone) {
  struct Case {
    const char* word;
    bool det, noun, subj, obj;
  };
  // The four columns are independent: "her" may be a determiner or an object but not stand as a
  // noun, and "none" may be all four. The last row shows that case counts, as "Her" is in no list.
  const std::vector<Case> cases = {
      {"her", true, false, false, true},     {"his", true, true, true, true},
      {"i", false, false, true, false},      {"me", false, false, false, true},
      {"it", false, false, true, true}, {"whomever", false, false, false, true},
      {"none", true, true, true, true},      {"that", false, false, false, false},
      {"those", false, false, false, false}, {"neither", true, false, false, false},
      {"nothing", false, true, true, true},  {"Her", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(may_be_det(c.word), c.det);
    EXPECT_EQ(may_be_noun(c.word), c.noun);
    EXPECT_EQ(may_be_subj(c.word), c.subj);
    EXPECT_EQ(may_be_obj(c.word), c.obj);
  }
  // Each function maps a pronoun to its form in the other case; a word with one form for both,
  // such as "you" or "it", maps to itself.
  EXPECT_EQ(prn_obj_case("you"), "you");
  EXPECT_EQ(prn_obj_case("she"), "her");
  EXPECT_EQ(prn_obj_case("whoever"), "whomever");
  EXPECT_EQ(prn_subj_case("her"), "she");
  EXPECT_EQ(prn_subj_case("it"), "it");
  // A word already in the case asked for gives nothing, unless both forms are alike; "mine" gives
  // nothing either way. A caller must therefore not take an empty result to mean that the word is
  // no pronoun.
  EXPECT_FALSE(prn_obj_case("her"));
  EXPECT_FALSE(prn_subj_case("she"));
  EXPECT_FALSE(prn_obj_case("mine"));
  EXPECT_FALSE(prn_subj_case("mine"));
}

// Both functions hand the verb element back unchanged or give nothing. gerund_noun accepts it with
// form 1 or 0, infin_noun only with form 0, and both look through one negation to the verb phrase
// inside.
TEST_F(ClosedLists, VerbElementsBecomeNounElements) {
  const char* go1 = R"(vp(w("go","go",v([]),1),n,n,n,n))";
  const char* go0 = R"(vp(w("go","go",v([]),0),n,n,n,n))";
  const char* not0 = R"(no("",vp(w("go","go",v([]),0),n,n,n,n)))";
  auto verb = [](const char* text) { return term_from_text(text, "verbp1"); };
  EXPECT_EQ(token_text(gerund_noun(verb(go1))), go1);
  EXPECT_EQ(token_text(gerund_noun(verb(go0))), go0);
  EXPECT_EQ(token_text(gerund_noun(verb(not0))), not0);
  EXPECT_EQ(token_text(infin_noun(verb(go1))), "none");
  EXPECT_EQ(token_text(infin_noun(verb(go0))), go0);
  EXPECT_EQ(token_text(infin_noun(verb(not0))), not0);
  // Refused by both: a bare variable, a variable with content, a negated variable and a double
  // negation. A negation counts only when the verb phrase stands directly inside it.
  for (const char* other : {R"(f("X"))", R"(fvp("X",f("Y")))", R"(no("",f("X")))", R"(no("",no("",vp(n,n,n,n,n))))"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(gerund_noun(verb(other)));
    EXPECT_FALSE(infin_noun(verb(other)));
  }
  // A verb that is no word term has no form code 0.
  EXPECT_FALSE(infin_noun(verb("vp(n,n,n,n,n)")));
}

TEST_F(ClosedLists, SubordinateConjunctions) {
  for (const char* w : {"that", "whether", "who", "whom", "whose", "what", "which", "when", "where", "how", "why"})
    EXPECT_TRUE(is_qword_s(w)) << w;
  for (const char* w : {"that", "who", "whom", "whose", "which", "when", "where", "why"})
    EXPECT_TRUE(is_qword_d(w)) << w;
  // These three words are all that separates the two lists as tested here: is_qword_s takes them,
  // is_qword_d does not.
  for (const char* w : {"whether", "what", "how"}) EXPECT_FALSE(is_qword_d(w)) << w;
  for (const char* w : {"if", "because", "While"}) {
    EXPECT_FALSE(is_qword_s(w)) << w;
    EXPECT_FALSE(is_qword_d(w)) << w;
  }
}

// When a longer entry fails partway, the search falls back and gives back the tokens it had tried:
// "as soon as" takes two tokens after the first word, but "as soon ," ends as plain "as" with both
// tokens left. "in" and "by" have no entry of their own, so "in order to" gives none.
TEST_F(ClosedLists, AdverbialConjunctionsTakeTheirLongestEntryFirst) {
  struct Case {
    const char* word;
    std::vector<Term> after;
    const char* result;  // "text|class|tokens left", or "none"
  };
  // A name token, not a word token, so it can never continue a conjunction and must turn up in the
  // count of tokens left.
  const Term john = t::f(alt::p, {t::l({t::s("JOHN")})});
  const std::vector<Case> cases = {
      {"as", {tok("soon"), tok("as"), john}, "as soon as|t|1"},
      {"as", {tok("soon"), t::f(alt::comma)}, "as|m|2"},
      {"as", {tok("long"), tok("as")}, "as long as|t|0"},
      {"as", {tok("if"), john}, "as if|m|1"},
      {"as", {tok("though")}, "as though|m|0"},
      {"so", {tok("that"), john}, "so that|prp|1"},
      {"so", {john}, "so|r|1"},
      {"so", {}, "so|r|0"},
      {"in", {tok("order"), tok("that")}, "in order that|prp|0"},
      {"in", {tok("order"), tok("to")}, "none"},
      {"in", {}, "none"},
      {"in", {tok("spite"), tok("of"), tok("that"), john}, "in spite of that|cnc|1"},
      {"by", {tok("time")}, "by time|t|0"},
      {"by", {}, "none"},
      {"now", {tok("that")}, "now that|c|0"},
      {"despite", {t::f(alt::s, {t::s("that")})}, "none"},
      {"that", {}, "that|t|0"},
      {"wherever", {}, "wherever|p|0"},
      {"because", {}, "because|c|0"},
      {"although", {}, "although|cnc|0"},
      {"if", {}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // The first word is passed apart from the tokens after it, so the count of tokens left never
    // includes it: "as long as" with two tokens after "as" leaves 0.
    auto r = is_qword_am(c.word, c.after);
    EXPECT_EQ(r ? r->text + "|" + r->kind + "|" + std::to_string(r->rest.size()) : "none", c.result);
    // Comparing addresses, not values, shows that the rest points into c.after and so must not
    // outlive it. An empty rest has no last element to compare.
    if (r && !r->rest.empty()) {
      EXPECT_EQ(&r->rest.back(), &c.after.back());  // a view of the given tokens
    }
  }
}

}  // namespace
}  // namespace lumden::antest
