// The key list "Dictionary": the values stored for one record field, in the
// key order of the field's value tree (or of "type" for the record types),
// nine rows at a time, and the chosen one written into the field on the
// form.
//
// KeyList is the dialog's paging model over the tree's own cursor: the page
// always has nine rows (rows past the last key are empty), one row of margin
// at both ends (the selection stands on row 0 only at the tree's first key,
// on row 8 only at its last), and a scroll position 0..1000 for the thumb.
// Between events the cursor stands on the selected key. Nothing counts or
// reads the whole tree: the number of keys comes from its index, and every
// move steps the cursor key by key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/extdb.h"

namespace lumden::records {

class KeyList {
 public:
  static constexpr int kRows = 9;
  static constexpr int kRange = 1000;

  // The first page, row 0 (key 1) selected, the edit line empty; nullopt
  // for an empty tree.
  static std::optional<KeyList> open(DbSelector db, BtSelector tree);

  const std::vector<std::string>& rows() const { return rows_; }
  int selected_row() const { return lastind_; }
  int key_number() const { return keyn_; }  // from 1
  int key_count() const { return nkeys_; }
  int thumb() const { return thumb_; }
  const std::string& edit_text() const { return edit_; }
  void set_edit_text(std::string text) { edit_ = std::move(text); }

  // The scroll bar's arrows: the next or the previous key (nothing at the
  // tree's end but the thumb set).
  void line_down();
  void line_up();
  // The thumb released at the position: the page from the key it stands
  // for; the thumb stays there.
  void thumb_released(int position);
  // A row chosen in the list; an empty row below the last key gives the last key.
  void select_row(int row);

 private:
  KeyList(DbSelector db, BtSelector tree, int nkeys);
  bool next();
  bool prev();
  std::string current() const;
  void move_by(int keys);
  void fill_page();
  void margin(int row);
  void set_thumb();
  void take_selected() { edit_ = rows_[lastind_]; }

  DbSelector db_;
  BtSelector tree_;
  int nkeys_;
  double scroll_k_;
  int keyn_ = 1;
  int lastind_ = 0;
  int thumb_ = 0;
  std::vector<std::string> rows_;
  std::string edit_;
};

// What the key list asks of the desktop: the modal dialog over the model.
// The Qt desktop installs its dialog when it starts (shell/gui/key_list_qt.h),
// a test its stand-in.
class KeyListView {
 public:
  virtual ~KeyListView() = default;
  // Shows the dialog; true when it was closed with OK (the model's edit
  // text is then the choice).
  virtual bool show(KeyList& list) = 0;
};
void set_key_list_view(KeyListView* view);

// Opens the key list of the field curr_field over its open value tree of the
// record file; on OK the edit line's text (its trailing blanks cut) becomes
// the field's only value on the form, appended after ", " for the fields
// text, authors and keywords. False, showing nothing, without curr_field,
// without an open tree of that name or for an empty tree; false too when
// the user cancelled.
bool dlg_dbmenu_Create();
// The same for a named field (the description editor's Ctrl+F8): the field
// becomes curr_field first. The field's new value is then get_val(field).
bool key_list(std::string_view field_name);

}  // namespace lumden::records
