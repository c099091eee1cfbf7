/*
 * Runs the program's frame window: it builds the menu, tool bar, help line and message window,
 * keeps the document windows by handle, and routes commands. Menu items go straight to command(),
 * which asks the core's on_command hook first and answers Exit and About itself if that declines;
 * tool-bar buttons first try the active editor. Button states are derived from the menu items, the
 * active window and the `handles` hook, so they are recomputed after a change in these. Placement
 * steps wait a limited time for the window manager, because callers read the size straight
 * afterwards.
 */
#include "shell/gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include "shell/gui/dialogs.h"
#include "shell/gui/icons.h"
#include "shell/gui/menu_table.h"

namespace lumden::gui {

namespace {

constexpr const char* kBarStyle = "background-color: #c0c0c0;";

// Used both when a top menu is stored and when it is looked up, so "&File" and "File" lead to the
// same key.
QString plain_label(const QString& label) {
  QString s = label;
  s.remove('&');
  return s.trimmed();
}

// The commands the desktop runs in the active editor window itself.
bool is_edit_command(int id) {
  switch (id) {
    case cmd::kUndo:
    case cmd::kRedo:
    case cmd::kCut:
    case cmd::kCopy:
    case cmd::kPaste:
    case cmd::kDelete:
      return true;
    default:
      return false;
  }
}

// Handling one batch of events can post further ones, such as a layout after a resize, so a single
// pass would not be enough.
void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The frame around a top-level window's client area.
QMargins frame_of(const QWidget& w) {
  // QRect's right() and bottom() lie one pixel inside the true edge, but the differences cancel
  // that out: a frame over x 100 to 599 around a client over 104 to 595 gives 4 on both sides.
  const QRect fg = w.frameGeometry(), g = w.geometry();
  return {g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(), fg.bottom() - g.bottom()};
}

// How long a window manager is given to answer: long enough for a busy
// desktop, short enough that a bare X server (no manager) starts quickly.
constexpr int kManagerAnswerMs = 1500;

// Set when a shown main window got no frame: an X server without a window
// manager, where waiting for answers would only slow every step down.
bool no_manager_answered = false;

}  // namespace

// Once no_manager_answered is set this stays false for the rest of the process, and later waits
// return after settling.
bool has_window_manager() {
  const QString p = QGuiApplication::platformName();
  return !no_manager_answered && (p == "xcb" || p.startsWith("wayland"));
}

bool wait_until(const std::function<bool()>& done, int ms) {
  settle();
  if (done() || !has_window_manager()) return done();
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    // This call returns as soon as no events are pending, so the short sleep below keeps the loop
    // from spinning at full load until the answer comes.
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  settle();
  // Asked afresh after the last events, so the result describes the state the caller will find,
  // also after a timeout.
  return done();
}

// A frame makes the outer rectangle differ from the client one. If that has not happened in time
// on a platform that should have a manager, the failure is remembered. The window must be shown
// before this is called, or the missing frame would be taken for a missing manager.
void MainWindow::wait_for_frame() {
  if (!wait_until([this] { return frameGeometry() != geometry(); }, kManagerAnswerMs) && has_window_manager())
    no_manager_answered = true;
}

// The first handle is 1000 plus 1000 for each second of the clock's remainder: a remainder of 123
// gives 124000, and a start one second later gives 125000. The largest start, 1000000000, still
// fits an int, and the smallest, 1000, stays clear of the fixed handles 1 to 4.
MainWindow::MainWindow()
    : next_handle_(1000 + static_cast<int>(QDateTime::currentSecsSinceEpoch() % 1000000) * 1000) {
  setWindowTitle("WinOvra demo");
  setObjectName("task");
  area_ = new QMdiArea(this);
  area_->setObjectName("documents");
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(area_);
  area_->viewport()->installEventFilter(this);
  connect(area_, &QMdiArea::subWindowActivated, this, [this] { refresh_tool_bar(); });
  build_menu();
  build_toolbar();
  build_help_line();
  build_messages();
}

MainWindow::~MainWindow() = default;

// Walks the menu table recursively; `fill` is a std::function so that the lambda can call itself
// for nested popups. It also fills the maps that later calls rely on: actions by id, top menus by
// plain label, and the top menu above an item.
void MainWindow::build_menu() {
  std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill = [&](QMenu* menu,
                                                                        const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
      switch (e.kind) {
        case MenuEntry::Kind::separator:
          menu->addSeparator();
          break;
        case MenuEntry::Kind::popup:
          fill(menu->addMenu(QString::fromLatin1(e.label)), e.entries);
          break;
        case MenuEntry::Kind::item: {
          QAction* a = menu->addAction(QString::fromLatin1(e.label));
          a->setData(e.id);
          a->setObjectName(QString("menu_%1").arg(e.id));
          if (e.checkable) a->setCheckable(true);
          const int id = e.id;
          connect(a, &QAction::triggered, this, [this, a, id] {
            // The core owns the check marks: undo Qt's own toggle first.
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            command(id);
          });
          actions_[id] = a;
          break;
        }
      }
    }
  };
  for (const MenuEntry& top : main_menu()) {
    QMenu* m = menuBar()->addMenu(QString::fromLatin1(top.label));
    top_menus_[plain_label(m->title())] = m;
    fill(m, top.entries);
    // The search goes down into nested popups, so 10106 in Browse's Command popup is recorded
    // under Browse. Separators and popup actions carry no data and are passed over.
    for (QAction* a : m->findChildren<QAction*>())
      if (a->data().isValid()) top_of_item_[a->data().toInt()] = m;
  }
  for (const Accelerator& acc : main_accelerators()) {
    auto it = actions_.find(acc.id);
    QKeySequence key(QString::fromLatin1(acc.key));
    // An item takes the key if its label shows one after a tab and it has none yet. F8 goes to
    // item 10075 this way; F3, with the same id, then finds the shortcut taken and gets an action
    // of its own.
    if (it != actions_.end() && it->second->shortcut().isEmpty() && it->second->text().contains('\t')) {
      it->second->setShortcut(key);
      continue;
    }
    // A key without an item of its own (F3, Alt+F2): the editor keys that
    // reach the main window while no editor is active.
    auto* a = new QAction(this);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    const int id = acc.id;
    connect(a, &QAction::triggered, this, [this, id] {
      if (!active_editor()) command(id);
    });
    a->setData(id);
    addAction(a);
    keys_.push_back(a);
  }
}

