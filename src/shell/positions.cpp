/*
 * Forwards the script position and block flag readers to the run state, and adds a list search,
 * number comparisons and a file name helper built on the shared application facts.
 */
#include "shell/positions.h"

#include "reactions/run_state.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden {
// The readers the scripts share live with the run state, below the shell.
std::optional<int> get_cycle_pos(std::string_view name) { return reactions::get_cycle_pos(name); }
std::optional<int> get_end_cycle_pos(std::string_view name) { return reactions::get_end_cycle_pos(name); }
std::string get_block_flag() { return reactions::get_block_flag(); }
bool get_block_flags(Yield<const std::string&> yield) { return reactions::get_block_flags(yield); }
std::string make_if_flag() { return reactions::make_if_flag(); }

bool member(const Term& element, const Terms& list) {
  for (const Term& e : list)
    if (e == element) return true;
  return false;
}

// When the comparison is false, b is returned, so a NaN in a gives b and a NaN in b gives NaN.
double min(double a, double b) { return a < b ? a : b; }
double max(double a, double b) { return a > b ? a : b; }

// No separator is inserted: "data/" and "a.txt" give "data/a.txt", but "data" gives "dataa.txt".
std::optional<std::string> make_wf_name(std::string_view name) {
  auto f = app_state().first(fact::work_dir);
  if (!f) return std::nullopt;
  return f->arg(0).as_str() + std::string(name);
}

}  // namespace lumden
