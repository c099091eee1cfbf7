// The dictionary store: the two dictionary databases, the letter table, its
// entries in the registry of open B+trees, and the settings facts that say where they are.
//
// Files (all three found in the program directory; "alphab.dic" first in the
// current directory):
//   "fdic.prt"    the parts database, selector cdba: chain "parts" of `part`
//                 terms, each distinct value once
//   "fdic.dic"    the words database, selector tdba: chain "anoms" of
//                 irregular-form records a(word, part, number, form) and the
//                 B+trees "ndic" (base word -> its part in "parts", one entry
//                 per reading), "andic1" (base word -> each of its records)
//                 and "andic2" (irregular form -> its record)
//   "alphab.dic"  the letter table (alphabet.h)
//
// At start-up both databases are copied into memory databases named by the
// bare file names and opened there; the files themselves are only read.
//
//   begin_dic();              // start-up: false (after a message box naming the file) when it cannot open
//   ddic("walked", ...);      // lookup.h
//   end_dic();                // stop: trees and databases closed, memory copies deleted
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/bt_registry.h"
#include "runtime/extdb.h"
#include "runtime/factdb.h"
#include "terms/shared_state.h"

namespace lumden {

inline constexpr const char* kPartsFile = "fdic.prt";
inline constexpr const char* kWordsFile = "fdic.dic";
inline constexpr const char* kAlphabetFile = "alphab.dic";
inline constexpr const char* kPartsChain = "parts";
inline constexpr const char* kAnomsChain = "anoms";
inline constexpr const char* kNdic = "ndic";
inline constexpr const char* kAndic1 = "andic1";
inline constexpr const char* kAndic2 = "andic2";

// ---- Settings facts ---------------------------------------------------------
//
// The dictionary reads and writes dic_dir(string, place) and
// kb_name(db_selector, string, place) of dialogue_state and work_dir(string)
// and exe_dir(string) of app_state (terms/shared_state.h).

Term place_term(Place place);
Place place_of(const Term& place);  // in_file for anything unexpected
Term selector_term(DbSelector sel);
DbSelector selector_of(const Term& sel);  // kb for anything unexpected

// ---- Registry of open B+trees -------------------------------------------------
//
// The dictionary registers its trees in the runtime's registry, which the
// record side shares (runtime/bt_registry.h). Closing the dictionary removes
// its entries, so a stale tree selector is never handed out again.

// ---- Opening and closing ------------------------------------------------------

// Start-up: loads "alphab.dic", copies "fdic.prt" and "fdic.dic" of the
// program directory (exe_dir) into memory, opens the copies as cdba and tdba,
// opens and registers the three trees and records dic_dir(program directory,
// in_file). When a file is missing or unreadable it shows an error box that
// names the file, leaves nothing of the dictionary open and gives false; the
// program goes on without a dictionary (every word is unknown). A missing
// letter table, or one that names no vowel, is named the same way and the
// English letters are used.
bool begin_dic();
// Stop: closes whatever of the dictionary is open, deletes the memory copies
// "fdic.prt" and "fdic.dic" and empties the letter table. Never fails.
void end_dic();
// Opens the databases and trees at the directory and place of dic_dir.
// Errors of the external database (RunError) reach the caller, after what
// this call had opened is closed again.
void open_dic();
// Closes the trees and both databases and, when dic_dir records a memory
// place, deletes the memory databases. Closes whatever is open; gives false
// when the dictionary was not open.
bool close_dic();
// Deletes the memory databases "fdic.prt" and "fdic.dic" for in_memory and
// in_ems (unless they are open); nothing for in_file.
void delete_dic(Place place);
bool in_ram(Place place);
// True while the three trees are registered and both databases open.
bool dic_is_open();

// ---- Getters ------------------------------------------------------------------

// The first work_dir fact, else "".
std::string get_work_dir();
struct DicDir {
  std::string dir;
  Place place = Place::in_memory;
};
// The first dic_dir fact, else "" and in_memory.
DicDir get_dic_dir();
struct KbName {
  DbSelector sel = DbSelector::kb;
  std::string file = "inf.kbo";
  Place place = Place::in_file;
};
// The first kb_name fact, else kb, "inf.kbo", in_file.
KbName get_kb_name();
// in_file: the directory or file name itself; in_memory "Memory"; in_ems "E M S".
std::string place_dir(std::string_view dir, Place place);

// ---- Stored terms ---------------------------------------------------------------

// The part term at a reference of "ndic" (read from cdba); parts are few and
// read often, so they are kept once read, until the dictionary is closed.
Term dic_part_at(Ref ref);
// Forgets the parts read so far (when cdba changes under the dictionary);
// counts as a change of the dictionary (dic_version).
void forget_dic_parts();

// ---- Changes ------------------------------------------------------------------------

// A number that moves on whenever what a lookup reads may have changed: a word
// added, the dictionary opened, loaded or closed, a tree registered or
// dropped. The lookup cache (lookup.h) keeps its readings only while it
// stays the same.
std::uint64_t dic_version();
// Called by whatever writes words or records into the open dictionary.
void dic_changed();
// Words or forms were stored in the open dictionary (also a dic_changed).
// A dictionary held in memory keeps them only until the program stops,
// unless they are saved: dic_unsaved_words says whether any were stored
// since the dictionary was opened, loaded or saved, and dic_words_saved
// forgets them.
void dic_words_added();
bool dic_unsaved_words();
void dic_words_saved();
// The words file of the dictionary in use: the one start-up opened (held in
// memory as a copy of it), the one last loaded (the chosen file for the work
// place Memory, the working copy for File) or the one last saved to; "" when
// none was opened. The parts file lies beside it.
const std::string& dic_file_in_use();
void set_dic_file_in_use(std::string_view words_file);

}  // namespace lumden
