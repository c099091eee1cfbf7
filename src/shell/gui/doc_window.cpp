/*
 * Runs the framed windows of the document area and the text editor built on them. Positions are
 * handled as client rectangles, converted to and from outer ones by margins measured on the live
 * frame. A close passes through closeEvent, which either refuses it or reports closing and hands
 * it to Qt; destroying_ lets the program's own close skip the questions. In the editor, keys reach
 * eventFilter before the text control and go to on_command, to on_key or on to the control, while
 * menu choices arrive at the same on_command.
 */
#include "shell/gui/doc_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "runtime/ui_port.h"

namespace lumden::gui {

// QRect::right() names the last pixel inside, so width is added instead: a QRect at 10, 20 of size
// 100 x 50 has right() 109 but gives {10, 20, 110, 70}.
Rect to_rect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

DocWindow::DocWindow(int handle, const QString& title, CloseBox close_box, QWidget* content)
    : handle_(handle), closable_(close_box == CloseBox::shown) {
  setWidget(content);
  setWindowTitle(title);
  // An accepted close also deletes the object, so no pointer to the window may be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint;
  if (closable_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
}

QMargins DocWindow::frame_margins() const {
  const QWidget* w = widget();
  if (!w) return {};
  // A pending layout would leave the content at its old geometry and falsify the margins.
  if (layout()) layout()->activate();
  QRect inner = w->geometry();  // in this window's coordinates
  QRect outer = rect();
  // Both right() values are inclusive, so the extra pixel cancels out: a window 200 wide (right
  // 199) with content ending at 195 has a right margin of 4.
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

Rect DocWindow::client_rect() const {
  const QWidget* w = widget();
  QRect g = geometry();
  if (!w) return to_rect(g);
  QMargins m = frame_margins();
  int left = g.left() + m.left(), top = g.top() + m.top();
  return {left, top, g.left() + g.width() - m.right(), g.top() + g.height() - m.bottom()};
}

// Grows the rectangle by the margins that client_of_outer takes off, so the two are exact inverses
// as long as the frame does not change between the calls.
Rect DocWindow::outer_of_client(const Rect& c) const {
  QMargins m = frame_margins();
  return {c.left - m.left(), c.top - m.top(), c.right + m.right(), c.bottom + m.bottom()};
}

Rect DocWindow::client_of_outer(const Rect& o) const {
  QMargins m = frame_margins();
  return {o.left + m.left(), o.top + m.top(), o.right - m.right(), o.bottom - m.bottom()};
}

void DocWindow::set_client_rect(const Rect& client) {
  Rect o = outer_of_client(client);
  // An empty or inverted rectangle still yields a window of at least 1 x 1.
  setGeometry(o.left, o.top, std::max(width_of(o), 1), std::max(height_of(o), 1));
}

void DocWindow::destroy_window() {
  // Must be set before close(), because closeEvent reads it; it also silences resizeEvent from
  // here on.
  destroying_ = true;
  close();
}

void DocWindow::resizeEvent(QResizeEvent* e) {
  QMdiSubWindow::resizeEvent(e);
  // A first resize event carries an invalid old size and is no change to report.
  if (report_resizes_ && !destroying_ && e->oldSize().isValid() && e->oldSize() != e->size()) emit resized(handle_);
}

void DocWindow::drop_close_box() {
  // Setting the flags would bring the close box back with the minimise and
  // maximise boxes; overriding them only changes what the frame draws.
  const Qt::WindowFlags without = windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  if (without != windowFlags()) {
    overrideWindowFlags(without);
    update();
  }
}

void DocWindow::showEvent(QShowEvent* e) {
  QMdiSubWindow::showEvent(e);
  if (!closable_) drop_close_box();
}

void DocWindow::changeEvent(QEvent* e) {
  QMdiSubWindow::changeEvent(e);
  // The base class handles the state change first, so the flags are corrected after anything it
  // did to them.
  if (!closable_ && e->type() == QEvent::WindowStateChange) drop_close_box();
}

void DocWindow::closeEvent(QCloseEvent* e) {
  // The order of the tests matters: the program's own close asks nothing, and a window without a
  // close box refuses before user_may_close can put up a question.
  if (!destroying_ && (!closable_ || !user_may_close())) {
    e->ignore();
    return;
  }
  // The signal goes out while the window still exists, and only once even if more close events
  // follow.
  if (!closed_) {
    closed_ = true;
    emit closing(handle_);
  }
  QMdiSubWindow::closeEvent(e);
}

namespace {

// The editor window's content: its menu bar over the text control.
QWidget* editor_content(QPlainTextEdit*& edit, QMenuBar*& bar) {
  // The box has no parent until the DocWindow constructor passes it to setWidget; the bar and the
  // text control go with it as its children.
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar = new QMenuBar(box);
  edit = new QPlainTextEdit(box);
  layout->setMenuBar(bar);
  layout->addWidget(edit);
  return box;
}

constexpr Qt::KeyboardModifiers kKeyModifiers = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

// Drops other modifiers, such as the keypad flag, so that the combination equals one parsed from a
// key name in build_menu.
QKeyCombination plain_key(const QKeyEvent* e) {
  return QKeyCombination(e->modifiers() & kKeyModifiers, static_cast<Qt::Key>(e->key()));
}

}  // namespace

// editor_content runs while the base class is being initialised and fills edit_ and menu_bar_ by
// reference. The two must stay without default initialisers in the class, which would run later
// and overwrite the pointers.
EditorWindow::EditorWindow(int handle, const QString& title, EditorKind kind, const QString& text)
    : DocWindow(handle, title, kind == EditorKind::editor ? CloseBox::shown : CloseBox::none,
                editor_content(edit_, menu_bar_)),
      kind_(kind) {
  edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // This leaves the document unmodified, so user_may_close asks only after a later change.
  edit_->setPlainText(text);
  edit_->installEventFilter(this);
  build_menu();
  set_caret(1);
}

void EditorWindow::build_menu() {
  auto add_item = [this](QWidget* to, const EditorMenuEntry& e) {
    QString label = QString::fromLatin1(e.text.data(), static_cast<qsizetype>(e.text.size()));
    // Text after a tab appears in the menu's shortcut column but binds nothing; the keys work
    // through keys_ and eventFilter.
    if (!e.key.empty()) label += '\t' + QString::fromLatin1(e.key.data(), static_cast<qsizetype>(e.key.size()));
    auto* a = new QAction(label, to);
    a->setData(e.id);
    a->setObjectName(QString("editor_%1").arg(e.id));
    a->setEnabled(!editor_item_greyed(kind_, e.id));
    const int id = e.id;
    connect(a, &QAction::triggered, this, [this, id] {
      if (on_command) on_command(id);
    });
    to->addAction(a);
    actions_[id] = a;
  };
  for (const EditorMenuEntry& top : editor_menu()) {
    if (top.kind != EditorMenuEntry::Kind::popup) {
      add_item(menu_bar_, top);
      continue;
    }
    QMenu* m = menu_bar_->addMenu(QString::fromLatin1(top.text.data(), static_cast<qsizetype>(top.text.size())));
    for (const EditorMenuEntry& e : top.entries) {
      if (e.kind == EditorMenuEntry::Kind::separator)
        m->addSeparator();
      else
        add_item(m, e);
    }
  }
  for (const EditorAccelerator& acc : editor_accelerators()) {
    QKeySequence seq(QString::fromLatin1(acc.key.data(), static_cast<qsizetype>(acc.key.size())));
    // Only the first combination of a sequence counts, and a key listed twice keeps the later id.
    keys_[seq[0].toCombined()] = acc.id;
  }
}

QAction* EditorWindow::menu_action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

int EditorWindow::accelerator(const QKeyCombination& key) const {
  auto it = keys_.find(key.toCombined());
  return it == keys_.end() ? 0 : it->second;
}

// Qt sends ShortcutOverride before KeyPress. Accepting the first makes the key arrive as an
// ordinary press instead of firing a shortcut, and the press then runs the command. Returning true
// stops the event here; false leaves it to the text control.
bool EditorWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched != edit_ || (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress))
    return DocWindow::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const int id = accelerator(plain_key(k));
  if (e->type() == QEvent::ShortcutOverride) {
    // The editor's keys are its own while it has the focus, also where the
    // main window binds the same key (F3, Alt+F2).
    if (id) k->accept();
    return id != 0;
  }
  if (id) {
    if (on_command) on_command(id);
    return true;
  }
  // F7 and F8 get here only in combinations that keys_ does not hold.
  if ((k->key() == Qt::Key_F8 || k->key() == Qt::Key_F7) && on_key) {
    const Qt::KeyboardModifiers m = k->modifiers();
    KeyModifiers mods{m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier)};
    return on_key(k->key() == Qt::Key_F8 ? EditorKey::f8 : EditorKey::f7, mods);
  }
  return false;
}

