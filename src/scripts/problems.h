// Problem spaces. solve problem: "P". opens problem P: from then on the
// statements and rules the user gives go to the chain "pr_sp_P", the first
// of them being the goal. end problem: "P". closes it and solves it: the
// goal is proved with the rules of the knowledge base in the
// action-collecting mode, in which a rule whose one condition is "do it"
// is not proved but its head appended, as an action, to the solution chain
// "P"; that chain is then run as a script, and both chains are deleted.
//
// The state is in dialogue_state: bkgr_flag("get_probl", Id) and
// probl_id0(Name, Id) while a problem is open (newest first), probl_flag
// until its goal has come, pr_sp("pr_sp_" + Name), probl_id(Name, Id)
// while it is being solved, and find_solu_flag during the proof.
#pragma once

#include <optional>
#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// The number of a new problem: one more than that of the newest open
// problem, "1" when none is open.
std::string get_bkgr_id();
// "solve problem": false when the sentence names no problem or a problem
// with this number is being solved.
bool exe_solve(const Term& sent, const std::string& id);
// Opens problem `name` as number `id` (nothing when that number is open).
void get_probl(const std::string& name, const std::string& id);
// "end problem": false only when the sentence names no problem.
bool exe_end_probl(DialogueRun& run, const Term& sent);
// Fills the solution chain `name` from the proof of the problem's goal;
// false (after its messages, the run halted) when there is no goal or no
// proof, or when a chain of that name exists already (it belongs to someone else and is
// left alone).
bool find_solu(DialogueRun& run, const std::string& name);
// Takes the goal, the first entry of "pr_sp_" + name, out of the problem
// chain; nothing (after "I don't see a problem in %." and the run halted)
// when that entry is no statement.
std::optional<Term> get_chain_probl(DialogueRun& run, const std::string& name);

}  // namespace lumden::scripts
