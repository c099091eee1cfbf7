/*
 * Answers menu commands and keys for one editor window at a time: editor_command and editor_key
 * choose an action, which works on the window's text through desktop() and reports handled or
 * declined. What must last between commands is kept as facts in app_state(), chiefly the file name
 * tied to each window. The opening functions read a file before they touch that name or the text,
 * and the saving ones record success only after write_whole returns true. The two field keys start
 * from the label around the caret, which read_field_name1 finds by plain text search.
 */
#include "shell/editor_menu.h"

#include <unistd.h>

#include <filesystem>

#include "records/db_files.h"
#include "records/key_list.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/ui_port.h"
#include "shell/links.h"
#include "shell/loop_points.h"
#include "shell/menu.h"
#include "shell/windows.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

using Entry = EditorMenuEntry;
using Kind = EditorMenuEntry::Kind;
namespace id = editor_id;

Entry item(int i, std::string_view text, std::string_view key = "") { return {Kind::item, i, text, key, {}}; }
Entry separator() { return {Kind::separator, 0, "", "", {}}; }
Entry popup(std::string_view text, std::vector<Entry> entries) { return {Kind::popup, 0, text, "", std::move(entries)}; }

constexpr EditorAnswer kHandled = EditorAnswer::handled;
constexpr EditorAnswer kDeclined = EditorAnswer::declined;

// The main window's menu dispatch gets the command; the editor has taken it.
EditorAnswer pass_on(int command) {
  menu_command(command);
  return kHandled;
}

// Each mask fills both members of its filter, so the list shows the mask itself: "*.txt" gives
// {"*.txt", "*.txt"}.
std::vector<FileFilter> filters(std::initializer_list<const char*> masks) {
  std::vector<FileFilter> out;
  for (const char* m : masks) out.push_back({m, m});
  return out;
}

// Retracts whatever name this window had before adding the new one, so that a window has one
// edit_fname fact at most. edit_fname() takes the first match and could return an old name if two
// were left.
void set_file_name(WinHandle w, const std::string& name) {
  app_state().retract_all(t::f(fact::edit_fname, {t::i(w), t::any()}));
  app_state().add(fact::edit_fname, {t::i(w), t::s(name)});
}

// The error_code form does not throw: a name that is missing or cannot be examined counts as no
// directory.
bool is_directory(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_directory(os_path(name), ec);
}

// The whole file, or nullopt after an error box.
std::optional<std::string> read_whole(const std::string& name) {
  std::string text;
  // A directory is turned away before read_file is tried, and gets the same box as an unreadable
  // file.
  if (!is_directory(name) && read_file(name, text)) return text;
  ui().error("Editor", "The file " + name + " can not be read.");
  return std::nullopt;
}

// Writes the whole text beside the file and renames it into place, keeping
// the old file's permissions; a file the user may not write is left alone.
// A link is followed, so the file it names gets the text and the link stays.
bool write_whole(const std::string& name, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string real = name;
  // The rename at the end would replace the link itself, so the work goes on under the resolved
  // name. If resolving fails, the given name is kept.
  if (fs::is_symlink(os_path(name), ec)) {
    fs::path resolved = fs::weakly_canonical(os_path(name), ec);
    if (!ec) real = from_os_path(resolved.string());
  }
  const fs::path target = os_path(real);
  // For a file that does not exist yet, read_only comes out false and no permissions are copied
  // below.
  const bool exists = fs::exists(target, ec);
  // A file marked read-only stays so, also for a user the system would let write it.
  const bool read_only = exists && ((fs::status(target, ec).permissions() & fs::perms::owner_write) ==
                                        fs::perms::none ||
                                    ::access(target.c_str(), W_OK) != 0);
  bool ok = !is_directory(real) && !read_only;
  if (ok) {
    // The temporary file stands in the target's own folder, so the rename stays within one file
    // system. "notes.txt" is written as "notes.txt.lumden~" first.
    const std::string temp = real + ".lumden~";
    ok = write_file(temp, text);
    // The permissions are set before the rename, while the old file is still there to read them
    // from.
    if (ok && exists) fs::permissions(os_path(temp), fs::status(target, ec).permissions(), ec);
    ok = ok && rename_file(temp, real);
    // After a failed write or rename the temporary file goes away, and the target has not been
    // touched.
    if (!ok) delete_file(temp);
  }
  if (!ok) ui().error("Editor", "The file " + name + " can not be written.");
  return ok;
}

