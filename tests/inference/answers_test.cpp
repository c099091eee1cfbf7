/*
 * Checks how questions are answered from the knowledge base and how the answers read as text. The
 * tests store statements and a rule built from short term helpers, put a question through query_kb
 * and compare what the answer file then holds, line by line. The fixture's fake window hands that
 * text back, so it has to exist before a question is asked. What is known about a subject goes to
 * the messages instead. Verb agreement and the amount operations are also called directly, without
 * a whole question.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "inference/answers.h"
#include "prove_fixture.h"
#include "runtime/output.h"
#include "support/answer_window.h"

namespace lumden::inference::testing {
namespace {

// The words of a sentence or part, a blank before each.
std::string words_of(const Term& t) {
  // The first argument is the word as written, so " dogs" and not the base "dog"; an empty word
  // still leaves its blank.
  if (t.is(alt::w, 4) && t.arg(0).is_str()) return t.arg(0).as_str().empty() ? " " : " " + t.arg(0).as_str();
  if (t.is(alt::i, 1) && t.arg(0).is_int()) return " " + std::to_string(t.arg(0).as_int());
  if (t.is(alt::r, 1) && t.arg(0).is_real()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %g", t.arg(0).as_real());
    return buf;
  }
  std::string out;
  // Bare strings, such as the "or" of a separator, match no case and add nothing; only words and
  // numbers found further down give text.
  if (t.is_compound() || t.is_list())
    for (const Term& x : t.is_list() ? t.elements() : t.args()) out += words_of(x);
  return out;
}

// The answers go into the answer file and the answer window of a fake desktop.
class Answers : public ProofTest {
 protected:
  // The window is made after the base fixture's set-up and dropped before its tear-down, so it
  // lives wholly inside that state.
  void SetUp() override {
    ProofTest::SetUp();
    window_ = std::make_unique<lumden::testing::FakeAnswerWindow>();
  }
  void TearDown() override {
    window_.reset();
    ProofTest::TearDown();
  }
  // The open subject ?X is what a proof fills in. The kind "s" asks for answers to be written; the
  // yes-no tests below use "g", which writes none.
  Term who(const std::string& verb, const std::string& base) {
    return sentence("?X", verb, base, "", t::f(alt::q, {t::s("s")}));
  }
  // The lines of the last answer, which the answer file holds.
  std::string lines() const { return window_->answers(); }
  // The answer bracket is closed and the screen is the output again.
  static bool bracket_closed() { return !io().is_open(Stream::ansfil) && io().write_device() == Stream::screen; }
  std::unique_ptr<lumden::testing::FakeAnswerWindow> window_;
};

TEST_F(Answers, FullAnswersOneLinePerProofAndAnEmptyLineForNone) {
  // The body runs once with and once without indexing, and both must give the same lines. reopen
  // has to leave an empty knowledge base, or the first query of the second round would find John.
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    reopen(indexed);
    EXPECT_TRUE(query_kb(who("runs", "run")));
    EXPECT_EQ(lines(), "\n");  // an empty knowledge base: one empty line
    EXPECT_TRUE(bracket_closed());
    store(fact(generic(sentence("John", "runs", "run"))));
    store(fact(generic(sentence("John", "runs", "run"))));
    store(fact(generic(sentence("Mary", "swims", "swim"))));
    EXPECT_TRUE(query_kb(who("runs", "run")));
    EXPECT_EQ(lines(), " John runs.\n John runs.\n");  // equal answers are not merged
    EXPECT_EQ(window_->text(), " John runs.\n");        // the window shows the last one
    EXPECT_TRUE(bracket_closed());
  }
}

TEST_F(Answers, ShortAnswersGiveThePhraseAlone) {
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  // Has to come before the query: this fact turns full_short() to "short", and the answer loses
  // its verb and full stop.
  dialogue_state().add(fact::flag, {t::i(1), t::i(1)});
  EXPECT_EQ(full_short(), "short");
  EXPECT_TRUE(query_kb(who("swims", "swim")));
  EXPECT_EQ(lines(), " Mary\n");
}

TEST_F(Answers, YesNoQuestionsAreProvedAndWriteNothing) {
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  // Here the return value is the answer: true for Mary, false for John. A question with ?X returns
  // true even when nothing is proved, as the first test shows.
  EXPECT_TRUE(query_kb(sentence("Mary", "swims", "swim", "", t::f(alt::q, {t::s("g")}))));
  EXPECT_FALSE(query_kb(sentence("John", "swims", "swim", "", t::f(alt::q, {t::s("g")}))));
  EXPECT_EQ(lines(), "");  // no answer file is made
}

TEST_F(Answers, TheAnswerStreamIsClosedWhenTheProofIsBroken) {
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  // Added after the fact is stored, so that the break meets the query and not the set-up. The
  // error leaves query_kb as an exception, and the answer stream must be closed on that way out
  // too.
  dialogue_state().add(fact::break_flag);
  EXPECT_EQ(run_error([&] { query_kb(who("swims", "swim")); }), err::kBreak);
  EXPECT_TRUE(bracket_closed());
}

TEST_F(Answers, KnowAboutListsStatementsOnly) {
  const Term mary = np(word("Mary", "Mary", alt::n, 1)).arg(0).arg(1).arg(1);  // the noun-phrase element
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  store(fact(generic(sentence("John", "runs", "run"))));
  // A rule about Mary and, next, a stored question about her: neither may be listed, nor may the
  // statement about John.
  store(rule(generic(sentence("Mary", "wins", "win")), sc(",", {generic(sentence("Mary", "swims", "swim")), sa("true")})));
  store(fact(generic(sentence("Mary", "runs", "run", "", t::f(alt::q, {t::s("g")})))));
  ui_.clear_messages();
  know_about(mary);
  EXPECT_EQ(ui_.messages(), " Mary swims.\n");
  ui_.clear_messages();
  know_about(np(word("Paul", "Paul", alt::n, 1)).arg(0).arg(1).arg(1));
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(Answers, TheFirstVerbAgreesWithItsSubject) {
  // The verb is given in its plain form; agree_verb has to find the written form from the
  // subject's number, 1 giving "stops" and 2 giving "stop".
  const Term stop = t::f(alt::w, {t::s("stop"), t::s("stop"), t::f(alt::v, {t::l({t::i(512)})}), t::i(1)});
  struct Case {
    const char* what;
    Term subject;
    const char* verb;  // the word written, "" when nothing agrees
  } cases[] = {
      {"plural noun", word("dogs", "dog", alt::n, 2), "stop"},
      {"I", word("I", "i", alt::pro, 0), "stop"},
      {"singular noun", word("dog", "dog", alt::n, 1), "stops"},
      {"proper name", t::f(alt::p, {t::l({t::s("John")})}), "stops"},
      {"other", word("dog", "dog", alt::n, 3), ""},
  };
  for (const Case& c : cases) {
    auto v = agree_verb(c.subject, stop);
    // No agreeing form comes back as an empty result, which is turned into "" to match the table.
    EXPECT_EQ(v ? v->arg(0).as_str() : std::string(), c.verb) << c.what;
  }
  // The sentence: "dog stop" becomes "dog stops"; another shape stays.
  Term vp = t::f(alt::vp, {stop, t::f(alt::n), t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  Term s = t::f(alt::s, {t::f(alt::s, {np(word("dog", "dog", alt::n, 1))}), t::f(alt::p, {t::f(alt::vp, {one(vp)})}),
                      t::f(alt::s, {t::s("n")})});
  EXPECT_EQ(words_of(agree_pred(s)), " dog stops");
  EXPECT_EQ(agree_pred(t::f(alt::n)), t::f(alt::n));
}

// "John has 3 apples." with the determiner's words.
Term has_apples(const std::string& who, Term determ, Term type = t::f(alt::s, {t::s("n")})) {
  // The determiner stands first in the noun phrase, ahead of "apples", so a caller can put a
  // number, a word or the variable D in the same place.
  Term object = t::f(alt::d, {t::f(alt::n, {one(t::f(alt::n, {std::move(determ), word("apples", "apple", alt::n, 2), t::f(alt::n)}))})});
  Term vp = t::f(alt::vp, {word("has", "have", alt::v, 5), object, t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  return t::f(alt::s, {t::f(alt::s, {np(word(who, who, alt::n, 1))}), t::f(alt::p, {t::f(alt::vp, {one(vp)})}), std::move(type)});
}
Term det(std::vector<Term> words, int or_flag = 0) {
  Term list = t::f(alt::n);
  // The chain is built from its end, so the words keep the order given. With 3, 4 and the flag 1
  // it becomes ll("or", 3, ll("or", 4, n)).
  for (auto it = words.rbegin(); it != words.rend(); ++it) list = t::f(alt::ll, {t::s(or_flag ? "or" : ""), *it, list});
  return t::f(alt::d, {t::f(alt::ml, {t::i(or_flag), list})});
}
Term n_of(int k) { return t::f(alt::i, {t::i(k)}); }

TEST_F(Answers, HowManyAddsTheNumbersOfEveryProof) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    reopen(indexed);
    // D stands where the stored statements have their number, so each proof gives it a value; with
    // 3 and 2 stored, the answer is 5.
    const Term how_many = has_apples("John", t::f(alt::f, {t::s("D")}), t::f(alt::q, {t::s("doa")}));
    EXPECT_TRUE(query_kb(how_many));
    EXPECT_EQ(lines(), "\n");  // nothing stored: one empty line
    store(fact(generic(has_apples("John", det({n_of(3)})))));
    store(fact(generic(has_apples("John", det({n_of(2)})))));
    EXPECT_TRUE(query_kb(how_many));
    EXPECT_EQ(lines(), " John has 5 apples.\n");
  }
}

TEST_F(Answers, AmountOperationsAndDeterminersWithoutNumbers) {
  store(fact(generic(has_apples("John", det({n_of(3)})))));
  store(fact(generic(has_apples("John", det({word("some", "some", alt::n, 1)})))));  // counts 1
  store(fact(generic(has_apples("John", det({n_of(3), n_of(4)}, 1)))));               // "3 or 4": nothing
  const Term q = has_apples("John", t::f(alt::f, {t::s("D")}), t::f(alt::q, {t::s("doa")}));
  // The numbers that count are 3 and 1: their sum is 4, the smallest 1, the largest 3 and the mean
  // 4 / 2 = 2. "num" gives 3 because it counts the statement with "3 or 4" as well.
  struct Case {
    const char* op;
    const char* line;
  } cases[] = {
      {"amount", " John has 4 apples.\n"}, {"min", " John has 1 apples.\n"}, {"max", " John has 3 apples.\n"},
      {"mean", " John has 2 apples.\n"},   {"num", " 3 .\n"},
  };
  for (const Case& c : cases) {
    // calc_amount is called without query_kb here, so the test opens and closes the answer stream
    // itself. It is closed before the lines are read.
    open_ansstream();
    calc_amount(c.op, "D", q, new_env());
    close_ansstream();
    EXPECT_EQ(lines(), c.line) << c.op;
  }
}

// Statements stored before number words were read as numbers hold the word
// ("two" an adjective): it counts as its number; other words count 1.
TEST_F(Answers, AStoredNumberWordCountsAsItsNumber) {
  store(fact(generic(has_apples("John", det({n_of(3)})))));
  store(fact(generic(has_apples("John", det({word("two", "two", alt::adj, 1)})))));
  store(fact(generic(has_apples("John", det({word("tone", "tone", alt::n, 1)})))));
  // 3 for the number, 2 for the adjective "two" and 1 for the noun make 6; a "two" counted as an
  // ordinary word would give 5.
  EXPECT_TRUE(query_kb(has_apples("John", t::f(alt::f, {t::s("D")}), t::f(alt::q, {t::s("doa")}))));
  EXPECT_EQ(lines(), " John has 6 apples.\n");
}

}  // namespace
}  // namespace lumden::inference::testing