void MainWindow::build_toolbar() {
  toolbar_ = new QToolBar("toolbar", this);
  toolbar_->setObjectName("toolbar");
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(20, 20));
  toolbar_->setStyleSheet(kBarStyle);
  // The bar's toggle action and the window's context menu could both hide the bar, so both are
  // switched off.
  toolbar_->toggleViewAction()->setEnabled(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  struct Button {
    int id;  // 0: a separator
    ToolIcon icon;
    const char* text;  // tooltip ";" help-line text
  };
  // 10078 and 10082 to 10086 have no main-menu item, so refresh_tool_bar() can't read their state
  // from one and uses its other two branches.
  const Button buttons[] = {
      {10074, ToolIcon::file_new, "New;New file"},
      {10075, ToolIcon::file_open, "Open;Open file"},
      {10078, ToolIcon::file_save, "Save;File save"},
      {0, ToolIcon::help, ""},
      {10082, ToolIcon::undo, "Undo;Undo"},
      {10083, ToolIcon::redo, "Redo;Redo"},
      {0, ToolIcon::help, ""},
      {10084, ToolIcon::cut, "Cut;Cut to clipboard"},
      {10085, ToolIcon::copy, "Copy;Copy to clipboard"},
      {10086, ToolIcon::paste, "Paste;Paste from clipboard"},
      {0, ToolIcon::help, ""},
      {0, ToolIcon::help, ""},
      {10142, ToolIcon::help, "Help;Help"},
  };
  for (const Button& b : buttons) {
    if (b.id == 0) {
      toolbar_->addSeparator();
      continue;
    }
    QString text = QString::fromLatin1(b.text);
    // "Open;Open file" gives the tooltip "Open" and the help-line text "Open file".
    int semi = static_cast<int>(text.indexOf(';'));
    QAction* a = toolbar_->addAction(tool_icon(b.icon), text.left(semi));
    a->setToolTip(text.left(semi));
    a->setStatusTip(text.mid(semi + 1));
    a->setObjectName(QString("tool_%1").arg(b.id));
    a->setData(b.id);
    const int id = b.id;
    connect(a, &QAction::triggered, this, [this, id] {
      // An edit id with no active editor is not taken by editor_command() and goes on to the core
      // like other ids.
      if (!editor_command(id)) command(id);
    });
    tool_actions_[id] = a;
  }
  addToolBar(Qt::TopToolBarArea, toolbar_);
  toolbar_->hide();  // until the start-up creates the bars
}

