/*
 * Lets the user edit the import and report settings on an in-memory copy and writes them back only
 * on OK. A dialog's constructor fills its maps from the settings getters, and show() hands it to
 * the installed view or, without one, to a loop over the port's boxes. Both change the copy
 * through click() and set_text(), and when show() gives true, ok() passes the copy to the setters
 * and saves. The static control tables fix which controls exist and the order in which they are
 * listed.
 */
#include "import/settings_dialogs.h"

#include "records/db_files.h"
#include "runtime/ui_port.h"

namespace lumden::import {

namespace {

using K = DialogControl::Kind;

// A check box's or an edit field's name for the port's boxes.
std::string control_name(const SettingsDialog& d, const DialogControl& c) {
  // The edit fields of SettImp have an empty text in their table, so their names are supplied
  // here; those of SettRep carry theirs in the table.
  if (c.kind == K::check) return c.text;
  if (d.caption() == "SettImp") return c.id == ctl::kFieldStart ? "Start of field name" : "not:";
  return c.text;
}

bool ask_through_port(SettingsDialog& d) {
  std::vector<std::string> buttons = {"OK", "Cancel", "Help"};
  // Runs parallel to buttons, three entries behind it. The pointers stay good because they point
  // into a static control table that does not change while the loop runs.
  std::vector<const DialogControl*> acting;
  for (const DialogControl& c : d.controls())
    if (c.kind == K::check || c.kind == K::edit) {
      buttons.push_back(control_name(d, c));
      acting.push_back(&c);
    }
  // Each pass builds the state text anew, so the box shows what the previous answer changed.
  for (;;) {
    const int pressed = ui().ask_buttons(d.caption(), d.state_text(), buttons);
    if (pressed == 0) return true;
    if (pressed < 0 || pressed == 1) return false;
    if (pressed == 2) continue;
    // OK, Cancel and Help take 0 to 2. In SettImp button 6 gives acting[3], the start-of-field
    // edit field, after the three check boxes that precede it in the table.
    const DialogControl& c = *acting.at(static_cast<std::size_t>(pressed - 3));
    if (c.kind == K::check) {
      d.click(c.id);
    } else if (auto text = ui().ask_string(d.caption(), control_name(d, c), d.text(c.id))) {
      // Without an answer the field keeps its text; an empty answer clears it.
      d.set_text(c.id, *text);
    }
  }
}

// Not owned: a view has to stay alive while it is set here, since each show() uses it.
SettingsDialogView* view_in_use = nullptr;

bool show(SettingsDialog& d) { return view_in_use ? view_in_use->show(d) : ask_through_port(d); }

}  // namespace

// The order of the entries decides the button numbers of ask_through_port() and the lines of
// state_text(), so moving a check box or edit field changes both. SettingsDialog keeps only a
// pointer to the table, which therefore has to be static.
const std::vector<DialogControl>& settimp_controls() {
  static const std::vector<DialogControl> c = {
      {ctl::kOk, K::button, "OK", 187, 10, 40, 12},
      {ctl::kCancel, K::button, "Cancel", 187, 29, 40, 12},
      {ctl::kHelp, K::button, "Help", 187, 48, 40, 12},
      {ctl::kCheckDoubles, K::check, "Check doubles", 13, 10, 57, 9},
      {ctl::kOutputLog, K::check, "Output LOG", 13, 31, 50, 9},
      {ctl::kNonStop, K::check, "Non stop", 13, 51, 50, 9},
      {ctl::kStartGroup, K::group, "Start of field name", 14, 65, 70, 27},
      {ctl::kFieldStart, K::edit, "", 20, 77, 11, 12},
      {ctl::kNotLabel, K::label, "not:", 48, 79, 17, 10},
      {ctl::kFieldNot, K::edit, "", 68, 77, 11, 12},
      {ctl::kSeparateFields, K::check, "Separate fields", 75, 10, 61, 10},
      {ctl::kValueSameLine, K::check, "Value on the same line", 69, 30, 86, 10},
      {ctl::kEmptyLine, K::check, "Empty line as field name", 68, 50, 93, 10},
      {ctl::kSeparateFiles, K::check, "Records in separate files", 91, 69, 94, 10},
      {ctl::kAddTextSep, K::check, "Add text separator to text", 91, 84, 93, 10},
  };
  return c;
}

const std::vector<DialogControl>& settrep_controls() {
  static const std::vector<DialogControl> c = {
      {ctl::kOk, K::button, "&OK", 205, 6, 40, 12},
      {ctl::kCancel, K::button, "&Cancel", 205, 20, 40, 12},
      {ctl::kHelp, K::button, "&Help", 205, 35, 40, 12},
      {ctl::kNameSepLabel, K::label, "Separator of field names: ", 6, 3, 83, 10},
      {ctl::kNameSep, K::edit, "Separator of field names:", 92, 2, 48, 12},
      {ctl::kHeadLabel, K::label, "Record header: ", 6, 55, 51, 10},
      {ctl::kHeadPrefix, K::edit, "Record header:", 61, 54, 127, 12},
      {ctl::kHeadN, K::label, "N", 190, 55, 5, 10},
      {ctl::kHeadSuffix, K::edit, "N", 197, 54, 48, 12},
      {ctl::kRecSepLabel, K::label, "Record separator: ", 6, 69, 60, 10},
      {ctl::kRecSep, K::edit, "Record separator:", 69, 68, 48, 12},
      {ctl::kShowInEditor, K::check, "Show in editor", 6, 125, 58, 10},
  };
  return c;
}

void set_settings_dialog_view(SettingsDialogView* view) { view_in_use = view; }

// ---- The state of a dialog ---------------------------------------------------------

SettingsDialog::SettingsDialog(std::string caption, int width, int height, const std::vector<DialogControl>& controls)
    : caption_(std::move(caption)), width_(width), height_(height), controls_(&controls) {}

bool SettingsDialog::checked(int id) const {
  auto it = checked_.find(id);
  return it != checked_.end() && it->second;
}

// Ids are entered only by enable(), so a control that was never switched counts as enabled.
bool SettingsDialog::enabled(int id) const {
  auto it = disabled_.find(id);
  return it == disabled_.end() || !it->second;
}

// An id without a text gives a shared empty string, so the returned reference is valid in either
// case.
const std::string& SettingsDialog::text(int id) const {
  static const std::string none;
  auto it = texts_.find(id);
  return it == texts_.end() ? none : it->second;
}

// Ids that init_check() did not register are ignored, as are disabled boxes. The toggle comes
// before clicked(), which reads the new state.
void SettingsDialog::click(int id) {
  if (!checked_.count(id) || !enabled(id)) return;
  checked_[id] = !checked_[id];
  clicked(id);
}

// Changes only fields that init_text() registered; a stray id adds no entry.
void SettingsDialog::set_text(int id, const std::string& text) {
  if (texts_.count(id)) texts_[id] = text;
}

std::string SettingsDialog::state_text() const {
  std::string out;
  for (const DialogControl& c : controls()) {
    std::string line;
    if (c.kind == K::check)
      line = std::string(checked(c.id) ? "[x] " : "[ ] ") + c.text;
    else if (c.kind == K::edit)
      line = control_name(*this, c) + " " + text(c.id);
    else
      continue;
    // Only the display is marked; the box keeps its tick while disabled.
    if (!enabled(c.id)) line += " (disabled)";
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

// ---- SettImp -------------------------------------------------------------------------

SettImpDialog::SettImpDialog() : SettingsDialog("SettImp", 243, 153, settimp_controls()) {
  using namespace records;
  init_check(ctl::kCheckDoubles, get_imp_chk_double_flag());
  init_check(ctl::kOutputLog, get_imp_out_log_flag());
  init_check(ctl::kNonStop, get_imp_nonstop_flag());
  init_text(ctl::kFieldStart, get_imp_fldnst_val());
  init_text(ctl::kFieldNot, get_imp_fldnstn_val());
  init_check(ctl::kSeparateFields, get_imp_sepflds_flag());
  init_check(ctl::kValueSameLine, get_imp_vsl_flag());
  init_check(ctl::kEmptyLine, get_imp_emplin_flag());
  init_check(ctl::kSeparateFiles, get_imp_sepfilrec_flag());
  init_check(ctl::kAddTextSep, get_imp_addtxtsep_flag());
  // Output LOG and Non stop open enabled whatever Check doubles shows.
}

void SettImpDialog::clicked(int id) {
  if (id != ctl::kCheckDoubles) return;
  // Unticking Check doubles makes checked(id) false and disables both boxes; ticking it again
  // enables them with their old ticks.
  enable(ctl::kOutputLog, checked(id));
  enable(ctl::kNonStop, checked(id));
}

void SettImpDialog::ok() {
  using namespace records;
  // Disabled boxes are stored as they are checked.
  put_imp_chk_double_flag(checked(ctl::kCheckDoubles));
  put_imp_out_log_flag(checked(ctl::kOutputLog));
  put_imp_nonstop_flag(checked(ctl::kNonStop));
  put_imp_sepflds_flag(checked(ctl::kSeparateFields));
  put_imp_vsl_flag(checked(ctl::kValueSameLine));
  put_imp_emplin_flag(checked(ctl::kEmptyLine));
  put_imp_sepfilrec_flag(checked(ctl::kSeparateFiles));
  put_imp_addtxtsep_flag(checked(ctl::kAddTextSep));
  put_imp_fldnst_val(text(ctl::kFieldStart));
  put_imp_fldnstn_val(text(ctl::kFieldNot));
  // Comes after all the setters, so that the saved file includes every new value.
  save_cfg();
}

// ---- SettRep -------------------------------------------------------------------------

SettRepDialog::SettRepDialog() : SettingsDialog("SettRep", 251, 139, settrep_controls()) {
  using namespace records;
  init_text(ctl::kNameSep, get_rep_fldnamsep_val());
  // Prefix and suffix are two fields on the form but one setting, read together here and stored by
  // one call in ok(). With "[" and "] " the first record's heading is "[1] ".
  RecordHead head = get_rep_rechead_val();
  init_text(ctl::kHeadPrefix, head.prefix);
  init_text(ctl::kHeadSuffix, head.suffix);
  init_text(ctl::kRecSep, get_rep_recsep_val());
  init_check(ctl::kShowInEditor, get_rep_showined_flag());
}

void SettRepDialog::ok() {
  using namespace records;
  put_rep_fldnamsep_val(text(ctl::kNameSep));
  put_rep_rechead_val(text(ctl::kHeadPrefix), text(ctl::kHeadSuffix));
  put_rep_recsep_val(text(ctl::kRecSep));
  put_rep_showined_flag(checked(ctl::kShowInEditor));
  save_cfg();
}

// ---- The commands --------------------------------------------------------------------

bool dlg_settimp_Create() {
  SettImpDialog d;
  // Cancel drops the dialog object with its edits, before any setter has run.
  if (!show(d)) return false;
  d.ok();
  return true;
}

bool dlg_settrep_Create() {
  SettRepDialog d;
  if (!show(d)) return false;
  d.ok();
  return true;
}

}  // namespace lumden::import
