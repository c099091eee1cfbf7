#include "runtime/ui_port.h"

#include <cstdio>

namespace lumden {

namespace {

// The port before the desktop exists (and in tools): messages go to standard
// error, questions are answered as cancelled.
class SilentUi final : public UiPort {
 public:
  void note(const std::string& title, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  }
  void error(const std::string& title, const std::string& text) override { note(title, text); }
  bool yes_no(const std::string&, const std::string&) override { return false; }
  int ask_buttons(const std::string&, const std::string&, const std::vector<std::string>&) override { return -1; }
  std::optional<std::string> ask_string(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<ListChoice> select_from_list(const std::string&, const std::vector<std::string>&, int) override {
    return std::nullopt;
  }
  std::string open_file_name(const std::string&, const std::vector<FileFilter>&, const std::string&) override {
    return {};
  }
  std::vector<std::string> open_file_names(const std::string&, const std::vector<FileFilter>&,
                                           const std::string&) override {
    return {};
  }
  std::string save_file_name(const std::string&, const std::vector<FileFilter>&, const std::string&) override {
    return {};
  }
  void message(const std::string& text) override { std::fputs(text.c_str(), stderr); }
  void clear_messages() override {}
  void beep() override {}
  void process_events() override {}
  void set_wait_cursor(bool) override {}
  void progress(const std::string&, std::int64_t, std::int64_t) override {}
  TimerId start_timer(int, std::function<void()>) override { return 0; }
  void stop_timer(TimerId) override {}
};

UiPort* current = nullptr;

}  // namespace

UiPort& ui() {
  static SilentUi silent;
  return current ? *current : silent;
}

void set_ui(UiPort* port) { current = port; }

}  // namespace lumden
