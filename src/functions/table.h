// The table of built-in functions ("#name(...)" in sentences and rules).
//
// A function is a list of clauses under one name, tried in the order they
// were registered: the first clause that gives a value answers; a clause
// that gives nothing passes the call on to the next clause of that name,
// and when none answers the call fails. What a clause bound in the argument
// list before it gave up is undone before the next one runs; facts, files
// and windows it changed stay changed. Each group of functions (arithmetic,
// files, time, control, records, the network, graphs) registers its own
// clauses when the program starts, so adding a group never edits another.
//
//   register_func("sqrt", [](Live args) -> std::optional<Live> { ... });
//
// Names are compared exactly, letter case included: "Exp" is no function.
// A name of refused_to_peer (terms/shared_state.h) is refused here, before
// any of its clauses, while a sentence of the peer's runs restricted.
// The engine sends a function goal here as follows (inference/prove.cpp):
// a name for which nondet_fun holds ("repeat") goes to call_nondet and may
// succeed again on backtracking; a name for which userdef_fun holds
// ("ehandler", the user's event-handler rules) is proved by the user's rules
// and never reaches the table; any other name goes to call_func once, its
// value dropped. Expressions (inference/eval.cpp) use call_func's value.
//
// The names and the order of their clauses:
//   arithmetic (functions/arithmetic.h): exp ln log pw sin asin cos tan atan
//     round trunc
//   records: open_db (2 clauses) close_db ask property bin browse show (3)
//     mark unmark change_type draw (2)
//   files and answers (functions/output.h): open_file close_file write_file
//     write_answer write_to
//   control (functions/control.h): stop tell beep note goto trace
//   time (functions/time_date.h): time date repeat_on repeat_off; repeat is
//     the one nondeterministic function
//   network: open_inet close_inet inet_protocol write_inet conv_rates
//   timers and waits (functions/timers.h): timer_on timer_off (2) wait wait_t
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "inference/live.h"

namespace lumden::functions {

using inference::Live;

// One clause: the value for the live argument list (as it comes, not
// evaluated), or nothing to pass the call on. Run errors pass through.
using Clause = std::function<std::optional<Live>(Live args)>;
// One clause of a function with several results: the k-th result (from 0),
// its bindings made in args; false when there is no such result.
using NondetClause = std::function<bool(Live args, int k)>;

void register_func(const std::string& name, Clause clause);
void register_nondet(const std::string& name, NondetClause clause);
// Drops every clause of the name (a group registering itself again when
// the program starts again replaces its clauses instead of doubling them).
void forget_func(const std::string& name);

// FUNC: the first clause of `name` that answers; nothing when none does.
std::optional<Live> call_func(const std::string& name, Live args);
// FUNC1: the k-th result of the nondeterministic function `name`.
bool call_nondet(const std::string& name, Live args, int k);
bool has_func(const std::string& name);
// FUNC and FUNC1: the same, under the names the engine's slots go by.
inline std::optional<Live> FUNC(const std::string& name, Live args) { return call_func(name, args); }
inline bool FUNC1(const std::string& name, Live args, int k) { return call_nondet(name, args, k); }

// The names the engine sends elsewhere than to call_func.
bool nondet_fun(std::string_view name);   // "repeat"
bool userdef_fun(std::string_view name);  // "ehandler"

// proc_fun_err: runs a step of a clause whose platform call may raise a run
// error and turns that error into the failure of the clause, so that the
// next clause of the name runs.
template <class Step>
std::optional<Live> proc_fun_err(Step step) {
  try {
    return step();
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// Empties the table (tests).
void clear_functions();

}  // namespace lumden::functions
