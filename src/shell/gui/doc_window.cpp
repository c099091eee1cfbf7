#include "shell/gui/doc_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "runtime/ui_port.h"

namespace lumden::gui {

Rect to_rect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

DocWindow::DocWindow(int handle, const QString& title, bool closable, QWidget* content)
    : handle_(handle), closable_(closable) {
  setWidget(content);
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose);
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint;
  if (closable) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
}

QMargins DocWindow::frame_margins() const {
  const QWidget* w = widget();
  if (!w) return {};
  if (layout()) layout()->activate();
  QRect inner = w->geometry();  // in this window's coordinates
  QRect outer = rect();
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
  setGeometry(o.left, o.top, std::max(width_of(o), 1), std::max(height_of(o), 1));
}

void DocWindow::destroy_window() {
  destroying_ = true;
  close();
}

void DocWindow::resizeEvent(QResizeEvent* e) {
  QMdiSubWindow::resizeEvent(e);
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
  if (!closable_ && e->type() == QEvent::WindowStateChange) drop_close_box();
}

void DocWindow::closeEvent(QCloseEvent* e) {
  if (!destroying_ && (!closable_ || !user_may_close())) {
    e->ignore();
    return;
  }
  if (!closed_) {
    closed_ = true;
    emit closing(handle_);
  }
  QMdiSubWindow::closeEvent(e);
}

EditorWindow::EditorWindow(int handle, const QString& title, bool closable, const QString& text)
    : DocWindow(handle, title, closable, new QPlainTextEdit) {
  edit_ = static_cast<QPlainTextEdit*>(widget());
  edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit_->setPlainText(text);
  set_caret(1);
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
  edit_->setPlainText(text);
  edit_->moveCursor(QTextCursor::End);
}

int EditorWindow::caret() const { return edit_->textCursor().position() + 1; }

void EditorWindow::set_caret(int position) {
  QTextCursor c = edit_->textCursor();
  int last = edit_->document()->characterCount() - 1;  // the document's final paragraph mark is no position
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
  caret.setPosition(anchor);
  caret.setPosition(position, QTextCursor::KeepAnchor);
  edit_->setTextCursor(caret);
}

}  // namespace lumden::gui
