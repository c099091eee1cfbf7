// The clock and the named loops.
//
//   #time(H, M, S, C)     all free: the local time of day (C hundredths);
//                         all given: sets the clock's time of day
//   #date(Y, M, D)        the same for the date
//   #repeat_on("loop")    the loop "loop" is on until #repeat_off("loop")
//   #repeat("loop")       in a rule's conditions: succeeds, and again each
//                         time the proof comes back to it while the loop is on
//
// The last argument decides the mode; the others must agree with it (all
// free or all given), else run error 1040. The clock is read and set in
// local time, so writing back what was just read changes nothing. Setting
// it asks the user first ("Time" or "Date"); a refusal, a value the
// calendar does not have or a system that will not change its clock is the
// run error 1114 (time) or 1113 (date).
#pragma once

namespace lumden::functions {

namespace err_code {
inline constexpr int kDateRefused = 1113;
inline constexpr int kTimeRefused = 1114;
}  // namespace err_code

void install_time_date();

}  // namespace lumden::functions
