/*
 * Asks questions against a store of three sentences and checks both the yes/no verdict and the
 * statements handed back. A question is a sentence term whose last argument is a q term around the
 * tag. Each test fills the store through stored() before it asks, and answers() gathers what
 * proc_unif delivers to its callback.
 */
#include <string>
#include <vector>

#include "inference/question.h"
#include "prove_fixture.h"

namespace lumden::inference::testing {
namespace {

Term question(const std::string& subject, const std::string& verb, const std::string& base, const char* tag) {
  return sentence(subject, verb, base, "", t::f(alt::q, {t::s(tag)}));
}

class Question : public ProofTest {
 protected:
  void stored(bool indexed) {
    indexing(indexed);
    store(fact(generic(sentence("John", "runs", "run"))));
    store(fact(generic(sentence("Mary", "runs", "run"))));
    store(fact(generic(sentence("Mary", "swims", "swim"))));
  }
  std::vector<Term> answers(const Term& q) {
    std::vector<Term> out;
    // Returning kNext asks for a further solution, so the vector ends with all answers and not
    // just the first.
    proc_unif(q, new_env(), [&](const Term& a) {
      out.push_back(a);
      return kNext;
    });
    return out;
  }
};

TEST_F(Question, YesNoAndWhQuestionsWithIndexingOnAndOff) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    reopen(indexed);
    stored(indexed);
    EXPECT_TRUE(prove_yes_no(question("John", "runs", "run", "g")));
    EXPECT_FALSE(prove_yes_no(question("John", "swims", "swim", "g")));
    // Who runs? One answer per statement, in stored order, as statements.
    EXPECT_EQ(answers(question("?X", "runs", "run", "s")),
              (std::vector<Term>{sentence("John", "runs", "run"), sentence("Mary", "runs", "run")}));
  }
}

TEST_F(Question, TheQuestionVariableIsBoundWhileTheAnswerIsDelivered) {
  stored(false);
  Live env = new_env();
  std::vector<std::string> seen;
  // The environment is read inside the callback, while the solution is being delivered; Mary is
  // the one stored subject who swims.
  proc_unif(question("?X", "swims", "swim", "s"), env, [&](const Term&) {
    seen.push_back(live_text(env));
    return kNext;
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("Mary"), std::string::npos) << seen[0];
}

TEST_F(Question, OtherSentencesHaveNoSolution) {
  stored(false);
  EXPECT_TRUE(answers(t::f(alt::n)).empty());
  // 1 = 1 holds, so an empty result here cannot come from a false comparison.
  EXPECT_TRUE(answers(t::f(alt::b, {t::l({t::f(alt::l, {sc("=", {si(1), si(1)})})})})).empty());
}

}  // namespace
}  // namespace lumden::inference::testing
