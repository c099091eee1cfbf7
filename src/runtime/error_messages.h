// The texts of run errors, from the error-message file "sarvel.err" in the
// program directory (set at start-up; the current directory until then, so
// that a script changing the current directory keeps its messages), read
// each time: the first line that begins with the
// code's decimal digits (and no further digit) is the message, taken whole;
// the lines after it, up to the next line that begins with "#", are its help
// text. Code 0 is " Break.".
//
//   ui().error("Error", error_text(e));   // "1002 File not found (x.txt)"
#pragma once

#include <string>

#include "runtime/errors.h"

namespace lumden {

// The text for a code: " Break." for 0; "N No error messages" when no line
// has it; "N (sarvel.err can not be opened)" without the file.
std::string get_errmsg(int code);
// The directory the file is read from, ending in its separator; "" for the
// current directory.
void set_errmsg_dir(std::string dir);
// A run error's text: its code's text, and its detail in brackets when it has one.
std::string error_text(const RunError& e);
// The help text that follows the code's line; "" when there is none.
std::string get_errhelp(int code);

}  // namespace lumden
