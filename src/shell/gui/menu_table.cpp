/*
 * Supplies the menu bar and its keys as constant tables, which the main window turns into actions.
 * Small helpers make the entries, build() nests them into popups, and the two accessors hand out
 * tables made on first use. An id ties an item to its command and to its key.
 */
#include "shell/gui/menu_table.h"

namespace lumden::gui {

namespace {

using K = MenuEntry::Kind;

// The values follow the field order of MenuEntry: kind, id, label, checkable, entries. Labels are
// stored as bare pointers, so they must outlive the table, as string literals do.
MenuEntry item(int id, const char* label) { return {K::item, id, label, false, {}}; }
MenuEntry toggle(int id, const char* label) { return {K::item, id, label, true, {}}; }
MenuEntry sep() { return {K::separator, 0, "", false, {}}; }
MenuEntry popup(const char* label, std::vector<MenuEntry> entries) {
  return {K::popup, 0, label, false, std::move(entries)};
}

// Item ids must be unique, because the main window maps an id to one action. The inner
// "&Miscellaneous " does not clash with the top-level popup of that name, since only top-level
// labels are used for lookup.
std::vector<MenuEntry> build() {
  return {
      popup("&File",
            {item(10098, "&Dialogue"), item(10074, "&New database\tF7"), item(10075, "&Open database\tF8"),
             item(10079, "Save database &as..."), item(10099, "Change &work directory"), item(10100, "Connect"),
             item(10101, "Disconnect"), sep(), item(10080, "E&xit")}),
      popup("&Browse",
            {item(10103, "&Add record"), item(10104, "&Search/Edit record"),
             popup("&Command", {item(10106, "&Notebook"), sep(), item(10107, "&Erase knowledge base"),
                                item(10108, "&Load knowledge base"), item(10109, "&Save knowledge base"), sep(),
                                item(10110, "&Load semantics"), item(10111, "&Save semantics"),
                                popup("&Miscellaneous ", {item(10113, "&Show word forms"),
                                                          item(10114, "&Show directories"), sep(),
                                                          item(10115, "&Load dictionary"),
                                                          item(10116, "&Save dictionary")})})}),
      popup("&Report",
            {item(10118, "Choose thesaurus of property names"),
             popup("Generate report", {item(10120, "&Export ASCII"), item(10121, "&With text"),
                                       item(10122, "With&out text"), item(10123, "&Table format"),
                                       item(10124, "&Bibliographic references")}),
             item(10125, "Import"), item(10126, "Export")}),
      popup("&Miscellaneous",
            {item(10128, "Editor"), item(10129, "Mark selected records"), item(10130, "Mark all records"),
             item(10131, "Unmark all records"), item(10132, "Generate database dictionaries")}),
      popup("&Settings",
            {toggle(10134, "&Simplified start"), toggle(10135, "Inde&xing"), item(10136, "&Import"),
             item(10137, "Re&port"), toggle(10138, "&Remember windows"), item(10139, "&List separator"),
             toggle(10140, "&Enable file I/O"), toggle(10141, "I&nterrupts"),
             toggle(10145, "Allow re&mote control")}),
      popup("&Help", {item(10142, "&Contents\tCtrl-F1"), item(10143, "&Local\tF1"), sep(), item(10144, "&About")}),
  };
}

}  // namespace

// Built once and kept until the program ends, so callers may hold the reference.
const std::vector<MenuEntry>& main_menu() {
  static const std::vector<MenuEntry> menu = build();
  return menu;
}

// Order matters where an id comes twice: F8 stands before F3, so the Open item gets F8, the key
// its label shows. Alt+F2 belongs to an item whose label names no key, so it stays a separate
// window key.
const std::vector<Accelerator>& main_accelerators() {
  static const std::vector<Accelerator> keys = {
      {"F7", 10074}, {"F8", 10075}, {"Ctrl+F1", 10142}, {"F1", 10143}, {"F3", 10075}, {"Alt+F2", 10079},
  };
  return keys;
}

}  // namespace lumden::gui
