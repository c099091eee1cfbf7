// The desktop program in one object: the main window, the Qt user-interface
// port and the Qt desktop, installed for the core while it lives. The
// program entry and the desktop tests start it the same way.
#pragma once

#include <memory>

#include "shell/gui/main_window.h"
#include "shell/gui/qt_desktop.h"
#include "shell/gui/qt_ui.h"

namespace lumden::gui {

class Program {
 public:
  // Needs a QApplication. Creates the main window titled "WinOvra demo" and
  // installs the port and the desktop.
  Program();
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Shows the main window and runs the core's start-up in it (settings,
  // bars, message window, placement, dictionary, knowledge base, ...);
  // false when a start-up step failed (it was reported). Closing the main
  // window, or File>Exit, runs the core's stop.
  bool start();
  // Greys the menu items that have no command behind them (yet).
  void refresh_menu();

  MainWindow& main_window() { return *main_; }
  QtDesktop& desktop() { return *desktop_; }
  QtUi& ui() { return *ui_; }

 private:
  std::unique_ptr<QtUi> ui_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<QtDesktop> desktop_;
};

}  // namespace lumden::gui
