// Adding an unknown word through its dialogue, answered as the user would
// answer it: the "Unknown word" dialog, the word and part-name questions, the
// doubling question, the forms check, and what ends up in the dictionary.
#include <gtest/gtest.h>

#include "word_fixture.h"
#include "dictionary/add_word.h"
#include "dictionary/forms_check.h"
#include "dictionary/store.h"
#include "dictionary/word_dialogs.h"
#include "dictionary/word_state.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

using Lines = std::vector<std::string>;

class AddWord : public SmallDic {};

constexpr const char* kAskPartNames =
    "[ask] Add word |  Input part of speech >>\n"
    "\n"
    "v-verb, n-noun, a-adjective, adv-adverb,\n"
    "p-preposition, c-conjunction, pro-pronoun.\n"
    "\n"
    "You can join several part names with spaces between them.";

constexpr const char* kPartNamesHelp =
    "\n"
    " v   - verb,   n - noun,        a - adjective,\n"
    " adv - adverb, p - preposition, c - conjunction,\n"
    " pro - pronoun(pers'onal,      pos'sessive,    refl'exive,\n"
    "               demo'nstrative, int'errogative, rel'ative,\n"
    "               conj'unctive,   def'ining,      indef'inite,\n"
    "               neg'ative),\n"
    "\n"
    " You can join several part names with spaces between them.\n";

}  // namespace

TEST_F(AddWord, StopAddedAsAVerbThatDoublesIsFoundByItsForms) {
  ASSERT_EQ(readings("stopped"), (Lines{"stopped unknown 0"}));
  ui_.answers({"#0", "stop", "v", "Yes", "#0"});
  EXPECT_TRUE(add_w("stop"));

  EXPECT_EQ(ui_.transcript(),
            std::string("[buttons] Unknown word -> #0\n"
                        "[ask] Add word | Edit word>>  [stop] -> stop\n") +
                kPartNamesHelp + kAskPartNames +
                " -> v\n"
                "\n\n\n\n                  Must I double end letter?\n"
                "[list] Choose | Yes; No; Help -> Yes\n"
                "\n"
                "stop  v([512])\n"
                "1  stop  v_chars(\"infinitive\")\n"
                "2  stopped  v_chars(\"past_indefinite\")\n"
                "3  stopping  v_chars(\"participle_1\")\n"
                "4  stopped  v_chars(\"participle_2\")\n"
                "5  stops  v_chars(\"person_3\")\n"
                "                                Are all forms correct ?\n"
                "[buttons] Check forms | Are all forms correct?\n"
                "Check it and remember the number of wrong form.\n"
                "stop   v([512])\n"
                "1  stop  v_chars(\"infinitive\")\n"
                "2  stopped  v_chars(\"past_indefinite\")\n"
                "3  stopping  v_chars(\"participle_1\")\n"
                "4  stopped  v_chars(\"participle_2\")\n"
                "5  stops  v_chars(\"person_3\") -> #0\n");
  EXPECT_EQ(readings("stopped"), (Lines{"stop v([512]) 2", "stop v([512]) 4"}));
  EXPECT_EQ(readings("stopping"), (Lines{"stop v([512]) 3"}));
  EXPECT_EQ(readings("stop"), (Lines{"stop v([512]) 1"}));
}

TEST_F(AddWord, GoGetsItsIrregularFormsThroughTheCheckFormsDialog) {
  // No, form 2 is "went"; No, form 4 is "gone"; Yes.
  ui_.answers({"#0", "go", "v", "#1", "2", "went", "#1", "4", "gone", "#0"});
  EXPECT_TRUE(add_w("go"));
  EXPECT_EQ(ui_.answers_left(), 0u);

  // The first correction: the echo, the two questions with the generated
  // form in the edit field, and the forms listed again with the new list.
  const std::string t = ui_.transcript();
  const std::string first_correction =
      "5  goes  v_chars(\"person_3\") -> #1\n"
      "        No\n"
      "[ask] Correct form |  Input the number of wrong form >>   -> 2\n"
      "\n"
      " Input empty string if word has no form with this number.\n"
      "[ask] Correct form | Edit word>>  [goed] -> went\n"
      "\n"
      "go  v([258])\n"
      "1  go  v_chars(\"infinitive\")\n"
      "2  went  v_chars(\"past_indefinite\")\n"
      "3  going  v_chars(\"participle_1\")\n"
      "4  goed  v_chars(\"participle_2\")\n"
      "5  goes  v_chars(\"person_3\")\n"
      "                                Are all forms correct ?\n"
      "[buttons] Check forms | Are all forms correct?\n"
      "Check it and remember the number of wrong form.\n"
      "go   v([258])\n";
  EXPECT_NE(t.find(first_correction), std::string::npos) << t;
  EXPECT_NE(t.find("[ask] Correct form | Edit word>>  [goed] -> gone\n\ngo  v([260,258])\n"), std::string::npos) << t;

  EXPECT_EQ(readings("went"), (Lines{"go v([260,258]) 2"}));
  EXPECT_EQ(readings("gone"), (Lines{"go v([260,258]) 4"}));
  EXPECT_EQ(readings("goes"), (Lines{"go v([260,258]) 5"}));
  EXPECT_EQ(readings("goed"), (Lines{"goed unknown 0"}));
  EXPECT_EQ(entries(kAndic1, "go"), 2u);
  EXPECT_EQ(entries(kAndic2, "went"), 1u);
  EXPECT_EQ(entries(kAndic2, "gone"), 1u);
  // The corrections were taken out as they were stored.
  EXPECT_EQ(sentence_state().count(fact::w_an), 0u);
}

