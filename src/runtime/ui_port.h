// The user-interface port: the one way the core asks the user and talks to the
// desktop. The Qt application implements it (src/shell/gui); tests use the
// scripted fake of tests/support, which answers from a queue and records what
// was shown. Every text crossing the port is cp1251; the GUI converts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumden {

struct FileFilter {
  std::string label;    // "Script files"
  std::string pattern;  // "*.scp"
};

struct ListChoice {
  std::string text;  // the chosen entry
  int index = 0;     // its position, from 0
};

class UiPort {
 public:
  virtual ~UiPort() = default;

  // Boxes. yes_no gives true for Yes.
  virtual void note(const std::string& title, const std::string& text) = 0;
  virtual void error(const std::string& title, const std::string& text) = 0;
  virtual bool yes_no(const std::string& title, const std::string& text) = 0;
  // A box with buttons of the given texts; gives the index of the one pressed
  // (from 0), or -1 when the box was closed.
  virtual int ask_buttons(const std::string& title, const std::string& text,
                          const std::vector<std::string>& buttons) = 0;
  // Ask for a string; nullopt when cancelled.
  virtual std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                                const std::string& initial) = 0;
  // Select one entry of a list; nullopt when cancelled.
  virtual std::optional<ListChoice> select_from_list(const std::string& title,
                                                     const std::vector<std::string>& items,
                                                     int preselected) = 0;

  // File names; an empty result (or list) when cancelled. A name chosen
  // without an extension gets the chosen filter's extension.
  virtual std::string open_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                     const std::string& start_dir) = 0;
  virtual std::vector<std::string> open_file_names(const std::string& title,
                                                   const std::vector<FileFilter>& filters,
                                                   const std::string& start_dir) = 0;
  // Asks before an existing file is overwritten.
  virtual std::string save_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                     const std::string& start_dir) = 0;
  // The name of a file to create: a name chosen without an extension gets
  // the chosen filter's extension, and when that file exists the user is
  // asked whether to replace it (empty when cancelled or not replaced).
  virtual std::string new_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                    const std::string& start_dir) {
    return save_file_name(title, filters, start_dir);
  }
  // The same two for a command that will not write some files (a database
  // in use, say): a name `refused` holds for is given back at once, without
  // the question whether to replace the file, so that the command's own
  // refusal is the first the user hears of it. A port whose dialogs do not
  // ask before replacing need not override them.
  using RefusedName = std::function<bool(const std::string& name)>;
  virtual std::string save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                              const std::string& start_dir, const RefusedName& /*refused*/) {
    return save_file_name(title, filters, start_dir);
  }
  virtual std::string new_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                             const std::string& start_dir, const RefusedName& /*refused*/) {
    return new_file_name(title, filters, start_dir);
  }

  // The message window: everything written to the screen device lands here.
  virtual void message(const std::string& text) = 0;
  virtual void clear_messages() = 0;

  virtual void beep() = 0;
  // Lets the desktop handle pending events (Break buttons, repaints) during long work.
  virtual void process_events() = 0;
  virtual void set_wait_cursor(bool on) = 0;
  // Progress of long work: done of total (total 0: unknown); an empty title ends it.
  virtual void progress(const std::string& title, std::int64_t done, std::int64_t total) = 0;
  // While on, the progress window offers Break, which asks the running work
  // to stop (the break_flag fact, as the Command dialog's Break does); for
  // work that looks at that fact between its steps.
  virtual void progress_can_break(bool) {}

  // Timers call back from the event loop; a timer repeats until stopped.
  using TimerId = int;
  virtual TimerId start_timer(int milliseconds, std::function<void()> callback) = 0;
  virtual void stop_timer(TimerId id) = 0;
};

// The port before the desktop exists (and in tools): boxes and messages go
// to standard error, every question is answered as cancelled, timers never
// fire. A port that needs only a few answers derives from it.
class SilentUi : public UiPort {
 public:
  void note(const std::string& title, const std::string& text) override;
  void error(const std::string& title, const std::string& text) override;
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
  void message(const std::string& text) override;
  void clear_messages() override {}
  void beep() override {}
  void process_events() override {}
  void set_wait_cursor(bool) override {}
  void progress(const std::string&, std::int64_t, std::int64_t) override {}
  TimerId start_timer(int, std::function<void()>) override { return 0; }
  void stop_timer(TimerId) override {}
};

// The port the program runs with: the Qt desktop, or a test's fake.
UiPort& ui();
void set_ui(UiPort* port);

}  // namespace lumden
