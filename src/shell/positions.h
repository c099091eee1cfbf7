// Dialogue positions, block flags and small shared helpers.
//
// `pos` counts the characters of the text being run that stand in front of
// the next sentence (0 = the start); `err_pos` is the 1-based editor position
// of the first non-blank character of the sentence last handed to the
// analyser, where the caret goes after a run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden {

// The first pos / err_pos fact; 0 when there is none.
int get_pos();
int get_err_pos();
// Replaces every pos fact.
void set_pos(int pos);
// Moves pos by n, unless a not_shift_pos_flag is present: then that flag is
// removed and pos stays (a script jump has set it already).
void shift_pos1(int n);

// Where a script cycle of the notebook begins and ends; nullopt when unknown.
std::optional<int> get_cycle_pos(std::string_view name);
std::optional<int> get_end_cycle_pos(std::string_view name);
// The first open block kind, "" when none is open.
std::string get_block_flag();
// Delivers each open block kind in order, then "" once more; true when the
// callback stopped the enumeration.
bool get_block_flags(Yield<const std::string&> yield);
// Pushes a new if-nesting counter, one higher than the one in front ("1"
// when none), and gives it.
std::string make_if_flag();

// True when the element occurs in the list (compared by value).
bool member(const Term& element, const Terms& list);
double min(double a, double b);
double max(double a, double b);
// The work directory followed by the name; nullopt when no work directory is recorded.
std::optional<std::string> make_wf_name(std::string_view name);

}  // namespace lumden
