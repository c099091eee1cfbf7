// What the user does while the program lets the event loop turn, for tests
// that drive the core without one: inside a question that stays open, as a
// modal box's does, and inside a wait, as the desktop hands clicks in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "runtime/clock.h"
#include "support/scripted_ui.h"

namespace lumden::testing {

// A user whose yes/no question stays open while `meanwhile` runs (once).
struct SlowToAnswer : ScriptedUi {
  std::function<void()> meanwhile;
  bool yes_no(const std::string& title, const std::string& text) override {
    if (auto run = std::exchange(meanwhile, {})) run();
    return ScriptedUi::yes_no(title, text);
  }
};

// The clock of the waits (set_clock_port): time goes on only as a wait gives
// the processor away, and `meanwhile` runs (once) at the first such moment.
struct WaitClock : Clock {
  std::int64_t ms = 0;
  std::function<void()> meanwhile;
  ClockTime now() override { return {}; }
  bool set(const ClockTime&) override { return false; }
  std::int64_t steady_ms() override { return ms; }
  void pause(std::int64_t d) override {
    ms += d;
    if (auto run = std::exchange(meanwhile, {})) run();
  }
};

}  // namespace lumden::testing
