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

// Command ids the desktop acts on itself: the edit commands of the tool bar
// go to the active editor window; Exit and About are the main window's own.
namespace cmd {
inline constexpr int kExit = 10080;
inline constexpr int kUndo = 10082;
inline constexpr int kRedo = 10083;
inline constexpr int kCut = 10084;
inline constexpr int kCopy = 10085;
inline constexpr int kPaste = 10086;
inline constexpr int kDelete = 10087;
inline constexpr int kAbout = 10144;
}  // namespace cmd

}  // namespace lumden::gui
