// Form generation and form names on the fixture dictionary (English letter
// table: a e i o u vowels, the other letters consonants).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dic_fixture.h"
#include "dictionary/dic_types.h"
#include "dictionary/morphology.h"
#include "runtime/term_text.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

// The enumerated forms as "number form" joined by blanks: "1 bus 2 buses".
std::string forms(const std::string& base, const Term& part) {
  std::string out;
  check_forms(base, part, [&](int number, const std::string& form) {
    if (!out.empty()) out += ' ';
    out += std::to_string(number) + " " + form;
    return kNext;
  });
  return out;
}

struct FormsCase {
  const char* base;
  Term part;
  const char* expected;
};

class Forms : public FixtureDic {};

}  // namespace

TEST_F(Forms, EnumerateModeFollowsTheSpellingRulesFlagsAndRecords) {
  const FormsCase cases[] = {
      // Noun plurals by the last letters.
      {"bus", N(), "1 bus 2 buses"},
      {"box", N(), "1 box 2 boxes"},
      {"dish", N(), "1 dish 2 dishes"},
      {"church", N(), "1 church 2 churches"},
      {"city", N(), "1 city 2 cities"},
      {"boy", N(), "1 boy 2 boys"},
      {"hero", N(), "1 hero 2 heroes"},
      {"radio", N(), "1 radio 2 radios"},
      {"quiz", N(), "1 quiz 2 quizs"},  // no rule for a final z in nouns
      {"sheep", N({2}), "1 sheep"},     // plural lacking
      {"man", N({258}), "1 man 2 men"},  // irregular plural from its record
      // Verbs.
      {"agree", V(), "1 agree 2 agreed 3 agreeing 4 agreed 5 agrees"},
      {"make", V(), "1 make 2 maked 3 making 4 maked 5 makes"},
      {"study", V(), "1 study 2 studied 3 studying 4 studied 5 studies"},
      {"play", V(), "1 play 2 played 3 playing 4 played 5 plays"},
      {"stop", V({512}), "1 stop 2 stopped 3 stopping 4 stopped 5 stops"},
      {"stop", V(), "1 stop 2 stoped 3 stoping 4 stoped 5 stops"},
      {"go", V(), "1 go 2 goed 3 going 4 goed 5 goes"},
      {"buzz", V(), "1 buzz 2 buzzed 3 buzzing 4 buzzed 5 buzzes"},
      {"wash", V(), "1 wash 2 washed 3 washing 4 washed 5 washes"},
      {"fix", V(), "1 fix 2 fixed 3 fixing 4 fixed 5 fixes"},
      // The past participle.
      {"go", V({258, 260}), "1 go 2 went 3 going 4 gone 5 goes"},
      {"teach", V({258}), "1 teach 2 taught 3 teaching 4 teached 5 teaches"},
      {"walk", V({2}), "1 walk 3 walking 4 walked 5 walks"},
      // A flag 1 without a record comes out regular; 2 together with 258 lacks the form.
      {"walk", V({258}), "1 walk 2 walked 3 walking 4 walked 5 walks"},
      {"walk", V({2, 258}), "1 walk 3 walking 4 walked 5 walks"},
      {"walk", V({1}), "2 walked 3 walking 4 walked 5 walks"},  // form 1 lacking
      // Adjectives and adverbs.
      {"large", Adj(), "1 large 2 larger 3 largest"},
      {"happy", Adj(), "1 happy 2 happier 3 happiest"},
      {"grey", Adj(), "1 grey 2 greyer 3 greyest"},
      {"big", Adj({512}), "1 big 2 bigger 3 biggest"},
      {"fast", Adv(), "1 fast 2 faster 3 fastest"},
      {"quickly", Adv(), "1 quickly"},
      {"late", Adv(), "1 late 2 lateer 3 lateest"},
      {"x", Adv(), "1 x"},
      // One-letter bases: no test on the letter before the last succeeds.
      {"y", N(), "1 y 2 ys"},
      {"o", N(), "1 o 2 os"},
      {"b", V({512}), "1 b 2 bed 3 bing 4 bed 5 bs"},
      // "be" from its fixed table; any other list gives nothing.
      {"be", be_part(), "1 be 2 was 3 being 4 been 5 is 6 am 7 are 8 was 9 were"},
      {"be", V(), ""},
      // Closed classes and unknown.
      {"the", Art("def"), "1 the"},
      {"to", Pre(), "1 to"},
      {"it", Pro("pers"), "1 it"},
      {"xyz", Unknown(), ""},
  };
  for (const FormsCase& c : cases)
    EXPECT_EQ(forms(c.base, c.part), c.expected) << c.base << " " << term_text(c.part);
}

