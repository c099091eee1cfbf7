#include "shell/record_dialogs.h"

#include <array>

#include "inference/answer_output.h"
#include "records/browse.h"
#include "records/convert.h"
#include "records/db_files.h"
#include "records/key_list.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "records/walk.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/installed.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

Installed<RecordDialogViews> installed_views("views of the record dialogs");

std::array<std::unique_ptr<RecordDialogView>, 3>& views() {
  static auto* v = new std::array<std::unique_ptr<RecordDialogView>, 3>;
  return *v;
}

std::unique_ptr<RecordDialogView>& slot(RecordDialogKind kind) { return views()[static_cast<int>(kind)]; }

// The record-text window the form's object was last shown in; the graph
// window is not read back (its data is the form's object already).
WinHandle& text_object_window() {
  static WinHandle w = 0;
  return w;
}

// The type field is the current field, whose key list the Dictionary
// button opens.
void type_is_current_field() { app_state().replace_all(t::f(fact::curr_field, {t::s("type")})); }
void no_current_field() { app_state().clear(fact::curr_field); }

// The strip along the bottom of the main window's area that every record
// dialog takes: 2 % to 98 % across, 77 % to 95 % down, of the remembered
// "screen" rectangle. Without one the dialog stays where it opened.
void place(RecordDialogView& view) {
  auto screen = get_rect("screen", "normal");
  if (!screen) return;
  const Rect& r = screen->rect;
  view.place({round_half_away(0.02 * r.right), round_half_away(0.77 * r.bottom), round_half_away(0.98 * r.right),
              round_half_away(0.95 * r.bottom)});
}

// A new view of the kind. One record session at a time: the dialogs hand
// the session on to each other only after the one that hands it on has
// left its place.
RecordDialogView* open_view(RecordDialogKind kind, const std::string& type, bool mark) {
  if (any_record_dialog_open()) return nullptr;
  slot(kind) = installed_views.get().make(kind, type, mark);
  if (!slot(kind)) return nullptr;
  place(*slot(kind));
  return slot(kind).get();
}

// The object window's text back into the form's object; nothing when it is
// closed or is no text window.
void read_obj() {
  WinHandle w = object_window();
  if (!w || w != text_object_window()) return;
  rec_form().replace_all(t::f(fact::obj, {t::s(records::text_object(desktop().editor_text(w)))}));
}

// The description editor's values and the object window's text onto the
// form, before the windows close, so that no value lives only in a window
// that is gone.
void park_windows() {
  if (inference::answer_window()) {
    rec_form().clear(fact::value);
    read_descr();
  }
  read_obj();
}

// Stores the form as a new record, flushed before anything tells the user;
// the doubles check may refuse it. Its Break ends the handling of the event
// there (false): the typed record stays on the form and in the dialog.
bool store_new_record() {
  try {
    if (records::add_rec()) extdb::flush(DbSelector::bib);
  } catch (const RunError& e) {
    if (e.code() != err::kBreak) throw;
    return false;
  }
  records::update_oldvals();
  return true;
}

// The Text button: closes the two windows, or opens them again.
bool text_toggle() {
  if (inference::answer_window()) {
    park_windows();
    destroy_txt();
    if (object_window()) {
      destroy_obj();
      return true;
    }
  }
  create_obj(records::get_objtype());
  ui().process_events();
  win_editor_Create("");
  return true;
}

const std::vector<FileFilter> kFormFilters = {{"tml", "*.tml"}, {"txt", "*.txt"}, {"doc", "*.doc"}};

void form_load() {
  std::string name = ui().open_file_name("", kFormFilters, current_dir());
  if (name.empty()) return;
  templates().clear(fact::r_template);
  ConsultResult r = templates().consult(name);
  if (!r.problems.empty()) ui().error("Error", r.problems.front().text());
  if (!clear_obj()) return;
  records::restore_r_templ();
  update_txt();
}

