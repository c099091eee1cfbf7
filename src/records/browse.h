// The record browser's reactions on the current record (current_ref): the
// Browse dialog's Update, Delete and Mark (and its mark check box), and the
// record functions of the knowledge base.
//
//   fkey(4)     update: the form's record replaces the stored one
//   del         delete, after "Delete current record ?" (Yes and No); the
//               record's marks go with it, and the form is left empty
//   char(' ')   mark, or unmark a marked record (its "selection" key, its
//               "sorting" keys and its "ordnums" term go)
//   cr          nothing in the work mode "search"
//   up, down, esc  nothing
// Anything else, update and delete right after a delete, and a reaction that
// cannot be done (a record that is gone, marks without a "sorting" tree)
// beep. Marks are numbered from 2 by the last "sorting" key; nothing is
// renumbered when a mark goes.
#pragma once

namespace lumden::records {

struct KeyCode {
  enum class Kind { fkey, chr, del, cr, up, down, esc };
  Kind kind;
  int n = 0;  // the number of fkey, the character of chr

  static KeyCode fkey(int n) { return {Kind::fkey, n}; }
  static KeyCode ch(char c) { return {Kind::chr, static_cast<unsigned char>(c)}; }
  static KeyCode named(Kind kind) { return {kind, 0}; }
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

// Always succeeds; a reaction that does not apply beeps.
void key_react(const KeyCode& key);

// The Enter key's reaction in the search mode: nothing.
void show_txt();

}  // namespace lumden::records
