// A fresh program for tests and the transcript driver, without the test
// framework.
#pragma once

namespace lumden::testing {

// Closes every stream and database, drops the memory databases and empties
// every table (reset_all_state), reads the error texts from the current
// directory again: the state of a program that has just started.
void reset_program();

}  // namespace lumden::testing
