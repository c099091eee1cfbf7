/*
 * Carries out the core's window requests on the Qt main window, its document windows and the two
 * dialogs, and sends what the user does there back to the core. Editors are named by handles that
 * are looked up afresh, so a handle whose window is gone has no effect or gives an empty answer.
 * Calls from Qt signals into the core are wrapped in guarded(), and text is converted at this
 * border by qs() and cs(). The places of the dialogs depend on the main window's size and are
 * worked out again when it changes.
 */
#include "shell/gui/qt_desktop.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QPointer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "inference/trace_dialog.h"
#include "shell/answer.h"
#include "shell/command.h"
#include "shell/editor_menu.h"
#include "shell/guard.h"
#include "shell/gui/codec.h"
#include "shell/gui/graph_window.h"
#include "shell/gui/qt_ui.h"
#include "shell/windows.h"

namespace lumden::gui {

QtDesktop::QtDesktop(MainWindow& main, QtUi& ui) : main_(main), ui_(ui) {
  connect(&main_, &MainWindow::document_resized, this, [](int h) { guarded([h] { editor_resized(h); }); });
  connect(&main_, &MainWindow::document_closing, this, [](int h) { guarded([h] { editor_destroyed(h); }); });
  // Queued, so the dialogs are moved from the event loop, after the resize that caused it has been
  // dealt with, and not in the middle of it.
  connect(&main_, &MainWindow::resized, this, &QtDesktop::follow_main_window, Qt::QueuedConnection);
}

QtDesktop::~QtDesktop() {
  // The dialogs go with the main window; nothing may reach the core then.
  if (command_) command_->disconnect(this);
  if (trace_) trace_->disconnect(this);
  // Cuts only the connections that lead to this object; others made on the main window stay.
  main_.disconnect(this);
}

// The result is a client rectangle. Most of the rules in placement.cpp give outer rectangles, so
// the frame is asked to take its borders and caption off them.
Rect QtDesktop::default_place(EditorKind kind, const DocWindow& frame) const {
  const Rect c = main_.client_rect();
  const Rect t = main_.toolbar_rect();
  const int help = height_of(main_.help_rect());
  switch (kind) {
    case EditorKind::answer:
    case EditorKind::record_text: {
      Half half = kind == EditorKind::answer ? Half::right : Half::left;
      // This rule already gives a client rectangle, so no frame is taken off.
      if (main_.maximised()) return half_rect_maximised(c, half);
      return frame.client_of_outer(half_outer_normal(c, t, help, half));
    }
    case EditorKind::command:
      return frame.client_of_outer(command_window_outer(c, main_.messages_rect()));
    case EditorKind::editor:
    case EditorKind::plain:
      break;
  }
  // The editor and plain kinds leave the switch and share this place.
  return frame.client_of_outer(plain_editor_outer(c, t, help));
}

WinHandle QtDesktop::open_editor(EditorKind kind, const std::string& title, const std::string& text,
                                 const std::optional<Rect>& place) {
  EditorWindow* w = main_.add_editor(qs(title), kind, qs(text));
  // The handlers below capture the handle and not the window's pointer, because the core knows its
  // windows by handle.
  const WinHandle h = w->handle();
  // The window's menu and keys run the editor's handler in the core.
  w->on_command = [h](int id) { guarded([h, id] { editor_command(h, id); }); };
  w->on_key = [h](EditorKey key, KeyModifiers mods) {
    // The last argument is the answer when the core's handler fails: the key then counts as
    // handled.
    return guarded([&] { return editor_key(h, key, mods) == EditorAnswer::handled; }, true);
  };
  w->setObjectName(kind == EditorKind::command       ? "command_window"
                   : kind == EditorKind::answer      ? "answer_window"
                   : kind == EditorKind::record_text ? "text_window"
                   : kind == EditorKind::plain       ? "plain_window"
                                                     : "editor_window");
  // A place given by the caller wins; the default is worked out only now because it needs the new
  // window's own frame.
  w->set_client_rect(place ? *place : default_place(kind, *w));
  // Caret positions count from 1, so this is the start of the text.
  w->set_caret(1);
  w->report_resizes();
  if (kind == EditorKind::command) {
    // The notebook is where the user writes next.
    main_.activateWindow();
    main_.area()->setActiveSubWindow(w);
    w->editor()->setFocus();
  }
  return w->handle();
}

// An unknown handle gives an empty string, just as an empty editor does.
std::string QtDesktop::editor_text(WinHandle w) {
  EditorWindow* e = main_.editor(w);
  return e ? cs(e->text()) : std::string();
}

void QtDesktop::set_editor_text(WinHandle w, const std::string& text) {
  if (EditorWindow* e = main_.editor(w)) e->set_text(qs(text));
}

void QtDesktop::append_editor_text(WinHandle w, const std::string& text) {
  if (EditorWindow* e = main_.editor(w)) e->append(qs(text));
}

// The core counts bytes of its cp1251 text, the editor UTF-16 units: the
// two differ from the first character beyond the Basic Multilingual Plane.
int QtDesktop::caret(WinHandle w) {
  EditorWindow* e = main_.editor(w);
  // Positions count from 1 and offsets from 0, hence one off before the conversion and one added
  // after it. An unknown handle gives 0, which can not be mistaken for the start of the text, as
  // that is 1.
  return e ? core_offset(e->text(), e->caret() - 1) + 1 : 0;
}

void QtDesktop::set_caret(WinHandle w, int position) {
  // The reverse of caret(): down to an offset from 0, converted to the editor's units, and up
  // again. The current text is needed because the conversion depends on the characters before the
  // position.
  if (EditorWindow* e = main_.editor(w)) e->set_caret(editor_offset(e->text(), position - 1) + 1);
}

void QtDesktop::focus(WinHandle w) {
  // Captures the handle by value and looks the window up at each run: the later tries come after
  // this function has returned, when the window may be closed.
  auto give = [this, w] {
    if (EditorWindow* e = main_.editor(w)) {
      main_.activateWindow();
      main_.area()->setActiveSubWindow(e);
      e->editor()->setFocus();
    }
  };
  give();
  // Again when the event that led here is done, and a little later while
  // the main window is still not the active one: the button press that made
  // the Command dialog active may be answered by the window manager only
  // now, and would take the focus back from the notebook.
  for (int ms : {0, 50, 200})
    QTimer::singleShot(ms, this, [this, give] {
      // Once the main window is active the remaining tries do nothing, so they do not pull the
      // user back from another document chosen meanwhile. With this object as context, a try still
      // waiting is dropped when the desktop is destroyed.
      if (!main_.isActiveWindow()) give();
    });
}

void QtDesktop::close_window(WinHandle w) {
  // The dialogs are not document windows and have their own way of closing, so their handles are
  // compared before the documents are searched.
  if (w == command_dialog_handle()) return close_command_dialog();
  if (w == trace_dialog_handle()) return close_trace_dialog();
  if (w == MainWindow::kMessagesHandle) return;  // the message window lives as long as the main window
  if (DocWindow* d = main_.document(w)) d->destroy_window();
}

std::vector<WinHandle> QtDesktop::open_editors() {
  std::vector<WinHandle> out;
  // Creation order keeps the list the same whichever window is in front. The cast leaves out
  // subwindows that are not editors.
  for (QMdiSubWindow* s : main_.area()->subWindowList(QMdiArea::CreationOrder))
    if (auto* e = qobject_cast<EditorWindow*>(s)) out.push_back(e->handle());
  return out;
}

void QtDesktop::edit_action(WinHandle w, EditAction a) {
  if (EditorWindow* e = main_.editor(w)) e->edit(a);
}

void QtDesktop::set_editor_font(WinHandle w, const std::string& font) {
  if (EditorWindow* e = main_.editor(w)) e->set_font_text(qs(font));
}

std::optional<std::string> QtDesktop::choose_editor_font(WinHandle w) {
  EditorWindow* e = main_.editor(w);
  if (!e) return std::nullopt;
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, e->editor()->font(), e, "Font");
  // The font dialog runs its own event loop, in which the window may be closed. The handle is
  // looked up again before the pointer is used.
  if (!ok || !main_.editor(w)) return std::nullopt;
  e->editor()->setFont(chosen);
  return cs(e->font_text());
}

