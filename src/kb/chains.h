// Which chain an entry goes to, the undo stack of problem solving, and the
// plain scans over stored clauses.
//
// A statement names no chain: the chain follows from the current section
// (kb_section, "main" when absent) and the statement's kind through the
// work_chain(kind, chain) facts; while a problem is being stated
// (probl_id0) every kind maps to "pr_sp_" + the problem's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/extdb.h"
#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::kb {

std::string get_kb_sect();
// Never fails; the kinds "present" and "future" create the pair
// present "work1" / future "work2" on first use.
std::string get_work_chain(std::string_view kind);
// Exchanges the present and future work chains; false when the work-chain
// facts are in none of the expected states (nothing changes then).
bool swap_work_chains();

// The undo stack of problem solving. A level remembers the last entry of the
// problem chain when the rule step began (or that the chain was empty), so
// undoing it removes exactly what the step added.
void put_bcktrck_ch_ptr();
void del_bcktrck_ch_ptr();
// Pops one level and deletes the chain's entries added after it; false when
// no level is saved or nothing was removed.
bool bcktrck_chain(DbSelector db, std::string_view chain);

// A stored clause: head and body (a("true") for a statement) with the
// reference of its entry.
using Clauses = Yield<const Term& /*head*/, const Term& /*body*/, Ref>;

// The clauses c(Head, Body) of every chain that exclude_chain accepts, chain
// by chain in the database's order, entries in chain order; s entries are
// passed over. Lets the desktop handle pending events once, first.
bool clause(Clauses yield);
// The clauses of one chain (nothing for a chain that does not exist).
bool clause(std::string_view chain, Clauses yield);
// The same without letting the desktop handle events first.
bool chain_clauses(std::string_view chain, Clauses yield);
// False for "chains" and for the future work chain.
bool exclude_chain(std::string_view chain);

}  // namespace lumden::kb
