// The dialogue's small modeless dialogs and the About box.
#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

namespace lumden::gui {

// "Command": GO (the default button), Exit, Break and Help in one row. Enter
// is GO; Escape, Exit and the close box all ask to exit (exit_pressed), and
// whoever owns the dialog decides: a run in progress refuses. The dialog
// closes only through destroy_dialog().
class CommandDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CommandDialog(QWidget* parent);

  QPushButton* go_button() const { return go_; }
  QPushButton* exit_button() const { return exit_; }
  QPushButton* break_button() const { return break_; }
  QPushButton* help_button() const { return help_; }

  // Closes the dialog; `closed` follows once.
  void destroy_dialog();

 signals:
  void go_pressed();
  void exit_pressed();
  void break_pressed();
  void help_pressed();
  void closed();

 public slots:
  void reject() override;  // Escape and Exit

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QPushButton* go_;
  QPushButton* exit_;
  QPushButton* break_;
  QPushButton* help_;
  bool destroying_ = false;
  bool closed_ = false;
};

// "   Trace": Continue (the default button) lets the traced proof take its
// next step, Break (and Escape) stops the run and closes the dialog. A close
// by its frame reports `closed_by_user`.
class TraceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TraceDialog(QWidget* parent);

  QPushButton* continue_button() const { return continue_; }
  QPushButton* break_button() const { return break_; }

 signals:
  void continue_pressed();
  void break_pressed();
  void closed_by_user();

 public slots:
  void reject() override;  // Escape and Break

 public:
  // Closes the dialog without reporting anything.
  void destroy_dialog();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QPushButton* continue_;
  QPushButton* break_;
  bool destroying_ = false;
};

// The modal "About" box.
void show_about(QWidget* parent);

}  // namespace lumden::gui
