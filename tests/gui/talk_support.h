// What the talk tests share: waiting on the event loop for a condition,
// and message-window text with its time stamps made comparable.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <regex>
#include <string>

namespace lumden::gui {

// Lets the event loop run until the condition holds (at most a generous
// bound: a loopback answer takes milliseconds).
inline bool wait_for(const std::function<bool()>& done, int bound_ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > bound_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

// The talk's time stamps ("\n12.5.33 ") written as "\n@ ".
inline std::string unstamped(const std::string& text) {
  static const std::regex stamp("\n[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{1,2} ");
  return std::regex_replace(text, stamp, "\n@ ");
}

}  // namespace lumden::gui
