// The desktop interface: how the core drives the program's windows.
//
// The Qt desktop (src/shell/gui) implements it; tests and the transcript
// driver use the fake of tests/support/fake_desktop.h. The core never sees a
// widget: every window is an integer handle given out by the desktop (0 is
// "no window"), so facts such as txt_flag(window), comm_flag(window) and
// commdlg_flag(window) can hold them and "screen.cfg" can store them.
//
// Rectangles are left, top, right, bottom in pixels, in the desktop's own
// coordinates; the core only stores them and hands them back. Editor caret
// positions count from 1 (position 1 stands before the first character).
// Every text crossing the interface is cp1251; the desktop converts.
//
// The other direction, what the desktop calls in the core:
//   start_up() when the main window exists, shut_down() when it is destroyed
//     (shell/startup.h);
//   menu_command(id) for every menu command, available_menu_commands() for
//     the items to enable (shell/menu.h);
//   command_go, command_exit, command_break, command_help and
//     command_dialog_closed for the Command dialog (shell/command.h);
//   trace_continue, trace_break and trace_dialog_closed for the Trace dialog
//     (inference/trace_dialog.h);
//   editor_resized(handle) and editor_destroyed(handle) for editor windows
//     (shell/windows.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumden {

// A window handle; 0 is "no window".
using WinHandle = int;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The kinds of editor window.
enum class EditorKind {
  command,      // the command window, titled "Command": the notebook the dialogue runs over
  answer,       // the answer window, titled "Description" (also the record description editor)
  record_text,  // the record-text window, titled "Text"
  editor,       // the stand-alone editor, titled "Editor"; the only kind with a close box
  plain,        // a plain text window titled "Description" (not the answer window), across the document area
};

enum class WinState { normal, maximised, minimised };

// What the editor control does by itself, on the window's text.
enum class EditAction {
  undo,
  redo,
  cut,
  copy,
  paste,
  delete_selection,
  search,        // asks what to find
  search_again,  // finds the last text again, from the caret on
  replace,       // asks what to find and what to put instead
  goto_line,     // asks a line number
  goto_position, // asks a position
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // --- Editor windows -------------------------------------------------------

  // Opens an editor window of the kind with a title and a first text, caret
  // at position 1. `place` is the client rectangle to open it at (a
  // remembered one); without it the desktop uses the kind's default place:
  // the record-text window the left half, the answer window the right half,
  // the command window the lower right corner, a plain window and the
  // stand-alone editor across the document area.
  // Gives the new window's handle, or 0 when no window could be opened.
  virtual WinHandle open_editor(EditorKind kind, const std::string& title, const std::string& text,
                                const std::optional<Rect>& place) = 0;
  // The window's whole text, lines joined by single line feeds ("" for no such window).
  virtual std::string editor_text(WinHandle w) = 0;
  // Replaces the whole text; the caret goes to the end of the new text.
  virtual void set_editor_text(WinHandle w, const std::string& text) = 0;
  // Appends the text at the end; the caret is not moved.
  virtual void append_editor_text(WinHandle w, const std::string& text) = 0;
  // The caret position, from 1 (0 for no such window).
  virtual int caret(WinHandle w) = 0;
  // Moves the caret; positions outside the text are clamped to it.
  virtual void set_caret(WinHandle w, int position) = 0;
  // Gives the window the keyboard focus.
  virtual void focus(WinHandle w) = 0;
  // Closes the window. The core has already dropped its facts; the desktop
  // need not report this close back (editor_destroyed is harmless if it does).
  virtual void close_window(WinHandle w) = 0;
  // The editor windows that are open, oldest first.
  virtual std::vector<WinHandle> open_editors() = 0;

  // An edit command on the window (its own dialog where it asks).
  virtual void edit_action(WinHandle, EditAction) {}
  // The window's font, in the form "family,points,flags" ("Tms Rmn,10,0");
  // a font the desktop does not have falls back to a near one.
  virtual void set_editor_font(WinHandle, const std::string&) {}
  // The font dialog on the window: applies the chosen font to it and gives
  // the window's font now; nullopt when cancelled (nothing changes).
  virtual std::optional<std::string> choose_editor_font(WinHandle) { return std::nullopt; }
  // Closes the window as its close box does: a window with typed text asks
  // first. False when the user keeps it open.
  virtual bool close_by_user(WinHandle w) {
    close_window(w);
    return true;
  }
  // Clears the window's modified mark (its text counts as saved).
  virtual void clear_modified(WinHandle) {}
  // Whether the user changed the window's text since it was opened, last
  // set by the program or saved.
  virtual bool editor_modified(WinHandle) { return false; }
  // The text to the clipboard.
  virtual void put_clipboard(const std::string&) {}