QString EditorWindow::font_text() const {
  const QFont f = edit_->font();
  const int flags = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0);
  // A font sized in pixels has point size -1, so 10 is written for it.
  return QString("%1,%2,%3").arg(f.family()).arg(f.pointSize() > 0 ? f.pointSize() : 10).arg(flags);
}

void EditorWindow::set_font_text(const QString& font) {
  // "family,points,flags": the family may itself hold commas, so from the right.
  const qsizetype b = font.lastIndexOf(','), a = b > 0 ? font.lastIndexOf(',', b - 1) : -1;
  // For "Courier New,12,3" b is 14 and a is 11. A missing comma or an empty family ends here with
  // the font unchanged.
  if (a <= 0) return;
  QFont f(font.left(a));
  bool ok = false;
  const int points = font.mid(a + 1, b - a - 1).toInt(&ok);
  if (ok && points > 0) f.setPointSize(points);
  const int flags = font.mid(b + 1).toInt();
  f.setBold(flags & 1);
  f.setItalic(flags & 2);
  f.setStyleHint(QFont::TypeWriter);  // a family the system lacks falls back to a fixed font
  edit_->setFont(f);
}

bool EditorWindow::find_next() {
  if (last_search_.isEmpty()) return false;
  // A hit stays selected with the caret at its end, so the next call carries on behind it.
  if (edit_->find(last_search_)) return true;
  QTextCursor c = edit_->textCursor();  // on round from the top
  c.movePosition(QTextCursor::Start);
  edit_->setTextCursor(c);
  if (edit_->find(last_search_)) return true;
  QMessageBox::information(this, "Search", "\"" + last_search_ + "\" is not in the text.");
  return false;
}

