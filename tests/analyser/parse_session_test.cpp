// The parse session remembers what each phrase parser gave at each token
// position: a parser asked again, however its callers take its readings
// (the first only, some, all, or again from inside one of its own
// readings), must give exactly the readings it gives without a session, in
// the same order.
#include <string>
#include <vector>

#include "analyser/parse_session.h"
#include "phrase_fixture.h"

namespace lumden::antest {
namespace {

class Session : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    auto w = kCommonWords;
    for (const char* s : {"old old adj([]) 1", "old old n([]) 1", "man man n([]) 1", "man man v([]) 1",
                          "iron iron n([]) 1", "iron iron adj([]) 1", "sleeps sleep v([]) 5", "sleeps sleep n([]) 2",
                          R"(that that pro("rel") 1)", R"(that that pro("demo") 1)", "eats eat v([]) 5",
                          "eats eat n([]) 2", "drinks drink v([]) 5", "drinks drink n([]) 2", "or or c 1"})
      w.push_back(s);
    words(w);
  }
};

// The readings of the parser on the tokens, at most `limit`, each in short
// with the number of tokens left after it.
std::vector<std::string> taken(const Parser& parser, const Terms& tokens, std::size_t limit = 1000) {
  std::vector<std::string> out;
  parser(Tokens(tokens), [&](const Term& t, Tokens rest) {
    out.push_back(brief(t) + " ~ " + std::to_string(rest.size()));
    return out.size() >= limit;
  });
  return out;
}

struct Case {
  const char* name;
  Parser parser;
  const char* tokens;
};

TEST_F(Session, EveryParserGivesTheSameReadingsHoweverItsCallersTakeThem) {
  const std::vector<Case> cases = {
      {"noun phrase with a word of two parts", nounp0, "the old man sleeps"},
      {"subject", s_subjp, "the old man sleeps"},
      {"predicate", s_predp, "man the iron dog"},
      {"clauses joined by or", s_subjp, "a man that eats or that drinks or that sleeps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Terms tokens = toks(c.tokens);
    const std::vector<std::string> plain = taken(c.parser, tokens);
    ASSERT_GT(plain.size(), 1u);
    phrase::ParseSession session;
    // The first reading only, then some, then all: each asks the parser
    // again past what it gave before.
    EXPECT_EQ(taken(c.parser, tokens, 1), std::vector<std::string>(plain.begin(), plain.begin() + 1));
    EXPECT_EQ(taken(c.parser, tokens, 2), std::vector<std::string>(plain.begin(), plain.begin() + 2));
    EXPECT_EQ(taken(c.parser, tokens), plain);
    EXPECT_EQ(taken(c.parser, tokens), plain);  // all of them remembered
  }
}

TEST_F(Session, AParserAskedAgainWhileItGivesAReadingGivesAllOfThem) {
  const Terms tokens = toks("the old man sleeps");
  const std::vector<std::string> plain = taken(s_subjp, tokens);
  phrase::ParseSession session;
  std::vector<std::string> inner;
  std::vector<std::string> outer;
  s_subjp(Tokens(tokens), [&](const Term& t, Tokens rest) {
    outer.push_back(brief(t) + " ~ " + std::to_string(rest.size()));
    if (inner.empty()) inner = taken(s_subjp, tokens);
    return kNext;
  });
  EXPECT_EQ(inner, plain);
  EXPECT_EQ(outer, plain);
  EXPECT_EQ(taken(s_subjp, tokens), plain);  // and what is remembered after both
}

}  // namespace
}  // namespace lumden::antest