void MainWindow::build_help_line() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("help_line");
  bar->setStyleSheet(kBarStyle);
  bar->setSizeGripEnabled(true);
  bar->setMinimumHeight(fontMetrics().height() + 8);
  bar->hide();
}

void MainWindow::show_bars() {
  toolbar_->show();
  statusBar()->show();
  settle();
}

void MainWindow::show_messages() {
  if (!messages_->isVisible()) messages_->show();
  lay_out_messages();
  settle();
}

void MainWindow::build_messages() {
  messages_view_ = new QPlainTextEdit;
  messages_view_->setObjectName("messages");
  messages_view_->setReadOnly(true);
  // Beyond 100 paragraphs the oldest ones are dropped from the top.
  messages_view_->setMaximumBlockCount(100);
  messages_view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  messages_ = new DocWindow(kMessagesHandle, "Messages", CloseBox::none, messages_view_);
  area_->addSubWindow(messages_);
  messages_->hide();  // until the start-up creates it
}

void MainWindow::lay_out_messages() {
  // The viewport's event filter is installed before the message window is made, so a resize may
  // arrive while the pointer is still null.
  if (!messages_) return;
  QSize s = area_->viewport()->size();
  Rect r = message_window_rect(s.width(), s.height());
  messages_->setGeometry(r.left, r.top, width_of(r), height_of(r));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == area_->viewport() && e->type() == QEvent::Resize) lay_out_messages();
  // The event is passed on, not swallowed, so the document area still handles its own resize.
  return QMainWindow::eventFilter(watched, e);
}

QAction* MainWindow::action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* MainWindow::top_menu(const QString& label) const {
  auto it = top_menus_.find(plain_label(label));
  return it == top_menus_.end() ? nullptr : it->second;
}

void MainWindow::command(int id) {
  // True from the hook ends the command here, so the core can take over Exit and About by handling
  // their ids.
  if (on_command && on_command(id)) return;
  // What the desktop answers by itself when the core has no case for it.
  switch (id) {
    case cmd::kExit:
      close();
      break;
    case cmd::kAbout:
      show_about(this);
      break;
    default:
      break;  // no case: nothing happens, no message
  }
}

// Without a `handles` hook everything is greyed. The tool bar comes last because its buttons read
// the item states set here.
void MainWindow::refresh_enabled() {
  for (auto& [id, a] : actions_) a->setEnabled(handles && handles(id));
  for (QAction* a : keys_) a->setEnabled(handles && handles(a->data().toInt()));
  refresh_tool_bar();
}

