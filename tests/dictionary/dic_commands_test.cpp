// The dictionary commands: Show word forms, Show directories, Load and Save
// dictionary and Change work directory, answered as the user answers them.
#include <gtest/gtest.h>

#include "word_fixture.h"
#include "dictionary/add_word.h"
#include "dictionary/dic_commands.h"
#include "dictionary/store.h"
#include "dictionary/word_state.h"
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

using Lines = std::vector<std::string>;

// The helpers answer the same dialogues as the tests do, so each one takes its answers from the
// queue in ui_. The order of the answers must match the order of the questions exactly.
class DicCommands : public SmallDic {
 protected:
  // Adds a regular noun through the add-word dialogue.
  void add_noun(const std::string& word) {
    // In order: the add button, the word kept as offered, the part name, and "all forms correct".
    // Nouns get no question about doubling the end letter, so four answers are enough.
    ui_.answers({"#0", word.c_str(), "n", "#0"});
    ASSERT_TRUE(add_w(word));
    // An answer left over here would be taken by the next dialogue and shift every later one. A
    // failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(ui_.answers_left(), 0u);
  }
  // A file that does not exist reads as "<missing>", which is how the tests check that nothing was
  // left behind or written.
  static std::string bytes(const std::string& path) { return lumden::testing::contents(path); }
  // Load dictionary into files: from the source's files, through the temporary target.
  void load_into_files(const std::string& source, const std::string& target) {
    ui_.answers({source.c_str(), "File", target.c_str()});
    ASSERT_TRUE(misc(4));
  }
  // The name and place of the words database in use. A closed one gives "<closed>", so a failed
  // comparison prints readable text instead of reading an empty optional.
  std::string where() {
    auto src = extdb::db_source(DbSelector::tdba);
    return src ? src->first + (src->second == Place::in_file ? " (file)" : " (memory)") : "<closed>";
  }
};

}  // namespace

TEST_F(DicCommands, ShowWordFormsListsEveryReadingWithTheFormsOfItsBase) {
  // Five words, a cancel and the empty string give seven blocks, because walk has two. The empty
  // string is looked up like any other word before the command ends, so it leaves a block with an
  // empty base.
  ui_.answers({"books", "was", "to", "walk", "xyzzy", "<cancel>", ""});
  EXPECT_TRUE(misc(1));
  EXPECT_EQ(ui_.messages(),
            // a noun, typed as a regular form
            "\n\nbook  n([])\n1  book  n_chars(\"singular\")\n2  books  n_chars(\"plural\")"
            // two readings of one base and part show one block
            "\n\nbe  v([258,259,260,261,262,263,264,265])\n1  be  v_chars(\"infinitive\")"
            "\n2  was  v_chars(\"past_indefinite\")\n3  being  v_chars(\"participle_1\")"
            "\n4  been  v_chars(\"participle_2\")\n5  is  v_chars(\"person_3\")\n6  am  v_chars(\"person_1\")"
            "\n7  are  v_chars(\"present_plural\")\n8  was  v_chars(\"past_singular\")\n9  were  v_chars(\"past_plural\")"
            // a preposition
            "\n\nto  pre\n1  to  n"
            // a verb and a noun
            "\n\nwalk  v([])\n1  walk  v_chars(\"infinitive\")\n2  walked  v_chars(\"past_indefinite\")"
            "\n3  walking  v_chars(\"participle_1\")\n4  walked  v_chars(\"participle_2\")\n5  walks  v_chars(\"person_3\")"
            "\n\nwalk  n([])\n1  walk  n_chars(\"singular\")\n2  walks  n_chars(\"plural\")"
            // an unknown word, then (after a cancel, which asks again) the empty string that ends it
            "\n\nxyzzy  unknown"
            "\n\n  unknown");
  EXPECT_EQ(ui_.events().front().kind, "ask");
  EXPECT_EQ(ui_.events().front().title, "");
  EXPECT_EQ(ui_.events().front().text, "Input word or empty string to exit: ");
  // The readings of the last word are left as the tw facts.
  EXPECT_EQ(sentence_state().all(fact::tw), (Terms{t::f(fact::tw, {t::s(""), t::s(""), Unknown(), t::i(0)})}));
}

