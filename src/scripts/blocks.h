// Blocks of a script: the "start block" and "end block" commands with a
// sentence argument, and what every block kind shares.
//
// A script runs in one of two places: a chain run, where positions are
// chain entries (cpos, the first fact being the innermost run's), or the
// notebook text, where positions are offsets (the dialogue run's pos,
// terms/dialogue_run.h). A block steers the run only through those: a jump
// puts the position at its target and marks the dialogue run (chain_jumped
// or jumped), so that the runner or the dialogue driver takes the sentence
// at the target next.
//
// Open blocks are block_flag facts, innermost first: "cyc @I" (a cycle),
// "if 3" (a conditional block), "sub greet" (a subroutine), "stat",
// "rul", "comp". Script variables belong to the innermost block open when
// they were declared (scripts/variables.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// ---- Where the run stands ------------------------------------------------

// A chain is being run (run_chain_flag).
bool chain_running();
// The entry the innermost chain run is at (the first cpos).
std::optional<Ref> get_cpos();
// The chain of the innermost run, telling or recording (the first cur_chain).
std::optional<std::string> cur_chain();
// The stored entry at the reference, or nothing when the reference no
// longer holds an entry (its chain was deleted or compiled anew).
std::optional<Term> entry_at(Ref ref);

// The jumps. jump_chain puts the innermost run's position at the entry and
// lets the runner take it next; false (nothing changed) when the entry is
// gone. Positions of enclosing runs stay as they are, so an outer run goes
// on after an inner run that jumped. jump_text does the same for the
// notebook text.
bool jump_chain(DialogueRun& run, Ref target);
void jump_text(DialogueRun& run, int offset);

// A stop request: ends the chain runs and tellings of the run, or, when
// none runs, the pass over the notebook text.
void put_stop(DialogueRun& run);

// ---- Block markers -------------------------------------------------------

// The innermost open block ("" at the top level).
std::string get_block_flag();
// Makes the marker the innermost open block.
void open_block(const std::string& marker);
// Ends the block: its script variables and its marker go.
void close_block(const std::string& marker);

// ---- Arguments -----------------------------------------------------------

// The text of a string clause: a clause whose subject is a noun phrase of
// one element whose word is quoted text, as "chapter" or "@I" standing
// alone in a block command.
std::optional<std::string> string_clause(const Term& clause);
bool is_string_clause(const Term& clause, std::string_view text);
// The clauses of a compound sentence b([..]); nullptr for any other sentence.
const Terms* compound_clauses(const Term& sent);
// Texts equal through the lower-case table.
bool same_lower(std::string_view a, std::string_view b);
// The condition of a cycle or an if block proved, first proof only; its
// bindings are given back.
bool condition_holds(const Term& condition);

// ---- The commands --------------------------------------------------------

// "start block": a chapter, a cycle or a conditional block; false for an
// argument of no such shape.
bool exe_block(DialogueRun& run, const Term& arg);
// "end block" with a sentence argument; always succeeds.
bool exe_end_block(DialogueRun& run, const Term& arg);

}  // namespace lumden::scripts
