/*
 * Counts the open hold scopes, so the break is on only at zero.
 */
#include "runtime/user_break.h"

namespace lumden {

namespace {
int& holds() {
  static int n = 0;
  return n;
}
}  // namespace

UserBreakOff::UserBreakOff() { ++holds(); }
UserBreakOff::~UserBreakOff() { --holds(); }

bool user_break_on() { return holds() == 0; }

}  // namespace lumden
