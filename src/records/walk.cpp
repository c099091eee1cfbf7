#include "records/walk.h"

#include <vector>

#include "records/busy.h"
#include "records/convert.h"
#include "records/db_files.h"
#include "records/export.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/search.h"
#include "records/storage.h"
#include "runtime/desktop.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/installed.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"
#include "terms/work_mode.h"

namespace lumden::records {

namespace {

constexpr DbSelector kBib = DbSelector::bib;

namespace search_flags_fact {
LUMDEN_FACT_KIND(next_flag, "")
LUMDEN_FACT_KIND(next_obj_flag, "")
}  // namespace search_flags_fact

// The walk's own marks: the current record was tested already (next_flag),
// and the same for the dormant key browse (next_obj_flag, never set).
FactDb& search_flags() {
  static FactDb* db = [] {
    auto* d = new FactDb("search_flags", {search_flags_fact::next_flag, search_flags_fact::next_obj_flag});
    on_reset_state([] { search_flags().clear_all(); });
    return d;
  }();
  return *db;
}

std::optional<Ref> ref_fact(const FactKind& kind) {
  if (auto f = app_state().first(kind)) return f->arg(0).as_ref();
  return std::nullopt;
}

void put_ref_fact(const FactKind& kind, Ref ref) { app_state().replace_all(t::f(kind, {Term::ref(ref)})); }

bool has(const FactKind& flag) { return app_state().exists(flag); }

void set_flag(const FactKind& flag) {
  app_state().clear(flag);
  app_state().add(flag);
}

bool is_live(Ref ref) { return live_record(ref).has_value(); }

// The neighbour of a record in "general"; none for a record that is gone.
std::optional<Ref> neighbour(Ref ref, bool down) {
  try {
    return down ? extdb::chain_next(kBib, ref) : extdb::chain_prev(kBib, ref);
  } catch (const RunError&) {
    return std::nullopt;  // no term at the reference any more
  }
}

// The walk stands on a record that matched: it is the record accepted.
void visit_accepted(Ref ref) {
  chg_current_ref(ref);
  app_state().clear(fact::del_flag);
  put_ref_fact(fact::prev_search_ref, ref);
}

// Moves onto the record and tests it: a match is the record accepted.
bool visit(const Term& tmpl, Ref ref) {
  chg_current_ref(ref);
  if (!templ_rm(tmpl, ref)) return false;
  put_ref_fact(fact::prev_search_ref, ref);
  return true;
}

// How a run of plain steps ended.
enum class ScanEnd { match, pause, other };

// Many plain steps up or down at once. While the walk goes up or down from
// a record it has tested, with no delete pending, the records that follow
// are read in one pass over the file and tested as they are stored; only a
// match is built (by read_value, later). The pass stops at a match, which
// is then the record accepted, and before each step that lets the window
// handle its events, so that the walk stands where it would stand step by
// step (ScanEnd::pause: it has taken that step, and stands on the last
// record tested). Where the chain ends, or its links cannot be followed in
// one pass, or reading fails, the ordinary step goes on from the last
// record tested and meets the end, or what is wrong, there (ScanEnd::other).
ScanEnd scan_on(const RecordMatcher& matcher, Ref from, bool down, RecordProgress& progress) {
  std::optional<Ref> last, found;
  bool pause = false;
  try {
    extdb::chain_scan(kBib, from, down, rec_type(), [&](Ref ref, std::optional<std::string_view> bytes) {
      last = ref;
      if (bytes && matcher.matches(*bytes)) {
        found = ref;
        return kStop;
      }
      if (progress.next_shows()) {
        pause = true;
        return kStop;
      }
      progress.step();
      return kNext;
    });
  } catch (const RunError&) {
    // Left to the ordinary step.
  }
  if (found) {
    visit_accepted(*found);
    return ScanEnd::match;
  }
  if (last) chg_current_ref(*last);
  if (!pause) return ScanEnd::other;
  progress.step();
  return ScanEnd::pause;
}

// Home and End: the first or last record, accepted without a test.
bool jump(std::optional<Ref> ref) {
  if (!ref) return false;
  chg_current_ref(*ref);
  put_ref_fact(fact::prev_search_ref, *ref);
  return true;
}

// Nothing more in the direction of travel.
bool walk_end() {
  if (chk_mode("export") || chk_mode("mark") || chk_mode("ovra")) {
    set_flag(fact::end_flag);
    return true;
  }
  ui().beep();
  // The last accepted record again; a record deleted since is none.
  std::optional<Ref> last = ref_fact(fact::prev_search_ref);
  if (last && is_live(*last)) {
    chg_current_ref(*last);
    return true;
  }
  set_flag(fact::end_flag);
  return true;
}

// A mark of the marking search: the reference text into "selection" (with
// no "ordnums" term) unless it is there, and the next sort number.
void mark_found(BtSelector sorting, Ref ref) {
  add_str_todic(kSelection, ref_key(ref), KeyKind::plain, ref);
  extdb::key_insert(kBib, sorting, sort_key(get_sort_num(sorting) + 1), ref);
}

const std::vector<FileFilter> kExportFilters = {{"*.txt", "*.txt"}};

// Closes the record file when the walk is done, unless told to keep it:
// close() on the normal path stores what the walk changed; a walk left by an
// error gives the file back without its unflushed changes.
class CloseRecordFile {
 public:
  CloseRecordFile() = default;
  ~CloseRecordFile() {
    if (close_) discard_db();
  }
  CloseRecordFile(const CloseRecordFile&) = delete;
  CloseRecordFile& operator=(const CloseRecordFile&) = delete;
  void keep() { close_ = false; }
  void close() {
    if (!close_) return;
    close_ = false;
    close_db();
  }

