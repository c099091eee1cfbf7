// Start-up, stop, the screen settings across runs, the Command dialog's
// windows and the menu dispatch, through the fake desktop.
#include <algorithm>
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "dictionary/store.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "shell/settings.h"
#include "shell_fixture.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

// Cuts the text at each line feed and leaves out whatever follows the last one: "a\nb" gives only
// "a". A caller whose text does not end in a line feed has to add one, or it loses its last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0, lf;
  while ((lf = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  return lines;
}

TEST_F(ShellTest, FirstStartPlacesTheMainWindowAndRecordsTheDirectories) {
  ASSERT_TRUE(start_up());
  // Maximised client (0,0,1024,700): 2 %, 5 %, 98 %, 75 %.
  auto moved = std::find(desk().log().begin(), desk().log().end(), "move_main (20,35,1004,525)");
  // Across, 2 % of 1024 is 20.48 and 98 % is 1003.52, expected as 20 and 1004, so the places are
  // rounded to the nearest pixel, not cut off. Down, 5 % and 75 % of 700 are exactly 35 and 525.
  EXPECT_NE(moved, desk().log().end());
  // The bars' records are refreshed after the placement, so they come last.
  EXPECT_EQ(screen_cfg().save_text(),
            "rect(\"screen\",1,rct(0,0,1024,768))\n"
            "rect(\"task\",1,rct(0,0,976,432))\n"
            "rect(\"toolbar\",2,rct(0,0,1024,30))\n"
            "rect(\"help\",3,rct(0,670,1024,690))\n");
  // Without a simplified start nothing moves the current directory, so both facts must hold the
  // same path.
  std::string dir = current_dir();
  EXPECT_EQ(app_state().all(fact::work_dir), (Terms{t::f(fact::work_dir, {t::s(dir)})}));
  EXPECT_EQ(app_state().all(fact::exe_dir), (Terms{t::f(fact::exe_dir, {t::s(dir)})}));
  for (int id : {10134, 10135, 10138, 10140, 10141}) EXPECT_FALSE(desk().checked(id)) << id;
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(ShellTest, TheStartUpOpensTheSubsystemsFilesAndTheStopClosesThem) {
  write("import.cfg", "?\n");  // a bad line is reported: the file was read
  write("conv.dic", "?\n");
  ASSERT_TRUE(start_up());
  EXPECT_NE(ui_.messages().find("import.cfg(1): "), std::string::npos) << ui_.messages();
  EXPECT_NE(ui_.messages().find("conv.dic(1): "), std::string::npos) << ui_.messages();
  // The dictionary of the program directory, held in memory.
  EXPECT_EQ(dialogue_state().first(fact::dic_dir), t::f(fact::dic_dir, {t::s(current_dir()), t::f(alt::in_file)}));
  EXPECT_TRUE(extdb::is_open(DbSelector::tdba));
  // The knowledge base of the program directory, made when missing.
  EXPECT_EQ(get_kb_name().file, current_dir() + "inf.kbo");
  EXPECT_TRUE(extdb::is_open(DbSelector::kb));
  EXPECT_NE(read("inf.kbo"), "<missing>");
  ASSERT_TRUE(shut_down());
  EXPECT_NE(read("ovra.tml"), "<missing>");  // the record templates
  EXPECT_FALSE(extdb::is_open(DbSelector::kb));
  EXPECT_FALSE(extdb::is_open(DbSelector::tdba));
}

TEST_F(ShellTest, EveryStopStepRunsWhenAnEarlierOneFails) {
  ASSERT_TRUE(start_up());
  // The fixture's "sem.kbo" is empty, so this fact is what gives the count of 0 after the stop its
  // meaning.
  semantics().add(fact::is0, {t::s("dog"), t::s("animal")});
  // A directory already holding the name makes the opening for writing fail.
  std::filesystem::create_directory(path("ovra.tml"));  // the record templates cannot be written
  // The result tells of the failure, yet the later steps must still have run: both databases
  // closed, the semantics emptied and the settings written.
  EXPECT_FALSE(shut_down());
  EXPECT_FALSE(extdb::is_open(DbSelector::kb));
  EXPECT_FALSE(extdb::is_open(DbSelector::tdba));
  EXPECT_EQ(semantics().count(fact::is0), 0u);
  EXPECT_NE(read("screen.cfg"), "<missing>");
  EXPECT_EQ(ui_.messages(), "\n1003 File can not be opened (ovra.tml)");
}

TEST_F(ShellTest, ScreenSettingsRoundTrip) {
  start_dialogue();
  WinHandle answer = inference::answer_window();
  // An ASSERT that fails inside start_dialogue leaves only that helper, not the test, so the
  // handle is checked here before it is used.
  ASSERT_NE(answer, 0);
  ASSERT_TRUE(menu_command(10138));  // Settings>Remember windows
  ASSERT_TRUE(menu_command(10135));  // Settings>Indexing
  ASSERT_TRUE(menu_command(10135));  // and off again
  ASSERT_TRUE(menu_command(10141));  // Settings>Interrupts
  EXPECT_TRUE(desk().checked(10138));
  EXPECT_FALSE(desk().checked(10135));
  const Rect moved{600, 50, 1000, 380};
  // The fake desktop only changes its window here; it is editor_resized that brings the new place
  // into the remembered rectangles.
  desk().resize(answer, moved);
  EXPECT_TRUE(editor_resized(answer));
  command_dialog_closed();
  ASSERT_TRUE(shut_down());

  // The file keeps the toggles and the editor windows' places, never the
  // main window's and its bars'.
  std::vector<std::string> saved = lines_of(read("screen.cfg"));
  // The comparison is exact, so the order counts too: the resized editor, window 12, is expected
  // after the command window, 13. The indexing flag is absent because it was switched on and off
  // again.
  EXPECT_EQ(saved, (std::vector<std::string>{"commrect(\"object\",11,rct(10,35,502,400))",
                                             "commrect(\"command\",13,rct(394,400,1024,660))",
                                             "commrect(\"editor\",12,rct(600,50,1000,380))",
                                             "remember_win_flag", "interr_flag"}));

  // Tables and desktop are new while the directory stays, so what is checked below can only have
  // come back through "screen.cfg".
  fresh_program();
  start_dialogue();
  EXPECT_TRUE(desk().checked(10138));
  EXPECT_TRUE(desk().checked(10141));
  EXPECT_FALSE(desk().checked(10135));
  // The handle is asked for again, since the one in `answer` belonged to the previous desktop.
  const auto* w = desk().window(inference::answer_window());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->placed);
  EXPECT_EQ(w->client, moved);
}

TEST_F(ShellTest, WithoutRememberWindowsTheComputedPlaceIsUsed) {
  // The same rectangle as in the round trip, but with no remember_win_flag line: a stored place
  // alone must not be used.
  write("screen.cfg", "commrect(\"editor\",12,rct(600,50,1000,380))\n");
  start_dialogue();
  const auto* w = desk().window(inference::answer_window());
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->placed);
}