TEST_F(AddWord, PronounsAreStoredWithTheirGroupAsTyped) {
  const char* const kGroupPrompt =
      "Group - ?\n\npers'onal, pos'sessive, refl'exive,\ndemo'nstrative, int'errogative, rel'ative,\n"
      "conj'unctive, def'ining, indef'inite,\nneg'ative.\n\n";
  ui_.answers({"#0", "thou", "pro", "pers"});
  EXPECT_TRUE(add_w("thou"));
  // No doubling question and no forms check for a pronoun.
  ASSERT_EQ(ui_.events().back().kind, "ask") << ui_.transcript();
  EXPECT_EQ(ui_.events().back().title, "");
  EXPECT_EQ(ui_.events().back().text, kGroupPrompt);
  EXPECT_EQ(readings("thou"), (Lines{"thou pro(\"pers\") 1"}));

  // A misspelt and an empty group are kept as typed; a cancelled group drops the name.
  ui_.answers({"#0", "ye", "pro pro pro", "prs", "", "<cancel>"});
  EXPECT_TRUE(add_w("ye"));
  EXPECT_EQ(readings("ye"), (Lines{"ye pro(\"prs\") 1", "ye pro(\"\") 1"}));
}

TEST_F(AddWord, ContinueDialogueStoresNothing) {
  ui_.answers({"#1"});
  EXPECT_FALSE(add_w("zorp"));
  EXPECT_EQ(ui_.transcript(), "[buttons] Unknown word -> #1\n");
  EXPECT_EQ(readings("zorp"), (Lines{"zorp unknown 0"}));

  // Help answers nothing; closing the box is the second button.
  ui_.forget();
  ui_.answers({"#2", "<cancel>"});
  EXPECT_FALSE(add_w("zorp"));
  EXPECT_EQ(ui_.transcript(), "[buttons] Unknown word -> #2\n[buttons] Unknown word -> <cancel>\n");
}

TEST_F(AddWord, AddingWithoutAWordOrAPartNameStoresNothingAndSucceeds) {
  const std::vector<std::vector<const char*>> scripts = {
      {"#0", "<cancel>"},         // the word question cancelled
      {"#0", "   "},              // an empty word
      {"#0", "zorp", "<cancel>"},  // the part names cancelled
      {"#0", "zorp", "verb V art , x"},  // no part name among the tokens
  };
  const Lines before = stored_parts();
  for (const auto& script : scripts) {
    for (const char* a : script) ui_.answer(a);
    EXPECT_TRUE(add_w("zorp")) << script.back();
    EXPECT_EQ(ui_.answers_left(), 0u) << script.back();
  }
  EXPECT_EQ(readings("zorp"), (Lines{"zorp unknown 0"}));
  EXPECT_EQ(stored_parts(), before);
}

