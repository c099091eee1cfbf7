#include <string>
#include <vector>

#include "inference/answers.h"
#include "prove_fixture.h"

namespace lumden::inference::testing {
namespace {

// The words of a sentence or part, as the fake writer gives them.
std::string words_of(const Term& t) {
  if (t.is("w", 4) && t.arg(0).is_str()) return " " + t.arg(0).as_str();
  std::string out;
  if (t.is_compound() || t.is_list())
    for (const Term& x : t.is_list() ? t.elements() : t.args()) out += words_of(x);
  return out;
}

class Answers : public ProofTest {
 protected:
  void SetUp() override {
    ProofTest::SetUp();
    engine_services().write_sent = [](const Term& s) -> std::optional<std::string> { return words_of(s) + "."; };
    answer_output().open = [this] { ++opened_; };
    answer_output().close = [this] { ++closed_; };
    answer_output().write = [this](const std::string& line) {
      lines_ += line;
      return true;
    };
    answer_output().write_sentterm = [](const Term& part) -> std::optional<std::string> { return words_of(part); };
  }
  void TearDown() override {
    answer_output() = AnswerOutput{};
    ProofTest::TearDown();
  }
  Term who(const std::string& verb, const std::string& base) {
    return sentence("?X", verb, base, "", t::f("q", {t::s("s")}));
  }
  std::string lines_;
  int opened_ = 0, closed_ = 0;
};

TEST_F(Answers, FullAnswersOneLinePerProofAndAnEmptyLineForNone) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexing on" : "indexing off");
    lines_.clear();
    extdb::close(DbSelector::kb);
    kb::open_kb(DbSelector::kb, cwd() + (indexed ? "on.kbo" : "off.kbo"), Place::in_file);
    indexing(indexed);
    EXPECT_TRUE(query_kb(who("runs", "run")));
    EXPECT_EQ(lines_, "\n");  // an empty knowledge base: one empty line
    EXPECT_FALSE(dialogue_state().exists("answer_flag"));
    store(fact(generic(sentence("John", "runs", "run"))));
    store(fact(generic(sentence("John", "runs", "run"))));
    store(fact(generic(sentence("Mary", "swims", "swim"))));
    lines_.clear();
    EXPECT_TRUE(query_kb(who("runs", "run")));
    EXPECT_EQ(lines_, " John runs.\n John runs.\n");  // equal answers are not merged
    EXPECT_TRUE(dialogue_state().exists("answer_flag"));
  }
  EXPECT_EQ(opened_, 4);
  EXPECT_EQ(closed_, 4);
}

TEST_F(Answers, ShortAnswersGiveThePhraseAlone) {
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  dialogue_state().add("flag", {t::i(1), t::i(1)});
  EXPECT_EQ(full_short(), "short");
  EXPECT_TRUE(query_kb(who("swims", "swim")));
  EXPECT_EQ(lines_, " Mary\n");
}

TEST_F(Answers, YesNoQuestionsAreProvedAndWriteNothing) {
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  EXPECT_TRUE(query_kb(sentence("Mary", "swims", "swim", "", t::f("q", {t::s("g")}))));
  EXPECT_FALSE(query_kb(sentence("John", "swims", "swim", "", t::f("q", {t::s("g")}))));
  EXPECT_EQ(lines_, "");
  EXPECT_EQ(opened_, 0);
}

TEST_F(Answers, TheAnswerStreamIsClosedWhenTheProofIsBroken) {
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  dialogue_state().add("break_flag");
  EXPECT_EQ(run_error([&] { query_kb(who("swims", "swim")); }), err::kBreak);
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(closed_, 1);
}

TEST_F(Answers, KnowAboutListsStatementsOnly) {
  const Term mary = np(word("Mary", "Mary", "n", 1)).arg(0).arg(1).arg(1);  // the noun-phrase element
  store(fact(generic(sentence("Mary", "swims", "swim"))));
  store(fact(generic(sentence("John", "runs", "run"))));
  store(rule(generic(sentence("Mary", "wins", "win")), sc(",", {generic(sentence("Mary", "swims", "swim")), sa("true")})));
  store(fact(generic(sentence("Mary", "runs", "run", "", t::f("q", {t::s("g")})))));
  ui_.clear_messages();
  know_about(mary);
  EXPECT_EQ(ui_.messages(), " Mary swims.\n");
  ui_.clear_messages();
  know_about(np(word("Paul", "Paul", "n", 1)).arg(0).arg(1).arg(1));
  EXPECT_EQ(ui_.messages(), "");
}

}  // namespace
}  // namespace lumden::inference::testing
