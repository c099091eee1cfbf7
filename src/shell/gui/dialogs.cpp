/*
 * Builds the Command and Trace tool windows and the About box. The tool windows carry out nothing
 * themselves: their buttons emit signals for others to act on. In both, destroying_ tells a close
 * by the program from one by the user. Command answers a user's close with exit_pressed and stays
 * open until destroy_dialog is called, while Trace reports it and closes. Both delete themselves
 * once closed, so a pointer to one must not be used after that.
 */
#include "shell/gui/dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumden::gui {

namespace {

QFont dialog_font(const QWidget* w) {
  QFont f = w->font();
  f.setFamilies({"Times New Roman", "Liberation Serif", "DejaVu Serif", "serif"});
  f.setPointSize(12);
  return f;
}

// A small fixed tool dialog: a caption and a close box, nothing to resize.
constexpr Qt::WindowFlags kToolDialog = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QPushButton* button(const char* text, QHBoxLayout* row, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  // In a dialog Qt makes push buttons auto-default, and Enter would then press the focused one.
  // With this off, Enter goes to the button set as default.
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

CommandDialog::CommandDialog(QWidget* parent) : QDialog(parent, kToolDialog) {
  setWindowTitle("Command");
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(dialog_font(this));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(6);
  go_ = button("GO", row, this);
  exit_ = button("Exit", row, this);
  break_ = button("Break", row, this);
  help_ = button("Help", row, this);
  go_->setDefault(true);
  connect(go_, &QPushButton::clicked, this, &CommandDialog::go_pressed);
  connect(exit_, &QPushButton::clicked, this, &CommandDialog::reject);
  connect(break_, &QPushButton::clicked, this, &CommandDialog::break_pressed);
  connect(help_, &QPushButton::clicked, this, &CommandDialog::help_pressed);
  // Comes last, as the size hint depends on the font and on all the buttons in the row.
  setFixedSize(sizeHint());
}

// Exit and the Escape key arrive here. QDialog::reject is not called, so the dialog stays visible
// until the receiver of the signal has it destroyed.
void CommandDialog::reject() {
  if (!destroying_) emit exit_pressed();
}

void CommandDialog::destroy_dialog() {
  // Set before close(), or closeEvent would ignore the event and emit exit_pressed instead.
  destroying_ = true;
  close();
}

void CommandDialog::closeEvent(QCloseEvent* e) {
  if (!destroying_) {
    e->ignore();
    emit exit_pressed();
    return;
  }
  // Lets closed() go out once, even if a further close event arrives before the object is deleted.
  if (!closed_) {
    closed_ = true;
    emit closed();
  }
  e->accept();  // not QDialog's own close, which would reject() once more
}

TraceDialog::TraceDialog(QWidget* parent) : QDialog(parent, kToolDialog) {
  setWindowTitle("   Trace");
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(dialog_font(this));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(6);
  continue_ = button("C&ontinue", row, this);
  break_ = button("&Break", row, this);
  button("&Help", row, this);  // shows nothing: there is no trace help
  continue_->setDefault(true);
  connect(continue_, &QPushButton::clicked, this, &TraceDialog::continue_pressed);
  connect(break_, &QPushButton::clicked, this, &TraceDialog::reject);
  setFixedSize(sizeHint());
}

// Break and the Escape key both end here. destroy_dialog sets the flag before closing, so
// closeEvent does not report closed_by_user on top of break_pressed.
void TraceDialog::reject() {
  if (destroying_) return;
  emit break_pressed();
  destroy_dialog();
}

void TraceDialog::destroy_dialog() {
  destroying_ = true;
  close();
}

void TraceDialog::closeEvent(QCloseEvent* e) {
  if (!destroying_) {
    // Set before the signal, so a slot that calls reject() in answer does not emit break_pressed
    // as well.
    destroying_ = true;
    emit closed_by_user();
  }
  e->accept();  // not QDialog's own close, which would reject(): Break
}

void show_about(QWidget* parent) {
  QDialog box(parent);
  box.setWindowTitle("About");
  auto* layout = new QVBoxLayout(&box);
  for (const char* line : {"lumden", "Version 0.1", "A knowledge base you talk to in English,",
                           "and a database of records"}) {
    auto* l = new QLabel(QString::fromLatin1(line), &box);
    l->setAlignment(Qt::AlignHCenter);
    layout->addWidget(l);
  }
  // Made without a parent; addLayout below hands it to the box's layout, which then owns it.
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton("OK", &box);
  auto* help = new QPushButton("Help", &box);  // does nothing
  help->setAutoDefault(false);
  ok->setDefault(true);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(help);
  row->addStretch();
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
  // exec() returns only when the box is closed, so the box can live on the stack and takes its
  // child widgets with it.
  box.exec();
}

}  // namespace lumden::gui
