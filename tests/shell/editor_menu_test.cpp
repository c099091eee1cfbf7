/*
 * Drives the editor windows through their menu commands and keys, with a scripted user answering
 * the dialogs and a fake desktop holding the windows, clipboard and action log. A test queues the
 * answers first, then sends a command, then compares the answer returned, the dialogs shown, the
 * window's text and remembered file name, and the files on disk. The recurring distinction is
 * between declined, as when a file dialog is cancelled, and handled, which also covers failures
 * already reported to the user. Later tests cover the field labels in a text, the font kept
 * between runs and the layout of the menu.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/editor_menu.h"
#include "shell_fixture.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::testing;
namespace id = lumden::editor_id;

namespace {

// Starts the program once for each test and offers short forms of the calls the tests repeat.
class EditorMenuTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(start_up());
    // Forgets what the start-up showed, so that asked() begins empty.
    ui_.forget();
  }
  WinHandle editor(const std::string& text = "") { return win_sepeditor_Create(text); }
  EditorAnswer command(WinHandle w, int i) { return editor_command(w, i); }
  // The file dialogs and lists the user was shown, "kind title: detail -> answer".
  std::vector<std::string> asked() const {
    // Keeps only the four kinds of event that matter here; beeps and messages are left out. Lists
    // and errors are shown by their text, file dialogs by their detail, as in "save Save As: *.txt
    // | *.txt -> <cancel>".
    std::vector<std::string> out;
    for (const auto& e : ui_.events())
      if (e.kind == "open" || e.kind == "save" || e.kind == "list" || e.kind == "error")
        out.push_back(e.kind + " " + e.title + ": " + (e.kind == "list" || e.kind == "error" ? e.text : e.detail) +
                      " -> " + e.answer);
    return out;
  }
  std::string text(WinHandle w) { return desk().editor_text(w); }
};

TEST_F(EditorMenuTest, FileDialogsProposeTheMaskOfTheWindowKindAndSaveAsAlwaysTxt) {
  // The windows are opened through plain function pointers, which the lambdas can become because
  // they capture nothing. Each window is created inside the loop, so the command window is the
  // only one of its kind when its mask is read.
  struct Case {
    const char* kind;
    WinHandle (*open)();
    const char* mask;
  } cases[] = {
      {"command window", [] { return win_command_Create(); }, "*.scp"},
      {"stand-alone editor", [] { return win_sepeditor_Create(""); }, "*.txt"},
      {"description window", [] { return win_editor_Create(""); }, "*.txt"},
      {"record text window", [] { return win_objeditor_Create(); }, "*.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    WinHandle w = c.open();
    ASSERT_NE(w, 0);
    EXPECT_EQ(det_mask(w), c.mask);
    ui_.forget();
    // One cancel for each of the four dialogs that the next line brings up.
    for (int i = 0; i < 4; ++i) ui_.answer("<cancel>");
    for (int i : {id::kNew, id::kOpen, id::kOpenAs, id::kSaveAs}) command(w, i);  // all cancelled
    const std::string m = c.mask;
    // The mask of the window kind is proposed by the three opening dialogs only; Save As offers
    // "*.txt" even in the command window, whose own mask is "*.scp".
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "open New text: " + m + " | *.txt *.doc *.* -> <cancel>",
                           "open New text: " + m + " | *.txt *.doc *.log *.cfg *.thr *.scp *.* -> <cancel>",
                           "open New text: " + m + " | *.txt *.doc *.log -> <cancel>",
                           "save Save As: *.txt | *.txt -> <cancel>",
                       }));
  }
}

TEST_F(EditorMenuTest, AnOlderCommandWindowCountsAsAPlainEditor) {
  // Opening a second command window takes the role from the first, so det_mask gives "*.scp" for
  // the newer one alone.
  WinHandle first = win_command_Create();
  WinHandle second = win_command_Create();
  EXPECT_EQ(det_mask(first), "*.txt");
  EXPECT_EQ(det_mask(second), "*.scp");
}

TEST_F(EditorMenuTest, CancelledDialogsChangeNothing) {
  // The text is set beforehand so that a command which clears the window before its dialog is
  // confirmed would show up.
  WinHandle w = editor("kept");
  EXPECT_EQ(command(w, id::kNew), EditorAnswer::declined);
  EXPECT_EQ(command(w, id::kOpen), EditorAnswer::declined);
  EXPECT_EQ(command(w, id::kSaveAs), EditorAnswer::declined);
  EXPECT_EQ(command(w, id::kSave), EditorAnswer::declined);  // no name yet: Save As, cancelled
  // Open As cancelled stops part-way: passed on to the main window, which has no such command.
  EXPECT_EQ(command(w, id::kOpenAs), EditorAnswer::handled);
  EXPECT_EQ(text(w), "kept");
  EXPECT_EQ(edit_fname(w), "");
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(EditorMenuTest, NewThenSaveWritesTheTextToTheNewFileWithoutAskingAgain) {
  // New empties the window and takes the chosen name for it, and the file first appears on disk at
  // the Save.
  WinHandle w = editor("old text");
  ui_.answer(path("note.txt"));
  EXPECT_EQ(command(w, id::kNew), EditorAnswer::handled);
  EXPECT_EQ(text(w), "");
  EXPECT_EQ(read("note.txt"), "<missing>");  // New neither reads nor creates the file
  desk().type(w, "Fresh lines.\nSecond.");
  ui_.forget();
  // The name came from New, so Save needs no dialog, and a successful write clears the modified
  // mark.
  EXPECT_EQ(command(w, id::kSave), EditorAnswer::handled);
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(read("note.txt"), "Fresh lines.\nSecond.");
  EXPECT_FALSE(desk().window(w)->modified);
}

TEST_F(EditorMenuTest, SaveWritesUnconvertedAndSaveAsOffersTheConversionFirst) {
  WinHandle w = editor();
  desk().type(w, "\xCF\xF0\xE8\xE2\xE5\xF2 text");  // cp1251
  // Save As puts two questions in this order: the file, then the conversion.
  ui_.answer(path("a.txt"));
  ui_.answer("Win-DOS");
  EXPECT_EQ(command(w, id::kSaveAs), EditorAnswer::handled);
  EXPECT_EQ(asked(), (std::vector<std::string>{"save Save As: *.txt | *.txt -> " + path("a.txt"),
                                               "list Text conversion: No conversion; Win-DOS; DOS-Win -> Win-DOS"}));
  EXPECT_EQ(read("a.txt"), "\xCF\xF0\xE8\xE2\xE5\xF2 text");  // every choice keeps the text
  EXPECT_EQ(edit_fname(w), path("a.txt"));
  // type() replaces the whole text of the window, which is why the files below hold exactly
  // "changed".
  desk().type(w, "changed");
  ui_.forget();
  command(w, id::kSave);
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(read("a.txt"), "changed");
  // A cancelled conversion choice still saves.
  ui_.answer(path("b.txt"));
  ui_.answer("<cancel>");
  command(w, id::kSaveAs);
  EXPECT_EQ(read("b.txt"), "changed");
  EXPECT_EQ(edit_fname(w), path("b.txt"));
}

TEST_F(EditorMenuTest, OpenAndOpenAsReadTheWholeFileAndRememberItsName) {
  write("in.scp", "Line one.\nLine two.");
  WinHandle w = win_command_Create();
  // Text is put in first to show that opening replaces it and does not add to it.
  desk().set_editor_text(w, "typed");
  ui_.answer(path("in.scp"));
  EXPECT_EQ(command(w, id::kOpen), EditorAnswer::handled);
  EXPECT_EQ(text(w), "Line one.\nLine two.");
  EXPECT_EQ(edit_fname(w), path("in.scp"));

  write("dos.txt", "other");
  ui_.forget();
  ui_.answer(path("dos.txt"));
  // Only Open As asks for a conversion, and it asks after the file has been chosen, hence the
  // check of the last entry below.
  ui_.answer("DOS-Win");
  EXPECT_EQ(command(w, id::kOpenAs), EditorAnswer::handled);
  EXPECT_EQ(asked().back(), "list Text conversion: No conversion; Win-DOS; DOS-Win -> DOS-Win");
  EXPECT_EQ(text(w), "other");
  EXPECT_EQ(edit_fname(w), path("dos.txt"));
}

TEST_F(EditorMenuTest, AFileThatCannotBeReadLeavesTextAndNameAsTheyWere) {
  // A directory exists under its name but cannot be read as a text, so it is a second way to fail
  // beside the missing file.
  std::filesystem::create_directory(dir_ / "folder");
  WinHandle w = editor();
  // Opening this empty file gives the window a name, which each failed open must then leave in
  // place.
  write("mine.txt", "");
  ui_.answer(path("mine.txt"));
  command(w, id::kOpen);
  desk().type(w, "my text");
  // Two bad names with two commands make four runs, and the text and name are checked after each,
  // so damage done by an earlier run would be seen.
  for (const char* bad : {"missing.txt", "folder"})
    for (int i : {id::kOpen, id::kOpenAs}) {
      SCOPED_TRACE(std::string(bad) + " " + std::to_string(i));
      ui_.forget();
      ui_.answer(path(bad));
      // Unlike a cancelled Open, a failed one counts as handled, because the user has been told of
      // it.
      EXPECT_EQ(command(w, i), EditorAnswer::handled);
      EXPECT_EQ(asked().back(), "error Editor: The file " + path(bad) + " can not be read. -> ");
      EXPECT_EQ(text(w), "my text");
      EXPECT_EQ(edit_fname(w), path("mine.txt"));
    }
}

TEST_F(EditorMenuTest, AFailedWriteLeavesTheOldFileWholeAndTheNameAsItWas) {
  std::filesystem::create_directory(dir_ / "folder");
  write("locked.txt", "old contents");
  // Renaming a new file over an old one needs rights to the directory only, so a write done in
  // that way must look at the mode of the file itself to be refused here.
  std::filesystem::permissions(dir_ / "locked.txt", std::filesystem::perms::owner_read);
  WinHandle w = editor();
  // A first, successful Save As names the window mine.txt, the name that the failures must not
  // change.
  ui_.answer(path("mine.txt"));
  ui_.answer("No conversion");
  command(w, id::kSaveAs);
  // Typing marks the window as modified; the mark has to last through each failure, or the unsaved
  // text would pass for saved.
  desk().type(w, "new contents");
  // Three different obstacles: a file that is read-only, a directory with the name of the target,
  // and a parent directory that does not exist.
  for (const std::string& bad : {path("locked.txt"), path("folder"), path("no/such/dir/x.txt")}) {
    SCOPED_TRACE(bad);
    ui_.forget();
    ui_.answer(bad);
    ui_.answer("No conversion");
    EXPECT_EQ(command(w, id::kSaveAs), EditorAnswer::handled);
    EXPECT_EQ(asked().back(), "error Editor: The file " + bad + " can not be written. -> ");
    // Had the name moved to the bad path, the next plain Save would go there as well.
    EXPECT_EQ(edit_fname(w), path("mine.txt"));
    EXPECT_TRUE(desk().window(w)->modified);
  }
  EXPECT_EQ(read("locked.txt"), "old contents");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
  // Nothing is left beside the targets.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // A "~" in a name would give away a temporary file left behind by a write that failed.
  for (const std::string& n : names) EXPECT_EQ(n.find('~'), std::string::npos) << n;
}

TEST_F(EditorMenuTest, SaveReplacesTheWholeFileAndKeepsItsPermissions) {
  // The new text is far shorter than the old, 5 characters against 10000, so a write that does not
  // cut the file off would leave a tail of "x".
  write("long.txt", std::string(10000, 'x'));
  // This is mode 0640. A newly created file commonly gets 0644, so replacing the file without
  // carrying over its mode would be noticed.
  std::filesystem::permissions(dir_ / "long.txt", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_write |
                                                      std::filesystem::perms::group_read);
  WinHandle w = editor();
  ui_.answer(path("long.txt"));
  command(w, id::kOpen);
  desk().type(w, "short");
  command(w, id::kSave);
  EXPECT_EQ(read("long.txt"), "short");
  EXPECT_EQ(std::filesystem::status(dir_ / "long.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

TEST_F(EditorMenuTest, SavingThroughALinkWritesTheFileItNamesAndKeepsTheLink) {
  std::filesystem::create_directory(dir_ / "real");
  write("real/target.txt", "old");
  // A rename onto link.txt would put a regular file in place of the link and leave target.txt with
  // "old"; the checks below rule out both.
  std::filesystem::create_symlink(dir_ / "real" / "target.txt", dir_ / "link.txt");
  WinHandle w = editor();
  ui_.answer(path("link.txt"));
  command(w, id::kOpen);
  desk().type(w, "through the link");
  command(w, id::kSave);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(read("real/target.txt"), "through the link");
  // The window keeps the name the user chose, not the one the link leads to.
  EXPECT_EQ(edit_fname(w), path("link.txt"));
}

TEST_F(EditorMenuTest, FileNamesInCyrillicAreWrittenAndReadUnderTheirOwnNames) {
  // The program's own strings use one byte for each Cyrillic letter, so the five letters take 5
  // bytes here and 10 in the UTF-8 name on the disk.
  const std::string name = path("") + "\xF2\xE5\xEA\xF1\xF2.txt";  // "текст.txt" in cp1251
  WinHandle w = editor();
  desk().type(w, "words");
  ui_.answer(name);
  ui_.answer("No conversion");
  command(w, id::kSaveAs);
  EXPECT_EQ(read("\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82.txt"), "words");  // UTF-8 on the disk
  // A second window reads the file back, so the text can only have come from the disk.
  WinHandle other = editor();
  ui_.answer(name);
  command(other, id::kOpen);
  EXPECT_EQ(text(other), "words");
}

TEST_F(EditorMenuTest, EachWindowRemembersItsOwnFileUntilItIsDestroyed) {
  WinHandle a = editor(), b = editor();
  ui_.answer(path("a.txt"));
  // New is enough to give a window a name without any file being written.
  command(a, id::kNew);
  EXPECT_EQ(edit_fname(a), path("a.txt"));
  EXPECT_EQ(edit_fname(b), "");
  EXPECT_EQ(command(a, id::kExit), EditorAnswer::handled);
  EXPECT_EQ(desk().window(a), nullptr);
  // The name goes with the window, so its handle no longer leads to a file.
  EXPECT_EQ(edit_fname(a), "");
}

TEST_F(EditorMenuTest, ExitKeepsAWindowTheUserWillNotDiscard) {
  WinHandle w = editor();
  ui_.answer(path("a.txt"));
  command(w, id::kNew);
  desk().type(w, "typed");
  // Makes the fake desktop refuse to close the window, as when the user wants to keep the typed
  // text. The window's name must be forgotten only when it is really destroyed.
  desk().keep_on_close = true;
  command(w, id::kExit);
  EXPECT_NE(desk().window(w), nullptr);
  EXPECT_EQ(edit_fname(w), path("a.txt"));
}

TEST_F(EditorMenuTest, EditCommandsAndKeysGoToTheEditorControl) {
  WinHandle w = editor();
  // The log names the window by its handle, so the comparison also shows that the action went to
  // the right control.
  const std::string h = std::to_string(w);
  struct Case {
    int command;
    const char* action;
  } cases[] = {
      {id::kUndo, "undo"},         {id::kRedo, "redo"},         {id::kCut, "cut"},
      {id::kCopy, "copy"},         {id::kPaste, "paste"},       {id::kDelete, "delete"},
      {id::kSearch, "search"},     {id::kSearchAgain, "search_again"}, {id::kReplace, "replace"},
      {id::kGotoLine, "goto_line"}, {id::kGotoPosition, "goto_position"},
  };
  for (const Case& c : cases) {
    // Cleared before each command, so that the log must hold exactly one action.
    desk().forget_log();
    EXPECT_EQ(command(w, c.command), EditorAnswer::handled);
    EXPECT_EQ(desk().log(), std::vector<std::string>{"edit " + h + " " + c.action}) << c.command;
  }
  desk().forget_log();
  // The fields come in the order Ctrl, Shift, Alt.
  KeyModifiers ctrl{true, false, false}, shift{false, true, false}, alt{false, false, true};
  // Ctrl+Ins copies, Shift+Del cuts and Shift+Ins pastes. The modifiers must match exactly: Ctrl
  // and Shift together with Del is declined, and declined keys leave nothing in the log.
  EXPECT_EQ(editor_key(w, EditorKey::insert, ctrl), EditorAnswer::handled);
  EXPECT_EQ(editor_key(w, EditorKey::del, shift), EditorAnswer::handled);
  EXPECT_EQ(editor_key(w, EditorKey::insert, shift), EditorAnswer::handled);
  EXPECT_EQ(editor_key(w, EditorKey::insert, alt), EditorAnswer::declined);
  EXPECT_EQ(editor_key(w, EditorKey::del, {true, true, false}), EditorAnswer::declined);
  EXPECT_EQ(editor_key(w, EditorKey::other, ctrl), EditorAnswer::declined);
  EXPECT_EQ(desk().log(), (std::vector<std::string>{"edit " + h + " copy", "edit " + h + " cut",
                                                    "edit " + h + " paste"}));
}

TEST_F(EditorMenuTest, OtherCommandsArePassedOnToTheMainWindowAndOwnIdsAreDeclined) {
  WinHandle w = editor();
  int reached = 0;
  // The handler counts its calls, which shows that the command was passed on once and not merely
  // reported as handled.
  set_menu_handler(menu_id::kAbout, [&] {
    ++reached;
    return true;
  });
  EXPECT_EQ(command(w, menu_id::kAbout), EditorAnswer::handled);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(command(w, id::kHelp), EditorAnswer::handled);  // the main window has no such command
  for (int own : {9060, 9061, 9085}) EXPECT_EQ(command(w, own), EditorAnswer::declined);
  desk().forget_log();
  // Options and Close are accepted but do nothing: no action reaches the desktop and no message is
  // shown.
  EXPECT_EQ(command(w, id::kOptions), EditorAnswer::handled);
  EXPECT_EQ(command(w, id::kClose), EditorAnswer::handled);
  EXPECT_TRUE(desk().log().empty());
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(EditorMenuTest, FieldNameIsReadOnlyWithTheCaretInsideALabel) {
  // Used at the end to read a label through a real window; the table below calls the text function
  // directly.
  const std::string descr = "#Title: x\n#Au thor:x\n#note without colon\n";
  struct Case {
    std::string text;
    // Counted from 1: in "#Title: x" the "#" is at 1, the ":" at 7 and the value "x" at 9. Both
    // ends of the label count as part of it.
    int caret;
    std::optional<std::string> name;
  } cases[] = {
      {"#Title: x", 1, "title"},                // on the "#"
      {"#Title: x", 4, "title"},                // inside the name
      {"#Title: x", 7, "title"},                // on the ":"
      {"#Title: x", 9, std::nullopt},           // on the value
      {"#Au thor:x", 3, "au thor"},             // inner blanks kept
      {"#TITLE:x", 2, "title"},                 // lower case
      {"#\xC0\xE2\xF2\xEE\xF0:x", 2, "\xE0\xE2\xF2\xEE\xF0"},  // Cyrillic capitals too
      {"#no colon here", 3, std::nullopt},      // a "#" with no ":" after it
      {"plain text: x", 3, std::nullopt},       // no "#" before the caret
      {"#one\ntwo: x", 6, "one\ntwo"},          // the label runs over the line end
      {"#a:x", 5, std::nullopt},                // behind the last character
      {"", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.caret));
    EXPECT_EQ(read_field_name1(c.text, c.caret), c.name);
  }
  WinHandle w = editor(descr);
  // The first line takes 10 characters with its line end, so the second "#" is at 11 and 13 falls
  // on the "u" of "Au thor". The label found is the one around the caret, not the first in the
  // text.
  desk().set_caret(w, 13);
  EXPECT_EQ(read_field_name(w), "au thor");
}

TEST_F(EditorMenuTest, FieldKeyListPutsTheFieldsValueOnTheClipboard) {
  WinHandle w = editor("#Title: x\n#Author: y\n");
  KeyModifiers ctrl{true, false, false};

  desk().set_caret(w, 9);  // on the value: no field
  EXPECT_EQ(editor_key(w, EditorKey::f8, ctrl), EditorAnswer::declined);
  // A key pressed off a label must not record a field.
  EXPECT_FALSE(app_state().exists(fact::curr_field));

  desk().set_caret(w, 1);  // on the "#"
  // The caret is on a label now, so it is the extra Shift alone that makes the key declined.
  EXPECT_EQ(editor_key(w, EditorKey::f8, {true, true, false}), EditorAnswer::declined);  // Ctrl+Shift+F8
  // The key list needs the record file: it shows nothing, and with no value
  // of the field the key is declined.
  EXPECT_EQ(editor_key(w, EditorKey::f8, ctrl), EditorAnswer::declined);
  // The field is recorded even though the key itself was declined.
  EXPECT_EQ(app_state().first(fact::curr_field)->arg(0).as_str(), "title");
  // The field's value, as the key list leaves it on OK, goes to the clipboard.
  rec_form().add(fact::value, {t::s("title"), t::s("Chosen key")});
  EXPECT_EQ(editor_key(w, EditorKey::f8, ctrl), EditorAnswer::handled);
  EXPECT_EQ(desk().clipboard(), "Chosen key");

  // Ctrl+F7: the field's link, none in the settings, so nothing is shown.
  desk().set_caret(w, 13);
  // At 13 the caret is inside "#Author:", which starts at 11.
  EXPECT_EQ(editor_key(w, EditorKey::f7, ctrl), EditorAnswer::handled);
  EXPECT_EQ(app_state().first(fact::curr_field)->arg(0).as_str(), "author");
  // The new field replaces the old one, so the fact exists once and does not pile up with each
  // key.
  EXPECT_EQ(app_state().all(fact::curr_field).size(), 1u);
  EXPECT_TRUE(ui_.events().empty());
}

TEST_F(EditorMenuTest, TheChosenFontIsUsedByEveryLaterEditorAcrossRuns) {
  WinHandle first = editor();
  const std::string start_font = desk().window(first)->font;
  EXPECT_EQ(start_font, "Tms Rmn,10,0");
  WinHandle other = editor();

  desk().font_dialog_answer = std::nullopt;  // cancelled: passed on, nothing stored
  EXPECT_EQ(command(first, id::kFont), EditorAnswer::handled);
  // A fresh editor is opened for the check, since the font is given to a window when it is
  // created.
  EXPECT_EQ(desk().window(editor())->font, start_font);

  desk().font_dialog_answer = "DejaVu Sans Mono,12,1";
  EXPECT_EQ(command(first, id::kFont), EditorAnswer::handled);
  EXPECT_EQ(desk().window(first)->font, "DejaVu Sans Mono,12,1");
  EXPECT_EQ(desk().window(other)->font, start_font);  // open windows keep theirs
  // The choice is shared by the window kinds: a font chosen in a stand-alone editor also reaches
  // the command window.
  EXPECT_EQ(desk().window(win_command_Create())->font, "DejaVu Sans Mono,12,1");

  restart(ui_);
  EXPECT_EQ(desk().window(editor())->font, "DejaVu Sans Mono,12,1");
  // Cancelling the dialog in the new run must not wipe the stored font; the second restart proves
  // that it is still kept.
  desk().font_dialog_answer = std::nullopt;
  command(editor(), id::kFont);
  restart(ui_);
  EXPECT_EQ(desk().window(win_objeditor_Create())->font, "DejaVu Sans Mono,12,1");
}

TEST_F(EditorMenuTest, MenuShowsItsKeysAndGreysExitButInTheStandAloneEditor) {
  // The menu is flattened to one line per item: headings stand at the margin, entries are indented
  // with their id, and a key, if there is one, follows a tab.
  std::vector<std::string> lines;
  for (const auto& top : editor_menu()) {
    lines.push_back(std::string(top.text));
    for (const auto& e : top.entries)
      lines.push_back(e.kind == EditorMenuEntry::Kind::separator
                          ? "  -"
                          : "  " + std::to_string(e.id) + " " + std::string(e.text) +
                                (e.key.empty() ? "" : "\t" + std::string(e.key)));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "&File", "  10074 &New", "  10075 &Open\tF3", "  10076 O&pen As\tAlt F3", "  10077 &Close",
                       "  10078 &Save\tF2", "  10079 Save &As\tAlt F2", "  -", "  10080 E&xit", "&Edit",
                       "  10082 &Undo", "  10083 &Redo", "  -", "  10084 &Cut\tShift Del", "  10085 &Copy\tCtrl Ins",
                       "  10086 &Paste\tShift Ins", "  10087 &Delete\tAlt Del", "  -", "  10088 &Search\tCtrl F3",
                       "  10089 Search &again\tShift F3", "  10090 R&eplace\tF4", "  -", "  10091 Go to &line",
                       "  10092 Go to &position", "&Options", "  10094 &Font", "  10095 &Options", "&Help"}));
  // Exit is open in the stand-alone editor and greyed in the four other kinds, while Close is
  // greyed even there.
  EXPECT_FALSE(editor_item_greyed(EditorKind::editor, id::kExit));
  for (EditorKind k : {EditorKind::command, EditorKind::answer, EditorKind::record_text, EditorKind::plain})
    EXPECT_TRUE(editor_item_greyed(k, id::kExit));
  EXPECT_TRUE(editor_item_greyed(EditorKind::editor, id::kClose));
}

}  // namespace
