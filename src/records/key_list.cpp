/*
 * Shows the keys of a tree as a page of rows with one selected, and puts the chosen key into a
 * form field. The selected key is tracked in three ways that must move together: the tree's
 * cursor, its number keyn_ counted from 1, and its row lastind_. The cursor is held by extdb and
 * not by the list, so each peek at a neighbour has to be undone.
 */
#include "records/key_list.h"

#include <algorithm>
#include <cmath>

#include "records/form.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "runtime/installed.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

Installed<KeyListView> installed_view("key list dialog");

int round_away(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

KeyList::KeyList(DbSelector db, BtSelector tree, int nkeys)
    : db_(db), tree_(tree), nkeys_(nkeys), scroll_k_(static_cast<double>(kRange) / nkeys) {}

std::optional<KeyList> KeyList::open(DbSelector db, BtSelector tree) {
  const std::int64_t n = extdb::bt_key_count(db, tree);
  // An empty tree is refused here, which also keeps the constructor from dividing by zero.
  if (n <= 0 || !extdb::key_first(db, tree)) return std::nullopt;
  KeyList list(db, tree, static_cast<int>(std::min<std::int64_t>(n, INT32_MAX)));
  list.fill_page();
  return list;
}

bool KeyList::next() { return extdb::key_next(db_, tree_).has_value(); }
bool KeyList::prev() { return extdb::key_prev(db_, tree_).has_value(); }

std::string KeyList::current() const {
  auto k = extdb::key_current(db_, tree_);
  return k ? k->first : std::string();
}

void KeyList::move_by(int keys) {
  for (int i = 0; i < keys && next(); ++i) {
  }
  for (int i = 0; i > keys && prev(); --i) {
  }
}

// The page from the key under the cursor, which stands on it again afterwards.
void KeyList::fill_page() {
  // One step back lets the first next() of the loop land on the starting key.
  prev();
  rows_.clear();
  int real = 0;
  for (int i = 0; i < kRows; ++i) {
    if (next()) {
      rows_.push_back(current());
      ++real;
    } else {
      prev();  // back onto the last key
      rows_.emplace_back();
    }
  }
  // The cursor stands on the last real key: with three keys read it goes back two.
  move_by(-(real - 1));
}

void KeyList::margin(int row) {
  if (row == kRows - 1) {
    // Looks one key ahead and returns. If there is one, the page shifts so that the selection
    // keeps a visible neighbour; the edge row is left to the last key.
    if (next()) {
      std::string following = current();
      prev();
      rows_.erase(rows_.begin());
      rows_.push_back(following);
      lastind_ = kRows - 2;
    } else {
      prev();
      lastind_ = kRows - 1;
    }
    return;
  }
  if (row == 0) {
    if (prev()) {
      std::string preceding = current();
      next();
      rows_.pop_back();
      rows_.insert(rows_.begin(), preceding);
      lastind_ = 1;
    } else {
      next();
      lastind_ = 0;
    }
    return;
  }
  lastind_ = row;
}

// Key 1 gives 0, and the last key stops one step short of kRange.
void KeyList::set_thumb() { thumb_ = round_away(scroll_k_ * (keyn_ - 1)); }

void KeyList::line_down() {
  if (!next()) {
    prev();
    set_thumb();
    return;
  }
  ++keyn_;
  margin(lastind_ + 1);
  take_selected();
  set_thumb();
}

void KeyList::line_up() {
  if (!prev()) {
    next();
    set_thumb();
    return;
  }
  --keyn_;
  margin(lastind_ - 1);
  take_selected();
  set_thumb();
}

void KeyList::thumb_released(int position) {
  // Inverse of set_thumb: position 0 gives key 1, while kRange gives nkeys_ + 1 and is clamped.
  int target = std::clamp(round_away(position / scroll_k_ + 1.0), 1, nkeys_);
  move_by(target - keyn_);
  keyn_ = target;
  fill_page();
  lastind_ = 0;
  margin(0);
  take_selected();
  thumb_ = position;
}

void KeyList::select_row(int row) {
  row = std::clamp(row, 0, kRows - 1);
  int d = row - lastind_;
  // Rows past the last key are empty: with 3 keys and key 1 selected, a click four rows down moves
  // only two.
  if (keyn_ + d > nkeys_) d = nkeys_ - keyn_;
  keyn_ += d;
  move_by(d);
  margin(lastind_ + d);
  set_thumb();
  take_selected();
}

void set_key_list_view(KeyListView* view) { installed_view.set(view); }

bool dlg_dbmenu_Create() {
  auto field = app_state().first(fact::curr_field);
  if (!field) return false;
  const std::string name = field->arg(0).as_str();
  std::optional<BtSelector> tree = record_tree(name);
  if (!tree) return false;
  std::optional<KeyList> list = KeyList::open(DbSelector::bib, *tree);
  if (!list || !installed_view.get().show(*list)) return false;
  // Computed before the old facts are retracted, since append mode reads the present value from
  // the form.
  std::string value = make_value(mkval_mode(name), name, cutspaces(list->edit_text()));
  rec_form().retract_all(t::f(fact::value, {t::s(name), t::any()}));
  rec_form().assertz(t::f(fact::value, {t::s(name), t::s(value)}));
  return true;
}

bool key_list(std::string_view field_name) {
  app_state().replace_all(t::f(fact::curr_field, {t::s(field_name)}));
  return dlg_dbmenu_Create();
}

}  // namespace lumden::records
