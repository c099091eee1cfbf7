// The key list "Dictionary" in Qt: the edit line, the nine-row list and the
// scroll bar over the core's paging model (records/key_list.h), modal over
// the active window. Every move goes to the model and the controls show
// what it then holds.
#pragma once

#include <QDialog>

#include "records/key_list.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace lumden::gui {

class KeyListDialog : public QDialog {
  Q_OBJECT

 public:
  KeyListDialog(QWidget* parent, records::KeyList& list);
  QLineEdit* edit() const { return edit_; }
  QListWidget* list() const { return rows_; }
  QScrollBar* scroll_bar() const { return bar_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }
  // The model's page, selection, thumb and edit line into the controls.
  void show_model();

 private:
  void run(const std::function<void()>& step);
  records::KeyList& model_;
  QLineEdit* edit_;
  QListWidget* rows_;
  QScrollBar* bar_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* help_;
  bool showing_ = false;
};

// The view the program installs (records::set_key_list_view).
records::KeyListView& qt_key_list_view();

}  // namespace lumden::gui