TEST_F(DicCommands, ShowDirectoriesWritesThePlacesAndFailsAtAMissingFact) {
  const std::string d = dir_.path();
  EXPECT_FALSE(misc(2));  // no knowledge base recorded: the lines so far are written
  EXPECT_EQ(ui_.messages(), "\n Work:           " + d + "\n Dictionary:     " + d);

  ui_.clear_messages();
  // The place decides what is printed: with in_memory the line says "Memory" and the recorded file
  // name is not shown.
  dialogue_state().add(fact::kb_name,
                       {selector_term(DbSelector::kb), t::s("/kb/inf.kbo"), place_term(Place::in_memory)});
  EXPECT_TRUE(misc(2));
  EXPECT_EQ(ui_.messages(), "\n Work:           " + d + "\n Dictionary:     " + d + "\n Knowledge base: Memory");

  ui_.clear_messages();
  // The work directory is the first line, so without its fact nothing at all is written, whereas
  // the missing knowledge base above cost only the third line.
  app_state().clear(fact::work_dir);
  EXPECT_FALSE(misc(2));
  EXPECT_EQ(ui_.messages(), "");
  // Neither number has answers scripted: 3 succeeds without any, and 7 fails.
  EXPECT_TRUE(misc(3));
  EXPECT_FALSE(misc(7));
}

TEST_F(DicCommands, LoadIntoMemoryWorksOnCopiesAndLeavesTheFilesAlone) {
  TempDir other;
  // Without walk in the other dictionary, the lookup of "walked" tells which of the two is in use:
  // unknown means the new one, two readings mean the old one.
  build_other(other.path(), "other", /*with_walk=*/false);
  const std::string file = other.path() + "other.dic";
  const std::string before = bytes(file);

  ui_.answers({file.c_str(), "Memory"});
  EXPECT_TRUE(misc(4));
  EXPECT_EQ(ui_.transcript(), "[open]  -> " + file + "\n[list] Work place | File; Memory -> Memory\n");
  EXPECT_EQ(readings("walked"), (Lines{"walked unknown 0"}));
  EXPECT_EQ(readings("men"), (Lines{"man n([258]) 2"}));
  EXPECT_EQ(get_dic_dir().place, Place::in_memory);
  EXPECT_EQ(get_dic_dir().dir, "");
  EXPECT_EQ(where(), "fdic.dic (memory)");
  // The copies are called fdic.dic and fdic.prt although the source was other.dic. Comparing the
  // whole list also shows that no temporary copy stayed in memory.
  EXPECT_EQ(extdb::memory_names(), (Lines{"fdic.dic", "fdic.prt"}));

  ui_.clear_messages();
  // Here the knowledge base is in a file, so its name is printed, while the dictionary, now in
  // memory, is shown without a directory.
  dialogue_state().add(fact::kb_name, {selector_term(DbSelector::kb), t::s("inf.kbo"), place_term(Place::in_file)});
  EXPECT_TRUE(misc(2));
  EXPECT_EQ(ui_.messages(), "\n Work:           " + dir_.path() + "\n Dictionary:     Memory\n Knowledge base: inf.kbo");

  add_noun("zorp");
  EXPECT_EQ(readings("zorps"), (Lines{"zorp n([]) 2"}));
  // Compared after a word was added, so this covers what the add-word dialogue writes as well as
  // the load itself.
  EXPECT_EQ(bytes(file), before);
}

TEST_F(DicCommands, LoadIntoFilesWritesAndReopensTheChosenFilesAndFlushesEachWord) {
  TempDir other, work;
  build_other(other.path(), "other", /*with_walk=*/false);
  const std::string target = work.path() + "work.dic";
  load_into_files(other.path() + "other.dic", target);
  // The file choice being the last event means that no error note followed it.
  EXPECT_EQ(ui_.events().back().title, "Temporary file");
  EXPECT_EQ(where(), target + " (file)");
  // The parts file is not asked for: its name comes from the words file, work.dic giving work.prt
  // in the same directory.
  EXPECT_EQ(extdb::db_source(DbSelector::cdba)->first, work.path() + "work.prt");
  EXPECT_EQ(get_dic_dir().dir, work.path());
  EXPECT_EQ(get_dic_dir().place, Place::in_file);
  EXPECT_EQ(readings("walked"), (Lines{"walked unknown 0"}));
  EXPECT_EQ(bytes(work.path() + "work.dic.loading"), "<missing>");
  EXPECT_EQ(bytes(work.path() + "work.prt.loading"), "<missing>");

  // A word added now is in the files at once: copies taken while they are
  // open hold it.
  add_noun("zorp");
  TempDir copy;
  // The copies are renamed because start expects fdic.dic and fdic.prt in the directory it is
  // given.
  ASSERT_TRUE(copy_file(work.path() + "work.dic", copy.path() + "fdic.dic"));
  ASSERT_TRUE(copy_file(work.path() + "work.prt", copy.path() + "fdic.prt"));
  // Closing comes after the copying, since closing could itself write pending changes and hide a
  // word that had not been flushed.
  end_dic();
  start(copy.path());
  EXPECT_EQ(readings("zorps"), (Lines{"zorp n([]) 2"}));
}