void EditorWindow::edit(EditAction a) {
  switch (a) {
    case EditAction::undo: edit_->undo(); break;
    case EditAction::redo: edit_->redo(); break;
    case EditAction::cut: edit_->cut(); break;
    case EditAction::copy: edit_->copy(); break;
    case EditAction::paste: edit_->paste(); break;
    case EditAction::delete_selection: edit_->textCursor().removeSelectedText(); break;
    case EditAction::search: {
      bool ok = false;
      QString what = QInputDialog::getText(this, "Search", "Find:", QLineEdit::Normal,
                                           edit_->textCursor().hasSelection() ? edit_->textCursor().selectedText()
                                                                              : last_search_,
                                           &ok);
      if (!ok || what.isEmpty()) break;
      last_search_ = what;
      find_next();
      break;
    }
    case EditAction::search_again:
      if (last_search_.isEmpty())
        edit(EditAction::search);
      else
        find_next();
      break;
    case EditAction::replace: {
      QDialog dlg(this);
      dlg.setWindowTitle("Replace");
      auto* form = new QFormLayout(&dlg);
      auto* find = new QLineEdit(last_search_, &dlg);
      auto* with = new QLineEdit(&dlg);
      form->addRow("Find:", find);
      form->addRow("Replace with:", with);
      auto* buttons = new QDialogButtonBox(&dlg);
      QPushButton* one = buttons->addButton("Replace", QDialogButtonBox::AcceptRole);
      QPushButton* all = buttons->addButton("Replace all", QDialogButtonBox::AcceptRole);
      buttons->addButton(QDialogButtonBox::Cancel);
      form->addRow(buttons);
      QPushButton* pressed = nullptr;
      // Both replace buttons have the same role, so the button itself is remembered to tell them
      // apart after exec().
      connect(buttons, &QDialogButtonBox::clicked, &dlg, [&](QAbstractButton* b) {
        pressed = qobject_cast<QPushButton*>(b);
        if (pressed == one || pressed == all) dlg.accept(); else dlg.reject();
      });
      if (dlg.exec() != QDialog::Accepted || find->text().isEmpty()) break;
      last_search_ = find->text();
      if (pressed == all) {
        QTextCursor c = edit_->textCursor();
        c.beginEditBlock();  // one undo step
        c.movePosition(QTextCursor::Start);
        for (;;) {
          QTextCursor hit = edit_->document()->find(last_search_, c);
          if (hit.isNull()) break;
          // The inserted text replaces the hit and the cursor ends up behind it. The next search
          // starts there, so replacing "a" by "aa" never finds its own output and the loop ends.
          hit.insertText(with->text());
          c = hit;
        }
        // The edit block belongs to the document, so c can end it although it was reassigned in
        // the loop.
        c.endEditBlock();
        break;
      }
      QTextCursor c = edit_->textCursor();
      if (c.selectedText() == last_search_) c.insertText(with->text());
      find_next();
      break;
    }
    case EditAction::goto_line: {
      bool ok = false;
      // Lines are text blocks, so a long line wrapped on screen counts once.
      const int lines = edit_->document()->blockCount();
      int line = QInputDialog::getInt(this, "Go to line", "Line:", edit_->textCursor().blockNumber() + 1, 1, lines,
                                      1, &ok);
      if (!ok) break;
      QTextCursor c(edit_->document()->findBlockByNumber(line - 1));
      edit_->setTextCursor(c);
      edit_->ensureCursorVisible();
      break;
    }
    case EditAction::goto_position: {
      bool ok = false;
      // The count includes the final paragraph mark, which makes it the highest position counted
      // from 1: "abc" gives 4, just behind the c.
      const int last = std::max(edit_->document()->characterCount(), 1);
      int pos = QInputDialog::getInt(this, "Go to position", "Position:", caret(), 1, last, 1, &ok);
      if (ok) set_caret(pos);
      break;
    }
  }
}