TEST_F(ShellTest, BadLinesInTheSettingsAndSemanticsAreReportedAndStartUpGoesOn) {
  // The bad line stands between two good ones, so finding both flags set shows that reading goes
  // on after it. "sem.kbo" is built the same way.
  write("screen.cfg", "remember_win_flag\nrect(\"editor\",\nindexing_flag\n");
  write("sem.kbo", "is0(\"dog\",\"animal\")\nnonsense here\nmeans(\"big\",\"large\")\n");
  ASSERT_TRUE(start_up());
  EXPECT_TRUE(extdb::is_open(DbSelector::kb));
  EXPECT_TRUE(desk().checked(10138));
  EXPECT_TRUE(desk().checked(10135));
  EXPECT_EQ(semantics().count(fact::is0) + semantics().count(fact::means), 2u);
  // Each message starts with a line feed instead of ending in one. The added "\n" keeps lines_of
  // from dropping the last report, and the leading one makes reported[0] empty, so two reports
  // give three lines.
  std::vector<std::string> reported = lines_of(ui_.messages() + "\n");
  ASSERT_EQ(reported.size(), 3u);
  // rfind with position 0 asks whether the text starts with this prefix; the wording after the
  // file name and line number is left open.
  EXPECT_EQ(reported[1].rfind("screen.cfg(2): ", 0), 0u) << reported[1];
  EXPECT_EQ(reported[2].rfind("sem.kbo(2): ", 0), 0u) << reported[2];
}

TEST_F(ShellTest, AMissingSemanticsFileEndsTheStartUpWithAnError) {
  std::filesystem::remove(path("sem.kbo"));
  // With a script set, a start-up that went on past the error would show the simplified start's
  // message, which the last check rules out.
  write("screen.cfg", "simpl_start(\"" + path("script.scp") + "\")\n");
  EXPECT_FALSE(start_up());
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "error");
  EXPECT_EQ(ui_.events()[0].text, "1002 File not found (sem.kbo)");
  EXPECT_EQ(ui_.messages(), "");  // the simplified start did not run
}

