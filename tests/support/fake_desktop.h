// A desktop without windows for tests: it keeps each window's kind, title,
// text, caret and rectangles, the main window's title and state, the check
// marks and enabled menus, and logs every call in order.
//
// Geometry: the maximised main window has the outer rectangle (0,0,1024,768)
// and the client rectangle (0,0,1024,700); in its normal state the client
// rectangle is the outer one less 8 pixels in width and 58 in height, from
// (0,0). The tool bar is (0,0,1024,30), the help line (0,670,1024,690), the
// message window (0,460,1024,660). An editor opened without a place gets a
// client rectangle of its kind (see default_place).
//
// Waiting for the user (wait_for_events) runs the next queued user action;
// with none queued it runs `when_idle`, and without that it throws, so a
// test never hangs.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/desktop.h"

namespace lumden::testing {

class FakeDesktop : public Desktop {
 public:
  struct Window {
    EditorKind kind = EditorKind::plain;
    std::string title;
    std::string text;
    int caret = 1;
    Rect client;
    bool placed = false;  // opened at a given place
    std::string font;     // as set_editor_font or the font dialog left it
    bool modified = false;  // typed into since the last save
  };

  FakeDesktop();
  ~FakeDesktop() override;

  // Every call, one line each: "open_editor 5 command Command", "set_text 6", ...
  const std::vector<std::string>& log() const { return log_; }
  void forget_log() { log_.clear(); }
  // Called after every change of an editor window's text.
  std::function<void(WinHandle, const std::string& text)> on_text_change;

  // The user's actions for wait_for_events, in order.
  void queue_user_action(std::function<void()> action) { actions_.push_back(std::move(action)); }
  std::function<void()> when_idle;
  int waits() const { return waits_; }

  // Inspection.
  const std::map<WinHandle, Window>& windows() const { return windows_; }
  const Window* window(WinHandle w) const;
  // The open window of a kind (the newest), 0 when none.
  WinHandle find(EditorKind kind) const;
  bool checked(int id) const { return checked_.count(id) > 0; }
  bool menu_enabled(const std::string& title) const { return !disabled_menus_.count(title); }
  bool command_dialog_open() const { return command_dialog_ != 0; }
  bool trace_dialog_open() const { return trace_dialog_ != 0; }
  bool main_closed() const { return main_closed_; }
  // The user drags a window to a new client rectangle (the core is not told).
  void resize(WinHandle w, const Rect& client);
  static Rect default_place(EditorKind kind);
  // The user types: the window's text becomes the text, and it counts as modified.
  void type(WinHandle w, const std::string& text);
  // What the font dialog answers next: a font, or nullopt for Cancel.
  std::optional<std::string> font_dialog_answer;
  // Whether the user keeps a window open that close_by_user asks about.
  bool keep_on_close = false;
  const std::string& clipboard() const { return clipboard_; }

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
  void put_clipboard(const std::string& text) override;
  std::optional<Rect> outer_rect(WinHandle w) override;
  std::optional<Rect> client_rect(WinHandle w) override;
  WinHandle main_window() override { return kMain; }
  WinHandle tool_bar() override { return bars_ ? kToolBar : 0; }
  WinHandle help_line() override { return bars_ ? kHelpLine : 0; }
  void create_bars() override;
  void create_message_window() override;
  WinHandle message_window() override { return messages_ ? kMessages : 0; }
  std::string main_title() override { return title_; }
  void set_main_title(const std::string& title) override;
  WinState main_state() override { return state_; }
  void set_main_state(WinState state) override;
  void move_main(const Rect& outer) override;
  void close_main_window() override;
  void enable_menu(const std::string& title, bool on) override;
  void check_menu_item(int id, bool on) override;
  WinHandle open_command_dialog() override;
  void place_command_dialog() override;
  void close_command_dialog() override;
  WinHandle open_trace_dialog() override;
  void close_trace_dialog() override;
  void wait_for_events() override;
  void show_help(const std::string& path) override;
  void show_about() override;
  void open_graph_window() override;

  static constexpr WinHandle kMain = 1, kToolBar = 2, kHelpLine = 3, kMessages = 4;

 private:
  void note(std::string line) { log_.push_back(std::move(line)); }
  void changed(WinHandle w);

  std::vector<std::string> log_;
  std::string clipboard_;
  std::map<WinHandle, Window> windows_;
  WinHandle next_ = 10;
  std::string title_ = "WinOvra demo";
  WinState state_ = WinState::normal;
  Rect normal_outer_{100, 100, 708, 558};
  bool bars_ = false;
  bool messages_ = false;
  bool main_closed_ = false;
  std::set<int> checked_;
  std::set<std::string> disabled_menus_;
  WinHandle command_dialog_ = 0;
  WinHandle trace_dialog_ = 0;
  std::deque<std::function<void()>> actions_;
  int waits_ = 0;
};

}  // namespace lumden::testing
