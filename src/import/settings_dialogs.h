// The two settings dialogs of the current database, Settings>Import
// ("SettImp") and Settings>Report ("SettRep"): modal, their controls filled
// from the settings getters, their OK storing every control with the
// setters and saving the settings file; Cancel (or closing) changes nothing.
//
// The dialog's rules live here, in a controller that holds the state of
// every control; a view only shows it and forwards what the user does.
// The desktop fills settings_dialog_view() with its Qt dialogs. Without
// one, the dialog is asked through the port's boxes, which is how tests and
// transcripts answer it: ask_buttons(caption, the controls' state one per
// line, {"OK", "Cancel", "Help", then each check box's and each edit
// field's name}); a check box's button clicks it, an edit field's button
// asks its new text (ask_string(caption, name, text)); OK and Cancel close
// the dialog, Help does nothing, and a closed box is Cancel.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lumden::import {

// A control of a dialog's resource template; positions in dialog units.
struct DialogControl {
  enum class Kind { button, check, edit, label, group };
  int id;
  Kind kind;
  std::string text;  // the resource's text; an edit field's name for the port's boxes
  int x, y, w, h;
};

namespace ctl {
inline constexpr int kOk = 1, kCancel = 2, kHelp = 3;
// SettImp
inline constexpr int kCheckDoubles = 10030, kOutputLog = 10031, kNonStop = 10032, kStartGroup = 10033,
                     kFieldStart = 10034, kFieldNot = 10035, kNotLabel = 10036, kSeparateFields = 10037,
                     kValueSameLine = 10038, kEmptyLine = 10039, kSeparateFiles = 10040, kAddTextSep = 10041;
// SettRep
inline constexpr int kNameSepLabel = 10010, kNameSep = 10011, kHeadLabel = 10012, kHeadPrefix = 10013, kHeadN = 10014,
                     kHeadSuffix = 10015, kRecSepLabel = 10016, kRecSep = 10017, kShowInEditor = 10018;
}  // namespace ctl

// The state of one open dialog.
class SettingsDialog {
 public:
  virtual ~SettingsDialog() = default;
  const std::string& caption() const { return caption_; }
  int width() const { return width_; }  // dialog units
  int height() const { return height_; }
  const std::vector<DialogControl>& controls() const { return *controls_; }

  bool checked(int id) const;
  bool enabled(int id) const;
  const std::string& text(int id) const;
  // The user clicked a check box (it toggles) or edited a field.
  void click(int id);
  void set_text(int id, const std::string& text);
  // OK: stores the values and saves the settings file (RunError when it
  // cannot be written; the table holds the new values all the same).
  virtual void ok() = 0;

  // The controls' state, one line per check box and edit field: "[x] Check
  // doubles", "[ ] Output LOG (disabled)", "Start of field name: #".
  std::string state_text() const;

 protected:
  SettingsDialog(std::string caption, int width, int height, const std::vector<DialogControl>& controls);
  void init_check(int id, int on) { checked_[id] = on == 1; }
  void init_text(int id, std::string text) { texts_[id] = std::move(text); }
  void enable(int id, bool on) { disabled_[id] = !on; }
  // The dialog's own reaction to a click, after the box has toggled.
  virtual void clicked(int) {}

 private:
  std::string caption_;
  int width_, height_;
  const std::vector<DialogControl>* controls_;
  std::map<int, bool> checked_, disabled_;
  std::map<int, std::string> texts_;
};

// "SettImp": Check doubles enables and disables Output LOG and Non stop.
class SettImpDialog final : public SettingsDialog {
 public:
  SettImpDialog();
  void ok() override;

 private:
  void clicked(int id) override;
};

// "SettRep".
class SettRepDialog final : public SettingsDialog {
 public:
  SettRepDialog();
  void ok() override;
};

const std::vector<DialogControl>& settimp_controls();
const std::vector<DialogControl>& settrep_controls();

// What the dialogs ask of the desktop: the view that shows a dialog. The Qt
// desktop installs its dialog; the transcript driver and the tests install
// none, and the controller is then asked through the port's boxes, which
// their scripts answer.
class SettingsDialogView {
 public:
  virtual ~SettingsDialogView() = default;
  // Shows the dialog modally; true when it was closed with OK.
  virtual bool show(SettingsDialog& dialog) = 0;
};
void set_settings_dialog_view(SettingsDialogView* view);

// Settings>Import and Settings>Report: false when cancelled.
bool dlg_settimp_Create();
bool dlg_settrep_Create();

}  // namespace lumden::import