TEST_F(ShellTest, TheSimplifiedStartMovesToTheScriptsDirectory) {
  std::filesystem::create_directory(path("scripts"));
  write("scripts/run.scp", "John is a teacher.");
  write("screen.cfg", "simpl_start(\"" + path("scripts/run.scp") + "\")\n");
  // Taken before start_up, which changes the current directory to the script's.
  std::string program_dir = current_dir();
  ASSERT_TRUE(start_up());
  // path() gives no separator at the end, while current_dir() ends with one.
  std::string script_dir = path("scripts") + "/";
  // The program directory's knowledge base was opened, then the script's took its place.
  EXPECT_NE(read("inf.kbo"), "<missing>");
  // The check above goes through read(), which looks in dir_ and so still finds the program
  // directory's file after the move.
  EXPECT_EQ(get_kb_name().file, script_dir + "inf.kbo");
  EXPECT_TRUE(extdb::is_open(DbSelector::kb));
  EXPECT_EQ(current_dir(), script_dir);
  // Only the work directory follows the script; the program directory stays where it was.
  EXPECT_EQ(app_state().first(fact::work_dir)->arg(0).as_str(), script_dir);
  EXPECT_EQ(app_state().first(fact::exe_dir)->arg(0).as_str(), program_dir);
  EXPECT_TRUE(desk().checked(10134));
  EXPECT_EQ(ui_.messages(), " Use File\\Dialogue to start.");

  // File>Dialogue fills the command window with the script and presses GO.
  ASSERT_TRUE(menu_command(10098));
  EXPECT_EQ(desk().editor_text(command_window()), "John is a teacher.");
  EXPECT_EQ(ui_.messages(), " Use File\\Dialogue to start.\nAccepted.\nSet cursor in front of the sentence.");
}

TEST_F(ShellTest, TheCommandDialogOpensItsWindowsAndGivesThemBackWhenClosed) {
  ASSERT_TRUE(start_up());
  // Planted as a leftover, so that its absence further down shows that opening the dialog clears
  // it.
  dialogue_state().add(fact::block_flag, {t::s("comp")});
  // The start-up places the main window too; without this its log lines could be mixed with those
  // of the dialog.
  desk().forget_log();
  ASSERT_TRUE(menu_command(10106));  // Command>Notebook
  EXPECT_TRUE(desk().command_dialog_open());
  // Placed once, after the main window has been maximised.
  std::vector<std::string> placing;
  // Keeping every line with either prefix lets the exact comparison catch a second placement as
  // well as a wrong order.
  for (const std::string& line : desk().log())
    if (line.rfind("place_command_dialog", 0) == 0 || line.rfind("set_main_state", 0) == 0) placing.push_back(line);
  EXPECT_EQ(placing, (std::vector<std::string>{"set_main_state maximised", "place_command_dialog maximised"}));
  EXPECT_EQ(desk().main_state(), WinState::maximised);
  for (const char* m : {"&File", "&Browse", "&Report", "&Miscellaneous"}) EXPECT_FALSE(desk().menu_enabled(m)) << m;
  EXPECT_TRUE(desk().menu_enabled("&Settings"));
  ASSERT_NE(object_window(), 0);
  ASSERT_NE(inference::answer_window(), 0);
  ASSERT_NE(command_window(), 0);
  EXPECT_EQ(desk().window(object_window())->title, "Text");
  EXPECT_EQ(desk().window(inference::answer_window())->title, "Description");
  EXPECT_EQ(desk().window(command_window())->title, "Command");
  EXPECT_FALSE(dialogue_state().exists(fact::block_flag));
  EXPECT_EQ(app_state().count(fact::commdlg_flag), 1u);

  command_dialog_closed();
  EXPECT_EQ(inference::answer_window() + object_window() + command_window(), 0);
  EXPECT_TRUE(desk().windows().empty());
  for (const char* m : {"&File", "&Browse", "&Report", "&Miscellaneous"}) EXPECT_TRUE(desk().menu_enabled(m)) << m;
  EXPECT_EQ(desk().main_state(), WinState::normal);
}

TEST_F(ShellTest, AResizedWindowKeepsItsRoleAndKind) {
  start_dialogue();
  WinHandle cw = command_window();
  desk().resize(cw, Rect{1, 2, 3, 4});
  EXPECT_TRUE(editor_resized(cw));
  EXPECT_EQ(get_rect("command", "command")->rect, (Rect{1, 2, 3, 4}));
  // The record must not come back under the kind of a plain window.
  EXPECT_FALSE(get_rect("command", "normal"));
  EXPECT_FALSE(editor_resized(999));  // no remembered place: declined
}