TEST_F(DicCommands, LoadingTheDictionaryInUseOntoItsOwnFilesKeepsIt) {
  TempDir work;
  const std::string target = work.path() + "work.dic";
  load_into_files(dir_.path() + "fdic.dic", target);
  add_noun("zorp");
  ui_.forget();
  ui_.clear_messages();
  // Source and target are now the very files that are open. "zorps" then checks that a word added
  // since the first load is kept, and "walked" that the older content is.
  load_into_files(target, target);
  EXPECT_EQ(ui_.messages(), "");
  EXPECT_EQ(where(), target + " (file)");
  EXPECT_EQ(readings("zorps"), (Lines{"zorp n([]) 2"}));
  EXPECT_EQ(readings("walked"), (Lines{"walk v([]) 2", "walk v([]) 4"}));
}

TEST_F(DicCommands, AFailedOrCancelledLoadKeepsTheDictionaryInUse) {
  TempDir other;
  build_other(other.path(), "other", false);
  ASSERT_TRUE(write_file(other.path() + "junk.dic", "this is no database"));
  ASSERT_TRUE(write_file(other.path() + "junk.prt", "nor this"));
  ASSERT_TRUE(copy_file(other.path() + "other.dic", other.path() + "lone.dic"));  // no lone.prt
  ASSERT_TRUE(copy_file(other.path() + "other.prt", other.path() + "wrong.dic"));  // parts as words: no trees
  ASSERT_TRUE(copy_file(other.path() + "other.prt", other.path() + "wrong.prt"));
  const std::string note = "[note]  |  Can't load dictionary! Restart program, please.\n";
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    // Cancelling the file choice shows the note just as an unusable file does, while cancelling
    // either later question ends the command quietly.
    bool note;
  };
  const std::string o = other.path();
  const Case cases[] = {
      {"the file choice cancelled", {"<cancel>"}, true},
      {"no parts file beside it", {o + "lone.dic"}, true},
      {"no database", {o + "junk.dic"}, true},
      {"no dictionary trees", {o + "wrong.dic"}, true},
      {"a name too short for its parts file", {"ab"}, true},
      {"the work place cancelled", {o + "other.dic", "<cancel>"}, false},
      {"the temporary file cancelled", {o + "other.dic", "File", "<cancel>"}, false},
      {"a temporary file that cannot be written", {o + "other.dic", "File", "/nonexistent/dir/t.dic"}, true},
  };

  // The dictionary in use is a memory copy holding a word not saved anywhere.
  ui_.answers({(dir_.path() + "fdic.dic").c_str(), "Memory"});
  ASSERT_TRUE(misc(4));
  add_noun("zorp");
  for (const Case& c : cases) {
    // Forgetting the earlier events keeps a note from one case from being found in the transcript
    // of the next.
    ui_.forget();
    for (const std::string& a : c.answers) ui_.answer(a);
    // The command reports success even when the load fails, so the outcome has to be read from the
    // note and from the dictionary itself.
    EXPECT_TRUE(misc(4)) << c.name;
    const std::string t = ui_.transcript();
    EXPECT_EQ(t.find(note) != std::string::npos, c.note) << c.name << "\n" << t;
    // "zorp" exists only in the memory copy, so finding its plural shows that the copy was kept
    // and not read again from its files.
    EXPECT_EQ(readings("zorps"), (Lines{"zorp n([]) 2"})) << c.name;
    EXPECT_EQ(readings("walked"), (Lines{"walk v([]) 2", "walk v([]) 4"})) << c.name;
    EXPECT_EQ(get_dic_dir().place, Place::in_memory) << c.name;
    EXPECT_EQ(where(), "fdic.dic (memory)") << c.name;
    // Both selectors used while loading must be free again, or the next load would find them
    // taken.
    EXPECT_FALSE(extdb::is_open(DbSelector::tmp)) << c.name;
    EXPECT_FALSE(extdb::is_open(DbSelector::tempdba)) << c.name;
  }
  EXPECT_EQ(extdb::memory_names(), (Lines{"fdic.dic", "fdic.prt"}));
}