 private:
  bool close_ = true;
};

// The start of every search: the template stored, the walk "down" from the
// first record with nothing tested yet. False for an empty chain.
std::optional<Term> start_walk() {
  Term tmpl = get_templ();
  templates().replace_all(t::f(fact::template_, {tmpl}));
  app_state().replace_all(t::f(fact::search_dir, {t::s("down")}));
  if (!get_first_term()) return std::nullopt;
  search_flags().clear(search_flags_fact::next_flag);
  search_flags().clear(search_flags_fact::next_obj_flag);
  return tmpl;
}

Installed<RecordDialogs> installed_dialogs("record dialogs of the walk");

}  // namespace

RecordDialogs& record_dialogs() { return installed_dialogs.get(); }
void set_record_dialogs(RecordDialogs* dialogs) { installed_dialogs.set(dialogs); }

// ---- State ----------------------------------------------------------------

std::optional<Ref> get_current_ref() { return ref_fact(fact::current_ref); }

void chg_current_ref(Ref ref) { put_ref_fact(fact::current_ref, ref); }

std::optional<std::string> get_search_dir() {
  if (auto f = app_state().first(fact::search_dir)) return f->arg(0).as_str();
  return std::nullopt;
}

void put_prev_ref(Ref ref) {
  app_state().clear(fact::prev_ref);
  if (auto p = neighbour(ref, false)) put_ref_fact(fact::prev_ref, *p);
}

void put_next_ref(Ref ref) {
  app_state().clear(fact::next_ref);
  if (auto n = neighbour(ref, true)) put_ref_fact(fact::next_ref, *n);
}

bool chk_empty_search() {
  if (!has(fact::end_flag)) return true;
  app_state().clear(fact::end_flag);
  return false;
}

// ---- The form -------------------------------------------------------------

void read_mark(Ref ref) {
  bool marked = false;
  if (auto selection = record_tree(kSelection)) marked = extdb::key_search(kBib, *selection, ref_key(ref)).has_value();
  rec_form().replace_all(t::f(fact::mark, {t::s(marked ? "1" : "0")}));
}

void read_value(Ref ref) {
  put_prevtype();
  clear_form();
  std::optional<Term> rec;
  if (!has(fact::del_flag)) rec = live_record(ref);
  bool loaded = false;
  if (rec && get_db_format(2) && rec->is("r2", 3)) {
    try {
      // Values beyond the stored names cannot be paired: the form keeps what was.
      put_obj5a(rec->arg(1));
      loaded = true;
    } catch (const RunError&) {
      // No name list at the record's reference: nothing to pair the values with.
    }
  } else if (rec && !get_db_format(2) && rec->is("r", 3)) {
    put_objs5(rec->arg(1).elements());
    loaded = true;
  }
  if (loaded) {
    rec_form().assertz(t::f(fact::type, {rec->arg(0)}));
    rec_form().assertz(t::f(fact::obj, {rec->arg(2)}));
    read_mark(ref);
    return;
  }
  rec_form().clear(fact::value);
  rec_form().assertz(t::f(fact::type, {t::s("")}));
  rec_form().assertz(t::f(fact::obj, {t::s(empty_object())}));
  rec_form().assertz(t::f(fact::mark, {t::s("0")}));
}

// ---- One step ---------------------------------------------------------------

bool check_next_term(const Term& tmpl, Ref current, std::string_view direction) {
  const bool down = direction == "down";
  const bool up = direction == "up";
  // The record the walk stands on is tested first, whatever the direction.
  if (!has(fact::del_flag) && !search_flags().exists(search_flags_fact::next_flag)) {
    search_flags().add(search_flags_fact::next_flag);
    if (visit(tmpl, current)) return true;
  }
  // After a delete, Up and Down go on from the deleted record's neighbour.
  if (has(fact::del_flag) && (down || up)) {
    if (auto n = ref_fact(down ? fact::next_ref : fact::prev_ref); n && is_live(*n)) {
      app_state().clear(fact::del_flag);
      return visit(tmpl, *n);
    }
  }
  // The next or previous record of the chain.
  if (!has(fact::del_flag) && (down || up)) {
    if (auto n = neighbour(current, down)) return visit(tmpl, *n);
  }
  // End and Home stand on the last or first record without a test;
  // after Home the first record is tested by the next step.
  if (direction == "end" && jump(extdb::chain_last(kBib, kGeneral))) return true;
  if (direction == "home" && jump(extdb::chain_first(kBib, kGeneral))) {
    search_flags().clear(search_flags_fact::next_flag);
    return true;
  }
  // Nothing in the direction of travel.
  return walk_end();
}

bool check_next(const Term& tmpl, Ref current, std::string_view direction) {
  // The key browse over the scratch file's "objects" is never switched on,
  // so every step is a step over "general".
  return check_next_term(tmpl, current, direction);
}

std::optional<Ref> templ_s(const Term& tmpl, std::string_view direction) {
  app_state().clear(fact::end_flag);
  RecordProgress progress("Searching records");
  const bool down = direction == "down";
  // The runs of plain steps read the file in order, page after page.
  const extdb::OnePass pass(kBib);
  std::optional<RecordMatcher> matcher;
  for (;;) {
    std::optional<Ref> current = get_current_ref();
    if (!current) return std::nullopt;
    // Up and Down from a tested record, with no delete pending, step to the
    // neighbour and test it: many such steps at once.
    if ((down || direction == "up") && search_flags().exists(search_flags_fact::next_flag) && !has(fact::del_flag)) {
      if (!matcher) matcher.emplace(tmpl);
      const ScanEnd end = scan_on(*matcher, *current, down, progress);
      if (end == ScanEnd::match) return get_current_ref();
      if (end == ScanEnd::pause) continue;  // on from the record it stands on, as things are now
      current = get_current_ref();
    }
    if (check_next(tmpl, *current, direction)) return get_current_ref();
    if (has(fact::end_flag)) return std::nullopt;
    progress.step();
  }
}

// ---- The search loop and its start ---------------------------------------------

void clear_search_flags() {
  search_flags().clear(search_flags_fact::next_flag);
  search_flags().clear(search_flags_fact::next_obj_flag);
}

std::optional<Ref> get_first_term() {
  std::optional<Ref> first = extdb::chain_first(kBib, kGeneral);
  if (first) chg_current_ref(*first);
  return first;
}

bool templ_se(const Term& tmpl) {
  WaitCursor wait;
  app_state().clear(fact::del_flag);
  app_state().clear(fact::end_flag);
  if (chk_mode("export")) {
    do {
      std::optional<Ref> found = templ_s(tmpl, get_search_dir().value_or("down"));
      if (!found) break;
      read_value(*found);
      export_rec(*found);
    } while (!has(fact::end_flag));
    return true;
  }
  if (chk_mode("mark")) {
    std::optional<BtSelector> sorting = record_tree(kSorting);
    if (!sorting) {
      // No order for the marks (the dictionaries were rebuilt): nothing is marked.
      ui().beep();
      return true;
    }
    for (;;) {
      std::optional<Ref> found = templ_s(tmpl, get_search_dir().value_or("down"));
      if (!found || has(fact::end_flag)) break;
      mark_found(*sorting, *found);
    }
    return true;
  }
  app_state().clear(fact::prev_search_ref);
  std::optional<Ref> found = templ_s(tmpl, get_search_dir().value_or("down"));
  if (found && chk_empty_search()) {
    read_value(*found);
    update_oldvals();
    return record_dialogs().browse_create();
  }
  app_state().clear(fact::end_flag);
  // Nothing matched: the example comes back in the Template dialog.
  close_db();
  set_flag(fact::template_flag);
  clear_form();
  restore_templ();
  return record_dialogs().template_create();
}

bool templ_match() {
  app_state().replace_all(t::f(fact::edwin_flag, {t::s("rec")}));
  set_flag(fact::template_flag);
  clear_form();
  restore_templ();
  return record_dialogs().template_create();
}

bool start_by_example(std::string_view mode) {
  app_state().replace_all(t::f(fact::w_mode, {t::s(mode)}));
  return templ_match();
}

bool proc_templ() {
  if (chk_mode("edit_search")) {
    CloseRecordFile file;
    std::optional<Term> tmpl = start_walk();
    if (tmpl && templ_se(*tmpl)) {
      file.keep();  // the Browse dialog, or the Template dialog again, holds it
      return true;
    }
    desktop().set_main_state(WinState::normal);  // back from the maximised search
    file.close();
    return true;
  }
  if (chk_mode("mark")) {
    CloseRecordFile file;
    std::optional<Term> tmpl = start_walk();
    if (tmpl) templ_se(*tmpl);
    file.close();
    return tmpl.has_value();
  }
  if (chk_mode("export")) {
    CloseRecordFile file;
    // A file in use is refused before the dialog asks whether to replace it.
    std::string name = ui().save_file_name_refusing("Export", kExportFilters, join_path(current_dir(), "export.txt"),
                                                    [](const std::string& n) { return file_in_use(n).has_value(); });
    if (name.empty()) return false;
    if (auto in_use = file_in_use(name)) {
      ui().error("Export", "The export cannot be written over " + *in_use + ".");
      return false;
    }
    OutputFile output(Stream::outfil, name);
    std::optional<Term> tmpl = start_walk();
    if (tmpl) templ_se(*tmpl);
    output.close();
    file.close();
    return tmpl.has_value();
  }
  return false;
}

bool browse_step(std::string_view direction) {
  std::optional<Term> stored = templates().first(fact::template_);
  if (!stored) return false;
  std::optional<Ref> found = templ_s(stored->arg(0), direction);
  if (!found) return false;
  read_value(*found);
  update_oldvals();
  return true;
}

}  // namespace lumden::records
