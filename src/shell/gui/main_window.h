// The main window: a multiple-document window with the main menu, the tool
// bar along the top, the help line along the bottom and the message window
// in its document area. Menu commands, tool-bar buttons and keys all end in
// `command(id)`; what the program does with an id is the core's business,
// reached through the hooks below.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/gui/doc_window.h"
#include "shell/gui/placement.h"

class QMdiArea;
class QMenu;
class QToolBar;
class QAction;

namespace lumden::gui {

// Under a window manager (X11, Wayland) showing, maximising and moving a
// window take effect when the manager answers, some time later; Qt's
// offscreen platform and a bare X server have none, and nothing happens.
bool has_window_manager();
// Lets events through until `done` holds or `ms` milliseconds have passed;
// gives `done`. Without a window manager it only settles pending events.
bool wait_until(const std::function<bool()>& done, int ms);

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Handles of the windows the main window owns. Document windows and
  // dialogs get handles counted up from a start that differs from run to
  // run: "screen.cfg" keeps the handles of remembered windows, and a window
  // of a later run must not be taken for one of them.
  static constexpr int kMainHandle = 1;
  static constexpr int kToolbarHandle = 2;
  static constexpr int kHelpHandle = 3;
  static constexpr int kMessagesHandle = 4;

  MainWindow();
  ~MainWindow() override;

  // What the core answers for the menu. `on_command` runs an id and says
  // whether it was handled; `handles` says which ids have a command behind
  // them (the others are shown greyed); `on_close` runs the stop once when
  // the window goes.
  std::function<bool(int id)> on_command;
  std::function<bool(int id)> handles;
  std::function<void()> on_close;
  // Asked before the window closes; false keeps it open (a run in progress).
  std::function<bool()> may_close;

  // Runs a command as the menu would (tool bar, keys, child windows).
  void command(int id);
  // Greys the items whose ids the core does not handle, and the tool-bar
  // buttons whose command is not available now.
  void refresh_enabled();
  // A tool-bar button is enabled exactly when its command is: a main-menu
  // command when its item and the item's top-level menu are enabled, an
  // edit command while an editor window is active, the editor's Save when
  // the core has a command for it.
  void refresh_tool_bar();

  QMdiArea* area() const { return area_; }
  QToolBar* toolbar() const { return toolbar_; }
  QPlainTextEdit* message_view() const { return messages_view_; }
  DocWindow* message_window() const { return messages_; }
  QAction* action(int id) const;
  QMenu* top_menu(const QString& label) const;  // by its label without "&" ("File")

  // Check marks and enabling, by id and by top-level popup title.
  void set_checked(int id, bool on);
  bool checked(int id) const;
  void enable_top_menu(const QString& title, bool on);
  bool top_menu_enabled(const QString& title) const;

  // The height of the menu bar above the client area (0 while it is hidden).
  int menu_height() const;
  // The main window's own rectangles, in its client coordinates (the area
  // below the menu bar, the bars included).
  Rect client_rect() const;
  Rect toolbar_rect() const;
  Rect help_rect() const;
  // The message window's outer rectangle, in document-area coordinates.
  Rect messages_rect() const;

  // Moves the window (in its normal state) so that its outer rectangle,
  // counted from the top left of the screen's available area, is `outer`.
  void move_outer(const Rect& outer);

  bool maximised() const;
  void set_maximised(bool on);
  // After show(): waits until the window has its frame, so that outer and
  // client rectangles are the final ones from the first placement on.
  void wait_for_frame();

  // Document windows.
  EditorWindow* add_editor(const QString& title, EditorKind kind, const QString& text);
  // Takes a document window made elsewhere (the graph and object windows).
  void add_document(DocWindow* w);
  DocWindow* document(int handle) const;
  EditorWindow* editor(int handle) const;
  EditorWindow* active_editor() const;

  // Shows the tool bar and the help line, and the message window.
  void show_bars();
  void show_messages();
  // Lays the message window along the bottom of the document area.
  void lay_out_messages();
  // A new window handle (for document windows and dialogs).
  int new_handle() { return next_handle_++; }

 signals:
  void document_resized(int handle);
  void document_closing(int handle);
  // The window's size or state changed.
  void resized();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build_menu();
  void build_toolbar();
  void build_help_line();
  void build_messages();
  bool editor_command(int id);

  QMdiArea* area_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  DocWindow* messages_ = nullptr;
  QPlainTextEdit* messages_view_ = nullptr;
  std::map<int, QAction*> actions_;
  std::map<int, QAction*> tool_actions_;
  std::vector<QAction*> keys_;  // keys without an item of their own
  std::map<QString, QMenu*> top_menus_;
  std::map<int, QMenu*> top_of_item_;  // the top-level menu an item id is in
  std::map<int, QPointer<DocWindow>> docs_;
  int next_handle_;
  bool closed_ = false;
  bool fake_maximised_ = false;
  QRect normal_geometry_;
};

}  // namespace lumden::gui
