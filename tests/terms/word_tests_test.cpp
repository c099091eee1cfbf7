// The tests of fixed words and the readers of the question placeholders.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "terms/question_vars.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"

namespace lumden {
namespace {

TEST(WordTests, FixedWords) {
  for (const char* w : {"have", "be"}) EXPECT_EQ(is_have_be1(w), 1) << w;
  for (const char* w : {"has", "is", ""}) EXPECT_EQ(is_have_be1(w), 0) << w;
  for (const char* w : {"can", "may", "must"}) {
    EXPECT_EQ(is_modal(w), 1) << w;
    EXPECT_EQ(is_modal_q(w), 1) << w;
  }
  // "ought" is where the two tests part: is_modal refuses it and is_modal_q accepts it, while
  // "can", "may" and "must" pass both.
  EXPECT_EQ(is_modal("ought"), 0);
  EXPECT_EQ(is_modal_q("ought"), 1);
  EXPECT_EQ(is_modal_q("will"), 0);
  for (const char* op : {"=", ">", ">=", "<", "<="}) EXPECT_TRUE(is_compar(op)) << op;
  for (const char* op : {"<>", "!=", "=<", "=="}) EXPECT_FALSE(is_compar(op)) << op;
  // The empty string counts as "and" here, although is_have_be1 refuses it above.
  for (const char* s : {"", "but", "and"}) EXPECT_TRUE(is_and(s)) << s;
  EXPECT_FALSE(is_and("or"));
}

Term n() { return t::f(alt::n); }
Term f(const char* name) { return t::f(alt::f, {t::s(name)}); }
// A list of one element: ml holds 0 and an ll cell of "", the element and the rest, and a bare n
// ends the chain.
Term one(const Term& e) { return t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), e, n()})}); }

class QuestionVars : public ::testing::Test {
 protected:
  void SetUp() override { terms::declare_sentence_types(); }
};

TEST_F(QuestionVars, Readers) {
  const Term fp = t::f(alt::fp, {t::s("Will"), n()});
  EXPECT_EQ(take_pp_var(fp), "will");
  EXPECT_EQ(take_pp_var(t::f(alt::p, {n()})), std::nullopt);
  const Term fd = t::f(alt::fd, {t::s("Much"), n()});
  EXPECT_EQ(take_det_var(fd), "much");
  // take_det_var lowers the case of the same term, while take_det_var2 gives the text as it was
  // written.
  EXPECT_EQ(take_det_var2(fd), "Much");
  EXPECT_EQ(take_do_var(f("What")), "what");
  EXPECT_EQ(take_do_var(t::f(alt::d, {n()})), std::nullopt);
  EXPECT_EQ(varname_str("X"), "x");
  EXPECT_EQ(varname_str(""), std::nullopt);
}

TEST_F(QuestionVars, TheAmountPlaceholderOfTheAskedNoun) {
  auto noun = [](const Term& det, const char* word) {
    return t::f(alt::n, {det, t::f(alt::w, {t::s(word), t::s(word), t::f(alt::n, {t::l({})}), t::i(1)}), n()});
  };
  // Two elements chain through the third argument of ll: ll("", a, ll("", b, n)).
  auto list = [](const Term& a, const Term& b) {
    return t::f(alt::n, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), a, t::f(alt::ll, {t::s(""), b, n()})})})});
  };
  const Term many = t::f(alt::fd, {t::s("Many"), n()});
  // The question part is "sa" in every sentence built here, so the results below differ only by
  // the argument, the form and the place of the determiner.
  auto sentence = [&](const Term& subject, const Term& dirobj, int form) {
    const Term verb = t::f(alt::w, {t::s("x"), t::s("x"), t::f(alt::v, {t::l({})}), t::i(form)});
    return t::f(alt::s,
                {t::f(alt::s, {subject}),
                 t::f(alt::p, {t::f(alt::vp, {one(t::f(alt::vp, {verb, t::f(alt::d, {dirobj}), n(), n(), n()}))})}),
                 t::f(alt::q, {t::s("sa")})});
  };
  const Term active = sentence(list(noun(n(), "dog"), noun(many, "cat")), list(noun(n(), "car"), noun(n(), "book")), 5);
  EXPECT_EQ(take_det_var1("sa", active), "Many");
  EXPECT_EQ(take_det_var1("doa", active), std::nullopt);
  EXPECT_EQ(take_det_var1("g", active), std::nullopt);
  // The 0x8000 bit in the verb's form turns the answer round: "Many" still stands in the subject
  // list, now on its first noun, but it is found under "doa" and no longer under "sa".
  const Term passive = sentence(list(noun(many, "dog"), noun(n(), "cat")), list(noun(n(), "car"), noun(n(), "book")),
                                0x8000 | 5);
  EXPECT_EQ(take_det_var1("sa", passive), std::nullopt);
  EXPECT_EQ(take_det_var1("doa", passive), "Many");
}

}  // namespace
}  // namespace lumden