void form_save(RecordDialogView& view) {
  std::string name = ui().save_file_name("", kFormFilters, current_dir());
  if (name.empty()) return;
  read_screen(view, "current");
  records::save_r_templ();
  templates().save(name, {std::string(fact::r_template.text())}, "\r\n");
}

// ---- The rules of each dialog -----------------------------------------------------

// The focus rules every record dialog shares: the type field makes "type"
// the current field, any other control leaves none. The answer of the
// other controls' focus differs: the Browse dialog passes it on.
std::optional<bool> focus_rule(RecordDialogKind kind, RecordEvent event) {
  if (event == RecordEvent::type_focus) {
    type_is_current_field();
    return true;
  }
  if (event == RecordEvent::other_focus) {
    no_current_field();
    return kind != RecordDialogKind::browse;
  }
  return std::nullopt;
}

bool template_rule(RecordDialogView& view, RecordEvent event) {
  switch (event) {
    case RecordEvent::ok: {
      std::string type = view.type_text();
      if (inference::answer_window()) rec_form().clear(fact::value);
      rec_form().clear(fact::type);
      rec_form().clear(fact::mark);
      records::put_type(type);
      read_descr();
      destroy_txt();
      records::proc_templ();
      return false;
    }
    case RecordEvent::cancel:
      records::close_db();
      destroy_txt();
      records::save_templates();
      desktop().set_main_state(WinState::normal);
      return false;
    case RecordEvent::close_request:
      records::close_db();
      destroy_txt();
      desktop().set_main_state(WinState::normal);
      return false;
    default:
      return false;
  }
}

void template_destroyed() {}

bool browse_navigate(RecordDialogView& view, const char* direction) {
  if (!records::browse_step(direction)) return false;
  return update_screen(view);
}

bool browse_rule(RecordDialogView& view, RecordEvent event) {
  using records::KeyCode;
  switch (event) {
    case RecordEvent::ok:
      records::clear_form();
      return false;
    case RecordEvent::text:
      return text_toggle();
    case RecordEvent::mark_check:
      records::key_react(KeyCode::ch(' '));
      return true;
    case RecordEvent::update:
      read_screen(view, "with_prev");
      records::key_react(KeyCode::fkey(4));
      return update_screen(view);
    case RecordEvent::down: return browse_navigate(view, "down");
    case RecordEvent::up: return browse_navigate(view, "up");
    case RecordEvent::end: return browse_navigate(view, "end");
    case RecordEvent::home: return browse_navigate(view, "home");
    case RecordEvent::mark:
      records::key_react(KeyCode::ch(' '));
      if (auto m = rec_form().first(fact::mark)) view.set_mark_checked(m->arg(0).as_str() == "1");
      return true;
    case RecordEvent::del: {
      // Only a deleted record changes the form: a record kept (No) keeps its
      // values in the description editor, which is not rebuilt from a form
      // that the editor emptied when it opened.
      const bool deleted_before = app_state().exists(fact::del_flag);
      records::key_react(KeyCode::named(KeyCode::Kind::del));
      if (deleted_before || !app_state().exists(fact::del_flag)) return true;
      return update_screen(view);
    }
    default:
      return false;
  }
}

void browse_destroyed() {
  records::close_db();
  destroy_txt();
  destroy_obj();
  records::clear_form();
  records::restore_templ();
  dlg_template_Create();
}

bool add_rule(RecordDialogView& view, RecordEvent event) {
  switch (event) {
    case RecordEvent::ok:
      read_screen(view, "current");
      return !store_new_record();  // Break in the doubles box keeps the dialog
    case RecordEvent::cancel:
      records::save_templates();
      return false;
    case RecordEvent::form: {
      auto task = get_rect("task", "normal");
      if (!task) return true;
      int item = view.form_menu(round_half_away(task->rect.right / 5.0), round_half_away(task->rect.bottom / 10.0));
      if (item == kFormLoad) form_load();
      if (item == kFormSave) form_save(view);
      if (item == kFormSet) {
        read_screen(view, "current");
        records::save_r_templ();
      }
      return true;
    }
    case RecordEvent::add:
      read_screen(view, "current");
      if (!store_new_record()) return true;
      // The next record starts from the entry template.
      if (!clear_obj()) return true;
      records::restore_r_templ();
      update_txt();
      return true;
    case RecordEvent::text:
      return text_toggle();
    default:
      return false;
  }
}