// Unlike close_window(), this sends a close event, which may be refused. Success is therefore
// judged by whether the handle still finds an editor.
bool QtDesktop::close_by_user(WinHandle w) {
  QPointer<EditorWindow> e = main_.editor(w);
  if (!e) return false;
  e->close();
  return !main_.editor(w);
}

void QtDesktop::clear_modified(WinHandle w) {
  if (EditorWindow* e = main_.editor(w)) e->editor()->document()->setModified(false);
}

// An unknown handle counts as not modified.
bool QtDesktop::editor_modified(WinHandle w) {
  EditorWindow* e = main_.editor(w);
  return e && e->editor()->document()->isModified();
}

void QtDesktop::put_clipboard(const std::string& text) { QGuiApplication::clipboard()->setText(qs(text)); }

std::optional<Rect> QtDesktop::outer_rect(WinHandle w) {
  // The main window and the dialogs are reported relative to the screen's available area: if that
  // begins at 0, 30, a frame at 100, 130 is reported at 100, 100. Without a screen the empty
  // rectangle's corner is 0, 0 and nothing is shifted.
  QRect avail = main_.screen() ? main_.screen()->availableGeometry() : QRect();
  switch (w) {
    case MainWindow::kMainHandle:
      return to_rect(main_.frameGeometry().translated(-avail.topLeft()));
    case MainWindow::kToolbarHandle:
      // The bars have a rectangle only after create_bars(); until then there is no place to
      // report.
      if (bars_) return main_.toolbar_rect();
      return std::nullopt;
    case MainWindow::kHelpHandle:
      if (bars_) return main_.help_rect();
      return std::nullopt;
    default:
      break;
  }
  if (w == command_dialog_handle()) return to_rect(command_->frameGeometry().translated(-avail.topLeft()));
  if (w == trace_dialog_handle()) return to_rect(trace_->frameGeometry().translated(-avail.topLeft()));
  if (w == MainWindow::kMessagesHandle && !messages_) return std::nullopt;
  // A subwindow's geometry is relative to the document area and not to the screen, so it is not
  // shifted.
  if (DocWindow* d = main_.document(w)) return to_rect(d->geometry());
  return std::nullopt;
}