// Clears the text and puts the new one in, the caret after it.
void show_text(WinHandle w, const std::string& text) { desktop().set_editor_text(w, text); }

// The conversion choice and the conversion, under the wait cursor.
std::string converted(const std::string& text) {
  // The choice is asked for before the wait cursor goes on, as that dialog waits for the user and
  // not for the program.
  const std::string choice = shell::str_conv_dlg();
  ui().set_wait_cursor(true);
  std::string out = shell::str_conv(choice, text);
  ui().set_wait_cursor(false);
  return out;
}

// The mask goes in as the dialogs' start: a name or mask there, without a
// folder, is what the dialog's file-name field first holds, in the current
// directory.
EditorAnswer file_new(WinHandle w) {
  std::string name = ui().open_file_name("New text", filters({"*.txt", "*.doc", "*.*"}), det_mask(w));
  if (name.empty()) return kDeclined;
  // The chosen file is neither read nor created here. The window only takes its name and an empty
  // text; a later save does the writing.
  set_file_name(w, name);
  show_text(w, "");
  return kHandled;
}

EditorAnswer file_open(WinHandle w) {
  std::string name = ui().open_file_name(
      "New text", filters({"*.txt", "*.doc", "*.log", "*.cfg", "*.thr", "*.scp", "*.*"}), det_mask(w));
  if (name.empty()) return kDeclined;
  auto text = read_whole(name);
  // Still handled, since read_whole has already shown its box; declined is kept for a cancelled
  // dialog.
  if (!text) return kHandled;
  set_file_name(w, name);
  show_text(w, *text);
  return kHandled;
}

EditorAnswer file_open_as(WinHandle w) {
  std::string name = ui().open_file_name("New text", filters({"*.txt", "*.doc", "*.log"}), det_mask(w));
  if (name.empty()) return pass_on(id::kOpenAs);
  auto text = read_whole(name);
  if (!text) return kHandled;
  // Converts only after the read succeeded, so an unreadable file never brings up the conversion
  // choice. The name and the text change last, together.
  std::string shown = converted(*text);
  set_file_name(w, name);
  show_text(w, shown);
  return kHandled;
}

EditorAnswer file_save_as(WinHandle w) {
  std::string name = ui().save_file_name("Save As", filters({"*.txt"}), "*.txt");
  if (name.empty()) return kDeclined;
  // The conversion applies to what goes into the file; the text in the window stays as it was.
  std::string text = converted(desktop().editor_text(w));
  // After a failed write the window keeps its former name and its modified mark, so the text still
  // counts as unsaved.
  if (write_whole(name, text)) {
    set_file_name(w, name);
    desktop().clear_modified(w);
  }
  return kHandled;
}

EditorAnswer file_save(WinHandle w) {
  std::string name = edit_fname(w);
  // A window without a name takes the whole Save As path, with its conversion choice and its
  // declined answer on cancel.
  if (name.empty()) return file_save_as(w);
  if (write_whole(name, desktop().editor_text(w))) desktop().clear_modified(w);
  return kHandled;
}

EditorAnswer font(WinHandle w) {
  auto chosen = desktop().choose_editor_font(w);
  if (!chosen) return pass_on(id::kFont);
  records::remember_edit_font(*chosen);
  return kHandled;
}