void add_destroyed() {
  desktop().set_main_state(WinState::normal);
  destroy_txt();
  destroy_obj();
  records::close_db();
  io().close(Stream::logfil);
}

bool closes(RecordEvent event) {
  return event == RecordEvent::ok || event == RecordEvent::cancel || event == RecordEvent::close_request;
}

// The Dictionary button: the key list of the current field, and a chosen
// record type into the type field. The chosen type is no field of the
// record: it leaves the form's values once it stands in the type field.
bool dictionary(RecordDialogView& view) {
  if (!records::dlg_dbmenu_Create()) return false;
  auto type = rec_form().first(t::f(fact::value, {t::s("type"), t::any()}));
  if (!type) return false;
  view.set_type_text(type->arg(1).as_str());
  rec_form().retract_all(t::f(fact::value, {t::s("type"), t::any()}));
  return true;
}

bool rule(RecordDialogKind kind, RecordDialogView& view, RecordEvent event) {
  if (auto focus = focus_rule(kind, event)) return *focus;
  if (event == RecordEvent::dictionary) return dictionary(view);
  switch (kind) {
    case RecordDialogKind::templ: return template_rule(view, event);
    case RecordDialogKind::browse: return browse_rule(view, event);
    case RecordDialogKind::add: return add_rule(view, event);
  }
  return false;
}

void destroyed(RecordDialogKind kind) {
  switch (kind) {
    case RecordDialogKind::templ: template_destroyed(); break;
    case RecordDialogKind::browse: browse_destroyed(); break;
    case RecordDialogKind::add: add_destroyed(); break;
  }
}

}  // namespace

void set_record_dialog_views(RecordDialogViews* views) { installed_views.set(views); }

bool record_dialog_open(RecordDialogKind kind) { return slot(kind) != nullptr; }
bool any_record_dialog_open() {
  for (const auto& v : views())
    if (v) return true;
  return false;
}
RecordDialogView* record_dialog_view(RecordDialogKind kind) { return slot(kind).get(); }

bool record_dialog_event(RecordDialogKind kind, RecordEvent event) {
  if (!slot(kind)) return false;
  if (!closes(event)) {
    // A rule may replace the dialog: it keeps the view it started with alive.
    RecordDialogView* view = slot(kind).get();
    return rule(kind, *view, event);
  }
  // The dialog goes whatever its rule opens meanwhile (a Template dialog
  // opens a new one of its kind when nothing matched).
  std::unique_ptr<RecordDialogView> view = std::move(slot(kind));
  struct CloseView {
    std::unique_ptr<RecordDialogView>& v;
    ~CloseView() {
      if (v) v->close();
    }
  } closer{view};
  bool handled = false;
  try {
    handled = rule(kind, *view, event);
  } catch (...) {
    // A record that could not be stored stays in the Add dialog, typed
    // text and all; the search dialogs go as they would have gone.
    if (kind == RecordDialogKind::add && !slot(kind)) {
      slot(kind) = std::move(view);
      throw;
    }
    destroyed(kind);
    throw;
  }
  if (handled) {
    if (!slot(kind)) slot(kind) = std::move(view);
    return true;
  }
  destroyed(kind);
  return false;
}

void close_record_dialogs() {
  // Closing the Browse dialog brings the Template dialog back: that goes last.
  for (RecordDialogKind kind : {RecordDialogKind::browse, RecordDialogKind::add, RecordDialogKind::templ})
    record_dialog_event(kind, RecordEvent::close_request);
}

// ---- The openers ----------------------------------------------------------------

bool dlg_template_Create() {
  std::string type = records::get_type();
  rec_form().replace_all(t::f(fact::obj, {t::s(records::empty_object())}));
  type_is_current_field();
  // The record file first: a file that cannot be opened (damaged, not a
  // record database) gets no dialog to work on it.
  records::open_db();
  if (!open_view(RecordDialogKind::templ, type, false)) {
    records::close_db();
    return false;
  }
  win_editor_Create("");
  return true;
}

