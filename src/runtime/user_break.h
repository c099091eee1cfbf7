// The user break: the check between two steps of a long run (a proof, a
// chain run) that lets the Break button stop it.
//
// Writes that must not be cut in two (a stored entry and its index entries)
// hold the break off for their duration with a scope:
//
//   { UserBreakOff hold; store_entry(); index_it(); }   // Break waits until here
//
// Scopes nest; the break is on again when the outermost one ends, whatever
// way it ends (an error included).
#pragma once

namespace lumden {

class UserBreakOff {
 public:
  UserBreakOff();
  ~UserBreakOff();
  UserBreakOff(const UserBreakOff&) = delete;
  UserBreakOff& operator=(const UserBreakOff&) = delete;
};

// True unless a UserBreakOff scope is open.
bool user_break_on();

}  // namespace lumden