std::optional<Rect> QtDesktop::client_rect(WinHandle w) {
  QRect avail = main_.screen() ? main_.screen()->availableGeometry() : QRect();
  switch (w) {
    case MainWindow::kMainHandle:
      // Taken as the main window gives it, without the shift by the screen's available area that
      // outer_rect() makes.
      return main_.client_rect();
    case MainWindow::kToolbarHandle:
    case MainWindow::kHelpHandle:
      // For the bars one rectangle serves as both the outer and the client one.
      return outer_rect(w);
    default:
      break;
  }
  // geometry() leaves out the window manager's frame, which frameGeometry() in outer_rect()
  // includes.
  if (w == command_dialog_handle()) return to_rect(command_->geometry().translated(-avail.topLeft()));
  if (w == trace_dialog_handle()) return to_rect(trace_->geometry().translated(-avail.topLeft()));
  if (w == MainWindow::kMessagesHandle && !messages_) return std::nullopt;
  if (DocWindow* d = main_.document(w)) return d->client_rect();
  return std::nullopt;
}

void QtDesktop::create_bars() {
  bars_ = true;
  main_.show_bars();
}

void QtDesktop::create_message_window() {
  messages_ = true;
  main_.show_messages();
  // Messages written before this point were held back by QtUi and appear in the view with this
  // call.
  ui_.set_message_view(main_.message_view());
}