TEST_F(ShellTest, RememberedRectanglesAreLookedUpInTableOrder) {
  // The argument orders differ: put_rect1 takes the kind before the role, get_rect the role before
  // the kind.
  put_rect1("normal", "editor", 5, Rect{1, 1, 1, 1});
  put_rect1("normal", "editor", 6, Rect{2, 2, 2, 2});
  // Windows 5 and 6 share role and kind, and the one added first is found.
  EXPECT_EQ(get_rect("editor", "normal")->window, 5);
  EXPECT_FALSE(get_rect("editor", "command"));
  EXPECT_FALSE(get_rect("editor", "other"));
  EXPECT_FALSE(put_rect1("other", "editor", 7, Rect{}));
  // get_rect1 looks up by window and takes the record out, which is why the same call at the end
  // finds nothing.
  auto taken = get_rect1(6);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->role, "editor");
  EXPECT_EQ(taken->kind, "normal");
  EXPECT_FALSE(get_rect1(6));
}

TEST_F(ShellTest, SettingsTogglesFlipTheFactAndTheMark) {
  struct Toggle {
    int id;
    const char* fact;
  };
  // 10134 is not in this list because it stores a script name instead of a bare flag; it has its
  // own test.
  for (Toggle tg : {Toggle{10135, "indexing_flag"}, Toggle{10138, "remember_win_flag"}, Toggle{10140, "srv1_flag"},
                    Toggle{10141, "interr_flag"}}) {
    SCOPED_TRACE(tg.fact);
    EXPECT_TRUE(menu_command(tg.id));
    EXPECT_TRUE(screen_cfg().exists(tg.fact));
    EXPECT_TRUE(desk().checked(tg.id));
    EXPECT_TRUE(menu_command(tg.id));
    EXPECT_FALSE(screen_cfg().exists(tg.fact));
    EXPECT_FALSE(desk().checked(tg.id));
  }
}

TEST_F(ShellTest, SimplifiedStartAsksForAScriptAndCancelChangesNothing) {
  ui_.answer("");  // cancelled
  // A cancelled question still counts as a handled command, so the result is true though nothing
  // was set.
  EXPECT_TRUE(menu_command(10134));
  EXPECT_FALSE(screen_cfg().exists(fact::simpl_start));
  EXPECT_FALSE(desk().checked(10134));
  ui_.answer("/some/where/run.scp");
  menu_command(10134);
  EXPECT_EQ(simpl_start_script(), "/some/where/run.scp");
  EXPECT_TRUE(desk().checked(10134));
  EXPECT_EQ(ui_.events().back().title, "Script file");
  // Pressed while a script is set, the command removes it.
  menu_command(10134);
  EXPECT_FALSE(simpl_start_script());
  EXPECT_FALSE(desk().checked(10134));
}

TEST_F(ShellTest, MenuDispatch) {
  ASSERT_TRUE(start_up());
  ui_.forget();
  EXPECT_FALSE(menu_command(4242));  // no such command: unhandled, silent
  EXPECT_FALSE(menu_command(10143));  // Local help has no clause
  EXPECT_EQ(ui_.messages(), "");
  EXPECT_FALSE(menu_command(10108));  // Load knowledge base: no handler installed
  EXPECT_EQ(ui_.messages(), "");
  // The list follows the installed handlers: 10108 is absent here and appears once after
  // set_menu_handler.
  std::vector<int> available = available_menu_commands();
  EXPECT_EQ(std::count(available.begin(), available.end(), 10108), 0);
  EXPECT_EQ(std::count(available.begin(), available.end(), 10098), 1);

  int loads = 0;
  // The handler's own result becomes that of menu_command, and the counter shows that one command
  // calls it once. It holds `loads` by reference, so it must not be called after this test has
  // ended.
  set_menu_handler(10108, [&] { return ++loads > 0; });
  EXPECT_TRUE(menu_command(10108));
  EXPECT_EQ(loads, 1);
  available = available_menu_commands();
  EXPECT_EQ(std::count(available.begin(), available.end(), 10108), 1);

  EXPECT_TRUE(menu_command(10142));
  EXPECT_EQ(desk().log().back(), "show_help " + current_dir() + "lumden.hlp");
  EXPECT_TRUE(menu_command(10080));
  EXPECT_TRUE(desk().main_closed());
}

TEST_F(ShellTest, TheStandAloneEditorIsAPlainWindow) {
  ASSERT_TRUE(start_up());
  ASSERT_TRUE(menu_command(10128));
  // This window is found by its kind on the desktop, as it does not become the answer window.
  WinHandle ed = desk().find(EditorKind::editor);
  ASSERT_NE(ed, 0);
  EXPECT_EQ(desk().window(ed)->title, "Editor");
  EXPECT_EQ(inference::answer_window(), 0);
  // The answer window is remembered under the role "editor" too; the kind "normal" keeps the two
  // apart.
  EXPECT_TRUE(get_rect("editor", "normal"));
}

}  // namespace
}  // namespace lumden::testing
