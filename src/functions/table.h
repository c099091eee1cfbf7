// The table of built-in functions ("#name(...)" in sentences and rules).
//
// A function is a list of clauses under one name, tried in the order they
// were registered: the first clause that gives a value answers; a clause
// that gives nothing passes the call on to the next clause of that name,
// and when none answers the call fails. Each group of functions (arithmetic,
// files, time, control, records, the network, graphs) registers its own
// clauses when the program starts, so adding a group never edits another.
//
//   register_func("sqrt", [](Live args) -> std::optional<Live> { ... });
#pragma once

#include <functional>
#include <optional>
#include <string>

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

// FUNC: the first clause of `name` that answers; nothing when none does.
std::optional<Live> call_func(const std::string& name, Live args);
// FUNC1: the k-th result of the nondeterministic function `name`.
bool call_nondet(const std::string& name, Live args, int k);
bool has_func(const std::string& name);

// Empties the table (tests).
void clear_functions();

}  // namespace lumden::functions