bool dlg_browse_Create() {
  auto type = rec_form().first(fact::type);
  if (!type) return false;
  type_is_current_field();
  auto mark = rec_form().first(fact::mark);
  bool marked = mark && mark->arg(0).as_str() != "0";
  if (!open_view(RecordDialogKind::browse, type->arg(0).as_str(), marked)) return false;
  create_obj(records::get_objtype());
  ui().process_events();
  win_editor_Create("");
  return true;
}

namespace {

bool dlg_add_Create() {
  records::clear_form();
  records::restore_r_templ();
  rec_form().assertz(t::f(fact::obj, {t::s(records::empty_object())}));
  type_is_current_field();
  RecordDialogView* view = open_view(RecordDialogKind::add, records::get_type(), false);
  if (!view) return false;
  screen_cfg().retract_all(t::f(fact::rect, {t::s("add"), t::any(), t::any()}));
  put_rect1("normal", "add", 0, view->client_rect());
  // The doubles check writes here; each Add dialog starts it empty.
  io().open(Stream::logfil, "ovra.log", OpenMode::write);
  desktop().set_main_state(WinState::maximised);
  create_obj(records::get_objtype());
  ui().process_events();
  win_editor_Create("");
  return true;
}

}  // namespace

bool add_db() {
  records::open_db();
  app_state().replace_all(t::f(fact::edwin_flag, {t::s("rec")}));
  bool opened = false;
  try {
    opened = dlg_add_Create();
  } catch (...) {
    if (!record_dialog_open(RecordDialogKind::add)) records::discard_db();
    throw;
  }
  if (!opened) records::close_db();
  return opened;
}

// ---- The form's windows ---------------------------------------------------------

void create_obj(const std::string& kind) {
  if (kind == "graphics") {
    text_object_window() = 0;
    desktop().open_graph_window();
    return;
  }
  text_object_window() = win_objeditor_Create();
}

bool update_screen(RecordDialogView& dialog) {
  auto type = rec_form().first(fact::type);
  if (!type) return false;
  dialog.set_type_text(type->arg(0).as_str());
  auto mark = rec_form().first(fact::mark);
  if (!mark) return false;
  dialog.set_mark_checked(mark->arg(0).as_str() == "1");
  if (!inference::answer_window()) return false;
  destroy_txt();
  destroy_obj();
  create_obj(records::get_objtype());
  win_editor_Create("");
  return true;
}

bool update_txt() {
  if (!inference::answer_window()) return false;
  destroy_txt();
  win_editor_Create("");
  return true;
}

bool update_obj() {
  if (!object_window()) return false;
  destroy_obj();
  create_obj(records::get_objtype());
  return true;
}

bool clear_obj() {
  rec_form().clear(fact::obj);
  return update_obj();
}

void read_screen(RecordDialogView& dialog, const std::string& mode) {
  // The object window shows the object of the kind it was opened for, so
  // "with_prev" and "current" read the same text back from a text window.
  (void)mode;
  records::put_prevtype();
  if (inference::answer_window()) rec_form().clear(fact::value);
  rec_form().clear(fact::type);
  rec_form().clear(fact::mark);
  records::put_type(dialog.type_text());
  rec_form().assertz(t::f(fact::mark, {t::s(dialog.mark_checked() ? "1" : "0")}));
  read_obj();
  read_descr();
}

void read_descr() {
  if (WinHandle w = inference::answer_window()) records::parse_descr(desktop().editor_text(w));
}

namespace {

class ShellRecordDialogs final : public records::RecordDialogs {
 public:
  bool template_create() override { return dlg_template_Create(); }
  bool browse_create() override { return dlg_browse_Create(); }
};

}  // namespace

void install_record_dialogs() {
  static ShellRecordDialogs dialogs;
  records::set_record_dialogs(&dialogs);
}

}  // namespace lumden
