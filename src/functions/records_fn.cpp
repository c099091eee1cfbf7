/*
 * Connects the function table to the record file, the form's record and the record windows that
 * the shell installs. Opening is the longest path: open_db_steps sets the directory and name
 * facts, opens the file, resets form and search state and fetches a first record, while held_open
 * remembers that the opening belongs to these functions. The others check their arguments, then
 * read the form or pass the work on to the record library or the windows. A clause without a value
 * hands the call to the next clause of its name, so the order of registration matters.
 */
#include "functions/records_fn.h"

#include <cmath>

#include "functions/args.h"
#include "functions/graph.h"
#include "functions/table.h"
#include "inference/eval.h"
#include "records/browse.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/walk.h"
#include "runtime/errors.h"
#include "runtime/installed.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::functions {

using namespace inference;

namespace {

constexpr int kNameTooLong = 1135;
constexpr int kIntRange = 1031;

// Whether the record file was opened by #open_db and is held open by it.
// The functions hold one opening at most: a second #open_db gives back the
// first before it opens, and #close_db closes only what #open_db opened, so
// a record dialog's own opening is never closed under it.
bool& held_open() {
  // The flag is made on first use, together with a reset hook that sets it back to false. The heap
  // bool is never freed, so it stays usable until the program ends.
  static bool* held = [] {
    on_reset_state([] { held_open() = false; });
    return new bool(false);
  }();
  return *held;
}

void release_held() {
  // Both tests are needed: the database may have been closed elsewhere since #open_db, and then
  // just the flag is cleared.
  if (held_open() && records::db_is_open()) records::close_db();
  held_open() = false;
}

// The directory part of a name: up to and including its last separator.
std::string dir_part(const std::string& name) {
  // "C:\data\books.dba" gives "C:\data\", "C:books.dba" gives "C:", and a bare "books.dba" gives
  // the empty string.
  const std::size_t at = name.find_last_of("\\/:");
  return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

// The first clause of open_db; false passes on to the beep.
bool open_db_steps(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return false;
  const std::string name = str_value((*a)[0]);
  // 255 characters still pass; 256 raise the error, which also skips the beep clause, since run
  // errors go through the table.
  if (name.size() > 255) throw RunError(kNameTooLong, name);
  if (!name.empty() && refuse_for_peer()) return false;
  FactDb& app = app_state();
  // Copies taken before anything changes, so that a failed opening can put both facts back.
  const std::optional<Term> old_dir = app.first(fact::work_dir);
  const std::optional<Term> old_name = app.first(fact::db_name);
  // The earlier opening is given up before the new one is tried, so after a failure the old names
  // return but nothing is held.
  release_held();
  if (!name.empty()) {
    app.replace_all(t::f(fact::work_dir, {t::s(dir_part(name))}));
    app.replace_all(t::f(fact::db_name, {t::s(name)}));
  }
  try {
    records::open_db();
  } catch (const RunError&) {
    // Not a record database, or another one in use by a record dialog:
    // the database in use stays what it was.
    for (auto [kind, old] : {std::pair{&fact::work_dir, &old_dir}, std::pair{&fact::db_name, &old_name}}) {
      // A fact that did not exist before stays absent: it is cleared and nothing is asserted in
      // its place.
      app.clear(*kind);
      if (*old) app.assertz(**old);
    }
    return false;
  }
  // Set as soon as the file is open and before a record is fetched, so a file without records is
  // still held and #close_db can close it.
  held_open() = true;
  records::clear_form();
  app.replace_all(t::f(fact::search_dir, {t::s("down")}));
  templates().replace_all(t::f(fact::template_, {t::f(alt::tmpl, {t::s(""), t::l({t::l({})})})}));
  // With no first record the beep clause answers the call, and the flags below, w_mode among them,
  // are left as they were.
  if (!records::get_first_term()) return false;
  records::clear_search_flags();
  app.clear(fact::del_flag);
  app.clear(fact::end_flag);
  app.replace_all(t::f(fact::w_mode, {t::s("ovra")}));
  return true;
}

std::optional<Live> open_db(Live args) {
  if (open_db_steps(args)) return empty_result();
  return std::nullopt;
}

// Reached whenever open_db gives nothing: wrong arguments, a refusal to the peer, a failed opening
// or a file without records. It returns a value, so the call still succeeds.
std::optional<Live> open_db_beep(Live) {
  ui().beep();
  return empty_result();
}

std::optional<Live> close_db(Live) {
  app_state().clear(fact::w_mode);
  release_held();
  // The name goes back to the default even when nothing was held, which is what a later
  // #open_db("") then opens.
  records::put_db_name(records::add_exe_path("ovra.dba"));
  return empty_result();
}

std::optional<Live> ask(Live args) {
  auto a = match(args, {Arg::str(), Arg::str(), Arg::str()});
  if (!a) return std::nullopt;
  const std::string title = str_value((*a)[0]);
  const std::string prompt = str_value((*a)[1]);
  const std::string initial = str_value((*a)[2]);
  auto text = ui().ask_string(title, prompt, initial);
  if (!text) return std::nullopt;
  // Longer input is cut to its first 499 characters without an error.
  return str_result(text->substr(0, 499));
}

std::optional<Live> conv_val(const std::string& value, const std::string& kind) {
  if (kind == "str" || kind == "list") return str_result(value);
  if (kind == "int") {
    // Blanks after the number are allowed, nothing else.
    std::size_t end = value.find_last_not_of(' ');
    // A value that is empty or all blanks has no last non-blank character and fails. "12  " is cut
    // to "12" and read, while " 12", "1 2" and "12" followed by a tab fail at the test below.
    if (end == std::string::npos) return std::nullopt;
    const std::string digits = value.substr(0, end + 1);
    if (digits.find_first_of(" \t") != std::string::npos) return std::nullopt;
    auto i = text::str_to_int(digits);
    if (!i) return std::nullopt;
    return int_result(*i);
  }
  if (kind == "re") {
    auto r = text::str_to_real(value);
    if (!r) return std::nullopt;
    return real_result(*r);
  }
  return std::nullopt;
}

std::optional<Live> property(Live args) {
  auto a = match(args, {Arg::str(), Arg::str()});
  if (!a) return std::nullopt;
  const std::string name = str_value((*a)[0]);
  const std::string kind = str_value((*a)[1]);
  return conv_val(records::get_val(name), kind);
}

// A real point number as the unsigned point number it reads.
std::optional<std::int64_t> point_of(double x) {
  // Halves round away from zero: 2.5 becomes 3, -0.4 becomes point 0 and -0.5 becomes -1, which
  // finds no point. 4294967295.4 still fits, 4294967295.5 raises the range error. The test below
  // is written as a negation so that NaN fails it too and never reaches the cast.
  const double r = std::round(x);
  if (r > 4294967295.0) throw RunError(kIntRange);
  if (!(r >= 0)) return std::nullopt;  // a negative real finds no point
  return static_cast<std::int64_t>(r);
}

std::optional<Live> bin(Live args) {
  auto a = match(args, {Arg::any()});
  if (!a) return std::nullopt;
  Live p = (*a)[0];
  if (is_unbound(p)) throw RunError(lumden::err::kFreeValue);
  std::optional<std::int64_t> n;
  // An integer is used as it is, without point_of's range check; a real or an expression that
  // evaluates to one is rounded first. Anything else leaves n empty and yields 0.0 rather than a
  // failure.
  if (is_struct(p, Alt::i)) {
    n = int_value(p);
  } else if (is_struct(p, Alt::r)) {
    n = point_of(*num_value(p));
  } else if (auto v = eval_real(p)) {
    n = point_of(*v);
  }
  double value = 0.0;
  if (n)
    if (auto v = graph_value(*n)) value = *v;
  return real_result(value);
}

std::optional<Live> browse(Live args) {
  auto a = match(args, {Arg::literal("data"), Arg::str()});
  if (!a) return std::nullopt;
  const std::string direction = str_value((*a)[1]);
  if (!record_windows().browse(direction)) return std::nullopt;
  // The step can report success and still have met the end, so the flag is read after it.
  if (app_state().exists(fact::end_flag)) return std::nullopt;
  return empty_result();
}

std::optional<Live> show_data(Live args) {
  if (!match(args, {Arg::literal("data")})) return std::nullopt;
  rec_form().replace_all(t::f(fact::prevtype, {t::s("")}));
  if (!record_windows().show_datum()) return std::nullopt;
  return empty_result();
}

std::optional<Live> picture(const std::string& file, int mode) {
  // Both picture clauses pass through here, so the peer is refused before the file name reaches
  // the windows.
  if (refuse_for_peer()) return std::nullopt;
  if (!record_windows().show_picture(file, mode)) return std::nullopt;
  return empty_result();
}

std::optional<Live> show_picture_in_mode(Live args) {
  auto a = match(args, {Arg::literal("picture"), Arg::str(), Arg::integer()});
  if (!a) return std::nullopt;
  const std::string file = str_value((*a)[1]);
  return picture(file, int_value((*a)[2]));
}

std::optional<Live> show_picture_whole(Live args) {
  auto a = match(args, {Arg::literal("picture"), Arg::str()});
  if (!a) return std::nullopt;
  return picture(str_value((*a)[1]), 0);
}

bool marked() { return rec_form().exists(t::f(fact::mark, {t::s("1")})); }

std::optional<Live> mark(Live) {
  if (refuse_for_peer()) return std::nullopt;
  // mark and unmark send the same key, so this test is what keeps a second #mark from taking the
  // first one back.
  if (!marked()) records::key_react(records::KeyCode::ch(' '));
  return empty_result();
}

std::optional<Live> unmark(Live) {
  if (refuse_for_peer()) return std::nullopt;
  if (marked()) records::key_react(records::KeyCode::ch(' '));
  return empty_result();
}

std::optional<Live> change_type(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return std::nullopt;
  const std::string type = str_value((*a)[0]);
  // Asked before the three steps below, so a refused call leaves type and record alone.
  if (refuse_for_peer()) return std::nullopt;
  records::put_prevtype();
  records::put_type(type);
  records::key_react(records::KeyCode::fkey(4));
  return empty_result();
}

std::optional<Live> draw_value(Live args) {
  auto a = match(args, {Arg::str(), Arg::real(), Arg::integer()});
  if (!a) return std::nullopt;
  (void)str_value((*a)[0]);
  // The match above has already required a real here, so the result can be dereferenced. The first
  // argument must be a string, but its text is not used.
  const double value = *num_value((*a)[1]);
  const int limit = int_value((*a)[2]);
  rec_form().replace_all(t::f(fact::prevtype, {t::s("")}));
  record_windows().draw_value(value, limit);
  return empty_result();
}

std::optional<Live> draw_clear(Live args) {
  if (!match(args, {Arg::literal("clear")})) return std::nullopt;
  rec_form().replace_all(t::f(fact::prevtype, {t::s("")}));
  record_windows().draw_clear();
  return empty_result();
}

Installed<RecordWindows> installed_windows("record windows of the record functions");

}  // namespace

RecordWindows& record_windows() { return installed_windows.get(); }
void set_record_windows(RecordWindows* windows) { installed_windows.set(windows); }

void install_record_functions() {
  const std::pair<const char*, Clause> functions[] = {
      {"open_db", open_db},      {"open_db", open_db_beep},   {"close_db", close_db},
      {"ask", ask},              {"property", property},      {"bin", bin},
      {"browse", browse},        {"show", show_data},         {"show", show_picture_in_mode},
      {"show", show_picture_whole},   {"mark", mark},              {"unmark", unmark},
      {"change_type", change_type}, {"draw", draw_value},     {"draw", draw_clear}};
  // All names are forgotten in a pass of their own: done inside the loop below, the second open_db
  // clause would drop the first.
  for (const char* name : {"open_db", "close_db", "ask", "property", "bin", "browse", "show", "mark", "unmark",
                           "change_type", "draw"})
    forget_func(name);
  for (const auto& [name, clause] : functions) register_func(name, clause);
}

}  // namespace lumden::functions
