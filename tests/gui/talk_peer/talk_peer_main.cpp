// A second running copy of the program for the talk tests: the whole core
// (every subsystem, started in a directory of its own) with the Qt sockets,
// a desktop without windows and a user who answers from the arguments. It
// connects to a server on the loopback, writes everything its message
// window gets to standard output ("[answer] text" for each change of its
// answer window), and ends when the connection closes.
//
//   talk_peer DIR PORT [--allow] [--natural] [--answers no,yes,...]
//             [--notebook TEXT] [--say-when TRIGGER TEXT]
//
// --notebook runs TEXT through GO before connecting; --say-when runs TEXT
// through GO once TRIGGER has appeared in the message window.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "shell/command.h"
#include "shell/guard.h"
#include "shell/gui/talk_sockets_qt.h"
#include "shell/startup.h"
#include "shell/subsystems.h"
#include "shell/talk.h"
#include "shell/windows.h"
#include "support/fake_desktop.h"
#include "support/temp_dir.h"
#include "terms/shared_state.h"

namespace {

using namespace lumden;

struct PeerUi : SilentUi {
  std::deque<std::string> answers;
  std::string seen;
  void message(const std::string& text) override {
    seen += text;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  void error(const std::string& title, const std::string& text) override { message("\n[error] " + title + ": " + text); }
  bool yes_no(const std::string& title, const std::string& text) override {
    std::string a = answers.empty() ? "no" : answers.front();
    if (!answers.empty()) answers.pop_front();
    message("\n[yes_no] " + title + " | " + text + " -> " + a);
    return a == "yes";
  }
  void process_events() override { QCoreApplication::processEvents(); }
};

void go(testing::FakeDesktop& desk, const std::string& text) {
  WinHandle cw = command_window();
  desk.set_editor_text(cw, text);
  desk.set_caret(cw, 1);
  guarded([] { command_go(); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QCoreApplication app(argc, argv);
  const std::string dir = argv[1];
  const int port = std::stoi(argv[2]);
  bool allow = false, natural = false;
  std::string notebook, trigger, say;
  PeerUi user;
  for (int k = 3; k < argc; ++k) {
    std::string a = argv[k];
    if (a == "--allow") allow = true;
    else if (a == "--natural") natural = true;
    else if (a == "--answers" && k + 1 < argc) {
      std::string list = argv[++k];
      for (std::size_t p = 0; p <= list.size();) {
        std::size_t c = list.find(',', p);
        if (c == std::string::npos) c = list.size();
        user.answers.push_back(list.substr(p, c - p));
        p = c + 1;
      }
    } else if (a == "--notebook" && k + 1 < argc) notebook = argv[++k];
    else if (a == "--say-when" && k + 2 < argc) {
      trigger = argv[++k];
      say = argv[++k];
    }
  }
  set_ui(&user);
  if (!set_current_dir(dir)) return 3;
  testing::FakeDesktop desk;
  set_desktop(&desk);
  desk.on_text_change = [&](WinHandle w, const std::string& text) {
    if (w == inference::answer_window()) user.message("\n[answer] " + text);
  };
  gui::QtSocketLayer sockets;
  set_socket_layer(&sockets);
  install_subsystems();
  if (!guarded(start_up, false)) return 4;
  run_notebook();
  if (allow) screen_cfg().add("remote_ctl_flag");
  if (!notebook.empty()) go(desk, notebook);
  if (natural) dialogue_state().replace_all(t::f("inet_protocol", {t::s("natural")}));
  if (!inetmsg_open("client", "127.0.0.1", port)) return 5;

  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!say.empty() && user.seen.find(trigger) != std::string::npos) {
      std::string text = say;
      say.clear();
      go(desk, text);
    }
    if (user.seen.find("\nClient: close(") != std::string::npos) app.quit();
  });
  watch.start(10);
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);  // never left behind
  app.exec();
  set_socket_layer(nullptr);
  set_desktop(nullptr);
  std::fputs("\n[end]\n", stdout);
  return 0;
}
