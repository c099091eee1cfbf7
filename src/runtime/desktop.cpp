/*
 * Lets the core call desktop() without first asking whether one is installed. Calls go to the
 * installed desktop, or else to a fallback whose queries give 0, empty text, no rectangle or a
 * normal window state, and whose commands do nothing. set_desktop switches between the two.
 */
#include "runtime/desktop.h"

namespace lumden {
namespace {

// The desktop before one is installed: no windows, nothing shown.
class NoDesktop final : public Desktop {
 public:
  // 0 tells the caller that no window was opened. Methods with a default body in Desktop are not
  // overridden here, so close_by_user still answers true.
  WinHandle open_editor(EditorKind, const std::string&, const std::string&, const std::optional<Rect>&) override {
    return 0;
  }
  std::string editor_text(WinHandle) override { return {}; }
  void set_editor_text(WinHandle, const std::string&) override {}
  void append_editor_text(WinHandle, const std::string&) override {}
  int caret(WinHandle) override { return 0; }
  void set_caret(WinHandle, int) override {}
  void focus(WinHandle) override {}
  void close_window(WinHandle) override {}
  std::vector<WinHandle> open_editors() override { return {}; }
  std::optional<Rect> outer_rect(WinHandle) override { return std::nullopt; }
  std::optional<Rect> client_rect(WinHandle) override { return std::nullopt; }
  WinHandle main_window() override { return 0; }
  WinHandle tool_bar() override { return 0; }
  WinHandle help_line() override { return 0; }
  void create_bars() override {}
  void create_message_window() override {}
  WinHandle message_window() override { return 0; }
  std::string main_title() override { return {}; }
  void set_main_title(const std::string&) override {}
  WinState main_state() override { return WinState::normal; }
  void set_main_state(WinState) override {}
  void move_main(const Rect&) override {}
  void close_main_window() override {}
  void enable_menu(const std::string&, bool) override {}
  void check_menu_item(int, bool) override {}
  WinHandle open_command_dialog() override { return 0; }
  void place_command_dialog() override {}
  void close_command_dialog() override {}
  WinHandle open_trace_dialog() override { return 0; }
  void close_trace_dialog() override {}
  void wait_for_events() override {}
  void show_help(const std::string&) override {}
  void show_about() override {}
};

NoDesktop no_desktop;
Desktop* current = nullptr;

}  // namespace

// Chosen anew on each call; a reference kept from before set_desktop still names the earlier
// desktop.
Desktop& desktop() { return current ? *current : no_desktop; }
// Null brings the fallback back. The pointer is not owned, so a desktop must be replaced here
// before it is destroyed.
void set_desktop(Desktop* d) { current = d; }

}  // namespace lumden
