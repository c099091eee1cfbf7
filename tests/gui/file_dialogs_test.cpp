// The save dialogs of the user-interface port ask whether to replace a file
// that exists once the name is chosen, and never for a name the command
// refuses: its refusal comes first. No to the question shows the dialog
// again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "shell/gui/qt_ui.h"
#include "support/fresh_shell.h"

namespace lumden::gui {
namespace {

class FileDialogsQt : public lumden::testing::FreshState {};

// Answers the dialogs as they open: a file dialog with the next name ("" to
// cancel it), a box with the next button ("Yes" or "No"). What was shown is
// kept as "dialog" and "box: TEXT"; a dialog past the answers is closed.
class Answers {
 public:
  explicit Answers(std::vector<std::string> answers) : answers_(answers.begin(), answers.end()) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    timer_.start(5);
  }
  std::vector<std::string> shown;

 private:
  void step() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    if (answers_.empty()) {  // more than the case expects: closed, so that the test ends
      shown.push_back(std::string("unexpected ") + w->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      return;
    }
    const std::string a = answers_.front();
    if (auto* d = qobject_cast<QFileDialog*>(w)) {
      answers_.pop_front();
      shown.push_back("dialog");
      if (a.empty()) {
        d->reject();
        return;
      }
      // Typed into the name field, as the user does: typing takes away a
      // file chosen in the list before (the dialog shown again keeps the
      // old one chosen, and a list read in the background may choose it
      // late), else the chosen file would be the answer, not the name.
      if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(a));
      for (QAbstractItemView* view : d->findChildren<QAbstractItemView*>())
        if (view->selectionModel()) view->selectionModel()->clearSelection();
      QMetaObject::invokeMethod(d, "accept");  // as the Save button does
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      answers_.pop_front();
      shown.push_back("box: " + box->text().toStdString());
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove('&') == QString::fromStdString(a)) b->click();
    }
  }
  std::deque<std::string> answers_;
  QTimer timer_;
};

TEST_F(FileDialogsQt, TheReplaceQuestionComesAfterTheDialogAndNeverForARefusedName) {
  const std::string used = cwd() + "used.dba", old = cwd() + "old.txt";
  for (const std::string& f : {used, old}) std::ofstream(f) << "x";
  const UiPort::RefusedName refused = [&](const std::string& name) { return name == used; };
  QtUi ui;
  struct Case {
    const char* what;
    bool add_extension;  // new_file_name_refusing, else save_file_name_refusing
    std::vector<FileFilter> filters;
    std::vector<std::string> answers;
    std::string chosen;
    std::vector<std::string> shown;
  };
  const std::vector<FileFilter> any = {{"*.*", "*.*"}}, text = {{"Text", "*.txt"}}, dba = {{"dba", "*.dba"}};
  const std::string replace_old = "box: old.txt already exists.\nReplace it?";
  const Case cases[] = {
      {"a refused name", false, any, {used}, used, {"dialog"}},
      {"a refused name, given the extension", true, dba, {cwd() + "used"}, used, {"dialog"}},
      {"a file of the user's, replaced", false, any, {old, "Yes"}, old, {"dialog", replace_old}},
      {"a file of the user's, kept", false, any, {old, "No", ""}, "", {"dialog", replace_old, "dialog"}},
      {"a file of the user's, given the extension, kept for another", true, text,
       {cwd() + "old", "No", cwd() + "new.txt"}, cwd() + "new.txt", {"dialog", replace_old, "dialog"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answers answers(c.answers);
    const std::string chosen = c.add_extension ? ui.new_file_name_refusing("Report", c.filters, cwd(), refused)
                                               : ui.save_file_name_refusing("Export", c.filters, cwd(), refused);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(answers.shown, c.shown);
  }
}

TEST_F(FileDialogsQt, AFilterOfTwoPatternsListsTheFilesOfBoth) {
  for (const char* f : {"a.htm", "b.html", "c.txt"}) std::ofstream(cwd() + f) << "x";
  QtUi ui;
  QStringList listed;
  int looks = 0;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    // The directory is read in the background: looked at until both are there.
    listed.clear();
    if (auto* view = d->findChild<QListView*>("listView"))
      for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
    if (listed.size() >= 2 || ++looks > 400) d->reject();
  });
  look.start(5);
  // The import's filters for HTML input.
  ui.open_file_names("", {{"*.htm, *.html", "*.htm *.html"}, {"*.txt", "*.txt"}}, cwd());
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"a.htm", "b.html"}));
}

}  // namespace
}  // namespace lumden::gui
