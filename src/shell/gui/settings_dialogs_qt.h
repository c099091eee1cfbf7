// The settings dialogs of the database (import/settings_dialogs.h) in Qt:
// "SettImp" and "SettRep", modal over the main window, their controls laid
// out from the resource template in dialog units. The dialog only shows the
// controller's state and forwards the clicks and edits to it; OK accepts,
// Cancel, Escape and the close box reject, Help does nothing.
#pragma once

#include <QDialog>
#include <map>

#include "import/settings_dialogs.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumden::gui {

class SettingsDialogQt : public QDialog {
  Q_OBJECT

 public:
  SettingsDialogQt(QWidget* parent, import::SettingsDialog& dialog);

  // The control of the template's id (nullptr when it is none of its kind).
  QCheckBox* check_box(int id) const;
  QLineEdit* edit(int id) const;
  QPushButton* button(int id) const;
  QWidget* control(int id) const;

 private:
  // Checks and enables every box as the controller says.
  void refresh();

  import::SettingsDialog& dialog_;
  std::map<int, QWidget*> controls_;
};

// Shows the dialog modally over the parent; true when closed with OK.
bool show_settings_dialog(QWidget* parent, import::SettingsDialog& dialog);

}  // namespace lumden::gui