TEST_F(DicCommands, AddedWordsSurviveSaveAndARestartAndAreLostWithoutIt) {
  ui_.answers({"#0", "stop", "v", "Yes", "#0"});
  ASSERT_TRUE(add_w("stop"));
  // A restart without saving: the memory copy is gone.
  end_dic();
  start(dir_.path());
  EXPECT_EQ(readings("stopped"), (Lines{"stopped unknown 0"}));

  // The word has to be added a second time because the restart above dropped it.
  ui_.answers({"#0", "stop", "v", "Yes", "#0"});
  ASSERT_TRUE(add_w("stop"));
  ui_.forget();
  ui_.answers({(dir_.path() + "fdic.dic").c_str()});
  EXPECT_TRUE(misc(5));
  // One question is the whole dialogue, although the chosen file already exists.
  EXPECT_EQ(ui_.transcript(), "[save] Target directory and file -> " + dir_.path() + "fdic.dic\n");
  EXPECT_EQ(bytes(dir_.path() + "fdic.dic.saving"), "<missing>");
  end_dic();
  start(dir_.path());
  EXPECT_EQ(readings("stopped"), (Lines{"stop v([512]) 2", "stop v([512]) 4"}));
  // A word from the original files shows that the save wrote the whole dictionary and not just the
  // addition.
  EXPECT_EQ(readings("men"), (Lines{"man n([258]) 2"}));
}

TEST_F(DicCommands, SavingOntoTheOpenFilesOnlyFlushesThem) {
  TempDir work;
  const std::string target = work.path() + "work.dic";
  load_into_files(dir_.path() + "fdic.dic", target);
  add_noun("zorp");
  ui_.answers({target.c_str()});
  EXPECT_TRUE(misc(5));
  // The dictionary goes on working on the same files, and takes more words.
  add_noun("quux");
  EXPECT_EQ(readings("zorps"), (Lines{"zorp n([]) 2"}));
  // A final x takes "es", so form 2 of quux is "quuxes".
  EXPECT_EQ(readings("quuxes"), (Lines{"quux n([]) 2"}));
  end_dic();
  TempDir copy;
  ASSERT_TRUE(copy_file(target, copy.path() + "fdic.dic"));
  ASSERT_TRUE(copy_file(work.path() + "work.prt", copy.path() + "fdic.prt"));
  start(copy.path());
  EXPECT_EQ(readings("quuxes"), (Lines{"quux n([]) 2"}));
}

TEST_F(DicCommands, SaveRefusesTargetsItCannotWriteAndWritesNothingThen) {
  TempDir out;
  // A file open as another database: neither file of the pair is written.
  extdb::create(DbSelector::kb, out.path() + "kb.dic", Place::in_file);
  ui_.answers({(out.path() + "kb.dic").c_str()});
  EXPECT_THROW(misc(5), RunError);
  // Only kb.dic is in use and kb.prt is free, so its absence shows that a refused save does not
  // leave half a pair.
  EXPECT_EQ(bytes(out.path() + "kb.prt"), "<missing>");
  extdb::close(DbSelector::kb);

  // A name whose parts file would be the file itself.
  ui_.answers({(out.path() + "x.prt").c_str()});
  EXPECT_THROW(misc(5), RunError);
  EXPECT_EQ(bytes(out.path() + "x.prt"), "<missing>");

  // Cancelled: nothing, and the command is not done.
  ui_.answers({"<cancel>"});
  // Unlike a cancelled load, which still returns true, a cancelled save returns false.
  EXPECT_FALSE(misc(5));
}

TEST_F(DicCommands, ChangeWorkDirectoryTakesTheChosenFilesDirectory) {
  TempDir other;
  // The file is never created: only the directory part of the chosen path matters.
  ui_.answers({(other.path() + "any.txt").c_str()});
  EXPECT_TRUE(misc(6));
  EXPECT_EQ(get_work_dir(), other.path());
  EXPECT_EQ(ui_.transcript(), "[open] Choose any file -> " + other.path() + "any.txt\n");

  ui_.answers({"<cancel>"});
  EXPECT_FALSE(misc(6));
  EXPECT_EQ(get_work_dir(), other.path());
}
