// Opening, holding in memory and closing the dictionary; the getters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dic_fixture.h"
#include "dictionary/alphabet.h"
#include "dictionary/builder.h"
#include "dictionary/lookup.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "dictionary/word_state.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

// The dictionary is already open when a test body begins: the first test checks dic_is_open()
// without having called begin_dic().
class Store : public FixtureDic {};

using Names = std::vector<std::string>;

// Makes a word known to the running dictionary without touching its files. The part goes in first,
// because the key entry in the words tree stores the Ref that chain_insertz returns.
void add_word_in_memory(const std::string& word) {
  const Ref part = extdb::chain_insertz(DbSelector::cdba, kPartsChain, part_type(), N());
  extdb::key_insert(DbSelector::tdba, *get_bt_sel(DbSelector::tdba, kNdic), word, part);
}

}  // namespace

TEST_F(Store, AfterStartUpTheFilesAreRecordedAndTheMemoryCopiesRead) {
  DicDir d = get_dic_dir();
  EXPECT_EQ(d.dir, dir_.path());
  // dic_dir records where the files were found, while db_source tells where the open database
  // lives now. That is why one says in_file and the other in_memory.
  EXPECT_EQ(d.place, Place::in_file);
  EXPECT_TRUE(dic_is_open());
  EXPECT_EQ(extdb::memory_names(), (Names{"fdic.dic", "fdic.prt"}));
  EXPECT_EQ(extdb::db_source(DbSelector::tdba)->second, Place::in_memory);
  // The files are not needed any more once they are copied.
  ASSERT_TRUE(delete_file(join_path(dir_.path(), kWordsFile)));
  ASSERT_TRUE(delete_file(join_path(dir_.path(), kPartsFile)));
  // A reading is the base word, its part of speech and a form number: "went" is form 2 of "go",
  // and "gone" in a later test is form 4.
  EXPECT_EQ(readings("went"), (std::vector<std::string>{"go v([258,260]) 2"}));
  EXPECT_TRUE(vowel("e"));
  EXPECT_TRUE(consonant("y"));
  // Letters are compared as whole strings and by case, so "Y" is unknown although "y" is a
  // consonant, and "ee" is no vowel although "e" is one.
  EXPECT_FALSE(consonant("Y"));
  EXPECT_FALSE(vowel("ee"));
}

TEST_F(Store, AWordAddedDuringARunIsGoneAtTheNextStart) {
  add_word_in_memory("zebra");
  // Just "zebra" was stored. The plural is worked out from it by rule, which gives the base word
  // with an empty list and form 2.
  EXPECT_EQ(readings("zebras"), (std::vector<std::string>{"zebra n([]) 2"}));
  end_dic();
  EXPECT_TRUE(extdb::memory_names().empty());
  // end_dic empties the letter table as well as the databases, so vowel() and consonant() have
  // nothing to go by until the next begin_dic.
  EXPECT_TRUE(alphabet().all(alphabet_fact::vowel).empty());
  ASSERT_TRUE(begin_dic());
  // A word the dictionary does not know still gets one reading: the word itself, "unknown" and
  // form 0.
  EXPECT_EQ(readings("zebra"), (std::vector<std::string>{"zebra unknown 0"}));
}

// Here begin_dic is called without end_dic before it. It must replace the memory copies of the
// first start, so the added word goes, the shipped words stay, and no message is shown about
// copies that already exist.
TEST_F(Store, ASecondStartBeginsAfresh) {
  add_word_in_memory("zebra");
  ASSERT_TRUE(begin_dic());
  EXPECT_TRUE(dic_is_open());
  EXPECT_EQ(readings("zebra"), (std::vector<std::string>{"zebra unknown 0"}));
  EXPECT_EQ(readings("went"), (std::vector<std::string>{"go v([258,260]) 2"}));
  EXPECT_TRUE(ui_.events().empty()) << ui_.transcript();
}

