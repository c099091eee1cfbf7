// Run errors of a dialogue run, the sound switch and the object display. The
// texts of the codes are "sarvel.err"'s (runtime/error_messages.h).
#pragma once

#include <string>

#include "runtime/errors.h"
#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden {

// Error codes the shell raises itself.
namespace err {
inline constexpr int kNoDirectory = 1101;   // a directory to change to does not exist
inline constexpr int kScriptRead = 1102;    // the simplified-start script cannot be read
}  // namespace err

// Beeps, halts the run, shows the code's text in an error box and closes
// the answer file. In a run of the peer's sentence (peer_run) no box: the
// run stops with the line of report_peer_run_error.
void proc_err(DialogueRun& run, int code);
// The same for an error that reaches the desktop's boundary (shell/guard.h):
// the run in progress, if any, stops.
void proc_err(int code);
// The same with the text given: the run in progress, if any, stops with
// this text in the box.
void stop_run_with_error(const std::string& text);
// "\nThe peer's sentence stopped: " and the text, in the message window.
void report_peer_run_error(const std::string& text);
// Beeps when the sound switch (beep_flag) is on.
void bee_beep();
// With the object switch (object_flag) on, shows the sentence term's text in
// a note box "SARVEL OBJECT".
void show_object(const Term& sent);

// Throws RunError(0), the break, when a break has been asked for (break_flag):
// what the proof and the chain runner call between their steps.
void check_break();

}  // namespace lumden
