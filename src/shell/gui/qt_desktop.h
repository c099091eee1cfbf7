// The desktop interface served by Qt: the main window, its bars and
// document windows, the Command and Trace dialogs. What the user does in
// them goes straight to the core (shell/command.h, shell/windows.h).
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include "runtime/desktop.h"
#include "shell/gui/dialogs.h"
#include "shell/gui/main_window.h"

namespace lumden::gui {

class QtUi;

class QtDesktop final : public QObject, public Desktop {
  Q_OBJECT

 public:
  QtDesktop(MainWindow& main, QtUi& ui);
  ~QtDesktop() override;

  MainWindow& main() { return main_; }
  CommandDialog* command_dialog() const { return command_; }
  TraceDialog* trace_dialog() const { return trace_; }
  WinHandle command_dialog_handle() const { return command_ ? command_handle_ : 0; }
  WinHandle trace_dialog_handle() const { return trace_ ? trace_handle_ : 0; }

  // Desktop
  WinHandle open_editor(EditorKind kind, const std::string& title, const std::string& text,
                        const std::optional<Rect>& place) override;
  std::string editor_text(WinHandle w) override;
  void set_editor_text(WinHandle w, const std::string& text) override;
  void append_editor_text(WinHandle w, const std::string& text) override;
  int caret(WinHandle w) override;
  void set_caret(WinHandle w, int position) override;
  void focus(WinHandle w) override;
  void close_window(WinHandle w) override;
  std::vector<WinHandle> open_editors() override;
  void edit_action(WinHandle w, EditAction a) override;
  void set_editor_font(WinHandle w, const std::string& font) override;
  std::optional<std::string> choose_editor_font(WinHandle w) override;
  bool close_by_user(WinHandle w) override;
  void clear_modified(WinHandle w) override;
  bool editor_modified(WinHandle w) override;
  void put_clipboard(const std::string& text) override;
  std::optional<Rect> outer_rect(WinHandle w) override;
  std::optional<Rect> client_rect(WinHandle w) override;
  WinHandle main_window() override { return MainWindow::kMainHandle; }
  WinHandle tool_bar() override { return bars_ ? MainWindow::kToolbarHandle : 0; }
  WinHandle help_line() override { return bars_ ? MainWindow::kHelpHandle : 0; }
  void create_bars() override;
  void create_message_window() override;
  WinHandle message_window() override { return messages_ ? MainWindow::kMessagesHandle : 0; }
  std::string main_title() override;
  void set_main_title(const std::string& title) override;
  WinState main_state() override;
  void set_main_state(WinState state) override;
  void move_main(const Rect& outer) override;
  void hold_drawing(bool on) override;
  void close_main_window() override;
  void enable_menu(const std::string& title, bool on) override;
  void check_menu_item(int id, bool on) override;
  WinHandle open_command_dialog() override;
  void place_command_dialog() override;
  void close_command_dialog() override;
  WinHandle open_trace_dialog() override;
  void close_trace_dialog() override;
  void wait_for_events() override;
  void open_graph_window() override;
  void show_help(const std::string& path) override;
  void show_about() override;

  // The default place of an editor of the kind, as a client rectangle in
  // document-area coordinates, for a window with the given frame.
  Rect default_place(EditorKind kind, const DocWindow& frame) const;

 private:
  // Puts a dialog at its place above the message window, for the main
  // window as it is now, and waits until the window manager has it there.
  void place_dialog(QDialog& dialog);
  // Shows a new dialog at its place, framed.
  void show_dialog(QDialog& dialog);
  // The main window changed its size: the dialogs go to their places for
  // the new size. A move of the dialog alone (by the user, or by the window
  // manager) is never a reason to skip this.
  void follow_main_window();
  MainWindow& main_;
  QtUi& ui_;
  bool bars_ = false;
  bool messages_ = false;
  QPointer<CommandDialog> command_;
  QPointer<TraceDialog> trace_;
  WinHandle command_handle_ = 0;
  WinHandle trace_handle_ = 0;
  QSize placed_for_;  // the main window's size the dialogs were last placed for
};

}  // namespace lumden::gui
