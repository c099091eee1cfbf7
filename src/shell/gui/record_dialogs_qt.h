// The record dialogs "Template", "Browse" and "Add" in Qt: their controls
// at the places of their layouts (in dialog units), each event handed to
// the core (shell/record_dialogs.h), which decides everything and closes
// the dialog when it is done with it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <map>

#include "shell/record_dialogs.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumden::gui {

class RecordDialog : public QDialog {
  Q_OBJECT

 public:
  RecordDialog(QWidget* owner, RecordDialogKind kind, const std::string& type, bool mark);
  RecordDialogKind kind() const { return kind_; }
  QLineEdit* type_field() const { return type_; }
  // The check box; nullptr in the Template dialog.
  QCheckBox* mark_box() const { return mark_; }
  // The button of a control id (1 OK, 2 Cancel, 3 Help, 10050 Text, ...); nullptr when the dialog has none.
  QPushButton* button(int id) const;
  // The core is done with the dialog: it goes without reporting its close.
  void close_by_core();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void add_button(int id, const char* caption, int x, int y, int w, int h, RecordEvent event);
  QRect units(int x, int y, int w, int h) const;
  void send(RecordEvent event);

  RecordDialogKind kind_;
  QLineEdit* type_ = nullptr;
  QCheckBox* mark_ = nullptr;
  std::map<int, QPushButton*> buttons_;
  bool closing_ = false;
};

// The views the program installs: every dialog owned by the main window.
std::unique_ptr<RecordDialogViews> qt_record_dialogs(QWidget* main_window);

}  // namespace lumden::gui