TEST_F(Forms, SelectModeGivesOneFormOrFails) {
  struct Select {
    const char* base;
    Term part;
    int number;
    const char* expected;  // nullptr: no such form
  };
  const Select cases[] = {
      {"go", V({258, 260}), 4, "gone"},
      {"teach", V({258}), 4, "teached"},
      {"man", N({258}), 2, "men"},
      {"walk", V({2}), 2, nullptr},
      {"walk", V(), 6, nullptr},  // verb forms end at 5 except for "be"
      {"walk", V(), 10, nullptr},  // the future is no dictionary form
      {"be", be_part(), 8, "was"},
      {"be", be_part(), 10, nullptr},
      {"the", Art("def"), 1, "the"},
      {"the", Art("def"), 2, nullptr},
      {"large", Adj(), 0, nullptr},
      {"xyz", Unknown(), 1, nullptr},
  };
  for (const Select& c : cases) {
    auto f = check_forms(c.base, c.part, c.number);
    if (c.expected)
      EXPECT_EQ(f, std::optional<std::string>(c.expected)) << c.base << " " << c.number;
    else
      EXPECT_FALSE(f) << c.base << " " << c.number << " gave " << *f;
  }
}

TEST_F(Forms, EnumerationStopsWhenAsked) {
  std::vector<int> seen;
  EXPECT_TRUE(check_forms("stop", V({512}), [&](int n, const std::string&) {
    seen.push_back(n);
    return n == 3 ? kStop : kNext;
  }));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(Forms, FlagTableHoldsTheDecodedListOfTheLatestCall) {
  check_forms("go", V({258, 260, 512}), 1);
  EXPECT_EQ(flag_table(), (FlagTable{{1, 2}, {1, 4}, {2, 0}}));
  check_forms("the", Art("def"), 1);
  EXPECT_TRUE(flag_table().empty());

  clear_flag_table();
  get_an({2, 258});
  get_an({});
  get_an({512});
  EXPECT_EQ(flag_table(), (FlagTable{{0, 2}, {1, 2}, {2, 0}}));
  EXPECT_EQ(del_an(2), 0);
  EXPECT_EQ(del_an(7), -1);
  restore_an(0, 2);
  restore_an(-1, 5);
  EXPECT_EQ(flag_table(), (FlagTable{{0, 2}, {1, 2}, {2, 0}}));
}

TEST_F(Forms, AGenerationInsideAnotherDoesNotDisturbIt) {
  std::string outer;
  check_forms("go", V({258, 260}), [&](int n, const std::string& form) {
    // Another word's generation from inside the callback: its flags (form 2
    // lacking) must not leak into the forms of "go".
    check_forms("walk", V({2}), [](int, const std::string&) { return kNext; });
    outer += std::to_string(n) + " " + form + " ";
    return kNext;
  });
  EXPECT_EQ(outer, "1 go 2 went 3 going 4 gone 5 goes ");
}

TEST(FormNames, RestoreCharsNamesEachFormOfThePart) {
  declare_dictionary_types();
  struct Name {
    Term part;
    int number;
    const char* base;
    const char* expected;  // term text, nullptr: fails
  };
  const Name cases[] = {
      {V(), 1, "go", "v_chars(\"infinitive\")"},
      {V(), 2, "go", "v_chars(\"past_indefinite\")"},
      {V(), 3, "go", "v_chars(\"participle_1\")"},
      {V(), 4, "go", "v_chars(\"participle_2\")"},
      {V(), 5, "go", "v_chars(\"person_3\")"},
      {V(), 6, "go", nullptr},
      {be_part(), 6, "be", "v_chars(\"person_1\")"},
      {V(), 7, "be", "v_chars(\"present_plural\")"},
      {V(), 8, "be", "v_chars(\"past_singular\")"},
      {V(), 9, "be", "v_chars(\"past_plural\")"},
      {V(), 10, "be", nullptr},
      {N(), 1, "man", "n_chars(\"singular\")"},
      {N(), 2, "man", "n_chars(\"plural\")"},
      {N(), 3, "man", nullptr},
      {N(), 0, "man", "n"},
      {Adj(), 2, "big", "adj_chars(\"comparative\")"},
      {Adv(), 3, "fast", "adv_chars(\"superlative\")"},
      {Adv(), 1, "fast", "adv_chars(\"initial\")"},
      {Art("def"), 1, "the", "n"},
      {Pre(), 1, "to", "n"},
      {Pre(), 2, "to", nullptr},
      {Unknown(), 0, "xyz", "n"},
      {Unknown(), 1, "xyz", nullptr},
  };
  for (const Name& c : cases) {
    auto name = restore_chars(c.part, c.number, c.base);
    if (c.expected) {
      ASSERT_TRUE(name) << term_text(c.part) << " " << c.number;
      EXPECT_EQ(term_text(*name), c.expected);
      EXPECT_TRUE(has_type(*name, TypeRef::parse("w_chars")));
    } else {
      EXPECT_FALSE(name) << term_text(c.part) << " " << c.number;
    }
  }
}

TEST(FormNames, FormLineIsNumberFormAndName) {
  declare_dictionary_types();
  EXPECT_EQ(form_line(V({258, 260}), 2, "went", "go"), "2  went  v_chars(\"past_indefinite\")");
  EXPECT_EQ(form_line(Pre(), 1, "to", "to"), "1  to  n");
  EXPECT_EQ(form_line(V(), 6, "am", "go"), std::nullopt);
}

TEST(FormHelpers, Forms24AndCheckLetts) {
  std::vector<int> got;
  EXPECT_FALSE(forms_2_4([&](int k) {
    got.push_back(k);
    return kNext;
  }));
  EXPECT_EQ(got, (std::vector<int>{2, 4}));
  EXPECT_TRUE(check_letts("sh"));
  EXPECT_TRUE(check_letts("ch"));
  EXPECT_FALSE(check_letts("th"));
  EXPECT_FALSE(check_letts("s"));
}

// The dictionary's own types name their alternatives by constants too: each
// of their names has one, and each of the dictionary's constants is theirs.
TEST(DictionaryNames, EveryAlternativeHasItsConstant) {
  declare_dictionary_types();
#define TEXT_OF(id) std::string(alt::id.text()),
  const std::set<std::string> own = {LUMDEN_DICTIONARY_ALTERNATIVES(TEXT_OF)};
  const std::set<std::string> all = {LUMDEN_SENTENCE_ALTERNATIVES(TEXT_OF) LUMDEN_SHARED_ALTERNATIVES(TEXT_OF)
                                         LUMDEN_DICTIONARY_ALTERNATIVES(TEXT_OF)};
#undef TEXT_OF
  std::set<std::string> declared;
  for (const char* type : {"anom", "w_chars"})
    for (const AltDecl& a : type_decl(type).alts) {
      declared.insert(a.functor);
      EXPECT_TRUE(all.count(a.functor)) << a.functor;
    }
  for (const std::string& name : own) EXPECT_TRUE(declared.count(name)) << name;
}
