// Screen settings and remembered windows, kept across runs in "screen.cfg":
// the five Settings toggles and the remembered rectangles of windows.
//
//   commrect(role, window, rct)   a rectangle of the kind "command"
//   rect(role, window, rct)       a rectangle of the kind "normal"
//   remember_win_flag             Settings>Remember windows (10138)
//   srv1_flag                     Settings>Enable file I/O (10140)
//   simpl_start(script)           Settings>Simplified start (10134), with its script
//   indexing_flag                 Settings>Indexing (10135)
//   interr_flag                   Settings>Interrupts (10141)
//   remote_ctl_flag               Settings>Allow remote control (10145)
//   talk_idle_timeout(seconds)    the talk drops a peer silent this long
//                                 (no menu item; 0: never; absent: 300)
//
// Roles: "screen", "task", "toolbar", "help" (the main window and its bars,
// live only while the program runs), "editor", "object", "graphics",
// "command", "add".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/desktop.h"

namespace lumden {

// Menu item ids of the Settings toggles.
namespace menu_id {
inline constexpr int kSimplifiedStart = 10134;
inline constexpr int kIndexing = 10135;
inline constexpr int kRememberWindows = 10138;
inline constexpr int kEnableFileIo = 10140;
inline constexpr int kInterrupts = 10141;
}  // namespace menu_id

// The program directory followed by the name; the bare name while no
// program directory is recorded.
std::string program_file(std::string_view name);

// Adds the facts of add_exe_path("screen.cfg") (the current directory's file
// while no program directory is recorded). A missing file adds nothing; a bad
// line is reported in the message window and the rest of the file loads.
void read_screen_cfg();
// Writes the whole table to add_exe_path("screen.cfg"), replacing the file.
void save_screen_cfg();

// Rectangle kinds: "normal" (rect facts) and "command" (commrect facts).
struct RememberedRect {
  WinHandle window = 0;
  Rect rect;
};
// The first remembered rectangle of the role in the kind's family.
std::optional<RememberedRect> get_rect(std::string_view role, std::string_view kind);
// Takes out the first rect fact of the window (kind "normal"), else its first
// commrect fact (kind "command"); gives its role and kind.
struct RectRecord {
  std::string role;
  std::string kind;
};
std::optional<RectRecord> get_rect1(WinHandle window);
// Adds rect/commrect(role, window, rectangle) at the end; false for another kind.
bool put_rect1(std::string_view kind, std::string_view role, WinHandle window, const Rect& rect);
// Replaces every rect fact of the role by one for this window.
void replace_rect(std::string_view role, WinHandle window, const Rect& rect);

// The switches.
bool remember_win_on();
bool file_io_on();
bool indexing_on();
bool chk_interr_flag();
std::optional<std::string> simpl_start_script();

// Check marks from the loaded settings, each set only when its fact is present.
void check_remwin();
void check_simplstart();
void check_indexing();
void check_fileio();
void check_interr();

// The menu toggles: flip the fact and the check mark.
void toggle_remember_windows();
void toggle_indexing();
void toggle_file_io();
void toggle_interrupts();
// Simplified start: clears a set script, or asks for one ("Script file");
// a cancelled choice changes nothing.
void toggle_simplified_start();

// The simplified start at start-up: with a script set, the script's
// directory's "inf.kbo" replaces the program directory's, the script's
// directory becomes the current and the work directory, and " Use
// File\Dialogue to start." is written. Nothing without a script.
void chk_simplstart();

// A proof that is running (waiting in the trace, say) reads the knowledge
// base in use, which is then not closed, switched or erased under it: true
// after an error box that says so.
bool kb_in_use();
// Closes the open knowledge base, drops a memory copy, and opens the given
// file held in its file (load_kb(1, file)); nothing while a proof runs.
void switch_kb(const std::string& file);

// The wait cursor around long work.
void set_wait_cursor();
void reset_cursor();

}  // namespace lumden