// Changes to an item or a top menu do not reach the buttons by themselves; code that enables or
// greys one must call this afterwards, as refresh_enabled() and enable_top_menu() do. Changes of
// the active window arrive through subWindowActivated.
void MainWindow::refresh_tool_bar() {
  for (auto& [id, button] : tool_actions_) {
    bool on = false;
    if (QAction* item = action(id)) {
      // Enabled in its menu, and the menu itself enabled (the dialogue greys File).
      auto top = top_of_item_.find(id);
      on = item->isEnabled() && (top == top_of_item_.end() || top->second->menuAction()->isEnabled());
    } else if (is_edit_command(id)) {
      on = active_editor() != nullptr;
    } else {
      on = handles && handles(id);
    }
    button->setEnabled(on);
  }
}

void MainWindow::set_checked(int id, bool on) {
  if (QAction* a = action(id)) a->setChecked(on);
}

bool MainWindow::checked(int id) const {
  QAction* a = action(id);
  return a && a->isChecked();
}

void MainWindow::enable_top_menu(const QString& title, bool on) {
  if (QMenu* m = top_menu(title)) m->menuAction()->setEnabled(on);
  refresh_tool_bar();
}

bool MainWindow::top_menu_enabled(const QString& title) const {
  QMenu* m = top_menu(title);
  return m && m->menuAction()->isEnabled();
}

int MainWindow::menu_height() const { return menuBar()->isVisible() ? menuBar()->height() : 0; }

// The origin lies just below the menu bar. With a 22-pixel menu bar, a window 600 high gives a
// client height of 578, and a tool bar at Qt's y 22 comes out at 0.
Rect MainWindow::client_rect() const { return {0, 0, width(), height() - menu_height()}; }

Rect MainWindow::toolbar_rect() const { return to_rect(toolbar_->geometry().translated(0, -menu_height())); }

Rect MainWindow::help_rect() const { return to_rect(statusBar()->geometry().translated(0, -menu_height())); }

Rect MainWindow::messages_rect() const { return messages_ ? to_rect(messages_->geometry()) : Rect{}; }

bool MainWindow::maximised() const { return (windowState() & Qt::WindowMaximized) || fake_maximised_; }

void MainWindow::set_maximised(bool on) {
  if (on == maximised()) return;
  if (on) {
    // Saved before showMaximized() changes it; the way back restores this client rectangle.
    normal_geometry_ = geometry();
    showMaximized();
    // The size is read right after this returns (the start-up's placement,
    // the Command dialog's): wait for the manager's answer, not for luck.
    QRect avail = screen() ? screen()->availableGeometry() : QRect();
    auto covers = [this, avail] {
      // Nine tenths leaves room for a manager that keeps some space: on 1920 x 1080 the outer size
      // must reach 1728 x 972.
      return frameGeometry().width() >= avail.width() * 9 / 10 && frameGeometry().height() >= avail.height() * 9 / 10;
    };
    wait_until([&] { return (windowState() & Qt::WindowMaximized) && covers(); }, kManagerAnswerMs);
    // Without a window manager nothing maximises the window: cover the
    // screen's available area by hand.
    if (!avail.isEmpty() && !covers()) {
      // setGeometry() takes the client rectangle, so the frame is taken off first and the outer
      // edge meets the available area.
      setGeometry(avail.marginsRemoved(frame_of(*this)));
      fake_maximised_ = true;
      settle();
    }
  } else {
    showNormal();
    if (fake_maximised_) {
      // Cleared before setGeometry(), whose resize emits resized(): a slot that asks maximised()
      // must already get the new answer.
      fake_maximised_ = false;
      setGeometry(normal_geometry_);
    }
    // A window that is closing is not waited for: nothing reads its size
    // again, and a manager that never answers would hold the exit.
    if (!closed_)
      wait_until([this] { return !(windowState() & Qt::WindowMaximized) && geometry() == normal_geometry_; },
                 kManagerAnswerMs);
  }
}

