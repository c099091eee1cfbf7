/*
 * Converts between the system's seconds since 1970 and local calendar fields, and hands out one
 * clock for the whole program. Callers reach it through clock_port, which gives the installed
 * clock or else the system one. The two validity checks stand apart: set does not call them.
 */
#include "runtime/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace lumden {
namespace {

class SystemClock : public Clock {
 public:
  ClockTime now() override {
    const auto tp = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&secs, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000;
    ClockTime c;
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    // For a time before 1970 the remainder is negative: -250 becomes 750, within 0 to 999.
    c.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return c;
  }

  bool set(const ClockTime& t) override {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // as the local rules have it on that day
    // mktime carries fields that are out of range over, so 30 February is taken as a day in March,
    // not refused.
    const std::time_t secs = std::mktime(&tm);
    if (secs == static_cast<std::time_t>(-1)) return false;
    timespec ts{};
    ts.tv_sec = secs;
    ts.tv_nsec = static_cast<long>(t.millisecond) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
  }

  std::int64_t steady_ms() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void pause(std::int64_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

Clock* installed = nullptr;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

Clock& clock_port() {
  static SystemClock system;
  return installed ? *installed : system;
}

// The pointer is kept but not owned: the clock must outlive its use here.
void set_clock_port(Clock* c) { installed = c; }

bool valid_time(const ClockTime& t) {
  return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59 &&
         t.millisecond >= 0 && t.millisecond <= 999;
}

bool valid_date(const ClockTime& t) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
  // The month was checked above, so the index stays within the table. February 2024 allows 28 + 1
  // = 29 days, February 2100 only 28.
  const int most = days[t.month - 1] + (t.month == 2 && leap(t.year) ? 1 : 0);
  return t.day <= most;
}

}  // namespace lumden
