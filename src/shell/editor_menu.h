// The editor windows' menu and keys: what win_editor_eh does with a menu
// command or a key of any editor window (the command window, the answer or
// description window, the record-text window, the stand-alone editor).
//
// The rules are tried in a fixed order and the first that matches answers:
//   the editor control's own pop-up ids 9060..9085  declined
//   Options, Close                                  handled, nothing done
//   Font                                            the font dialog; the font is kept for later editors
//   Search, Search again, Replace, Go to ...        the editor control's dialogs
//   Ctrl+F8, Ctrl+F7                                the field keys
//   Ctrl+Ins, Shift+Del, Shift+Ins                  copy, cut, paste
//   New, Open, Open As, Save, Save As, Exit, edits  the file and edit commands
//   any other menu command                          passed on to the main window's menu dispatch
//   any other key                                   declined (the editor control handles it)
// A command that stops part-way (Open As or Font cancelled) is passed on too;
// New, Open, Save As and Save without a name, cancelled, are declined.
//
// The file each window's text belongs to is the fact edit_fname(window, name)
// of app_state. Files are read and written through the path layer; Save and
// Save As write the whole text beside the file and rename it into place, so
// a failed write leaves the old file whole. A file that cannot be read or
// written gives an error box and changes neither the text nor the name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/desktop.h"

namespace lumden {

namespace editor_id {
inline constexpr int kNew = 10074;
inline constexpr int kOpen = 10075;
inline constexpr int kOpenAs = 10076;
inline constexpr int kClose = 10077;
inline constexpr int kSave = 10078;
inline constexpr int kSaveAs = 10079;
inline constexpr int kExit = 10080;
inline constexpr int kUndo = 10082;
inline constexpr int kRedo = 10083;
inline constexpr int kCut = 10084;
inline constexpr int kCopy = 10085;
inline constexpr int kPaste = 10086;
inline constexpr int kDelete = 10087;
inline constexpr int kSearch = 10088;
inline constexpr int kSearchAgain = 10089;
inline constexpr int kReplace = 10090;
inline constexpr int kGotoLine = 10091;
inline constexpr int kGotoPosition = 10092;
inline constexpr int kFont = 10094;
inline constexpr int kOptions = 10095;
inline constexpr int kHelp = 10096;
}  // namespace editor_id

// The editor menu as data, in order: pop-ups, items with their ids, texts
// ("&" before the underlined letter) and the key each shows, separators.
struct EditorMenuEntry {
  enum class Kind { item, separator, popup };
  Kind kind = Kind::item;
  int id = 0;
  std::string_view text;
  std::string_view key;  // "F3", "Alt F3", ... ("" for none)
  std::vector<EditorMenuEntry> entries;  // of a pop-up
};
// "&File", "&Edit", "&Options" and the menu bar's own item "&Help".
const std::vector<EditorMenuEntry>& editor_menu();
// Greyed in the menu of the window: Close always, Exit but in the stand-alone editor.
bool editor_item_greyed(EditorKind kind, int id);

// The keys that give editor commands (the accelerator table the editors share
// with the main window), in QKeySequence's portable form: "F3" -> 10075, ...
struct EditorAccelerator {
  std::string_view key;
  int id;
};
const std::vector<EditorAccelerator>& editor_accelerators();

enum class EditorAnswer { handled, declined };

// A menu command (or accelerator) of the window.
EditorAnswer editor_command(WinHandle window, int id);

// A key the editor's handler answers itself.
enum class EditorKey { f7, f8, insert, del, other };
struct KeyModifiers {
  bool ctrl = false, shift = false, alt = false;
};
EditorAnswer editor_key(WinHandle window, EditorKey key, KeyModifiers mods);

// The window's remembered file ("" for none) and its mask: "*.scp" for the
// command window, "*.txt" for every other.
std::string edit_fname(WinHandle window);
std::string det_mask(WinHandle window);

// The field name of the label "#name:" the caret stands in (from its "#" up
// to and including its ":"), lower-cased; nullopt outside a label.
std::optional<std::string> read_field_name(WinHandle window);
// The same on a text and a caret position (from 1: the character after the caret).
std::optional<std::string> read_field_name1(std::string_view text, int caret);

}  // namespace lumden
