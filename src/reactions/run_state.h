// The readers of the script state that the reactions and the scripts share
// (the facts themselves are declared in terms/shared_state.cpp): the cycle
// positions, the open blocks, the conditional-block numbers, and whether a
// chain is being told. The shell reads the same facts through
// shell/positions.h; these are for the libraries below it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/function_ref.h"

namespace lumden::reactions {

// The positions of cycle Var's start and end sentences in the text (the
// first cycle_pos / end_cycle_pos fact for Var); nothing when unknown.
std::optional<int> get_cycle_pos(std::string_view var);
std::optional<int> get_end_cycle_pos(std::string_view var);
// The innermost open block (the first block_flag), "" when none.
std::string get_block_flag();
// Each open block from the innermost out, then "" (the top level); true when
// the callback stopped the enumeration.
bool get_block_flags(Yield<const std::string&> yield);
// Pushes a new conditional-block number, one above the first if_flag ("1"
// when none), and gives it.
std::string make_if_flag();
// A chain is being told (tell_flag).
bool get_tell_flag();

}  // namespace lumden::reactions
