// The editor windows as the core sees them: which window of a kind is open
// (the answer window txt_flag, the record-text window obj_flag, the command
// window comm_flag), where a window opens (a remembered rectangle, or the
// desktop's computed place), and the remembered rectangle that follows a
// window's resizing. The desktop draws the windows (runtime/desktop.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/desktop.h"

namespace lumden {

// The first obj_flag / comm_flag window; 0 when none. The answer window,
// txt_flag's, is the answer output's (inference/answer_output.h).
WinHandle object_window();
WinHandle command_window();

// Opens an editor titled "Description". In description mode (edwin_flag
// "rec") it is the answer window: it opens at the remembered "editor" place
// when Remember windows is on, shows the record's description when there is
// one, and replaces txt_flag. Otherwise a plain text window with the text.
WinHandle win_editor_Create(const std::string& text);
// The record-text window "Text" with the record's text; replaces obj_flag.
WinHandle win_objeditor_Create();
// The command window "Command" with the simplified-start script's text (or
// empty); replaces comm_flag, commrect("command", ...) and edwin_type.
WinHandle win_command_Create();
// The stand-alone editor "Editor" with the text.
WinHandle win_sepeditor_Create(const std::string& text);

// Records the window's place for its role ("editor", "object", "graphics"):
// a commrect fact while the main window is maximised, a rect fact otherwise.
bool put_rect(std::string_view role, WinHandle window, const Rect& rect);

// The desktop calls these for an editor window's size change (false: the
// window has no remembered rectangle and declines) and destruction.
bool editor_resized(WinHandle window);
void editor_destroyed(WinHandle window);

// Close the answer, record-text and command windows if open.
void destroy_txt();
void destroy_obj();
void destroy_comm();

// The command window's first text: the simplified-start script's text read
// from the work directory (which becomes the current directory), else "".
std::string take_init_txt();

}  // namespace lumden
