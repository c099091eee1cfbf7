#include "shell/gui/program.h"

#include <QApplication>
#include <set>

#include "shell/command.h"
#include "shell/guard.h"
#include "shell/gui/graph_window.h"
#include "shell/gui/icons.h"
#include "shell/gui/settings_dialogs_qt.h"
#include "shell/gui/key_list_qt.h"
#include "shell/gui/pictures_qt.h"
#include "shell/gui/record_dialogs_qt.h"
#include "shell/gui/word_dialogs_qt.h"
#include "shell/gui/connect_dialog.h"
#include "shell/gui/talk_sockets_qt.h"
#include "shell/menu.h"
#include "shell/record_dialogs.h"
#include "shell/startup.h"
#include "shell/subsystems.h"
#include "shell/talk.h"

namespace lumden::gui {

namespace {
// The word dialogs of the program that is running, over its main window.
std::unique_ptr<QtWordDialogs> word_dialogs_in_use;
// The sockets of the talk with the peer.
std::unique_ptr<QtSocketLayer> sockets_in_use;

// The settings dialogs over the main window.
class QtSettingsView final : public import::SettingsDialogView {
 public:
  explicit QtSettingsView(QWidget* parent) : parent_(parent) {}
  bool show(import::SettingsDialog& dialog) override { return show_settings_dialog(parent_, dialog); }

 private:
  QWidget* parent_;
};
std::unique_ptr<QtSettingsView> settings_view_in_use;
// The views of the record dialogs and of the Connect as dialog.
std::unique_ptr<RecordDialogViews> record_views_in_use;
std::unique_ptr<ConnectDialogView> connect_view_in_use;
}  // namespace

Program::Program()
    : ui_(std::make_unique<QtUi>()),
      main_(std::make_unique<MainWindow>()),
      desktop_(std::make_unique<QtDesktop>(*main_, *ui_)) {
  QApplication::setApplicationName("lumden");
  QApplication::setWindowIcon(program_icon());
  ui_->set_parent_window(main_.get());
  set_ui(ui_.get());
  set_desktop(desktop_.get());
  word_dialogs_in_use = std::make_unique<QtWordDialogs>(main_.get());
  set_word_dialogs(word_dialogs_in_use.get());
  settings_view_in_use = std::make_unique<QtSettingsView>(main_.get());
  import::set_settings_dialog_view(settings_view_in_use.get());
  record_views_in_use = qt_record_dialogs(main_.get());
  set_record_dialog_views(record_views_in_use.get());
  records::set_key_list_view(&qt_key_list_view());
  install_picture_windows(*main_);
  sockets_in_use = std::make_unique<QtSocketLayer>();
  set_socket_layer(sockets_in_use.get());
  connect_view_in_use = qt_connect_dialog(main_.get());
  set_connect_dialog_view(connect_view_in_use.get());
  install_subsystems();
  // Every way from the event loop into the core goes through guarded()
  // (shell/guard.h). A command that failed has been handled: the desktop
  // does not answer it by itself as well.
  main_->on_command = [](int id) { return guarded([id] { return menu_command(id); }, true); };
  // Refused while a run or a wait goes on; a failed check does not keep the
  // user from quitting.
  main_->may_close = [] { return guarded(command_exit, true); };
  main_->on_close = [this] {
    // The dialogs go first, as children of the main window, then the stop.
    guarded([this] {
      desktop_->close_trace_dialog();
      desktop_->close_command_dialog();
      close_record_dialogs();
      QApplication::processEvents();
      shut_down();
    });
    QCoreApplication::quit();
  };
  refresh_menu();
}

Program::~Program() {
  import::set_settings_dialog_view(nullptr);
  settings_view_in_use.reset();
  set_connect_dialog_view(nullptr);
  connect_view_in_use.reset();
  set_socket_layer(nullptr);
  sockets_in_use.reset();
  remove_picture_windows();
  records::set_key_list_view(nullptr);
  set_record_dialog_views(nullptr);
  record_views_in_use.reset();
  set_word_dialogs(nullptr);
  word_dialogs_in_use.reset();
  set_desktop(nullptr);
  set_ui(nullptr);
  desktop_.reset();
  main_.reset();
  ui_.reset();
}

void Program::refresh_menu() {
  const std::vector<int> ids = available_menu_commands();
  const std::set<int> available(ids.begin(), ids.end());
  main_->handles = [available](int id) { return available.count(id) > 0; };
  main_->refresh_enabled();
}

bool Program::start() {
  // Not drawn where it first shows: the start-up places it and draws it
  // there (QtDesktop::hold_drawing).
  main_->setUpdatesEnabled(false);
  main_->show();
  main_->wait_for_frame();
  main_->setUpdatesEnabled(true);
  refresh_menu();
  return guarded(start_up, false);
}

}  // namespace lumden::gui
