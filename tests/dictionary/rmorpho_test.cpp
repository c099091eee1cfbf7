// Reverse morphology: the candidate bases a word form proposes, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dic_fixture.h"
#include "dictionary/alphabet.h"
#include "dictionary/morphology.h"
#include "runtime/term_text.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

// The candidates as "base/kind/number" joined by blanks; the empty base shows as "-".
std::string candidates(const std::string& word) {
  std::string out;
  rmorpho(word, [&](const Candidate& c) {
    if (!out.empty()) out += ' ';
    out += (c.base.empty() ? "-" : c.base) + "/" + c.kind.functor() + "/" + std::to_string(c.form);
    EXPECT_TRUE(c.kind.arg(0).elements().empty());
    return kNext;
  });
  return out;
}

class ReverseMorphology : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    declare_dictionary_types();
    set_alphabet("aeiou", "bcdfghjklmnpqrstvwxyz");
  }
};

}  // namespace

TEST_F(ReverseMorphology, CandidatesComeInTheOrderOfTheEndingTable) {
  struct Case {
    const char* word;
    const char* expected;
  };
  const Case cases[] = {
      // A bare "s" proposes the empty base as noun and verb; "er"/"est" as adjective and adverb.
      {"s", "-/n/2 -/v/5"},
      {"er", "e/adj/2 -/adj/2 -/adv/2"},
      {"est", "e/adj/3 -/adj/3 -/adv/3"},
      // "es": the stem with and without the "e", as noun and as verb (the "es" and
      // the "s" ending of the noun, then of the verb).
      {"boxes", "box/n/2 boxe/n/2 box/v/5 boxe/v/5"},
      {"dishes", "dish/n/2 dishe/n/2 dish/v/5 dishe/v/5"},
      {"buzzes", "buzze/n/2 buzz/v/5 buzze/v/5"},  // z only for verbs
      // "ies" after a consonant gives the "y" base; after a vowel neither "es" ending gives one.
      {"cities", "city/n/2 citie/n/2 city/v/5 citie/v/5"},
      {"toies", "toie/n/2 toie/v/5"},
      // "oes" after a consonant is a noun plural; after a vowel only the verb row takes it.
      {"heroes", "hero/n/2 heroe/n/2 hero/v/5 heroe/v/5"},
      {"zooes", "zooe/n/2 zoo/v/5 zooe/v/5"},
      // "ed": each base as 2, then 4; a doubled consonant after a vowel adds the undoubled stem.
      {"walked", "walke/v/2 walke/v/4 walk/v/2 walk/v/4"},
      {"stopped", "stoppe/v/2 stoppe/v/4 stop/v/2 stop/v/4 stopp/v/2 stopp/v/4"},
      {"studied", "studie/v/2 studie/v/4 study/v/2 study/v/4 studi/v/2 studi/v/4"},
      // "ing": stem + "e" only after a consonant; no "y" rule.
      {"making", "make/v/3 mak/v/3"},
      {"going", "go/v/3"},
      {"running", "runne/v/3 run/v/3 runn/v/3"},
      {"studying", "studye/v/3 study/v/3"},  // y is a consonant
      // "er"/"est": the adjective candidates, then always the plain adverb stem.
      {"bigger", "bigge/adj/2 big/adj/2 bigg/adj/2 bigg/adv/2"},
      {"happiest", "happie/adj/3 happy/adj/3 happi/adj/3 happi/adv/3"},
      {"faster", "faste/adj/2 fast/adj/2 fast/adv/2"},
      // No known ending: no candidate.
      {"went", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(candidates(c.word), c.expected) << c.word;
}

TEST_F(ReverseMorphology, StopsWhenAsked) {
  int seen = 0;
  EXPECT_TRUE(rmorpho("stopped", [&](const Candidate&) { return ++seen == 3 ? kStop : kNext; }));
  EXPECT_EQ(seen, 3);
}

TEST(EqParts, SameAlternativeForListPartsElseWholeValue) {
  declare_dictionary_types();
  struct Case {
    Term kind, part;
    bool equal;
  };
  const Case cases[] = {
      {N(), N({258}), true},
      {V(), V({512, 2}), true},
      {Adj(), Adj({2, 3}), true},
      {Adv(), Adv({2}), true},
      {V(), N(), false},
      {Adj(), Adv(), false},
      {Pro("int"), Pro("int"), true},
      {Pro("int"), Pro("rel"), false},
      {Pre(), Pre(), true},
      {Art("def"), Pre(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eq_parts(c.kind, c.part), c.equal) << term_text(c.kind) << " " << term_text(c.part);
}