TEST_F(AddWord, PartNamesAreTakenOneAtATimeAndOthersDropped) {
  struct Case {
    const char* typed;
    Lines parts;
  };
  const Case cases[] = {
      {"v n", {"v([])", "n([])"}},
      {"v,n", {"v([])", "n([])"}},
      {"  v    n  ", {"v([])", "n([])"}},
      {"a adv p c pt", {"adj([])", "adv([])", "pre", "c", "pt"}},
      {"xyz v", {"v([])"}},
      {"V verb art n1", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::string names = c.typed;
    Lines got;
    while (auto p = restore_part(names)) got.push_back(term_text(*p));
    EXPECT_EQ(got, c.parts) << c.typed;
    EXPECT_TRUE(text::trim_blanks(names).empty()) << c.typed;
  }
}

TEST_F(AddWord, TheDoublingQuestionComesOnlyForAConsonantAfterAVowel) {
  struct Case {
    const char* word;
    Term part;
    const char* answer;  // nullptr: not asked
    const char* result;  // "" when the name is dropped
  };
  const Case cases[] = {
      {"stop", V(), "Yes", "v([512])"},
      {"stop", V(), "No", "v([])"},
      {"stop", V(), "<cancel>", ""},
      {"grab", Adj(), "Yes", "adj([512])"},
      {"stop", N(), nullptr, "n([])"},     // nouns never double
      {"stop", Adv(), nullptr, "adv([])"},
      {"b", V(), nullptr, "v([])"},        // one letter
      {"free", V(), nullptr, "v([])"},     // ends in a vowel
      {"fast", V(), nullptr, "v([])"},     // two consonants
      {"STOP", V(), nullptr, "v([])"},     // letters compare exactly: "P" is not in the table
  };
  for (const Case& c : cases) {
    ui_.forget();
    if (c.answer) ui_.answer(c.answer);
    auto got = check_doubling(c.word, c.part);
    EXPECT_EQ(got ? term_text(*got) : "", c.result) << c.word;
    EXPECT_EQ(ui_.events().size(), c.answer ? 2u : 0u) << c.word << "\n" << ui_.transcript();
  }

  // Help explains that there is none and asks again; No is preselected.
  ui_.forget();
  ui_.answers({"Help", "No"});
  EXPECT_EQ(term_text(*check_doubling("stop", V())), "v([])");
  EXPECT_EQ(ui_.transcript(),
            "\n\n\n\n                  Must I double end letter?\n"
            "[list] Choose | Yes; No; Help -> Help\n"
            "[note]  |   Help file is not available.\n"
            "[list] Choose | Yes; No; Help -> No\n");
}

TEST_F(AddWord, TwoPartNamesStoreTwoReadingsThatShareStoredParts) {
  const Lines before = stored_parts();
  ui_.answers({"#0", "zorp", "v n", "#0", "#0"});
  EXPECT_TRUE(add_w("zorp"));
  EXPECT_EQ(readings("zorp"), (Lines{"zorp v([]) 1", "zorp n([]) 1"}));
  EXPECT_EQ(entries(kNdic, "zorp"), 2u);
  EXPECT_EQ(stored_parts(), before);  // v([]) and n([]) were there already

  // A noun whose only correction is its plural shares n([258]) with man;
  // its plural has a record of its own.
  ui_.answers({"#0", "ox", "n", "#1", "2", "oxen", "#0"});
  EXPECT_TRUE(add_w("ox"));
  EXPECT_EQ(readings("oxen"), (Lines{"ox n([258]) 2"}));
  EXPECT_EQ(readings("men"), (Lines{"man n([258]) 2"}));
  EXPECT_EQ(stored_parts(), before);

  // A part not stored before is appended once.
  ui_.answers({"#0", "quick", "a", "#0"});
  EXPECT_TRUE(add_w("quick"));
  EXPECT_EQ(stored_parts().back(), "adj([])");
  EXPECT_EQ(stored_parts().size(), before.size() + 1);
}

TEST_F(AddWord, AReadingAlreadyStoredIsRefusedAfterItsChecks) {
  // "walked" reads as walk v([]): the same part value, refused; as a noun it is new.
  ui_.answers({"#0", "walked", "v n", "No", "#0", "#0"});
  EXPECT_TRUE(add_w("walked"));
  const std::string t = ui_.transcript();
  EXPECT_NE(t.find("-> #0\n\n This word is already in the dictionary!\nwalked  n([])"), std::string::npos) << t;
  EXPECT_EQ(readings("walked"), (Lines{"walked n([]) 1", "walk v([]) 2", "walk v([]) 4"}));
  EXPECT_EQ(entries(kNdic, "walked"), 1u);
}

TEST_F(AddWord, WordsAndFormsTypedWithCapitalsAreStoredSoThatLookupFindsThem) {
  // The sentence's spelling is offered for editing and kept; the stored
  // word and its corrected form are in lower case.
  ui_.answers({"#0", "  Frob ", "v", "No", "#1", "2", "FRAB", "#0"});
  EXPECT_TRUE(add_w("Frob"));
  EXPECT_EQ(ui_.events()[1].text, "Edit word>>  [Frob]");
  EXPECT_EQ(readings("frob"), (Lines{"frob v([258]) 1"}));
  EXPECT_EQ(readings("frab"), (Lines{"frob v([258]) 2"}));
  EXPECT_EQ(readings("frobed"), (Lines{"frob v([258]) 4"}));
  EXPECT_EQ(entries(kNdic, "Frob"), 0u);
  EXPECT_EQ(entries(kAndic2, "FRAB"), 0u);
}
