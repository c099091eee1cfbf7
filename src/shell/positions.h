// Script positions, block flags and small shared helpers. (Where a dialogue
// run stands in its text is the run's own, terms/dialogue_run.h.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden {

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