bool EditorWindow::user_may_close() {
  if (!edit_->document()->isModified()) return true;
  return ui().yes_no("Editor", "Discard the text you typed?");
}

QString EditorWindow::text() const {
  // The raw text keeps no-break spaces; only the paragraph marks become line feeds.
  QString t = edit_->document()->toRawText();
  t.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
  return t;
}

void EditorWindow::set_text(const QString& text) {
  // Also clears the undo history and the modified mark.
  edit_->setPlainText(text);
  edit_->moveCursor(QTextCursor::End);
}

int EditorWindow::caret() const { return edit_->textCursor().position() + 1; }

void EditorWindow::set_caret(int position) {
  QTextCursor c = edit_->textCursor();
  int last = edit_->document()->characterCount() - 1;  // the document's final paragraph mark is no position
  // With "abc" last is 3, so position 9 is cut to 3 and caret() then reports 4; zero or less goes
  // to the start.
  c.setPosition(std::clamp(position - 1, 0, std::max(last, 0)));
  edit_->setTextCursor(c);
  edit_->ensureCursorVisible();
}

void EditorWindow::append(const QString& text) {
  // The caret stays where it is, also when it stands at the end.
  QTextCursor caret = edit_->textCursor();
  const int anchor = caret.anchor(), position = caret.position();
  QTextCursor c(edit_->document());
  c.movePosition(QTextCursor::End);
  c.insertText(text);
  // Setting the anchor first and then moving with KeepAnchor restores a selection in its old
  // direction.
  caret.setPosition(anchor);
  caret.setPosition(position, QTextCursor::KeepAnchor);
  edit_->setTextCursor(caret);
}

}  // namespace lumden::gui
