// The document windows inside the main window's document area: the message
// window and the editor windows. Each carries the integer handle by which the
// core knows it. Rectangles are client rectangles in document-area
// coordinates, as the core remembers them.
#pragma once

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <functional>
#include <map>

#include "shell/editor_menu.h"
#include "shell/gui/placement.h"

class QMenuBar;
class QAction;

namespace lumden::gui {

// A Qt rectangle as left, top, right, bottom (right and bottom just outside).
Rect to_rect(const QRect& r);

// Whether a document window's frame offers the user a close box.
enum class CloseBox { shown, none };

class DocWindow : public QMdiSubWindow {
  Q_OBJECT

 public:
  DocWindow(int handle, const QString& title, CloseBox close_box, QWidget* content);

  int handle() const { return handle_; }
  bool closable() const { return closable_; }

  // The content's rectangle, and the frame around it.
  Rect client_rect() const;
  QMargins frame_margins() const;
  // The outer rectangle that has the given client rectangle, and back.
  Rect outer_of_client(const Rect& client) const;
  Rect client_of_outer(const Rect& outer) const;
  void set_client_rect(const Rect& client);

  // Closes the window whatever its frame offers (the program's own close).
  void destroy_window();

  // From now on size changes are reported (not while the window is being made).
  void report_resizes() { report_resizes_ = true; }

 signals:
  void resized(int handle);
  void closing(int handle);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 public:
  // Asked when the user closes the window (its close box, or the main
  // window's); false keeps it open.
  virtual bool user_may_close() { return true; }

 private:
  // A frame without a close box keeps its minimise and maximise boxes.
  void drop_close_box();
  int handle_;
  bool closable_;
  bool report_resizes_ = false;
  bool destroying_ = false;
  bool closed_ = false;
};

// An editor window: the editor menu over a text editor control whose
// positions count from 1 (position 1 stands before the first character).
// Its menu items and keys go to `on_command`, the keys its handler answers
// itself (Ctrl+F8, Ctrl+F7, ...) to `on_key`; a key declined there is the
// text control's.
class EditorWindow : public DocWindow {
  Q_OBJECT

 public:
  EditorWindow(int handle, const QString& title, EditorKind kind, const QString& text);

  QPlainTextEdit* editor() const { return edit_; }
  QMenuBar* menu_bar() const { return menu_bar_; }
  EditorKind kind() const { return kind_; }
  // The item of the editor menu with the command id.
  QAction* menu_action(int id) const;

  std::function<void(int id)> on_command;
  std::function<bool(EditorKey key, KeyModifiers mods)> on_key;

  // The font as "family,points,flags" (flags: 1 bold, 2 italic), and back.
  QString font_text() const;
  void set_font_text(const QString& font);

  // The search, replace and go-to dialogs of the edit commands.
  void edit(EditAction a);
  // The whole text, lines joined by single line feeds.
  QString text() const;
  // Replaces the text; the caret goes to its end.
  void set_text(const QString& text);
  int caret() const;             // from 1
  void set_caret(int position);  // from 1; clamped to the text
  // Appends at the end; the caret is not moved.
  void append(const QString& text);

  // Text typed into a window the user can close is not lost silently: the
  // close asks first when the text changed since it opened or was last saved.
  bool user_may_close() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build_menu();
  // The editor command a key gives, 0 for none.
  int accelerator(const QKeyCombination& key) const;
  // From the caret on, then round from the top; a box when the text is not there.
  bool find_next();

  QPlainTextEdit* edit_;
  QMenuBar* menu_bar_;
  EditorKind kind_;
  std::map<int, QAction*> actions_;
  std::map<int, int> keys_;  // key combination -> command id
  QString last_search_;
};

}  // namespace lumden::gui
