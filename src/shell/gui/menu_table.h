// The main window's menu bar as data: popups, items with their command ids,
// labels ("&" before the underlined letter, a tab before the accelerator
// text), separators, and the keys of the accelerator table.
#pragma once

#include <vector>

#include "shell/editor_menu.h"
#include "shell/menu.h"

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
inline constexpr int kExit = editor_id::kExit;
inline constexpr int kUndo = editor_id::kUndo;
inline constexpr int kRedo = editor_id::kRedo;
inline constexpr int kCut = editor_id::kCut;
inline constexpr int kCopy = editor_id::kCopy;
inline constexpr int kPaste = editor_id::kPaste;
inline constexpr int kDelete = editor_id::kDelete;
inline constexpr int kAbout = menu_id::kAbout;
}  // namespace cmd

}  // namespace lumden::gui
