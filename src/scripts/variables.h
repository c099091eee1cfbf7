// Script variables: proc_var(Block, Name, Value) facts of dialogue_state.
//
// Block is "" at the top level or the marker of the innermost block open at
// the declaration; Name is "@" and the name in capitals; Value is r(Real),
// s(String) or n (a socket). A name is looked up through the open blocks,
// innermost first, then the top level; the first block that has it owns it.
#pragma once

#include <optional>
#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// "variables": declares the names of the string tokens with the type's
// initial value (r(0.0), s(""), n) in the block. False for a type other
// than "real", "string" and "socket" and at the first token that is no
// quoted text; the names before it stay declared.
bool put_proc_vars(const std::string& block, const std::string& type, const Term& tokens);

// The assignment Name := Expression (Expression a stored term). A name that
// no open block declares writes " Variable is not defined: NAME." and asks
// for a stop; an expression that has no value of the variable's type writes
// " Invalid expression." and asks for a stop, the variable keeping its
// value. Always succeeds.
bool sel_assign(DialogueRun& run, const std::string& name, const Term& expr);
// The storing step for the block that owns the variable.
void sel_assign1(DialogueRun& run, const std::string& block, const std::string& name, const Term& old,
                 const Term& expr);

// The block that owns the name (search order above).
std::optional<std::string> owner_block(const std::string& name);

// A cycle's counter and step. Right after a cycle end sent the run back
// (next_cycle_flag), the first of the two keeps the counter's value;
// otherwise the text is read as a number and becomes the variable's only
// value. False when the text must be read and is no number.
bool put_cycle_var(const std::string& block, const std::string& name, const std::string& text);
bool put_cycle_inc(const std::string& block, const std::string& name, const std::string& text);

}  // namespace lumden::scripts