// Closing has two levels. close_dic shuts both databases but leaves the named copies in memory,
// and returns false once nothing is open; end_dic removes the copies too.
TEST_F(Store, CloseDicKeepsTheStartUpCopiesAndEndDicDeletesThem) {
  EXPECT_TRUE(close_dic());
  EXPECT_FALSE(dic_is_open());
  EXPECT_FALSE(extdb::is_open(DbSelector::cdba));
  EXPECT_FALSE(extdb::is_open(DbSelector::tdba));
  EXPECT_EQ(extdb::memory_names(), (Names{"fdic.dic", "fdic.prt"}));
  EXPECT_FALSE(close_dic());  // nothing left to close
  end_dic();
  EXPECT_TRUE(extdb::memory_names().empty());
  // Registry entries, dic_dir and the directory stay as they were.
  EXPECT_EQ(get_dic_dir().dir, dir_.path());
}

// Differs from the test before in the place held by dic_dir. With in_file, close_dic left the
// memory copies alone; with in_memory it deletes them, so no end_dic is needed to empty the list
// of names.
TEST_F(Store, CloseDicAfterLoadingIntoMemoryDeletesTheMemoryDatabases) {
  close_dic();
  // The empty directory makes the database name the bare "fdic.prt", the name under which the
  // copies are listed in memory.
  dialogue_state().replace_all(t::f(fact::dic_dir, {t::s(""), place_term(Place::in_memory)}));
  open_dic();
  EXPECT_EQ(extdb::db_source(DbSelector::cdba)->first, "fdic.prt");
  EXPECT_EQ(readings("gone"), (std::vector<std::string>{"go v([258,260]) 4"}));
  close_dic();
  EXPECT_TRUE(extdb::memory_names().empty());
}

TEST_F(Store, OpenDicFromFilesAndAFailedOpenLeavesNothingOpen) {
  close_dic();
  open_dic();  // dic_dir is still the program directory, in_file
  // Opened this way the databases are used where they lie on disk, unlike after begin_dic, which
  // works on memory copies.
  EXPECT_EQ(extdb::db_source(DbSelector::tdba)->second, Place::in_file);
  EXPECT_EQ(readings("men"), (std::vector<std::string>{"man n([258]) 2"}));
  close_dic();

  TempDir empty;
  // The directory exists but holds neither file, so open_dic raises a run error. Both selectors
  // are checked afterwards, as a half-opened pair would get in the way of the next open.
  dialogue_state().replace_all(t::f(fact::dic_dir, {t::s(empty.path()), place_term(Place::in_file)}));
  EXPECT_THROW(open_dic(), RunError);
  EXPECT_FALSE(extdb::is_open(DbSelector::cdba));
  EXPECT_FALSE(extdb::is_open(DbSelector::tdba));
}

namespace {

// A start-up of the dictionary from a program directory the test fills; the
// current directory holds no letter table.
class StoreStart : public lumden::testing::FreshState {
 protected:
  // The term types are declared by hand because this fixture opens no dictionary; each test builds
  // its own files and calls begin_dic itself.
  void SetUp() override {
    FreshState::SetUp();
    declare_dictionary_types();
  }
  void TearDown() override {
    // Comes before the base class clears its state, and covers the tests that finish with the
    // dictionary still open.
    end_dic();
    FreshState::TearDown();
  }

  // A dictionary of one word in the directory, which becomes the program directory.
  static void one_word_dictionary(const std::string& dir, const char* word, const Term& part) {
    {
      // The inner block ends the builder's life before the directory is announced as the program
      // directory, so begin_dic meets finished files that no builder holds.
      DicBuilder b(join_path(dir, kPartsFile), join_path(dir, kWordsFile), Place::in_file);
      b.add(word, part);
      b.finish();
    }
    // begin_dic looks for the dictionary in the directory of this fact, so replacing it is what
    // makes the new files the program's own.
    app_state().replace_all(t::f(fact::exe_dir, {t::s(dir)}));
  }
};

}  // namespace

