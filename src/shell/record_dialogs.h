// The record dialogs "Template", "Browse" and "Add" and the two windows of
// the record on the form: the description editor ("Description", the
// answer window in the editor kind "rec") and the object window.
//
// Every rule of the dialogs lives here; the desktop only shows them. It
// makes a view for a dialog (RecordDialogView: the type field, the mark
// check box, the place, the Form pop-up) and hands each event of it to
// record_dialog_event. The events that close a dialog (OK, Cancel, the close
// box) are closed here: when the dialog's rule leaves such an event not
// handled, the dialog's destruction rule runs and the view is told to go.
// Tests drive whole record sessions through a fake view, without a window.
//
// One record dialog is open at a time: a dialog opens only while no other
// is open (the Template dialog's OK opens the Browse dialog, and closing
// the Browse dialog the Template dialog, after the old one has gone).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/desktop.h"

namespace lumden {

enum class RecordDialogKind { add, templ, browse };

// The Form pop-up menu of the Add dialog.
inline constexpr int kFormLoad = 10069, kFormSave = 10070, kFormSet = 10071;

// One record dialog on the desktop.
class RecordDialogView {
 public:
  virtual ~RecordDialogView() = default;
  // The type field (10048) and the mark check box (10049; the Template dialog has none).
  virtual std::string type_text() = 0;
  virtual void set_type_text(const std::string& text) = 0;
  virtual bool mark_checked() = 0;
  virtual void set_mark_checked(bool on) = 0;
  // Moves the dialog so that its outer rectangle is the given one, in the
  // coordinates of the remembered "screen" rectangle (the main window's client area).
  virtual void place(const Rect& outer) = 0;
  // The dialog's client rectangle.
  virtual Rect client_rect() = 0;
  // Shows the Form pop-up (Load, Save, Set) at the point of the dialog's
  // client area; the chosen item's id, 0 when none was chosen.
  virtual int form_menu(int x, int y) = 0;
  // Destroys the dialog. The core has run its destruction rule; nothing is
  // reported back.
  virtual void close() = 0;
};

// What the record dialogs ask of the desktop: the view of a new dialog. The
// Qt desktop installs its views when it starts (record_dialogs_qt.h), the
// tests and the transcript driver the fake views of tests/support.
class RecordDialogViews {
 public:
  virtual ~RecordDialogViews() = default;
  // The view of a new dialog, its type field preset, its check box set;
  // nullptr when the desktop cannot make one.
  virtual std::unique_ptr<RecordDialogView> make(RecordDialogKind kind, const std::string& type, bool mark) = 0;
};
void set_record_dialog_views(RecordDialogViews* views);

// What the user does in a record dialog. Focus events are those of the
// type field (type_focus) and of any other control (other_focus).
enum class RecordEvent {
  ok, cancel, close_request,
  type_focus, other_focus, dictionary, text, mark_check,
  update, del, up, down, home, end, mark,  // Browse
  add, form,                                // Add
};

// The event's rule; true when it was handled. Closing events left not
// handled close the dialog (see the top).
bool record_dialog_event(RecordDialogKind kind, RecordEvent event);
bool record_dialog_open(RecordDialogKind kind);
bool any_record_dialog_open();
// The open dialog's view (for tests and the desktop); nullptr when it is not open.
RecordDialogView* record_dialog_view(RecordDialogKind kind);
// Closes every open record dialog as its close box would (the program ends).
void close_record_dialogs();

// ---- The openers ----------------------------------------------------------------

// The Template dialog with the form's example; opens the record file.
bool dlg_template_Create();
// The Browse dialog on the record on the form; false (nothing opened) when
// the form has no type.
bool dlg_browse_Create();
// Browse>Add record: opens the record file and the Add dialog with the entry template.
bool add_db();

// ---- The form's windows ---------------------------------------------------------

// Opens the object window for the kind: the graph window for "graphics"
// when there is one, the record-text window otherwise.
void create_obj(const std::string& kind);
// Shows the form: type and mark into the dialog; then, when the description
// editor is open, both windows anew. False when the editor is closed (the
// values stay on the form).
bool update_screen(RecordDialogView& dialog);
// Reopens the description editor on the form's values; false when it is closed.
bool update_txt();
// Reopens the object window for the form's object kind; false when it is closed.
bool update_obj();
// Removes the form's object, then update_obj.
bool clear_obj();
// Reads the dialog back onto the form: type, mark, the object from the
// object window ("current": as the new type's kind, "with_prev": as the
// kind it was opened for) and the values from the description editor. A
// window that is closed leaves what the form holds of it.
void read_screen(RecordDialogView& dialog, const std::string& mode);
// Parses the description editor into value facts (after those there are);
// nothing without an editor.
void read_descr();

// Fills the walk's dialog slots (records/walk.h).
void install_record_dialogs();

}  // namespace lumden
