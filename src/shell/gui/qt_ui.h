// The user-interface port served by Qt: boxes, questions and file dialogs,
// the message window, beep, event processing, the wait cursor, a progress
// dialog for long work and timers.
#pragma once

#include <QObject>
#include <QPointer>
#include <map>

#include "runtime/ui_port.h"

class QPlainTextEdit;
class QProgressDialog;
class QTimer;
class QWidget;

namespace lumden::gui {

class QtUi final : public QObject, public UiPort {
  Q_OBJECT

 public:
  QtUi();
  ~QtUi() override;

  // The window that boxes and dialogs belong to (the main window).
  void set_parent_window(QWidget* w) { parent_ = w; }
  // The message window's text control; before it exists, messages are kept
  // and shown once it is set.
  void set_message_view(QPlainTextEdit* view);

  void note(const std::string& title, const std::string& text) override;
  void error(const std::string& title, const std::string& text) override;
  bool yes_no(const std::string& title, const std::string& text) override;
  int ask_buttons(const std::string& title, const std::string& text,
                  const std::vector<std::string>& buttons) override;
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override;
  std::optional<ListChoice> select_from_list(const std::string& title, const std::vector<std::string>& items,
                                             int preselected) override;
  std::string open_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                             const std::string& start_dir) override;
  std::vector<std::string> open_file_names(const std::string& title, const std::vector<FileFilter>& filters,
                                           const std::string& start_dir) override;
  std::string save_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                             const std::string& start_dir) override;
  std::string new_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                            const std::string& start_dir) override;
  std::string save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                      const std::string& start_dir, const RefusedName& refused) override;
  std::string new_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                     const std::string& start_dir, const RefusedName& refused) override;
  void message(const std::string& text) override;
  void clear_messages() override;
  void beep() override;
  void process_events() override;
  void set_wait_cursor(bool on) override;
  void progress(const std::string& title, std::int64_t done, std::int64_t total) override;
  void progress_can_break(bool on) override;
  TimerId start_timer(int milliseconds, std::function<void()> callback) override;
  void stop_timer(TimerId id) override;

 private:
  QWidget* parent() const;
  // The save dialog; its own question whether to replace an existing file
  // is asked here, after the dialog, and not for a refused name.
  std::string file_to_write(const std::string& title, const std::vector<FileFilter>& filters,
                            const std::string& start_dir, bool add_extension, const RefusedName& refused);
  QPointer<QWidget> parent_;
  QPointer<QPlainTextEdit> messages_;
  QString pending_;  // messages written before the message window exists
  bool wait_cursor_ = false;
  QPointer<QProgressDialog> progress_;
  bool progress_break_ = false;
  std::map<TimerId, QTimer*> timers_;
  TimerId next_timer_ = 1;
};

}  // namespace lumden::gui