// A builder that ends without finish() (an error while building, or simply
// dropped) leaves the dictionary that was there: its words, no files of its
// own, and the next builder of the same names works.
TEST_F(StoreStart, ABuilderDroppedWithoutFinishLeavesTheDictionaryAsItWas) {
  // Sorted because a directory iterator promises no order, and the lists are compared as wholes.
  auto files = [](const std::string& dir) {
    Names names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const bool refused_word : {false, true}) {
    SCOPED_TRACE(refused_word ? "ended by a refused word" : "dropped");
    // SetUp runs once per test, not once per round, so each round has to wipe the program state
    // itself.
    lumden::testing::reset_program();
    lumden::testing::ScriptedUi ui;
    TempDir dir;
    write_english_alphabet(dir.path());
    one_word_dictionary(dir.path(), "walk", V());
    const Names shipped = files(dir.path());
    ASSERT_TRUE(begin_dic()) << ui.transcript();
    // Kept from the untouched dictionary as the yardstick for the reading after the abandoned
    // build.
    const std::vector<std::string> walk = readings("walk");
    end_dic();
    try {
      DicBuilder b(join_path(dir.path(), kPartsFile), join_path(dir.path(), kWordsFile), Place::in_file);
      b.add("swim", V());
      // The key is one character longer than kDicKeyLen, so add throws and the builder is
      // destroyed while the exception unwinds. In the other round it is destroyed at the end of
      // the block, with "swim" added but never finished.
      if (refused_word) b.add(std::string(kDicKeyLen + 1, 'x'), V());
    } catch (const std::invalid_argument&) {
    }
    // Compares file names, which would betray a leftover working file; the readings below show
    // that the contents are unchanged too.
    EXPECT_EQ(files(dir.path()), shipped);
    ASSERT_TRUE(begin_dic()) << ui.transcript();
    EXPECT_EQ(readings("walk"), walk);
    EXPECT_EQ(readings("swim"), (std::vector<std::string>{"swim unknown 0"}));
    end_dic();
    // A finished build under the same names replaces the old dictionary rather than adding to it:
    // "swim" becomes known and "walk" unknown.
    one_word_dictionary(dir.path(), "swim", V());
    EXPECT_EQ(files(dir.path()), shipped);
    ASSERT_TRUE(begin_dic()) << ui.transcript();
    EXPECT_EQ(readings("walk"), (std::vector<std::string>{"walk unknown 0"}));
    EXPECT_NE(readings("swim"), (std::vector<std::string>{"swim unknown 0"}));
    end_dic();
  }
}

