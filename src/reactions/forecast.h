// Forecasting: the rules whose conclusion is in the future tense applied
// forward to what is stored now; each such conclusion is written in the
// present tense and, while remember forecast is on, stored in the future
// work chain, which then replaces the present one. Modelling repeats such
// steps at a fixed step time until it is switched off.
#pragma once

#include <optional>
#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::reactions {

// One forecast step; the reply is "". An error raised while the rules are
// applied (the user's Break among them) is reported ("Break.", "Error code
// = %") and the step goes on to its end. While a problem is open the step
// is refused with kForecastInProblem and nothing is changed (the work
// chains then both name the problem's chain, which the step would delete).
std::string forecast(DialogueRun& run);
// Modelling: "on" repeats steps every `seconds` (events handled between
// and during the waits) until modell_flag goes (the "off" form, run from
// an event) or the user breaks (RunError 0, modelling off); "off" ends it.
// The reply is ""; nothing for any other mode.
std::optional<std::string> forecast(DialogueRun& run, const std::string& mode, double seconds);
// The arguments of "forecast:": "off" (whatever follows), or a mode and a
// number of seconds; nothing for any other list, or when forecast refuses.
std::optional<std::string> sel_forec_args(DialogueRun& run, const Term& tokens);

// One conclusion of a step: a command or function is executed (its reply
// dropped); each verb in the future form gives the sentence in the present
// tense, remembered and written. False when it is neither.
bool forecast2(DialogueRun& run, const Term& sent);
// Stores the conclusion's generic term at the end of the future chain,
// without index keys, while remember forecast is on.
void remem_forec(const Term& term);
// The report of an error caught during the inference pass.
void forec_err(int code);

inline constexpr const char* kForecastInProblem = "Can't forecast while a problem is open.";

}  // namespace lumden::reactions