EditorAnswer exit_window(WinHandle w) {
  // editor_destroyed runs only when close_by_user returns true. The command counts as handled in
  // both cases, so it is not offered to the main window.
  if (desktop().close_by_user(w)) editor_destroyed(w);
  return kHandled;
}

EditorAnswer act(WinHandle w, EditAction a) {
  desktop().edit_action(w, a);
  return kHandled;
}

EditorAnswer field_key_list(WinHandle w) {
  auto name = read_field_name(w);
  if (!name) return kDeclined;
  // curr_field is set before the dialog opens, and the value is looked up only after
  // dlg_dbmenu_Create has returned. Without a value fact for the field the key is declined and the
  // clipboard is left alone.
  app_state().replace_all(t::f(fact::curr_field, {t::s(*name)}));
  records::dlg_dbmenu_Create();
  auto value = rec_form().first(t::f(fact::value, {t::s(*name), t::any()}));
  if (!value) return kDeclined;
  desktop().put_clipboard(value->arg(1).as_str());
  return kHandled;
}

EditorAnswer field_link(WinHandle w) {
  auto name = read_field_name(w);
  if (!name) return kDeclined;
  app_state().replace_all(t::f(fact::curr_field, {t::s(*name)}));
  show_link(*name);
  return kHandled;
}

// These two want the one modifier and no other: Ctrl+Shift+Ins is neither a copy nor a paste.
bool only_ctrl(KeyModifiers m) { return m.ctrl && !m.shift && !m.alt; }
bool only_shift(KeyModifiers m) { return m.shift && !m.ctrl && !m.alt; }

}  // namespace

// Built on the first call and kept for the program's life, so the reference stays valid; the
// string_views point at literals. The key texts are for display only. The working keys are in
// editor_accelerators(), spelled "Alt+F3" and not "Alt F3", so a changed key has to be changed in
// both.
const std::vector<EditorMenuEntry>& editor_menu() {
  static const std::vector<Entry> menu = {
      popup("&File",
            {item(id::kNew, "&New"), item(id::kOpen, "&Open", "F3"), item(id::kOpenAs, "O&pen As", "Alt F3"),
             item(id::kClose, "&Close"), item(id::kSave, "&Save", "F2"), item(id::kSaveAs, "Save &As", "Alt F2"),
             separator(), item(id::kExit, "E&xit")}),
      popup("&Edit",
            {item(id::kUndo, "&Undo"), item(id::kRedo, "&Redo"), separator(), item(id::kCut, "&Cut", "Shift Del"),
             item(id::kCopy, "&Copy", "Ctrl Ins"), item(id::kPaste, "&Paste", "Shift Ins"),
             item(id::kDelete, "&Delete", "Alt Del"), separator(), item(id::kSearch, "&Search", "Ctrl F3"),
             item(id::kSearchAgain, "Search &again", "Shift F3"), item(id::kReplace, "R&eplace", "F4"), separator(),
             item(id::kGotoLine, "Go to &line"), item(id::kGotoPosition, "Go to &position")}),
      popup("&Options", {item(id::kFont, "&Font"), item(id::kOptions, "&Options")}),
      item(id::kHelp, "&Help"),
  };
  return menu;
}

bool editor_item_greyed(EditorKind kind, int i) {
  return i == id::kClose || (i == id::kExit && kind != EditorKind::editor);
}

const std::vector<EditorAccelerator>& editor_accelerators() {
  static const std::vector<EditorAccelerator> keys = {
      {"F3", id::kOpen},        {"Alt+F3", id::kOpenAs},   {"F2", id::kSave},          {"Alt+F2", id::kSaveAs},
      {"Shift+Del", id::kCut},  {"Ctrl+Ins", id::kCopy},   {"Shift+Ins", id::kPaste},  {"Alt+Del", id::kDelete},
      {"Ctrl+F3", id::kSearch}, {"Shift+F3", id::kSearchAgain}, {"F4", id::kReplace},
  };
  return keys;
}

