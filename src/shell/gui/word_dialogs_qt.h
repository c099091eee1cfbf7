// The word dialogs of the dictionary (dictionary/word_dialogs.h) in Qt:
// "Unknown word", "Check forms" and the one-line input "MyInpLine", modal
// over the main window. Each closes with the id of its button (1 the
// default button, 2 the second); Escape and the close box count as the
// second button; Help does nothing.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <string>
#include <vector>

#include "dictionary/word_dialogs.h"
#include "runtime/desktop.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumden::gui {

// The top-left corner of a word dialog in the coordinates of the "task"
// rectangle: (right / k, bottom / 10), halves rounded away from zero.
QPoint word_dialog_corner(const Rect& task, int k);

class UnknownWordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UnknownWordDialog(QWidget* parent);
  QPushButton* add_button() const { return add_; }
  QPushButton* continue_button() const { return continue_; }
  QPushButton* help_button() const { return help_; }

 private:
  QPushButton* add_;
  QPushButton* continue_;
  QPushButton* help_;
};

class CheckFormsDialog : public QDialog {
  Q_OBJECT

 public:
  CheckFormsDialog(QWidget* parent, const std::vector<std::string>& lines);
  QLabel* question() const { return question_; }
  QLabel* hint() const { return hint_; }
  QListWidget* list() const { return list_; }
  QPushButton* yes_button() const { return yes_; }
  QPushButton* no_button() const { return no_; }
  QPushButton* help_button() const { return help_; }

 private:
  QLabel* question_;
  QLabel* hint_;
  QListWidget* list_;
  QPushButton* yes_;
  QPushButton* no_;
  QPushButton* help_;
};

class InputLineDialog : public QDialog {
  Q_OBJECT

 public:
  InputLineDialog(QWidget* parent, const std::string& title, const std::string& prompt, const std::string& initial);
  QLabel* prompt() const { return prompt_; }
  QLineEdit* edit() const { return edit_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }
  QPushButton* help_button() const { return help_; }

 private:
  QLabel* prompt_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* help_;
};

// The three dialogs for the core, with the main window as their parent.
class QtWordDialogs final : public WordDialogs {
 public:
  explicit QtWordDialogs(QWidget* main_window) : main_(main_window) {}

  int unknown_word() override;
  int check_forms(const std::vector<std::string>& lines) override;
  std::string input_line(const std::string& title, const std::string& prompt, const std::string& initial) override;

 private:
  // Moves the dialog, keeping its size, to its corner of the remembered
  // "task" rectangle (the main window's client area).
  void place(QDialog& dialog, int k) const;
  // Runs the dialog modally; its answer, 2 when it was closed otherwise.
  static int answer_of(QDialog& dialog);
  QPointer<QWidget> main_;
};

}  // namespace lumden::gui
