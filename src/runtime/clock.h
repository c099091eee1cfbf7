// The computer's clock as the program sees it: the local time of
// day and date, setting them, and a steady count of milliseconds for waits.
// The program runs with the system clock; tests install a fake one.
//
//   ClockTime now = clock_port().now();            // local time
//   now.hour = 14;
//   if (!clock_port().set(now)) /* refused */;      // taken as local time too
#pragma once

#include <cstdint>

namespace lumden {

struct ClockTime {
  int year = 1970, month = 1, day = 1;          // month 1-12, day of the month
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockTime now() = 0;
  // Sets the system clock to the local time given; false when the system
  // refuses (no right to change it).
  virtual bool set(const ClockTime& local) = 0;
  // Milliseconds of a clock that never goes back.
  virtual std::int64_t steady_ms() = 0;
  // Gives the processor away for at most this many milliseconds.
  virtual void pause(std::int64_t ms) = 0;
};

Clock& clock_port();
// Installs a clock (nullptr: the system clock again).
void set_clock_port(Clock* c);

// A date and time the calendar has (hours 0-23, a day that the month has).
bool valid_time(const ClockTime& t);
bool valid_date(const ClockTime& t);

}  // namespace lumden
