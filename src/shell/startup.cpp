/*
 * Brings the program up and takes it down. start_up restores the settings, builds and places the
 * windows, then opens the dictionary, the knowledge base and the semantics; one catch surrounds it
 * all, so the first RunError ends it. shut_down gives each step its own catch, so a failure does
 * not keep later steps from running. Both work on the rectangles in screen_cfg, which are recorded
 * on the way up and dropped before the save.
 */
#include "shell/startup.h"

#include <cmath>
#include <exception>

#include "dictionary/dic_commands.h"
#include "dictionary/store.h"
#include "import/import.h"
#include "kb/kb_commands.h"
#include "kb/kb_file.h"
#include "records/db_files.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "shell/settings.h"
#include "shell/talk.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// Refreshes the remembered rectangle of a bar with its present outer rectangle.
void refresh_bar(std::string_view role) {
  auto old = screen_cfg().first(t::f(fact::rect, {t::s(role), t::any(), t::any()}));
  if (!old) return;
  screen_cfg().retract(*old);
  // The window handle comes from the old fact, so a bar that was not recorded is skipped. If the
  // bar has no rectangle now, its fact stays removed.
  WinHandle bar = old->arg(1).as_int();
  if (auto r = desktop().outer_rect(bar)) put_rect1("normal", role, bar, *r);
}

void record_bar(std::string_view role, WinHandle bar) {
  if (!bar) return;
  if (auto r = desktop().outer_rect(bar)) replace_rect(role, bar, *r);
}

void place_main_window() {
  Desktop& d = desktop();
  WinHandle main = d.main_window();
  d.set_main_state(WinState::maximised);
  // Both rectangles must be read while the window is still maximised: the client one sets the
  // final place, the outer one becomes "screen".
  auto client = d.client_rect(main);
  auto outer = d.outer_rect(main);
  if (outer) put_rect1("normal", "screen", main, *outer);
  d.set_main_state(WinState::normal);
  if (client) d.move_main(working_rect(*client));
  if (auto placed = d.client_rect(main)) put_rect1("normal", "task", main, *placed);
}

// The placement maximises the main window to measure the screen, brings it
// back and moves it: it is drawn once, where it ends, with its bars and
// message window, instead of at every size on the way.
class DrawingHeld {
 public:
  DrawingHeld() { desktop().hold_drawing(true); }
  ~DrawingHeld() { desktop().hold_drawing(false); }
  DrawingHeld(const DrawingHeld&) = delete;
  DrawingHeld& operator=(const DrawingHeld&) = delete;
};

void load_semantics() {
  // The bare name is looked up in the current directory, so this has to run before chk_simplstart
  // moves to the script's directory.
  ConsultResult r = semantics().consult("sem.kbo");
  if (!r.file_found) throw RunError(err::kFileNotFound, "sem.kbo");
  for (const ConsultProblem& p : r.problems) out("\n" + p.text());
}

}  // namespace

int round_half_away(double v) { return static_cast<int>(std::round(v)); }

Rect working_rect(const Rect& c) {
  // The left and top of the input are not used, as a client area starts at 0, 0. An area of 1000
  // by 800 gives left 20, top 40, right 980 and bottom 600.
  return Rect{round_half_away(0.02 * c.right), round_half_away(0.05 * c.bottom), round_half_away(0.98 * c.right),
              round_half_away(0.75 * c.bottom)};
}

bool start_up() {
  try {
    screen_cfg().retract_all(t::f(fact::rect, {t::any(), t::any(), t::any()}));
    read_screen_cfg();
    import::read_imp_cfg();
    check_remwin();
    check_simplstart();
    check_indexing();
    check_fileio();
    check_interr();
    check_remote_control();
    {
      // Leaving the block releases the drawing, also when a step in it throws, so the error box
      // comes up after the release.
      DrawingHeld held;
      desktop().create_bars();
      record_bar("toolbar", desktop().tool_bar());
      record_bar("help", desktop().help_line());
      desktop().create_message_window();
      place_main_window();
      // The bars were first recorded before the main window moved, so their rectangles are taken
      // again at its final place.
      refresh_bar("toolbar");
      refresh_bar("help");
    }
    std::string dir = current_dir();
    app_state().replace_all(t::f(fact::work_dir, {t::s(dir)}));
    app_state().replace_all(t::f(fact::exe_dir, {t::s(dir)}));
    set_errmsg_dir(dir);
    begin_dic();
    import::load_conv_dic();
    kb::open_kb(DbSelector::kb, dir + "inf.kbo", Place::in_file);
    load_semantics();
    chk_simplstart();
  } catch (const RunError& e) {
    ui().error("Error", error_text(e));
    return false;
  }
  return true;
}

bool shut_down() {
  bool ok = true;
  auto step = [&ok](auto action) {
    try {
      action();
    } catch (const RunError& e) {
      ok = false;
      out("\n" + error_text(e));
    } catch (const std::exception& e) {
      ok = false;
      out(std::string("\n") + e.what());
    }
  };
  step(records::remember_templates);
  // These rectangles hold window handles of this run, so they must go before save_screen_cfg
  // writes the table.
  step([] {
    for (const char* role : {"screen", "task", "toolbar", "help"})
      screen_cfg().retract_all(t::f(fact::rect, {t::s(role), t::any(), t::any()}));
  });
  step(save_screen_cfg);
  step([] {
    // The knowledge base may not be open, for instance when start_up ended before open_kb.
    if (extdb::is_open(DbSelector::kb)) kb::close_kb();
  });
  step(offer_dictionary_save);
  step(end_dic);
  step(kb::end_prog);
  return ok;
}

}  // namespace lumden
