#include <memory>
#include <string>
#include <vector>

#include "inference/answers.h"
#include "prove_fixture.h"
#include "runtime/output.h"
#include "support/answer_window.h"

namespace lumden::inference::testing {
namespace {

// The words of a sentence or part, a blank before each.
std::string words_of(const Term& t) {
  if (t.is(alt::w, 4) && t.arg(0).is_str()) return " " + t.arg(0).as_str();
  std::string out;
  if (t.is_compound() || t.is_list())
    for (const Term& x : t.is_list() ? t.elements() : t.args()) out += words_of(x);
  return out;
}

// A modifier a(a(adverb), class), or its negation.
Term modifier(const std::string& adverb, const std::string& cls, bool negated = false) {
  Term m = t::f(alt::a, {t::f(alt::a, {word(adverb, adverb, alt::adv, 0)}), t::s(cls)});
  return negated ? t::f(alt::no, {t::s("not"), m}) : m;
}
Term modifiers(std::vector<Term> ms, int or_flag = 0) {
  Term list = t::f(alt::n);
  for (auto it = ms.rbegin(); it != ms.rend(); ++it) list = t::f(alt::ll, {t::s(or_flag ? "or" : ""), *it, list});
  return t::f(alt::a, {t::f(alt::ml, {t::i(or_flag), list})});
}
// "John travels" with a modifier phrase in the first slot (before the
// indirect object), or the question's variable "Advm" there.
Term travels(const Term& adv, Term type = t::f(alt::s, {t::s("n")})) {
  Term vp = t::f(alt::vp, {word("travels", "travel", alt::v, 5), t::f(alt::n), adv, t::f(alt::n), t::f(alt::n)});
  return t::f(alt::s, {t::f(alt::s, {np(word("John", "John", alt::n, 1))}), t::f(alt::p, {t::f(alt::vp, {one(vp)})}), std::move(type)});
}
Term asked(const std::string& tag) { return travels(t::f(alt::f, {t::s("Advm")}), t::f(alt::q, {t::s(tag)})); }

// The answers go into the answer file and the answer window of a fake desktop.
class Adverbial : public ProofTest {
 protected:
  void SetUp() override {
    ProofTest::SetUp();
    window_ = std::make_unique<lumden::testing::FakeAnswerWindow>();
  }
  void TearDown() override {
    window_.reset();
    ProofTest::TearDown();
  }
  // The answer lines, from the answer file; the bracket is closed after them.
  std::string ask(const std::string& tag) {
    EXPECT_TRUE(query_kb(asked(tag)));
    EXPECT_FALSE(io().is_open(Stream::ansfil));
    return window_->answers();
  }
  void tell(const Term& adv) { store(fact(generic(travels(adv)))); }
  std::unique_ptr<lumden::testing::FakeAnswerWindow> window_;
};

TEST_F(Adverbial, EachQuestionTakesTheModifiersOfItsClass) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    reopen(indexed);
    EXPECT_EQ(ask("amm"), "\n");  // nothing stored: one empty line
    tell(modifiers({modifier("fast", "m")}));
    tell(modifiers({modifier("today", "t")}));
    tell(modifiers({modifier("here", "p")}));
    tell(modifiers({modifier("north", "d")}));
    tell(modifiers({modifier("somehow", "unknown")}));
    tell(modifiers({modifier("slowly", "m"), modifier("fast", "m")}, 1));  // joined by "or"
    tell(modifiers({modifier("carefully", "m", true)}));                   // "not carefully"
    tell(modifiers({modifier("tomorrow", "t"), modifier("slowly", "m")}));
    EXPECT_EQ(ask("amm"), " John travels fast.\n John travels not carefully.\n John travels tomorrow, slowly.\n");
    EXPECT_EQ(ask("amt"), " John travels today.\n John travels tomorrow, slowly.\n");
    EXPECT_EQ(ask("amp"), " John travels here.\n John travels north.\n");
    EXPECT_EQ(ask("amd"), " John travels here.\n John travels north.\n");
  }
}

TEST_F(Adverbial, NoPassingProofGivesOneEmptyLine) {
  tell(modifiers({modifier("today", "t")}));
  tell(t::f(alt::n));  // no modifier at all
  EXPECT_EQ(ask("amm"), "\n");
}

TEST_F(Adverbial, ShortAnswersGiveTheModifierPhrase) {
  tell(modifiers({modifier("fast", "m")}));
  dialogue_state().add(fact::flag, {t::i(1), t::i(1)});
  EXPECT_EQ(ask("amm"), " fast\n");
}

TEST_F(Adverbial, TheReductionKeepsTheClassAndFailsForOr) {
  const Term fast = modifier("fast", "m"), today = modifier("today", "t"), here = modifier("here", "p");
  auto reduced = [&](const std::string& cls, const Term& phrase) {
    auto r = sep_am_type(cls, phrase.arg(0));
    return r ? words_of(*r) : std::string("(fails)");
  };
  EXPECT_EQ(reduced("m", modifiers({fast, today, modifier("wisely", "m", true)})), " fast wisely");
  EXPECT_EQ(reduced("d", modifiers({fast, here})), " here");
  EXPECT_EQ(reduced("t", modifiers({fast})), "");
  EXPECT_EQ(reduced("m", modifiers({fast}, 1)), "(fails)");
  EXPECT_EQ(amtype_str("amp"), "p");
  EXPECT_EQ(amtype_str("sa"), std::nullopt);
  EXPECT_TRUE(unify_amtype("p", "d"));
  EXPECT_FALSE(unify_amtype("m", "t"));
}

}  // namespace
}  // namespace lumden::inference::testing
