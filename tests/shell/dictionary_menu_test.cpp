// The dictionary commands of the menu and the word adding, in the program
// as it starts: the real start-up with the shipped dictionary, the menu
// dispatch, the scripted user interface and the fake desktop.
#include <algorithm>
#include <string>
#include <vector>

#include "terms/shared_state.h"
#include "analyser/tokens.h"
#include "dictionary/add_word.h"
#include "dictionary/lookup.h"
#include "runtime/term_text.h"
#include "shell/subsystems.h"
#include "shell_fixture.h"
#include "support/strict_ui.h"

namespace lumden::testing {
namespace {

using Lines = std::vector<std::string>;

// Every test here begins with a running program and ends with it stopped. A test that adds a word
// must deal with it by saving it or by stopping once itself, because the stop in TearDown would
// otherwise ask a question that has no answer left.
class DictionaryMenu : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Nothing is running yet, so there is nothing to stop first.
    restart(false);
  }
  void TearDown() override {
    shut_down();
    ShellTest::TearDown();
  }

  // Passes the same user_ to each start, so answers and recorded events carry over a restart.
  // Tests pass false after they have called shut_down() themselves.
  void restart(bool stop_first = true) { ShellTest::restart(user_, stop_first); }

  // Collects what ddic reports through its callback, one line per reading: base form, part of
  // speech, form number. "went" gives "go v([258,260]) 2", where 2 is the number ShowWordForms
  // prints before "went". A word not in the dictionary comes back as itself with "unknown 0".
  static Lines readings(const std::string& word) {
    Lines out;
    ddic(word, [&](const Reading& r) {
      out.push_back(r.base + " " + term_text(r.part) + " " + std::to_string(r.form));
      // kNext asks for the next reading, so a word with several readings gives several lines.
      return kNext;
    });
    return out;
  }

  StrictUi user_;  // answers for the whole program; a question without an answer fails the test
};

