/*
 * Opens, tracks and closes the editor windows. The creators ask the desktop for a window and, once
 * they hold a non-zero handle, strip old file facts, set the font, store the handle in a flag fact
 * where the window has a role, and record its rectangle. Flag facts live in app_state() and
 * rectangles in screen_cfg(), so a window's place outlasts its handle. Later resizes update the
 * recorded rectangle, and closing removes the handle's facts.
 */
#include "shell/windows.h"

#include "inference/answer_output.h"
#include "records/db_files.h"
#include "records/export.h"
#include "records/form.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "shell/runerr.h"
#include "shell/settings.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// The handle is the fact's first argument; 0 stands for no window, so callers can test the result
// directly.
WinHandle first_window(const FactKind& kind) {
  auto f = app_state().first(kind);
  return f ? f->arg(0).as_int() : 0;
}

bool description_mode() { return app_state().exists(t::f(fact::edwin_flag, {t::s("rec")})); }
bool main_maximised() { return desktop().main_state() == WinState::maximised; }

// Where an editor of the role opens: its remembered rectangle when Remember
// windows is on (a commrect while the main window is maximised, a rect
// otherwise); nullopt for the desktop's computed place.
std::optional<Rect> remembered_place(std::string_view role) {
  if (!remember_win_on()) return std::nullopt;
  // The key must be chosen as in put_rect, or a place stored in one state of the main window would
  // not be found again.
  auto r = get_rect(role, main_maximised() ? "command" : "normal");
  if (!r) return std::nullopt;
  return r->rect;
}

void forget_file_name(WinHandle w) { app_state().retract_all(t::f(fact::edit_fname, {t::i(w), t::any()})); }

// Every new editor window starts without a file and in the editor font of
// the last Font command; a font store that cannot be read gives the default
// font rather than no window.
void created(WinHandle w) {
  forget_file_name(w);
  std::string font = records::kDefaultEditFont;
  try {
    font = records::recall_edit_font();
  } catch (const RunError&) {
  }
  desktop().set_editor_font(w, font);
}

// Asks the desktop for the rectangle after opening, because the desktop may have computed the
// place itself. Without a rectangle nothing is recorded.
void record_place(std::string_view role, WinHandle w) {
  if (auto r = desktop().client_rect(w)) put_rect(role, w, *r);
}

// Opens an editor titled "Description" or "Editor" (edwin1, edwin2).
WinHandle open_description(EditorKind plain_kind, const std::string& title, const std::string& text) {
  // Read once, so that the window kind, the text shown and the txt_flag fact below agree with each
  // other.
  bool rec = description_mode();
  WinHandle w = 0;
  if (rec) {
    EditorKind kind = plain_kind == EditorKind::plain ? EditorKind::answer : plain_kind;
    w = desktop().open_editor(kind, title, records::get_descr(), remembered_place("editor"));
  } else {
    w = desktop().open_editor(plain_kind, title, text, std::nullopt);
  }
  // A failed open returns before any fact changes, so the flag of an earlier window stays as it
  // was.
  if (!w) return 0;
  created(w);
  record_place("editor", w);
  if (rec) app_state().replace_all(t::f(fact::txt_flag, {t::i(w)}));
  return w;
}

// The facts go first, while the handle still names a window. If the desktop then reports the
// destruction too, editor_destroyed finds nothing left to retract.
void close(WinHandle w) {
  editor_destroyed(w);
  desktop().close_window(w);
}

}  // namespace

WinHandle object_window() { return first_window(fact::obj_flag); }
WinHandle command_window() { return first_window(fact::comm_flag); }

WinHandle win_editor_Create(const std::string& text) {
  return open_description(EditorKind::plain, "Description", text);
}

WinHandle win_sepeditor_Create(const std::string& text) {
  return open_description(EditorKind::editor, "Editor", text);
}

WinHandle win_objeditor_Create() {
  WinHandle w = desktop().open_editor(EditorKind::record_text, "Text", records::get_txt(), remembered_place("object"));
  if (!w) return 0;
  created(w);
  app_state().replace_all(t::f(fact::obj_flag, {t::i(w)}));
  record_place("object", w);
  return w;
}

WinHandle win_command_Create() {
  // take_init_txt runs before the window exists, so its change of current directory and its error
  // message happen even if the open fails.
  WinHandle w = desktop().open_editor(EditorKind::command, "Command", take_init_txt(), std::nullopt);
  if (!w) return 0;
  created(w);
  app_state().replace_all(t::f(fact::comm_flag, {t::i(w)}));
  screen_cfg().retract_all(t::f(fact::commrect, {t::s("command"), t::any(), t::any()}));
  // Calls put_rect1 directly because put_rect refuses the "command" role.
  if (auto r = desktop().client_rect(w)) put_rect1("command", "command", w, *r);
  // Matches by type, not handle, to clear the entry of an earlier command window; it must precede
  // the add, or it would remove the new one.
  app_state().retract_all(t::f(fact::edwin_type, {t::any(), t::s("command")}));
  app_state().add(fact::edwin_type, {t::i(w), t::s("command")});
  return w;
}

bool put_rect(std::string_view role, WinHandle window, const Rect& rect) {
  if (role != "editor" && role != "object" && role != "graphics") return false;
  const FactKind& fam = main_maximised() ? fact::commrect : fact::rect;
  // Clears the role's place for the current main window state alone; the place for the other state
  // is kept.
  screen_cfg().retract_all(t::f(fam, {t::s(role), t::any(), t::any()}));
  return put_rect1(main_maximised() ? "command" : "normal", role, window, rect);
}

// Uses the kind and role stored with the window, not the main window's present state: a window
// recorded as "normal" keeps updating that place after the main window is maximised.
bool editor_resized(WinHandle window) {
  auto record = get_rect1(window);
  if (!record) return false;
  auto r = desktop().client_rect(window);
  if (!r) return false;
  return put_rect1(record->kind, record->role, window, *r);
}

// Every pattern names the handle, so facts of other windows survive, and a window without facts is
// no error.
void editor_destroyed(WinHandle window) {
  FactDb& app = app_state();
  for (const FactKind& kind : {fact::txt_flag, fact::obj_flag, fact::comm_flag})
    app.retract_all(t::f(kind, {t::i(window)}));
  forget_file_name(window);
  app.retract_all(t::f(fact::edwin_type, {t::i(window), t::any()}));
}

void destroy_txt() {
  if (WinHandle w = inference::answer_window()) close(w);
}

void destroy_obj() {
  if (WinHandle w = object_window()) close(w);
}

void destroy_comm() {
  if (WinHandle w = command_window()) close(w);
}

std::string take_init_txt() {
  auto script = simpl_start_script();
  auto work = app_state().first(fact::work_dir);
  if (!script || !work) return {};
  // Must come before the read, which passes a bare file name. The directory stays changed even
  // when the read fails.
  set_current_dir(work->arg(0).as_str());
  std::string text;
  if (!read_file(file_name(native_path(*script)), text)) {
    // The window still opens, empty; the user learns why.
    out("\n" + get_errmsg(err::kScriptRead));
    return {};
  }
  return text;
}

}  // namespace lumden