EditorAnswer editor_command(WinHandle w, int command) {
  // Has to come before the switch, whose default would pass these ids on to the main window: 9070
  // is declined here.
  if (command >= 9060 && command <= 9085) return kDeclined;
  switch (command) {
    // Options and Close have cases of their own so that they do not fall to the default and reach
    // the main window.
    case id::kOptions: return kHandled;
    case id::kFont: return font(w);
    case id::kSearchAgain: return act(w, EditAction::search_again);
    case id::kReplace: return act(w, EditAction::replace);
    case id::kGotoPosition: return act(w, EditAction::goto_position);
    case id::kGotoLine: return act(w, EditAction::goto_line);
    case id::kSearch: return act(w, EditAction::search);
    case id::kNew: return file_new(w);
    case id::kOpen: return file_open(w);
    case id::kOpenAs: return file_open_as(w);
    case id::kSave: return file_save(w);
    case id::kSaveAs: return file_save_as(w);
    case id::kClose: return kHandled;
    case id::kExit: return exit_window(w);
    case id::kPaste: return act(w, EditAction::paste);
    case id::kDelete: return act(w, EditAction::delete_selection);
    case id::kCut: return act(w, EditAction::cut);
    case id::kCopy: return act(w, EditAction::copy);
    case id::kRedo: return act(w, EditAction::redo);
    case id::kUndo: return act(w, EditAction::undo);
    // Help (10096) has no case and ends here, so the main window's dispatch answers it.
    default: return pass_on(command);
  }
}

EditorAnswer editor_key(WinHandle w, EditorKey key, KeyModifiers mods) {
  if (only_ctrl(mods) && key == EditorKey::f8) return field_key_list(w);
  if (only_ctrl(mods) && key == EditorKey::f7) return field_link(w);
  if (only_ctrl(mods) && key == EditorKey::insert) return act(w, EditAction::copy);
  if (only_shift(mods) && key == EditorKey::del) return act(w, EditAction::cut);
  if (only_shift(mods) && key == EditorKey::insert) return act(w, EditAction::paste);
  return kDeclined;
}

std::string edit_fname(WinHandle w) {
  auto f = app_state().first(t::f(fact::edit_fname, {t::i(w), t::any()}));
  return f ? f->arg(1).as_str() : std::string();
}

std::string det_mask(WinHandle w) {
  return app_state().exists(t::f(fact::edwin_type, {t::i(w), t::s("command")})) ? "*.scp" : "*.txt";
}

// Positions count from 1, so position p is text[p - 1]. In "ab#Name:" with the caret at 5, the
// search goes back to the "#" at 3 and forward to the ":" at 8, and the four characters between
// them are the name. A caret on the "#" or on the ":" still counts as inside.
std::optional<std::string> read_field_name1(std::string_view text, int caret) {
  const int n = static_cast<int>(text.size());
  if (n == 0 || caret < 1) return std::nullopt;
  // A caret behind the last character looks at the label before it.
  int start = std::min(caret, n);
  while (start >= 1 && text[static_cast<std::size_t>(start - 1)] != '#') --start;
  // start reaches 0 when no "#" stands at or before the caret.
  if (start < 1) return std::nullopt;
  int end = start;
  while (end <= n && text[static_cast<std::size_t>(end - 1)] != ':') ++end;
  // Rejects a "#" with no ":" after it, and a label that ends before the caret: in "#a:b" with the
  // caret at 4, end is 3.
  if (end > n || end < caret) return std::nullopt;
  // start, counted from 1, is also the index from 0 of the character after the "#". The length end
  // - start - 1 leaves out both marks; for "#:" it is 0, so the name is empty rather than nullopt.
  return strings::upper_lower_r_lower(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start - 1)));
}

std::optional<std::string> read_field_name(WinHandle w) {
  return read_field_name1(desktop().editor_text(w), desktop().caret(w));
}

}  // namespace lumden
