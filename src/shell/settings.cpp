/*
 * Keeps the settings and the remembered window rectangles as facts in one table, screen_cfg, which
 * is read from and saved to a file. A switch is on while its fact exists, so a toggle adds or
 * retracts the fact and sets the menu mark to match. Rectangles lie in two fact families, picked
 * by a kind string. The simplified start reaches further: it moves the current directory and
 * switches the knowledge base, which a running proof forbids.
 */
#include "shell/settings.h"

#include "inference/prove.h"
#include "dictionary/store.h"
#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "shell/runerr.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// Left, top, right, bottom is the order term_rect reads back by position, so the two functions
// must change together.
Term rect_term(const Rect& r) { return t::f(alt::rct, {t::i(r.left), t::i(r.top), t::i(r.right), t::i(r.bottom)}); }

Rect term_rect(const Term& t) {
  return Rect{t.arg(0).as_int(), t.arg(1).as_int(), t.arg(2).as_int(), t.arg(3).as_int()};
}

// The fact kind of a kind of remembered rectangle: "normal" is rect,
// "command" commrect.
const FactKind* family(std::string_view kind) {
  if (kind == "normal") return &fact::rect;
  if (kind == "command") return &fact::commrect;
  // For an unknown kind get_rect then finds nothing and put_rect1 gives false; get_rect1 needs no
  // test, as it passes just the two known names.
  return nullptr;
}

// Flips a flag fact and its check mark.
void toggle(const FactKind& flag, int menu_item) {
  FactDb& db = screen_cfg();
  // The retract is also the test: it succeeds when the flag was there, which means the switch was
  // on and is now off.
  if (db.retract(t::f(flag))) {
    desktop().check_menu_item(menu_item, false);
  } else {
    db.add(flag);
    desktop().check_menu_item(menu_item, true);
  }
}

void check(bool on, int menu_item) {
  // An off switch leaves the mark alone instead of clearing it, so this suits a menu whose items
  // start unchecked.
  if (on) desktop().check_menu_item(menu_item, true);
}

}  // namespace

std::string program_file(std::string_view name) {
  // start_up reads "screen.cfg" before it records exe_dir, so on a first start that read goes by
  // the bare name.
  auto f = app_state().first(fact::exe_dir);
  return f ? join_path(f->arg(0).as_str(), name) : std::string(name);
}

void read_screen_cfg() {
  ConsultResult r = screen_cfg().consult(program_file("screen.cfg"));
  for (const ConsultProblem& p : r.problems) out("\n" + p.text());
}

void save_screen_cfg() { screen_cfg().save(program_file("screen.cfg")); }

std::optional<RememberedRect> get_rect(std::string_view role, std::string_view kind) {
  const FactKind* fam = family(kind);
  if (!fam) return std::nullopt;
  auto f = screen_cfg().first(t::f(*fam, {t::s(role), t::any(), t::any()}));
  if (!f) return std::nullopt;
  return RememberedRect{f->arg(1).as_int(), term_rect(f->arg(2))};
}

std::optional<RectRecord> get_rect1(WinHandle window) {
  for (const char* kind : {"normal", "command"}) {
    Term pattern = t::f(*family(kind), {t::any(), t::i(window), t::any()});
    if (auto f = screen_cfg().first(pattern)) {
      // The lookup consumes the fact: a window remembered under both kinds gives its rect fact
      // first and its commrect fact on the next call.
      screen_cfg().retract(*f);
      return RectRecord{f->arg(0).as_str(), kind};
    }
  }
  return std::nullopt;
}

bool put_rect1(std::string_view kind, std::string_view role, WinHandle window, const Rect& rect) {
  const FactKind* fam = family(kind);
  if (!fam) return false;
  screen_cfg().assertz(t::f(*fam, {t::s(role), t::i(window), rect_term(rect)}));
  return true;
}

