// The knowledge-base file: one external database under the selector kb,
// holding named chains of entries (kbterm) and six B+trees that index them.
//
//   tree      key length   key -> reference
//   "preds"   15           verb of a statement's head -> the entry
//   "subjs"   15           subject noun -> the entry
//   "objs"    15           direct-object noun -> the entry
//   "refs"    25           word (15) and the entry's reference text (10) -> the entry
//   "chains"  10           reference text of an entry -> its chain's name entry
//   "chainn"  30           chain name -> its entry in the chain "chains"
//
// All six have order 4 and allow duplicate keys. The open trees are recorded
// as ind_name(tree id, name) facts of dialogue_state, in the order above; the
// open file as kb_name(selector, file, place). A seventh tree, "entries",
// finds an entry by its stored form (entries.h); a file without it gets it
// when it is opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/extdb.h"
#include "runtime/term.h"

namespace lumden::kb {

inline constexpr const char* kPreds = "preds";
inline constexpr const char* kSubjs = "subjs";
inline constexpr const char* kObjs = "objs";
inline constexpr const char* kRefs = "refs";
inline constexpr const char* kChainsTree = "chains";
inline constexpr const char* kChainn = "chainn";
// The chain of the registered chain names (never searched for clauses).
inline constexpr const char* kChainsChain = "chains";

// The closed types of the entries (kbterm, sent, sterm); safe to call often.
void declare_kb_types();
const TypeRef& kbterm_type();

// Opens the file when it exists (its six trees opened, the cursors of
// "preds" and "subjs" on their first keys), else creates it with its six
// empty trees; either way the ind_name facts name the six trees. Errors of
// the database reach the caller as run errors.
void open_kb1(DbSelector db, const std::string& file, Place place);
// open_kb1, then kb_name(db, file, place) as the one kb_name fact.
void open_kb(DbSelector db, const std::string& file, Place place);
// Flushes, writes a memory copy back to its file (save_kb), closes the six
// trees and the database. False (after the flush and the write-back) when a
// tree is not recorded; nothing is closed then.
bool close_kb();
// A knowledge base held in memory is copied to its file; otherwise nothing.
void save_kb();
// Drops the memory database of that name when the place is in_memory.
void delete_kb(const std::string& file, Place place);
// 1: the file held in its file, 2: a copy in memory under the file's name;
// records kb_name. Another number: nothing.
void load_kb(int place_number, const std::string& file);
// Places the tree's cursor on its first key (nothing on an empty tree).
void first_key(DbSelector db, BtSelector bt);

// ---- State readers ---------------------------------------------------------

bool indexing_flag();  // Settings>Indexing (screen_cfg)
bool add_flag();
bool find_solu_flag();
bool flag(int option, int value);
std::optional<std::string> kb_section();
std::optional<std::string> work_chain(std::string_view kind);
std::optional<BtSelector> ind_name(std::string_view tree);
struct ProblemId {
  std::string name, id;
};
std::optional<ProblemId> probl_id0();
std::optional<ProblemId> get_probl_id();  // the problem being solved (probl_id)


}  // namespace lumden::kb
