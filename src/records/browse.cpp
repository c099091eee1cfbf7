/*
 * Turns a key into an action on the current record and beeps when the action reports false.
 * Update, delete and mark each look the record up through current_record, so a reference whose
 * record is gone fails. A deletion sets del_flag, which blocks further updates and deletions while
 * it stands.
 */
#include "records/browse.h"

#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "records/walk.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"
#include "terms/work_mode.h"

namespace lumden::records {

namespace {

bool deleted() { return app_state().exists(fact::del_flag); }

// The record the browser stands on, when it is still there.
std::optional<Ref> current_record() {
  std::optional<Ref> ref = get_current_ref();
  if (ref && live_record(*ref)) return ref;
  return std::nullopt;
}

bool update() {
  std::optional<Ref> ref = current_record();
  if (deleted() || !ref) return false;
  update_rec(*ref);
  update_oldvals();
  return true;
}

bool remove() {
  if (deleted()) return false;
  if (!ui().yes_no("Delete current record ?", "")) return false;
  // Looked up only after the question, so a No changes nothing here and ends in the beep of
  // key_react.
  std::optional<Ref> ref = current_record();
  if (!ref) return false;
  put_prev_ref(*ref);
  put_next_ref(*ref);
  app_state().clear(fact::del_flag);
  app_state().add(fact::del_flag);
  delete_rec(*ref);
  read_value(*ref);
  return true;
}

void set_mark(const char* mark) { rec_form().replace_all(t::f(fact::mark, {t::s(mark)})); }

bool toggle_mark() {
  std::optional<Ref> ref = current_record();
  if (!ref) return false;
  // A record whose form shows a mark it does not have is marked anew.
  if (rec_form().exists(t::f(fact::mark, {t::s("1")})) && unmark_record(*ref)) {
    set_mark("0");
    return true;
  }
  // Reached when the form shows no mark "1" or unmark_record fails; the form gets its "1" only
  // once mark_record has succeeded.
  if (!mark_record(*ref)) return false;
  set_mark("1");
  return true;
}

}  // namespace

void show_txt() {}

void key_react(const KeyCode& key) {
  using Kind = KeyCode::Kind;
  bool done = false;
  switch (key.kind) {
    case Kind::fkey:
      // The number is tested first: fkey(5) never calls update(), leaves done false and beeps.
      done = key.n == 4 && update();
      break;
    case Kind::del:
      done = remove();
      break;
    case Kind::chr:
      done = key.n == ' ' && toggle_mark();
      break;
    case Kind::cr:
      done = chk_mode("search");
      if (done) show_txt();
      break;
    case Kind::up:
    case Kind::down:
    case Kind::esc:
      done = true;
      break;
  }
  if (!done) ui().beep();
}

}  // namespace lumden::records
