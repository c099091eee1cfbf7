/*
 * Checks the variable helpers and the clause-sentence conversions on terms parsed from short
 * texts. The two parsing functions at the top declare the sentence types and then read a text as a
 * given type; the tests pass the result to a helper and compare names, terms or their printed
 * text. Where a helper works in both directions, the output of one direction is fed to the other.
 */
#include <gtest/gtest.h>

#include "runtime/term_text.h"
#include "terms/helpers.h"
#include "terms/sentence_types.h"

using namespace lumden;
using namespace lumden::terms;

namespace {

Term word(std::string_view text) {
  declare_sentence_types();
  return term_from_text(text, "words1");
}

Term typed(std::string_view text, std::string_view type) {
  declare_sentence_types();
  return term_from_text(text, type);
}

// The first two strings differ only in case, so a result shows what was taken: is_indef gives the
// second, "somebody", while nounp_var and determs_var give "SOMEBODY".
const char* const kSomebody = R"~(w("Somebody","somebody",pro("indef"),1))~";

}  // namespace

// Only a leading "@" counts as the mark: "x@" still becomes "@x@", and the empty name becomes a
// bare "@".
TEST(VariableHelpers, MakeVarnameMarksOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "@"}, {"@", "@"}, {"X", "@X"}, {"@X", "@X"}, {"x@", "@x@"}, {"@@", "@@"},
  };
  for (auto [name, marked] : cases) EXPECT_EQ(make_varname(name), marked) << name;
}

TEST(VariableHelpers, IsIndefWantsTheIndefinitePronounGroup) {
  EXPECT_EQ(is_indef(word(kSomebody)), "somebody");
  EXPECT_FALSE(is_indef(word(R"~(w("he","he",pro("pers"),1))~")));
  EXPECT_FALSE(is_indef(word(R"~(w("a","a",art("indef"),1))~")));  // an article is no pronoun
  EXPECT_FALSE(is_indef(word(R"~(v("@X"))~")));
  EXPECT_FALSE(is_indef(word("no(not," + std::string(kSomebody) + ")")));
}

TEST(VariableHelpers, NounpVarBothWays) {
  const std::string some = kSomebody;
  // Element to name: no determiner, an indefinite pronoun; the attribute does not matter.
  EXPECT_EQ(nounp_var(typed("n(n," + some + ",n)", "nounp1")), "SOMEBODY");
  EXPECT_EQ(nounp_var(typed("n(n," + some + ",r(who,f(V)))", "nounp1")), "SOMEBODY");
  // The refusals differ from the accepted element in one respect each: a determiner f(D), an outer
  // fn(...) wrapper, and a noun in place of the pronoun.
  EXPECT_FALSE(nounp_var(typed("n(f(D)," + some + ",n)", "nounp1")));
  EXPECT_FALSE(nounp_var(typed("fn(N,n(n," + some + ",n))", "nounp1")));
  EXPECT_FALSE(nounp_var(typed(R"~(n(n,w("boy","boy",n([1]),1),n))~", "nounp1")));
  // Cyrillic letters are upper-cased by the run-time's case mapping.
  EXPECT_EQ(nounp_var(typed("n(n,w(\"\xea\xf2\xee-\xf2\xee\",\"\xea\xf2\xee-\xf2\xee\",pro(indef),1),n)", "nounp1")),
            "\xca\xd2\xce-\xd2\xce");

  // Name to element, always with the "@" mark; the element it builds holds a
  // variable word, which the forward direction refuses.
  Term back = nounp_var("X");
  EXPECT_EQ(term_text(back), R"~(n(n,v("@X"),n))~");
  EXPECT_EQ(back, nounp_var("@X"));
  EXPECT_FALSE(nounp_var(back));
}

TEST(VariableHelpers, DetermsVarLooksAtTheFirstWordOnly) {
  const std::string some = kSomebody;
  const std::string the = R"~(w("the","the",art("def"),1))~";
  Term pronoun_first = typed("ml(1,ll(or," + some + ",ll(\"\"," + the + ",n)))", "words");
  Term pronoun_second = typed("ml(0,ll(\"\"," + the + ",ll(\"\"," + some + ",n)))", "words");
  EXPECT_EQ(determs_var(pronoun_first), "SOMEBODY");
  EXPECT_FALSE(determs_var(pronoun_second));
  EXPECT_FALSE(determs_var(typed("ml(0,n)", "words")));
  EXPECT_FALSE(determs_var(typed("ml(0,ll(\"\",i(2),n))", "words")));

  // With the name given, the base is compared without regard to case.
  for (const char* base : {"determ", "Determ", "DETERM", "dEtErM"}) {
    // The first string is x, so the match with "Determ" can only come from the second one, the
    // base.
    Term w = typed(std::string("ml(0,ll(\"\",w(x,\"") + base + "\",pro(indef),1),n))", "words");
    EXPECT_TRUE(determs_var(w, "Determ")) << base;
  }
  EXPECT_TRUE(determs_var(pronoun_first, "somebody"));
  EXPECT_FALSE(determs_var(pronoun_first, "Determ"));
  EXPECT_FALSE(determs_var(pronoun_second, "somebody"));
}

TEST(VariableHelpers, WordVarTakesTheFirstRuleThatApplies) {
  EXPECT_EQ(word_var(word(R"~(v("@X"))~")), "@X");
  EXPECT_EQ(word_var(word(kSomebody)), "somebody");  // the base as written
  // The name inside e(v(...)) comes back as it stands, with no "@" added.
  EXPECT_EQ(word_var(word(R"~(e(v("Y")))~")), "Y");
  EXPECT_FALSE(word_var(word("e(i(1))")));
  EXPECT_FALSE(word_var(word(R"~(f("X"))~")));
  EXPECT_FALSE(word_var(word(R"~(w("boy","boy",n([1]),1))~")));
}

TEST(ClauseSentence, SevenAlternativesCorrespond) {
  const char* const both[] = {
      "s(n,n,o)", "l(i(1))", "fun(f,[])", "comm(run,s(n,n,o))", "comm1(write,[])", "comm2(call,[])", "pred(p,[])",
  };
  for (const char* text : both) {
    Term cla = typed(text, "cla");
    Term sent = cla_sent(cla);
    // Both types write these alternatives alike, so the same text parsed as "sent" gives the
    // expected result.
    EXPECT_EQ(term_text(sent), term_text(typed(text, "sent")));
    EXPECT_EQ(sent_cla(sent), cla) << text;
  }
  // These are the alternatives of "sent" with no counterpart in "cla", so the way back must yield
  // nothing.
  for (const char* text : {"n", "c(s(n,n,o),[])", "b([])"}) EXPECT_FALSE(sent_cla(typed(text, "sent"))) << text;
}