std::string QtDesktop::main_title() { return cs(main_.windowTitle()); }

void QtDesktop::set_main_title(const std::string& title) { main_.setWindowTitle(qs(title)); }

WinState QtDesktop::main_state() {
  // Asked first, because Qt can keep a window marked as maximised while it is minimised.
  if (main_.isMinimized()) return WinState::minimised;
  return main_.maximised() ? WinState::maximised : WinState::normal;
}

void QtDesktop::set_main_state(WinState state) {
  switch (state) {
    case WinState::maximised:
      main_.set_maximised(true);
      break;
    case WinState::normal:
      // Brings the window back from the task bar first; set_maximised() then deals with the other
      // state.
      if (main_.isMinimized()) main_.showNormal();
      main_.set_maximised(false);
      break;
    case WinState::minimised:
      main_.showMinimized();
      break;
  }
  // Lets Qt take in the change of state before the caller goes on, for instance to ask for
  // rectangles.
  QApplication::processEvents();
}

void QtDesktop::move_main(const Rect& outer) { main_.move_outer(outer); }

void QtDesktop::hold_drawing(bool on) { main_.setUpdatesEnabled(!on); }

void QtDesktop::close_main_window() { main_.close(); }

void QtDesktop::enable_menu(const std::string& title, bool on) { main_.enable_top_menu(qs(title), on); }

void QtDesktop::check_menu_item(int id, bool on) { main_.set_checked(id, on); }

void QtDesktop::place_dialog(QDialog& dialog) {
  const int menu = main_.menu_height();
  QRect frame = dialog.frameGeometry();
  // Set at the origin because only the dialog's size matters: dialog_rect() moves the rectangle,
  // and the left and top of the result are the place wanted.
  Rect d{0, 0, frame.width(), frame.height()};
  Rect r = dialog_rect(main_.client_rect(), main_.messages_rect(), main_.toolbar_rect(), d);
  // move() places the frame's top left corner.
  QPoint target = main_.mapToGlobal(QPoint(r.left, r.top + menu));
  // The Trace dialog's rule is the Command dialog's, which would put
  // Continue right over GO, so that a second click on Continue runs the
  // sentence again: it stands just above the Command dialog instead, or to
  // its right when there is no room above.
  if (&dialog == trace_ && command_ && command_->isVisible()) {
    const QRect command = command_->frameGeometry();
    // One hundredth of the client's bottom, but at least 2 pixels: 800 gives 8.
    const int gap = std::max(2, main_.client_rect().bottom / 100);
    const QPoint above(command.left(), command.top() - gap - frame.height());
    // With the Command dialog's top at 500, a gap of 8 and the client area beginning at 100 on the
    // screen, a Trace dialog 300 high goes to 192. One 450 high would land at 42, above the client
    // area, so it goes to the right.
    target = above.y() >= main_.mapToGlobal(QPoint(0, menu)).y() ? above
                                                                 : QPoint(command.right() + 1 + gap, command.top());
  }
  dialog.move(target);
  // A window manager may move the dialog late or put it somewhere else, so the wait has a limit.
  wait_until([&] { return dialog.frameGeometry().topLeft() == target; }, 500);
  // Remembered so that follow_main_window() can tell a real change of size from a repeated signal.
  placed_for_ = main_.size();
}

void QtDesktop::show_dialog(QDialog& dialog) {
  // A place given before the dialog is shown is the program's own, which a
  // window manager keeps instead of choosing one; the place is computed
  // again once the frame around the dialog is known.
  dialog.adjustSize();
  place_dialog(dialog);
  dialog.show();
  // The two rectangles are equal until the window manager has put its frame around the dialog.
  // Placing by the size without the frame would leave the dialog too low by the frame's height.
  wait_until([&] { return dialog.frameGeometry() != dialog.geometry(); }, 500);
  place_dialog(dialog);
}