void replace_rect(std::string_view role, WinHandle window, const Rect& rect) {
  // put_rect1 appends while get_rect takes the first match, so an old fact left here would hide
  // the new one.
  screen_cfg().retract_all(t::f(fact::rect, {t::s(role), t::any(), t::any()}));
  put_rect1("normal", role, window, rect);
}

bool remember_win_on() { return screen_cfg().exists(fact::remember_win_flag); }
bool file_io_on() { return screen_cfg().exists(fact::srv1_flag); }
bool indexing_on() { return screen_cfg().exists(fact::indexing_flag); }
bool chk_interr_flag() { return screen_cfg().exists(fact::interr_flag); }

std::optional<std::string> simpl_start_script() {
  auto f = screen_cfg().first(fact::simpl_start);
  if (!f) return std::nullopt;
  return f->arg(0).as_str();
}

void check_remwin() { check(remember_win_on(), menu_id::kRememberWindows); }
void check_simplstart() { check(simpl_start_script().has_value(), menu_id::kSimplifiedStart); }
void check_indexing() { check(indexing_on(), menu_id::kIndexing); }
void check_fileio() { check(file_io_on(), menu_id::kEnableFileIo); }
void check_interr() { check(chk_interr_flag(), menu_id::kInterrupts); }

void toggle_remember_windows() { toggle(fact::remember_win_flag, menu_id::kRememberWindows); }
void toggle_indexing() { toggle(fact::indexing_flag, menu_id::kIndexing); }
void toggle_file_io() { toggle(fact::srv1_flag, menu_id::kEnableFileIo); }
void toggle_interrupts() { toggle(fact::interr_flag, menu_id::kInterrupts); }

void toggle_simplified_start() {
  FactDb& db = screen_cfg();
  if (db.retract(t::f(fact::simpl_start, {t::any()}))) {
    desktop().check_menu_item(menu_id::kSimplifiedStart, false);
    return;
  }
  std::string name = ui().open_file_name(
      "Script file", {{"scp", "*.scp"}, {"txt", "*.txt"}, {"all", "*.*"}}, "");
  if (name.empty()) return;
  db.replace_all(t::f(fact::simpl_start, {t::s(name)}));
  desktop().check_menu_item(menu_id::kSimplifiedStart, true);
}

void chk_simplstart() {
  auto script = simpl_start_script();
  if (!script) return;
  std::string old = current_dir();
  std::string dir = dir_of(native_path(*script));
  if (!dir.empty() && !set_current_dir(dir)) throw RunError(err::kNoDirectory, dir);
  // Reading the directory back after entering it turns a relative script path into a full
  // directory; one read back as "c:\work\" gives "c:\work\inf.kbo" below.
  std::string script_dir = current_dir();
  // The old directory is current again while the old knowledge base is closed and dropped; the
  // move to the script's directory comes after the switch.
  set_current_dir(old);
  switch_kb(script_dir + "inf.kbo");
  set_current_dir(script_dir);
  app_state().replace_all(t::f(fact::work_dir, {t::s(script_dir)}));
  out(" Use File\\Dialogue to start.");
}

bool kb_in_use() {
  if (!inference::proof_running()) return false;
  ui().error("Knowledge base", "The knowledge base is in use by a running proof. Stop the proof first.");
  return true;
}

void switch_kb(const std::string& file) {
  if (kb_in_use()) return;
  // The old name is held in a copy because delete_kb still needs its file and place after the
  // close.
  const KbName old = get_kb_name();
  if (extdb::is_open(old.sel)) extdb::close(old.sel);
  kb::delete_kb(old.file, old.place);
  kb::load_kb(1, file);
}

void set_wait_cursor() {
  // Pending events are handled before the cursor changes and again after it, so that it shows
  // before the long work starts; handlers can run inside these calls.
  ui().process_events();
  ui().set_wait_cursor(true);
  ui().process_events();
}

void reset_cursor() {
  ui().set_wait_cursor(false);
  ui().process_events();
}

}  // namespace lumden