  // --- Any window's rectangles ----------------------------------------------

  // The outer rectangle (frame included) and the client rectangle (what the
  // frame holds) of a window: the main window, the tool bar, the help line,
  // the message window, an editor window or a dialog. nullopt for no such window.
  virtual std::optional<Rect> outer_rect(WinHandle w) = 0;
  virtual std::optional<Rect> client_rect(WinHandle w) = 0;

  // --- The main window and its bars -----------------------------------------

  virtual WinHandle main_window() = 0;
  // The tool bar and the help line; created by create_bars (0 before).
  virtual WinHandle tool_bar() = 0;
  virtual WinHandle help_line() = 0;
  // Creates the tool bar along the top and the help line along the bottom.
  virtual void create_bars() = 0;
  // Creates the message window ("Messages", 100 lines); from then on the
  // screen output (ui().message) appears in it.
  virtual void create_message_window() = 0;
  virtual WinHandle message_window() = 0;

  virtual std::string main_title() = 0;
  virtual void set_main_title(const std::string& title) = 0;
  virtual WinState main_state() = 0;
  // Maximises, restores or minimises the main window.
  virtual void set_main_state(WinState state) = 0;
  // Moves the main window (in its normal state) so that its outer rectangle
  // is the given one.
  virtual void move_main(const Rect& outer) = 0;
  // While held (on), the main window and what it holds are not redrawn:
  // for steps that take it through sizes nobody needs to see drawn. Off
  // draws it once as it is then. No box may ask the user anything while
  // it is held.
  virtual void hold_drawing(bool) {}
  // Closes the main window (File>Exit): the desktop then runs the stop
  // (shut_down) as for its close box, and the program ends.
  virtual void close_main_window() = 0;

  // --- Menus ----------------------------------------------------------------

  // Enables or disables a top-level menu of the main window by its label
  // as the menu bar spells it ("&File", "&Browse", "&Report", "&Miscellaneous").
  virtual void enable_menu(const std::string& title, bool on) = 0;
  // Sets or clears the check mark of the menu item with the command id.
  virtual void check_menu_item(int id, bool on) = 0;

  // --- Dialogs --------------------------------------------------------------

  // Opens the modeless Command dialog (GO, Exit, Break, Help); gives its
  // handle. Its buttons call command_go, command_exit, command_break and
  // command_help, and its destruction calls command_dialog_closed
  // (shell/command.h).
  virtual WinHandle open_command_dialog() = 0;
  // Puts the Command dialog at its place above the message window, from the
  // main window as it is now: the core calls it once the main window has
  // been maximised. The desktop keeps it there while the main window
  // changes its size (a window manager finishing the maximise late).
  virtual void place_command_dialog() = 0;
  // Closes the Command dialog if it is open (command_dialog_closed follows).
  virtual void close_command_dialog() = 0;
  // Opens the modeless Trace dialog (Continue, Break, Help) just above the
  // Command dialog (beside it when there is no room above), so that no
  // button of one lies over a button of the other; gives its handle. Its buttons call trace_continue and
  // trace_break, and a close by the user calls trace_dialog_closed.
  virtual WinHandle open_trace_dialog() = 0;
  // Closes the Trace dialog if it is open; the core has already dropped its fact.
  virtual void close_trace_dialog() = 0;

  // --- Waiting --------------------------------------------------------------

  // Waits until the user has done something (pressed a button, closed a
  // dialog) and handles it: the nested event loop of a step that waits for
  // the Trace dialog. Returns after at least one event has been handled.
  virtual void wait_for_events() = 0;

  // --- The graph window -------------------------------------------------------

  // Opens the graph window over the record's "graphics" object (the lines
  // the shell keeps, shell/answer.h), closing an earlier one. A desktop
  // without graphs (the fake of the tests) only notes the call.
  virtual void open_graph_window() {}

  // --- Help -----------------------------------------------------------------

  // Shows the help file in the help viewer.
  virtual void show_help(const std::string& path) = 0;
  // Shows the modal About box and returns when it has been closed.
  virtual void show_about() = 0;
};

// The desktop the program runs with: the Qt desktop, or a test's fake.
// Without one installed, a desktop that opens no windows is used.
Desktop& desktop();
void set_desktop(Desktop* d);

}  // namespace lumden