TEST_F(DictionaryMenu, TheDictionaryCommandsAreEnabled) {
  // Only the presence of these five ids is checked; other commands may be enabled as well.
  const std::vector<int> ids = available_menu_commands();
  for (int id : {menu_id::kShowWordForms, menu_id::kShowDirectories, menu_id::kLoadDictionary,
                 menu_id::kSaveDictionary, menu_id::kChangeWorkDir})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(DictionaryMenu, ShowWordFormsForANounAVerbAndAPreposition) {
  // A single command takes all four answers in turn. "book" yields two blocks, noun then verb, and
  // "went" is traced to its base, so the forms of "go" are listed.
  user_.answers({"book", "went", "to", ""});
  EXPECT_TRUE(menu_command(menu_id::kShowWordForms));
  EXPECT_EQ(user_.messages(),
            "\n\nbook  n([])\n1  book  n_chars(\"singular\")\n2  books  n_chars(\"plural\")"
            "\n\nbook  v([])\n1  book  v_chars(\"infinitive\")\n2  booked  v_chars(\"past_indefinite\")"
            "\n3  booking  v_chars(\"participle_1\")\n4  booked  v_chars(\"participle_2\")\n5  books  v_chars(\"person_3\")"
            "\n\ngo  v([258,260])\n1  go  v_chars(\"infinitive\")\n2  went  v_chars(\"past_indefinite\")"
            "\n3  going  v_chars(\"participle_1\")\n4  gone  v_chars(\"participle_2\")\n5  goes  v_chars(\"person_3\")"
            "\n\nto  pre\n1  to  n"
            "\n\n  unknown");
}

TEST_F(DictionaryMenu, ShowDirectoriesAndChangeWorkDirectory) {
  // The directory ends with a slash, which is why file names are appended to it directly.
  const std::string d = current_dir();
  // The start-up opened "inf.kbo" of the program directory.
  const std::string kb_line = "\n Knowledge base: " + d + "inf.kbo";
  EXPECT_TRUE(menu_command(menu_id::kShowDirectories));
  EXPECT_EQ(user_.messages(), "\n Work:           " + d + "\n Dictionary:     " + d + kb_line);

  std::filesystem::create_directory(dir_ / "notes");
  // The user picks a file, and the work directory becomes the one holding it: "notes/a.txt" gives
  // "notes/". The file itself need not exist, and the dictionary and knowledge base lines stay as
  // they were.
  user_.answers({(d + "notes/a.txt").c_str()});
  EXPECT_TRUE(menu_command(menu_id::kChangeWorkDir));
  user_.clear_messages();
  menu_command(menu_id::kShowDirectories);
  EXPECT_EQ(user_.messages(), "\n Work:           " + d + "notes/\n Dictionary:     " + d + kb_line);
}

TEST_F(DictionaryMenu, ContinueDialogueLeavesTheWordUnknownAndStopsTheRun) {
  // "#1" as the answer to the first question ends add_w at once, with no further questions about
  // the word.
  user_.answers({"#1"});
  EXPECT_FALSE(add_w("Blorf"));
  // The tokeniser meets the unknown word and puts the same question; the refusal must both fail
  // tokl and mark the run as halted.
  user_.answers({"#1"});
  DialogueRun run;
  EXPECT_FALSE(tokl(run, 0, "a blorf"));
  EXPECT_TRUE(run.halted);
}

TEST_F(DictionaryMenu, AnAddedWordSurvivesSaveDictionaryAndARestart) {
  // The replies go through the whole dialogue of add_w. The word is given as "Blorf" and stored as
  // "blorf", so its plural "blorfs" is then found as form 2.
  user_.answers({"#0", "blorf", "n", "#0"});
  ASSERT_TRUE(add_w("Blorf"));
  EXPECT_EQ(readings("blorfs"), (Lines{"blorf n([]) 2"}));
  user_.answers({"no"});  // the stop's question
  restart();
  EXPECT_EQ(readings("blorfs"), (Lines{"blorfs unknown 0"}));  // held in memory, not saved

  // The restart lost the word, so it has to be added again before it can be saved.
  user_.answers({"#0", "blorf", "n", "#0"});
  ASSERT_TRUE(add_w("Blorf"));
  user_.answers({(current_dir() + "fdic.dic").c_str()});
  EXPECT_TRUE(menu_command(menu_id::kSaveDictionary));
  // No answer is queued for this stop: after the save there is nothing pending, and a question
  // would fail the test.
  restart();
  EXPECT_EQ(readings("blorfs"), (Lines{"blorf n([]) 2"}));
  // Saving writes the whole dictionary, so the shipped words must still be readable beside the new
  // one.
  EXPECT_EQ(readings("went"), (Lines{"go v([258,260]) 2"}));
}

TEST_F(DictionaryMenu, TheStopAsksToSaveTheWordsAddedSinceTheLastSave) {
  const std::string words_file = current_dir() + "fdic.dic";
  const std::string before = read("fdic.dic");
  // Nothing added: no question.
  restart();
  user_.answers({"#0", "blorf", "n", "#0"});
  ASSERT_TRUE(add_w("Blorf"));
  // Saved since: no question either.
  user_.answers({words_file.c_str()});
  EXPECT_TRUE(menu_command(menu_id::kSaveDictionary));
  // Taken after the save, this becomes the baseline for the "no" case below; comparing it with the
  // earlier contents proves that the save really changed the file.
  const std::string saved = read("fdic.dic");
  EXPECT_NE(saved, before);
  restart();
  EXPECT_EQ(readings("blorfs"), (Lines{"blorf n([]) 2"}));

  // No leaves the files as they are.
  user_.answers({"#0", "glorp", "n", "#0"});
  ASSERT_TRUE(add_w("Glorp"));
  user_.answers({"no"});
  restart();
  EXPECT_EQ(read("fdic.dic"), saved);
  EXPECT_EQ(readings("glorps"), (Lines{"glorps unknown 0"}));

  // Yes saves them into the dictionary in use, with no dialog, and says where.
  user_.answers({"#0", "glorp", "n", "#0"});
  ASSERT_TRUE(add_w("Glorp"));
  // Drops the events so far, so that the transcript holds nothing but what the stop shows.
  user_.forget();
  user_.clear_messages();
  user_.answers({"yes"});
  // Stopped apart from the next start, so the transcript is compared before that start can add to
  // it.
  ASSERT_TRUE(shut_down());
  EXPECT_EQ(user_.transcript(),
            "[yes_no] Dictionary | Save the words added to the dictionary? -> yes\n"
            "\nThe added words were saved in the dictionary " + words_file + ".");
  restart(false);
  EXPECT_EQ(readings("glorps"), (Lines{"glorp n([]) 2"}));
  EXPECT_EQ(readings("blorfs"), (Lines{"blorf n([]) 2"}));
}

TEST_F(DictionaryMenu, YesAtTheStopSavesIntoTheDictionaryLastLoadedOrSaved) {
  const std::string d = current_dir();
  const std::string shipped = read("fdic.dic");
  struct Case {
    const char* how;
    std::vector<std::string> answers;  // the menu command's
    int command;
  };
  for (const Case& c : {Case{"saved", {d + "mine.dic"}, menu_id::kSaveDictionary},
                        Case{"loaded into memory", {d + "mine.dic", "Memory"}, menu_id::kLoadDictionary}}) {
    SCOPED_TRACE(c.how);
    // Both files are copied afresh for each case. The first case leaves "glorp" in mine.dic, and
    // without the overwrite the second would find the word already there.
    std::filesystem::copy_file(dir_ / "fdic.dic", dir_ / "mine.dic", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(dir_ / "fdic.prt", dir_ / "mine.prt", std::filesystem::copy_options::overwrite_existing);
    for (const std::string& a : c.answers) user_.answer(a);
    EXPECT_TRUE(menu_command(c.command));
    user_.answers({"#0", "glorp", "n", "#0"});
    ASSERT_TRUE(add_w("Glorp"));
    user_.clear_messages();
    user_.answers({"yes"});
    ASSERT_TRUE(shut_down());
    EXPECT_EQ(user_.messages(), "\nThe added words were saved in the dictionary " + d + "mine.dic.");
    // The shipped file must keep its exact contents, as the word belongs to mine.dic.
    EXPECT_EQ(read("fdic.dic"), shipped);
    // The next start reads the shipped dictionary; the saved one has the word.
    restart(false);
    EXPECT_EQ(readings("glorps"), (Lines{"glorps unknown 0"}));
    user_.answers({(d + "mine.dic").c_str(), "Memory"});
    EXPECT_TRUE(menu_command(menu_id::kLoadDictionary));
    EXPECT_EQ(readings("glorps"), (Lines{"glorp n([]) 2"}));
    // Returns to the shipped dictionary for the next case. Loading a dictionary does not count as
    // adding words, so this stop asks nothing.
    restart();
  }
}

TEST_F(DictionaryMenu, WordsThatCannotBeSavedInTheDictionaryInUseAreOfferedTheSaveDialog) {
  const std::string d = current_dir();
  std::filesystem::create_directory(dir_ / "shelf");
  std::filesystem::copy_file(dir_ / "fdic.dic", dir_ / "shelf" / "fdic.dic");
  std::filesystem::copy_file(dir_ / "fdic.prt", dir_ / "shelf" / "fdic.prt");
  // Loaded into memory, the dictionary goes on working after its files are removed, so only the
  // save at the stop meets the missing directory.
  user_.answers({(d + "shelf/fdic.dic").c_str(), "Memory"});
  EXPECT_TRUE(menu_command(menu_id::kLoadDictionary));
  user_.answers({"#0", "glorp", "n", "#0"});
  ASSERT_TRUE(add_w("Glorp"));
  std::filesystem::remove_all(dir_ / "shelf");  // gone since it was loaded
  user_.forget();
  // "yes" answers the question of the stop; the second answer is for the save dialog that follows
  // the error.
  user_.answers({"yes", (d + "kept.dic").c_str()});
  ASSERT_TRUE(shut_down());
  ASSERT_EQ(user_.events().size(), 3u) << user_.transcript();
  EXPECT_EQ(user_.events()[1].kind, "error");
  // rfind with position 0 matches only at the start of the text, so the reason after the colon is
  // left open.
  EXPECT_EQ(user_.events()[1].text.rfind("The added words cannot be saved in " + d + "shelf/fdic.dic: ", 0), 0u)
      << user_.events()[1].text;
  EXPECT_EQ(user_.events()[2].kind, "save");
  restart(false);
  user_.answers({(d + "kept.dic").c_str(), "Memory"});
  EXPECT_TRUE(menu_command(menu_id::kLoadDictionary));
  EXPECT_EQ(readings("glorps"), (Lines{"glorp n([]) 2"}));
}

TEST_F(DictionaryMenu, ARunErrorOfACommandIsShownWithItsMessage) {
  user_.answers({(current_dir() + "words.prt").c_str()});
  // The command still returns true: the run error ends in a beep and an error box after the save
  // dialog, and does not reach the caller.
  EXPECT_TRUE(menu_command(menu_id::kSaveDictionary));
  ASSERT_EQ(user_.events().size(), 3u) << user_.transcript();
  EXPECT_EQ(user_.events()[1].kind, "beep");
  EXPECT_EQ(user_.events()[2].kind, "error");
  EXPECT_EQ(user_.events()[2].text.rfind("1301 Database file can not be opened or created (", 0), 0u)
      << user_.events()[2].text;
}

}  // namespace
}  // namespace lumden::testing