TEST_F(StoreStart, AMissingOrBrokenFileIsNamedAndTheProgramGoesOn) {
  struct Case {
    const char* file;     // the file that is removed or spoilt
    bool spoil;           // written with junk instead of removed
    const char* message;  // what the box must say
  };
  const Case cases[] = {
      {kWordsFile, false, "fdic.dic is missing"},
      {kPartsFile, false, "fdic.prt is missing"},
      {kWordsFile, true, "fdic.dic cannot be read"},
      {kPartsFile, true, "fdic.prt cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.spoil ? " spoilt" : " removed"));
    lumden::testing::reset_program();
    lumden::testing::ScriptedUi ui;
    TempDir dir;
    write_english_alphabet(dir.path());
    one_word_dictionary(dir.path(), "walk", V());
    const std::string path = join_path(dir.path(), c.file);
    if (c.spoil)
      ASSERT_TRUE(write_file(path, "this is no database"));
    else
      ASSERT_TRUE(delete_file(path));

    EXPECT_FALSE(begin_dic());
    // Exactly one box is wanted, even though the start-up deals with two files.
    ASSERT_EQ(ui.events().size(), 1u) << ui.transcript();
    EXPECT_EQ(ui.events()[0].kind, "error");
    EXPECT_NE(ui.events()[0].text.find(path), std::string::npos) << ui.events()[0].text;
    // The expected text starts with the file's name, so a box that blamed the other file of the
    // pair would not match.
    EXPECT_NE(ui.events()[0].text.find(c.message), std::string::npos) << ui.events()[0].text;
    // Nothing of the dictionary stays open, and lookups still answer.
    EXPECT_FALSE(dic_is_open());
    EXPECT_FALSE(extdb::is_open(DbSelector::cdba));
    EXPECT_FALSE(extdb::is_open(DbSelector::tdba));
    // The undamaged file of the pair must not leave a memory copy behind either.
    EXPECT_TRUE(extdb::memory_names().empty());
    EXPECT_EQ(readings("walked"), (std::vector<std::string>{"walked unknown 0"}));
  }
}

TEST_F(StoreStart, WithoutTheLetterTableTheEnglishLettersAreUsed) {
  lumden::testing::ScriptedUi ui;
  TempDir dir;
  one_word_dictionary(dir.path(), "city", N());
  // A missing letter table is reported but does not stop the start-up, so begin_dic returns true
  // here, unlike with a missing words or parts file.
  ASSERT_TRUE(begin_dic());
  ASSERT_EQ(ui.events().size(), 1u) << ui.transcript();
  EXPECT_EQ(ui.events()[0].text,
            "The letter table alphab.dic is missing; the English vowels a, e, i, o and u are used.");
  EXPECT_TRUE(vowel("a"));
  EXPECT_TRUE(consonant("t"));
  EXPECT_EQ(readings("cities"), (std::vector<std::string>{"city n([]) 2"}));
}

TEST_F(StoreStart, ALetterTableWithoutVowelsIsNamedAsSuchNotAsMissing) {
  lumden::testing::ScriptedUi ui;
  TempDir dir;
  // The table can be read and has valid consonant lines, but no vowel. The built-in letters then
  // take over: "t" is a consonant although the table never names it.
  ASSERT_TRUE(write_file(join_path(dir.path(), kAlphabetFile), "consonant(\"b\")\nconsonant(\"c\")\n"));
  one_word_dictionary(dir.path(), "city", N());
  ASSERT_TRUE(begin_dic());
  ASSERT_EQ(ui.events().size(), 1u) << ui.transcript();
  EXPECT_EQ(ui.events()[0].kind, "error");
  EXPECT_EQ(ui.events()[0].text,
            "The letter table alphab.dic names no vowel; the English vowels a, e, i, o and u are used.");
  EXPECT_TRUE(vowel("a"));
  EXPECT_TRUE(consonant("t"));
}

TEST_F(StoreStart, TheLetterTableOfTheCurrentDirectoryComesFirst) {
  lumden::testing::ScriptedUi ui;
  TempDir dir;
  write_english_alphabet(dir.path());
  // The bare file name lands in the current directory. Its letters contradict the English ones on
  // purpose, so that the answers show which table was read.
  ASSERT_TRUE(write_file(kAlphabetFile, "vowel(\"y\")\nconsonant(\"a\")\n"));
  one_word_dictionary(dir.path(), "city", N());
  ASSERT_TRUE(begin_dic());
  EXPECT_TRUE(ui.events().empty()) << ui.transcript();
  EXPECT_TRUE(vowel("y"));
  EXPECT_TRUE(consonant("a"));
  // "e" is a vowel in the program directory's table, so a false here proves that the two tables
  // are not merged.
  EXPECT_FALSE(vowel("e"));
}

TEST_F(StoreStart, APartsFileThatHoldsNoPartsIsRefusedByName) {
  lumden::testing::ScriptedUi ui;
  TempDir dir;
  write_english_alphabet(dir.path());
  one_word_dictionary(dir.path(), "walk", V());
  // A database of the program, but not a parts file: the words file itself.
  const std::string parts = join_path(dir.path(), kPartsFile);
  ASSERT_TRUE(copy_file(join_path(dir.path(), kWordsFile), parts));
  // The copied file opens as a database, so the refusal has to come from a look at its contents;
  // the text in brackets gives that reason.
  EXPECT_FALSE(begin_dic());
  ASSERT_EQ(ui.events().size(), 1u) << ui.transcript();
  EXPECT_NE(ui.events()[0].text.find(parts + " cannot be read (it is no dictionary parts file)"), std::string::npos)
      << ui.events()[0].text;
  EXPECT_FALSE(dic_is_open());
}

TEST_F(StoreStart, BadLinesOfTheLetterTableAreShown) {
  lumden::testing::ScriptedUi ui;
  TempDir dir;
  ASSERT_TRUE(write_file(join_path(dir.path(), kAlphabetFile),
                         "vowel(\"a\")\nvowel(\"e\") vowel(\"i\")\nconsonant(\"t\")\nletter(\"x\")\n"));
  one_word_dictionary(dir.path(), "city", N());
  ASSERT_TRUE(begin_dic());
  const std::string file = join_path(dir.path(), kAlphabetFile);
  EXPECT_EQ(ui.messages(), "\n" + file + "(2): a second fact on the line at column 12\n" + file +
                               "(4): unknown fact letter at column 1");
  EXPECT_TRUE(vowel("a"));
  EXPECT_TRUE(consonant("t"));
}

// Works on the facts alone; no dictionary or knowledge base is opened.
class StoreGetters : public lumden::testing::FreshState {};

TEST_F(StoreGetters, DefaultsWithoutFactsAndTheFactsWhenSet) {
  declare_dictionary_types();
  EXPECT_EQ(get_work_dir(), "");
  EXPECT_EQ(get_dic_dir().dir, "");
  // Without a dic_dir fact the place defaults to in_memory, whereas the knowledge base below
  // defaults to a file.
  EXPECT_EQ(get_dic_dir().place, Place::in_memory);
  KbName kb = get_kb_name();
  EXPECT_EQ(kb.sel, DbSelector::kb);
  EXPECT_EQ(kb.file, "inf.kbo");
  EXPECT_EQ(kb.place, Place::in_file);

  app_state().add(fact::work_dir, {t::s("/home/u/work/")});
  app_state().add(fact::work_dir, {t::s("/second/")});
  dialogue_state().add(fact::kb_name, {selector_term(DbSelector::tmp), t::s("/k/my.kbo"), place_term(Place::in_ems)});
  dialogue_state().add(fact::dic_dir, {t::s("/d/"), place_term(Place::in_file)});
  EXPECT_EQ(get_work_dir(), "/home/u/work/");  // only the first fact counts
  kb = get_kb_name();
  EXPECT_EQ(kb.sel, DbSelector::tmp);
  EXPECT_EQ(kb.file, "/k/my.kbo");
  EXPECT_EQ(kb.place, Place::in_ems);
  EXPECT_EQ(get_dic_dir().dir, "/d/");
}

TEST_F(StoreGetters, PlacesAsText) {
  // The directory is shown for files alone; the two places in memory give a fixed label and ignore
  // it.
  EXPECT_EQ(place_dir("/d/", Place::in_file), "/d/");
  EXPECT_EQ(place_dir("/d/", Place::in_memory), "Memory");
  EXPECT_EQ(place_dir("/d/", Place::in_ems), "E M S");
  EXPECT_TRUE(in_ram(Place::in_memory));
  EXPECT_TRUE(in_ram(Place::in_ems));
  EXPECT_FALSE(in_ram(Place::in_file));
}

// The dictionary's own state goes with the shared tables in one reset, so a
// test that starts from reset_all_state starts from a program that has
// opened no dictionary yet.
TEST_F(Store, AResetForgetsWhatTheDictionaryKeepsOfItsOwn) {
  // These checks are fatal because an empty table after the reset proves nothing unless it was
  // filled before.
  ASSERT_TRUE(vowel("e"));
  ASSERT_TRUE(get_bt_sel(DbSelector::tdba, kNdic));
  check_forms_data().add(check_forms_data_fact::chkfrmdlg_data, {t::s("walk"), V()});
  // The result is dropped; the call is made for the entry it leaves in flag_table().
  get_an({258, 260});
  ASSERT_FALSE(flag_table().empty());

  // Called with the dictionary still open and no end_dic before it, so the reset alone must
  // account for everything checked below.
  reset_all_state();
  EXPECT_TRUE(alphabet().all(alphabet_fact::vowel).empty());
  EXPECT_FALSE(vowel("e"));
  EXPECT_FALSE(get_bt_sel(DbSelector::tdba, kNdic));
  EXPECT_EQ(check_forms_data().count(check_forms_data_fact::chkfrmdlg_data), 0u);
  EXPECT_TRUE(flag_table().empty());
}
