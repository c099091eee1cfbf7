// A scripted user-interface port for tests: answers come from a queue, and
// everything shown (boxes, questions, messages) is recorded in order.
//
// Answers are texts, read by the call that takes them:
//   yes_no           "yes" or "no"
//   ask_string       the string
//   select_from_list the entry's text, or "#N" for the entry at N (from 0)
//   ask_buttons      the button's text, or "#N"
//   file names       the path ("" for Cancel); open_file_names splits at ";"
//   new_file_name    the path, then "yes" or "no" when the file exists (so
//                    too the dialogs *_refusing, but for no refused name)
// The answer "<cancel>" cancels any of them. A question with no answer left
// is recorded as unanswered and cancelled; after kMaxUnanswered of them the
// fake throws std::runtime_error, so a question repeated until it is answered
// ends the test instead of hanging it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "runtime/ui_port.h"

namespace lumden::testing {

struct UiEvent {
  std::string kind;   // "note", "error", "yes_no", "buttons", "ask", "list", "open", "open_many", "save", "new", "replace", "message", "beep"
  std::string title;
  std::string text;
  std::string answer;  // what the script answered ("" for boxes and messages)
  // File dialogs: the start (folder or mask) and the filter patterns,
  // "*.scp | *.txt *.doc *.*"; lists: the preselected position, "#N".
  std::string detail = {};
};

class ScriptedUi : public UiPort {
 public:
  static constexpr int kMaxUnanswered = 100;

  ScriptedUi();
  ~ScriptedUi() override;

  void answer(std::string a) { answers_.push_back(std::move(a)); }
  std::size_t answers_left() const { return answers_.size(); }
  int unanswered() const { return unanswered_; }

  const std::vector<UiEvent>& events() const { return events_; }
  // Everything written to the message window since the last clear.
  std::string messages() const;
  // The events as lines "kind: title | text -> answer" (messages joined).
  std::string transcript() const;
  void forget() { events_.clear(); }

  void note(const std::string& title, const std::string& text) override;
  void error(const std::string& title, const std::string& text) override;
  bool yes_no(const std::string& title, const std::string& text) override;
  int ask_buttons(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) override;
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override;
  std::optional<ListChoice> select_from_list(const std::string& title, const std::vector<std::string>& items,
                                             int preselected) override;
  std::string open_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                             const std::string& start_dir) override;
  std::vector<std::string> open_file_names(const std::string& title, const std::vector<FileFilter>& filters,
                                           const std::string& start_dir) override;
  // The save dialog's question whether to replace an existing file is not
  // scripted: the answer is the name.
  std::string save_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                             const std::string& start_dir) override;
  // The answer is the name; without an extension it gets the first filter's.
  // When that file exists the question "replace" takes the next answer,
  // "yes" or "no".
  std::string new_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                            const std::string& start_dir) override;
  // Both with the question "replace" for an existing file, as new_file_name
  // asks it, but not for a name `refused` holds for.
  std::string save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                      const std::string& start_dir, const RefusedName& refused) override;
  std::string new_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                     const std::string& start_dir, const RefusedName& refused) override;
  void message(const std::string& text) override;
  void clear_messages() override;
  void beep() override;
  void process_events() override;
  void set_wait_cursor(bool) override {}
  void progress(const std::string&, std::int64_t, std::int64_t) override {}
  TimerId start_timer(int milliseconds, std::function<void()> callback) override;
  void stop_timer(TimerId id) override;
  // Fires every running timer once (tests drive time by hand).
  void fire_timers();
  int process_events_calls() const { return process_events_calls_; }

 private:
  // The next answer; false (and recorded as unanswered) when none is left or it is "<cancel>".
  bool next(std::string& a);
  // The file dialogs' name ("save", or "new" with the extension added), and
  // the question whether to replace the file of that name.
  std::string chosen_name(const std::string& kind, const std::string& title, const std::vector<FileFilter>& filters,
                          const std::string& start);
  std::string replaced(const std::string& title, const std::string& name, const RefusedName& refused);
  std::deque<std::string> answers_;
  std::vector<UiEvent> events_;
  std::string messages_;
  int unanswered_ = 0;
  int process_events_calls_ = 0;
  struct Timer {
    TimerId id;
    std::function<void()> callback;
  };
  std::vector<Timer> timers_;
  TimerId next_timer_ = 1;
};

}  // namespace lumden::testing
