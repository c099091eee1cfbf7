// Run errors of a dialogue run, the sound switch and the object display.
//
// The text of an error code comes from "sarvel.err" in the current
// directory, read each time: the first line that begins with the code's
// decimal digits (and no further digit) is the message, taken whole; the
// lines after it, up to the next line that begins with "#", are its help
// text. Code 0 is " Break.".
#pragma once

#include <string>

#include "runtime/errors.h"
#include "runtime/term.h"

namespace lumden {

// Error codes the shell raises itself.
namespace err {
inline constexpr int kNoDirectory = 1101;   // a directory to change to does not exist
inline constexpr int kScriptRead = 1102;    // the simplified-start script cannot be read
}  // namespace err

// Beeps, adds edit_flag, shows the code's text in an error box and closes
// the answer file.
void proc_err(int code);
// The same with the text given: the run stops with this text in the box.
void stop_run_with_error(const std::string& text);
// The text for a code: " Break." for 0; "N No error messages" when no line
// has it; "N (sarvel.err can not be opened)" without the file.
std::string get_errmsg(int code);
// A run error's text: its code's text, and its detail in brackets when it has one.
std::string error_text(const RunError& e);
// The help text that follows the code's line; "" when there is none.
std::string get_errhelp(int code);
// Beeps when the sound switch (beep_flag) is on.
void bee_beep();
// With the object switch (object_flag) on, shows the sentence term's text in
// a note box "SARVEL OBJECT".
void show_object(const Term& sent);

// Throws RunError(0), the break, when a break has been asked for (break_flag):
// what the proof and the chain runner call between their steps.
void check_break();

}  // namespace lumden
