// The calendar of the clock port.
#include <gtest/gtest.h>

#include "runtime/clock.h"

using namespace lumden;

namespace {

// The days a date may be set to: February has a 29th every fourth year but
// not in a century year, unless the year is a multiple of 400; the clock
// counts from 1970 to 9999.
TEST(Calendar, ADayIsValidOnlyWhenItsMonthAndYearHaveIt) {
  struct Day {
    int year, month, day;
    bool valid;
  };
  static const Day kDays[] = {
      // February: a 29th in 2000, 2004 and 2400, none in 2023 nor in the centuries
      // 2100 and 1900 (which is before the clock's first year as well)
      {2000, 2, 29, true}, {2004, 2, 29, true}, {2023, 2, 29, false}, {2023, 2, 28, true},
      {2100, 2, 29, false}, {2100, 2, 28, true}, {2400, 2, 29, true}, {1900, 2, 29, false},
      // the ends of the other months, in a leap year too
      {2023, 1, 31, true}, {2023, 4, 31, false}, {2023, 6, 30, true}, {2004, 9, 31, false},
      {2023, 11, 31, false}, {2023, 12, 31, true}, {2023, 1, 32, false}, {2023, 1, 0, false},
      {2023, 0, 1, false}, {2023, 13, 1, false},
      // the clock's first and last years
      {1970, 1, 1, true}, {1969, 12, 31, false}, {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const Day& d : kDays)
    EXPECT_EQ(valid_date(ClockTime{d.year, d.month, d.day}), d.valid) << d.year << '-' << d.month << '-' << d.day;
}

}  // namespace