void MainWindow::move_outer(const Rect& outer) {
  fake_maximised_ = false;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    showNormal();
    settle();
  }
  QRect avail = screen() ? screen()->availableGeometry() : QRect();
  QRect target(avail.left() + outer.left, avail.top() + outer.top, width_of(outer), height_of(outer));
  // The frame is measured after the return to the normal state, as a maximised window may have
  // another one. With the available area at (0, 30), an outer 800 x 600 at (10, 20) and margins of
  // 4, 24, 4 and 4, the client becomes 792 x 572 at (14, 74).
  const QRect inner = target.marginsRemoved(frame_of(*this));
  setGeometry(inner);
  // The result is not used: if the manager settles on another place, the code goes on after the
  // time limit.
  if (!closed_) wait_until([this, inner] { return geometry() == inner; }, kManagerAnswerMs);
}

EditorWindow* MainWindow::add_editor(const QString& title, EditorKind kind, const QString& text) {
  const int handle = new_handle();
  auto* w = new EditorWindow(handle, title, kind, text);
  area_->addSubWindow(w);
  w->show();
  docs_[handle] = w;
  connect(w, &DocWindow::resized, this, &MainWindow::document_resized);
  connect(w, &DocWindow::closing, this, [this](int h) {
    // Emitted before the entry is erased, so a slot can still find the window with document(h).
    emit document_closing(h);
    docs_.erase(h);
  });
  return w;
}

void MainWindow::add_document(DocWindow* w) {
  area_->addSubWindow(w);
  w->show();
  // The handle must be unused, for instance from new_handle(); a repeated one would replace the
  // earlier window's entry.
  docs_[w->handle()] = w;
  connect(w, &DocWindow::resized, this, &MainWindow::document_resized);
  connect(w, &DocWindow::closing, this, [this](int h) {
    emit document_closing(h);
    docs_.erase(h);
  });
}

DocWindow* MainWindow::document(int handle) const {
  // The message window is not in docs_, so it needs its own case here, and closeEvent() does not
  // ask it for consent.
  if (handle == kMessagesHandle) return messages_;
  auto it = docs_.find(handle);
  // The QPointer turns null if the window is destroyed in another way, so a stale entry yields
  // nullptr and not a dangling pointer.
  return it == docs_.end() ? nullptr : it->second.data();
}

EditorWindow* MainWindow::editor(int handle) const { return qobject_cast<EditorWindow*>(document(handle)); }

// Null when no window is active and also when the active one is of another kind, such as the
// message window.
EditorWindow* MainWindow::active_editor() const { return qobject_cast<EditorWindow*>(area_->activeSubWindow()); }

// True means an editor took the command, even if there was nothing to undo or paste; the core is
// then not asked.
bool MainWindow::editor_command(int id) {
  EditorWindow* w = active_editor();
  if (!w || !is_edit_command(id)) return false;
  QPlainTextEdit* e = w->editor();
  switch (id) {
    case cmd::kUndo: e->undo(); return true;
    case cmd::kRedo: e->redo(); return true;
    case cmd::kCut: e->cut(); return true;
    case cmd::kCopy: e->copy(); return true;
    case cmd::kPaste: e->paste(); return true;
    // textCursor() returns a copy, but removing through it edits the shared document. With no
    // selection nothing changes.
    case cmd::kDelete: e->textCursor().removeSelectedText(); return true;
    default: return false;
  }
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  emit resized();
}

// Consent comes first: the may_close hook, then the closable documents in handle order. One
// refusal keeps the window open, and on_close has not run by then.
void MainWindow::closeEvent(QCloseEvent* e) {
  if (!closed_ && may_close && !may_close()) {
    e->ignore();
    return;
  }
  if (!closed_)
    for (auto& [handle, doc] : docs_)
      if (doc && doc->closable() && !doc->user_may_close()) {
        e->ignore();
        return;
      }
  if (!closed_) {
    // Set before on_close runs, so window moves made during the stop do not wait for the manager,
    // and a second close event neither asks again nor repeats the stop.
    closed_ = true;
    if (on_close) on_close();
  }
  QMainWindow::closeEvent(e);
}

}  // namespace lumden::gui
