// Word lookup in both directions on the fixture dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dic_fixture.h"
#include "dictionary/add_word.h"
#include "dictionary/alphabet.h"
#include "dictionary/lookup.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

class Lookup : public FixtureDic {};

using Lines = std::vector<std::string>;

std::vector<std::string> forms_of(const std::string& base, const Term& part) {
  std::vector<std::string> out;
  ddic(base, part, [&](const std::string& form, int number) {
    out.push_back(std::to_string(number) + " " + form);
    return kNext;
  });
  return out;
}

}  // namespace

TEST_F(Lookup, AnalysisGivesEveryReadingInTheOrderOfTheWays) {
  struct Case {
    const char* word;
    Lines expected;
  };
  const std::string be = term_text(be_part());
  const Case cases[] = {
      // A base; a base under two parts, in tree order.
      {"city", {"city n([]) 1"}},
      {"walk", {"walk v([]) 1", "walk n([]) 1"}},
      // A regular form: "ed" proposes both the past tense and the participle.
      {"walked", {"walk v([]) 2", "walk v([]) 4"}},
      {"walks", {"walk n([]) 2", "walk v([]) 5"}},
      {"walking", {"walk v([]) 3"}},
      {"cities", {"city n([]) 2"}},
      {"stopped", {"stop v([512]) 2", "stop v([512]) 4", }},
      {"bigger", {"big adj([512]) 2"}},
      {"faster", {"fast adv([]) 2"}},
      // Irregular forms through their records.
      {"went", {"go v([258,260]) 2"}},
      {"gone", {"go v([258,260]) 4"}},
      {"men", {"man n([258]) 2"}},
      {"was", {"be " + be + " 2", "be " + be + " 8"}},
      {"are", {"be " + be + " 7"}},
      // The record "being" and the regenerated "being" are one reading.
      {"being", {"be " + be + " 3"}},
      // A base that is also an irregular form of another base: the base first.
      {"lay", {"lay v([258,260]) 1", "lie v([258,260]) 2"}},
      {"laid", {"lay v([258,260]) 2", "lay v([258,260]) 4"}},
      // Forms the rules would give but the records replace are not words.
      {"goed", {"goed unknown 0"}},
      {"mans", {"mans unknown 0"}},
      // A candidate whose generated form differs: stop doubles its consonant.
      {"stoped", {"stoped unknown 0"}},
      // Closed classes.
      {"the", {"the art(\"def\") 1"}},
      {"it", {"it pro(\"pers\") 1"}},
      // Unknown and empty words.
      {"xyzzy", {"xyzzy unknown 0"}},
      {"", {" unknown 0"}},
      {"s", {"s unknown 0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(readings(c.word), c.expected) << "word: " << c.word;
}

TEST_F(Lookup, FormflagTellsWhetherTheWordWasFound) {
  struct Case {
    const char* word;
    bool found;
  };
  const Case cases[] = {{"walked", true}, {"went", true}, {"the", true}, {"xyzzy", false}, {"", false}};
  for (const Case& c : cases) {
    set_formflag();
    readings(c.word);
    EXPECT_EQ(formflag(), c.found) << c.word;
    clear_formflag();
    readings(c.word);
    EXPECT_EQ(formflag(), c.found) << c.word;
  }
}

TEST_F(Lookup, FormflagIsTheDialogueFact) {
  readings("went");
  EXPECT_EQ(dialogue_state().count(fact::formflag), 1u);
  readings("xyzzy");
  EXPECT_FALSE(dialogue_state().exists(fact::formflag));
  dialogue_state().add(fact::formflag);  // the tokenizer sets it after a call token
  EXPECT_TRUE(formflag());
  dialogue_state().clear(fact::formflag);
}

TEST_F(Lookup, CallbackStopsTheLookup) {
  std::vector<int> forms;
  EXPECT_TRUE(ddic("was", [&](const Reading& r) {
    forms.push_back(r.form);
    return kStop;
  }));
  EXPECT_EQ(forms, (std::vector<int>{2}));
  EXPECT_TRUE(formflag());
}

TEST_F(Lookup, ALookupInsideTheCallbackKeepsTheOuterReadingsAndMark) {
  Lines outer;
  ddic("walked", [&](const Reading& r) {
    readings("xyzzy");  // an unknown word clears the mark of its own lookup
    readings("lay");
    outer.push_back(reading_text(r));
    return kNext;
  });
  EXPECT_EQ(outer, (Lines{"walk v([]) 2", "walk v([]) 4"}));
  EXPECT_TRUE(formflag());
}

TEST_F(Lookup, GenerationGivesTheFormsOfTheStoredPart) {
  EXPECT_EQ(forms_of("be", be_part()),
            (Lines{"1 be", "2 was", "3 being", "4 been", "5 is", "6 am", "7 are", "8 was", "9 were"}));
  EXPECT_TRUE(formflag());
  EXPECT_EQ(forms_of("go", V({258, 260})), (Lines{"1 go", "2 went", "3 going", "4 gone", "5 goes"}));
  EXPECT_EQ(forms_of("walk", N()), (Lines{"1 walk", "2 walks"}));
  // Not stored with exactly that part: nothing.
  EXPECT_TRUE(forms_of("go", V()).empty());
  EXPECT_FALSE(formflag());
  EXPECT_TRUE(forms_of("xyzzy", N()).empty());
  // The part unknown gives the base itself with number 0; the empty base the empty string.
  EXPECT_EQ(forms_of("xyzzy", Unknown()), (Lines{"0 xyzzy"}));
  EXPECT_FALSE(formflag());
  EXPECT_EQ(forms_of("", Unknown()), (Lines{"0 "}));
}

TEST_F(Lookup, CheckWordFindsTheReadingWithTheWholePart) {
  struct Case {
    const char* word;
    Term part;
    const char* base;  // nullptr: no such reading
    int form;
  };
  const Case cases[] = {
      {"walked", V(), "walk", 2},
      {"walks", V(), "walk", 5},
      {"walks", N(), "walk", 2},
      {"walked", V({512}), nullptr, 0},  // the form-code list must be equal too
      {"went", V({258, 260}), "go", 2},
      {"went", V(), nullptr, 0},
      {"xyzzy", Unknown(), "xyzzy", 0},
      {"it", Pro("pers"), "it", 1},
      {"it", Pro("int"), nullptr, 0},
  };
  for (const Case& c : cases) {
    auto r = check_word(c.word, c.part);
    if (c.base) {
      ASSERT_TRUE(r) << c.word;
      EXPECT_EQ(r->first, c.base);
      EXPECT_EQ(r->second, c.form);
    } else {
      EXPECT_FALSE(r) << c.word << " " << term_text(c.part);
    }
  }
}

TEST_F(Lookup, WithoutTheTreesEveryWordIsUnknown) {
  close_dic();
  EXPECT_EQ(readings("walked"), (Lines{"walked unknown 0"}));
  EXPECT_FALSE(formflag());
  EXPECT_TRUE(forms_of("go", V({258, 260})).empty());
  // Irregular forms come out regular when "andic1" is not there.
  EXPECT_EQ(check_forms("go", V({258, 260}), 2), std::optional<std::string>("goed"));
}

// ---- The lookup cache -------------------------------------------------------------

namespace {

Lines stored_readings(const std::string& word) {
  Lines out;
  ddic_stored(word, [&](const Reading& r) {
    out.push_back(reading_text(r));
    return kNext;
  });
  return out;
}

void add_noun(const std::string& word) {
  add_word(word, N(), *get_bt_sel(DbSelector::tdba, kNdic), *get_bt_sel(DbSelector::tdba, kAndic1),
           *get_bt_sel(DbSelector::tdba, kAndic2));
}

}  // namespace

TEST_F(Lookup, RepeatedLookupsGiveTheStoredReadingsInTheirOrder) {
  for (const char* w : {"walked", "walks", "was", "being", "lay", "went", "stopped", "bigger", "faster", "the",
                        "it", "cities", "men", "xyzzy", "s", "walk"}) {
    const Lines stored = stored_readings(w);
    ASSERT_FALSE(stored.empty()) << w;
    EXPECT_EQ(readings(w), stored) << w << ", first lookup";
    EXPECT_EQ(readings(w), stored) << w << ", from the cache";
    // The mark of a cached lookup is the mark of the stored one.
    const bool found = stored.front().find(" unknown 0") == std::string::npos;
    EXPECT_EQ(formflag(), found) << w;
  }
}

TEST_F(Lookup, ALookupOfTheSameWordInsideTheCallbackGivesTheSameReadings) {
  // Once while the outer lookup fills the cache, once when both come from it.
  for (int round = 0; round < 2; ++round) {
    Lines outer, inner;
    ddic("walked", [&](const Reading& r) {
      inner = readings("walked");
      readings("xyzzy");
      outer.push_back(reading_text(r));
      return kNext;
    });
    EXPECT_EQ(outer, (Lines{"walk v([]) 2", "walk v([]) 4"})) << round;
    EXPECT_EQ(inner, outer) << round;
    EXPECT_TRUE(formflag()) << round;
  }
  // A generation that finds nothing clears the mark of its own lookup too.
  ddic("walked", [&](const Reading&) {
    forms_of("xyzzy", N());
    return kNext;
  });
  EXPECT_TRUE(formflag());
}

TEST_F(Lookup, AWordAddedBetweenOrDuringLookupsIsFound) {
  EXPECT_EQ(readings("zebras"), (Lines{"zebras unknown 0"}));
  add_noun("zebra");
  EXPECT_EQ(readings("zebras"), (Lines{"zebra n([]) 2"}));
  EXPECT_TRUE(formflag());

  // Added from the callback of a lookup that came from the cache: the outer
  // lookup still delivers the readings it began with.
  readings("walked");
  Lines outer;
  ddic("walked", [&](const Reading& r) {
    if (outer.empty()) add_noun("yak");
    outer.push_back(reading_text(r));
    return kNext;
  });
  EXPECT_EQ(outer, (Lines{"walk v([]) 2", "walk v([]) 4"}));
  EXPECT_EQ(readings("yaks"), (Lines{"yak n([]) 2"}));
  EXPECT_EQ(readings("walked"), (Lines{"walk v([]) 2", "walk v([]) 4"}));
}

TEST_F(Lookup, ClosingOrLoadingTheDictionaryOrNewLettersDropTheCachedReadings) {
  add_noun("zebra");
  EXPECT_EQ(readings("zebras"), (Lines{"zebra n([]) 2"}));
  // A word added in memory is gone after a new start.
  end_dic();
  EXPECT_EQ(readings("zebras"), (Lines{"zebras unknown 0"}));
  ASSERT_TRUE(begin_dic());
  EXPECT_EQ(readings("zebras"), (Lines{"zebras unknown 0"}));
  EXPECT_EQ(readings("walked"), (Lines{"walk v([]) 2", "walk v([]) 4"}));
  close_dic();
  EXPECT_EQ(readings("walked"), (Lines{"walked unknown 0"}));
  open_dic();
  EXPECT_EQ(readings("walked"), (Lines{"walk v([]) 2", "walk v([]) 4"}));

  // The doubling asks for a vowel before the last consonant.
  EXPECT_EQ(readings("stopped"), (Lines{"stop v([512]) 2", "stop v([512]) 4"}));
  set_alphabet("aeiu", "bcdfghjklmnpqrstvwxyz");
  EXPECT_EQ(readings("stopped"), (Lines{"stopped unknown 0"}));
  set_alphabet("aeiou", "bcdfghjklmnpqrstvwxyz");
  EXPECT_EQ(readings("stopped"), (Lines{"stop v([512]) 2", "stop v([512]) 4"}));
}