void QtDesktop::follow_main_window() {
  if (main_.size() == placed_for_) return;
  // The Command dialog goes first, as the Trace dialog's place is derived from it. This call
  // already sets placed_for_ to the new size, so the comparison must stay above both and not be
  // repeated between them.
  if (command_) place_dialog(*command_);
  if (trace_) place_dialog(*trace_);
}

WinHandle QtDesktop::open_command_dialog() {
  // There is one Command dialog at a time, and a second request gets the handle of the open one.
  // The guarded pointer turns null when the dialog is deleted, and the next request makes a new
  // dialog with a new handle.
  if (command_) return command_handle_;
  command_ = new CommandDialog(&main_);
  command_handle_ = main_.new_handle();
  connect(command_, &CommandDialog::go_pressed, this, [] { guarded(command_go); });
  connect(command_, &CommandDialog::exit_pressed, this, [this] {
    // The dialog closes only when command_exit answers true; a refusal or a failure leaves it
    // open.
    if (guarded(command_exit, false)) close_command_dialog();
  });
  connect(command_, &CommandDialog::break_pressed, this, [] { guarded(command_break); });
  connect(command_, &CommandDialog::help_pressed, this, [] { guarded(command_help); });
  connect(command_, &CommandDialog::closed, this, [] { guarded(command_dialog_closed); });
  show_dialog(*command_);
  return command_handle_;
}

void QtDesktop::place_command_dialog() {
  if (command_) place_dialog(*command_);
}

void QtDesktop::close_command_dialog() {
  if (command_) command_->destroy_dialog();
}

WinHandle QtDesktop::open_trace_dialog() {
  // As with the Command dialog, an open one is reused under its old handle.
  if (trace_) return trace_handle_;
  trace_ = new TraceDialog(&main_);
  trace_handle_ = main_.new_handle();
  connect(trace_, &TraceDialog::continue_pressed, this, [] { guarded(inference::trace_continue); });
  connect(trace_, &TraceDialog::break_pressed, this, [] { guarded(inference::trace_break); });
  connect(trace_, &TraceDialog::closed_by_user, this, [] { guarded(inference::trace_dialog_closed); });
  show_dialog(*trace_);
  return trace_handle_;
}

void QtDesktop::close_trace_dialog() {
  if (trace_) trace_->destroy_dialog();
}

// Sleeps until an event arrives instead of returning at once, so a loop around this call does not
// keep the processor busy.
void QtDesktop::wait_for_events() { QApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void QtDesktop::show_help(const std::string& path) {
  QFile file(qs_path(path));
  if (!file.open(QIODevice::ReadOnly)) {
    ui_.error("Help", "Cannot open the help file " + path + ".");
    return;
  }
  auto* viewer = new QDialog(&main_);
  // The viewer is shown without blocking and outlives this function, so it deletes itself when
  // closed. As a child of the main window it also goes when that does.
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setWindowTitle(qs(path));
  auto* layout = new QVBoxLayout(viewer);
  // The shipped file is simple HTML with a contents list that links to its
  // sections; a plain text file is shown as it is.
  auto* view = new QTextBrowser(viewer);
  view->setOpenLinks(true);
  // The file's bytes go through the same conversion as the core's own texts.
  const QString text = qs(file.readAll().toStdString());
  if (Qt::mightBeRichText(text))
    view->setHtml(text);
  else
    view->setPlainText(text);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, viewer);
  // The Close button has the reject role, so pressing it arrives as rejected().
  connect(buttons, &QDialogButtonBox::rejected, viewer, &QDialog::close);
  layout->addWidget(buttons);
  viewer->resize(600, 450);
  viewer->show();
}

// The qualified name is needed: a plain show_about would find this method and not the free
// function.
void QtDesktop::show_about() { gui::show_about(&main_); }

void QtDesktop::open_graph_window() {
  functions::put_graph(graphics_text());
  win_graph_Create(main_);
}

}  // namespace lumden::gui
