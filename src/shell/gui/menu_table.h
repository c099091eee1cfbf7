// The main window's menu bar as data: popups, items with their command ids,
// labels ("&" before the underlined letter, a tab before the accelerator
// text), separators, and the keys of the accelerator table.
#pragma once

#include <vector>

namespace lumden::gui {

struct MenuEntry {
  enum class Kind { item, separator, popup };
  Kind kind = Kind::item;
  int id = 0;                // command id of an item
  const char* label = "";    // item or popup label, byte for byte
  bool checkable = false;    // a Settings toggle
  std::vector<MenuEntry> entries;  // a popup's entries
};

// The top-level popups in order.
const std::vector<MenuEntry>& main_menu();

struct Accelerator {
  const char* key;  // in QKeySequence's portable form
  int id;
};
// The main window's keys: F7, F8, Ctrl+F1, F1, and the editor keys F3 and
// Alt+F2 that carry main-menu ids.
const std::vector<Accelerator>& main_accelerators();

// Command ids the desktop itself knows.
namespace cmd {
inline constexpr int kDialogue = 10098;
inline constexpr int kNewDatabase = 10074;
inline constexpr int kOpenDatabase = 10075;
inline constexpr int kSave = 10078;
inline constexpr int kSaveDatabaseAs = 10079;
inline constexpr int kExit = 10080;
inline constexpr int kUndo = 10082;
inline constexpr int kRedo = 10083;
inline constexpr int kCut = 10084;
inline constexpr int kCopy = 10085;
inline constexpr int kPaste = 10086;
inline constexpr int kDelete = 10087;
inline constexpr int kNotebook = 10106;
inline constexpr int kEditor = 10128;
inline constexpr int kSimplifiedStart = 10134;
inline constexpr int kIndexing = 10135;
inline constexpr int kRememberWindows = 10138;
inline constexpr int kEnableFileIo = 10140;
inline constexpr int kInterrupts = 10141;
inline constexpr int kHelpContents = 10142;
inline constexpr int kHelpLocal = 10143;
inline constexpr int kAbout = 10144;
}  // namespace cmd

}  // namespace lumden::gui
