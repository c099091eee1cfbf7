/*
 * Builds the three word dialogs and runs them modally for the core. Each QtWordDialogs call
 * creates its dialog on the stack, lets place move it, then lets answer_of run it and reduce the
 * result to one of two ids. The buttons end a dialog through done with their id. Sizes follow the
 * dialog's font and never fall below what the layout asks for.
 */
#include "shell/gui/word_dialogs_qt.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/gui/codec.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace lumden::gui {

namespace {

// CustomizeWindowHint drops the default title bar hints, so the frame gets just the title, system
// menu and close box listed here.
constexpr Qt::WindowFlags kWordDialog =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Dialog units: a quarter of the average character width across, an eighth
// of the character height down.
QSize dialog_units(const QWidget* w, int across, int down) {
  // Adding 2 and 4 before the integer divisions rounds to the nearest pixel: 170 units at an
  // average width of 7 give (1190 + 2) / 4 = 298, where plain division would give 297.
  QFontMetrics m(w->font());
  return QSize((across * m.averageCharWidth() + 2) / 4, (down * m.height() + 4) / 8);
}

// The parent owns the button; the row only positions it.
QPushButton* button(const char* text, QBoxLayout* row, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  row->addWidget(b);
  return b;
}

QLabel* label(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Qt would otherwise guess the format and could render a text with tags in it as rich text.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// The three buttons in a row; the first is the default, the second closes
// with 2, Help does nothing.
void buttons(QDialog* d, QBoxLayout* layout, const char* first, const char* second, QPushButton*& b1,
             QPushButton*& b2, QPushButton*& help) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  b1 = button(first, row, d);
  b2 = button(second, row, d);
  help = button("&Help", row, d);
  b1->setDefault(true);
  QObject::connect(b1, &QPushButton::clicked, d, [d] { d->done(kFirstButton); });
  QObject::connect(b2, &QPushButton::clicked, d, [d] { d->done(kSecondButton); });
  // The row was created without a parent; adding it here gives the dialog's layout ownership of
  // it.
  layout->addLayout(row);
}

}  // namespace

// The division must be done in floating point, or the fraction would be lost before rounding:
// right 1023 with k 5 gives 204.6, so 205, and bottom 745 gives 74.5, so 75. k must not be zero.
QPoint word_dialog_corner(const Rect& task, int k) {
  return QPoint(round_half_away(static_cast<double>(task.right) / k), round_half_away(task.bottom / 10.0));
}

// The buttons are stacked in a column here, so the constructor connects them itself instead of
// calling buttons().
UnknownWordDialog::UnknownWordDialog(QWidget* parent) : QDialog(parent, kWordDialog) {
  setWindowTitle("Unknown word");
  auto* layout = new QVBoxLayout(this);
  auto* column = new QVBoxLayout;
  add_ = button("&Add word to dictionary", column, this);
  continue_ = button("&Continue dialogue", column, this);
  help_ = button("&Help", column, this);
  add_->setDefault(true);
  connect(add_, &QPushButton::clicked, this, [this] { done(kFirstButton); });
  connect(continue_, &QPushButton::clicked, this, [this] { done(kSecondButton); });
  layout->addStretch();
  layout->addLayout(column);
  layout->addStretch();
  // This comes after the layout is filled, because sizeHint depends on its contents. Width and
  // height each take the larger value, so a wide caption still fits.
  resize(dialog_units(this, 170, 80).expandedTo(sizeHint()));
}

CheckFormsDialog::CheckFormsDialog(QWidget* parent, const std::vector<std::string>& lines)
    : QDialog(parent, kWordDialog) {
  setWindowTitle("Check forms");
  auto* layout = new QVBoxLayout(this);
  question_ = label(QString::fromLatin1(kCheckFormsQuestion), this);
  hint_ = label(QString::fromLatin1(kCheckFormsHint), this);
  list_ = new QListWidget(this);
  for (const std::string& line : lines) list_->addItem(qs(line));
  layout->addWidget(question_);
  // The stretch of 1 gives the list the extra height when the dialog grows.
  layout->addWidget(list_, 1);
  layout->addWidget(hint_);
  buttons(this, layout, "&Yes", "&No", yes_, no_, help_);
  resize(dialog_units(this, 294, 171).expandedTo(sizeHint()));
}

InputLineDialog::InputLineDialog(QWidget* parent, const std::string& title, const std::string& prompt,
                                 const std::string& initial)
    : QDialog(parent, kWordDialog) {
  setWindowTitle(qs(title));
  auto* layout = new QVBoxLayout(this);
  prompt_ = label(qs(prompt), this);
  prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  prompt_->setMinimumSize(dialog_units(this, 160, 71));
  edit_ = new QLineEdit(qs(initial), this);
  layout->addWidget(prompt_, 1);
  layout->addWidget(edit_);
  buttons(this, layout, "&OK", "&Cancel", ok_, cancel_, help_);
  edit_->setFocus();
  // With the initial text selected, the first key typed replaces it.
  edit_->selectAll();
  resize(dialog_units(this, 170, 115).expandedTo(sizeHint()));
}

void QtWordDialogs::place(QDialog& dialog, int k) const {
  auto task = get_rect("task", "normal");
  // Without a remembered rectangle, or once the main window is destroyed and the QPointer is null,
  // the dialog is left unmoved.
  if (!task || !main_) return;
  QPoint corner = word_dialog_corner(task->rect, k);
  int menu = 0;
  // The rectangle begins below the menu bar but mapToGlobal counts from the window's top, so the
  // height of a visible menu bar is added.
  if (auto* mw = qobject_cast<QMainWindow*>(main_.data()); mw && mw->menuBar()->isVisible())
    menu = mw->menuBar()->height();
  dialog.move(main_->mapToGlobal(QPoint(corner.x(), corner.y() + menu)));
}

int QtWordDialogs::answer_of(QDialog& dialog) {
  const int result = dialog.exec();
  // Escape and the close box make exec return 0, which becomes kSecondButton here.
  return result == kFirstButton ? kFirstButton : kSecondButton;
}

int QtWordDialogs::unknown_word() {
  UnknownWordDialog d(main_);
  place(d, 5);
  return answer_of(d);
}

int QtWordDialogs::check_forms(const std::vector<std::string>& lines) {
  CheckFormsDialog d(main_, lines);
  // The divisor 80 puts this wider dialog almost at the left edge: with right 1000 it starts at
  // 13, where a divisor of 5 gives 200.
  place(d, 80);
  return answer_of(d);
}

std::string QtWordDialogs::input_line(const std::string& title, const std::string& prompt, const std::string& initial) {
  InputLineDialog d(main_, title, prompt, initial);
  place(d, 5);
  // A cancelled input and a confirmed empty line both give the empty string.
  if (answer_of(d) != kFirstButton) return {};
  return cs(d.edit()->text());
}

}  // namespace lumden::gui
