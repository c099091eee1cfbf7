/*
 * Opens the parts and words databases with their three B+trees, tracks what lookups may have kept
 * from them, and closes everything again. begin_dic works on memory copies of the files, while
 * open_dic uses the directory and place recorded in dic_dir. Failed opens and normal shutdown
 * share close_all_parts, which accepts a half-open dictionary. Tree selectors sit in the runtime's
 * shared registry; the part cache, change counter, unsaved flag and file name are function-local
 * statics here.
 */
#include "dictionary/store.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary/alphabet.h"
#include "dictionary/dic_types.h"
#include "runtime/errors.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden {

// ---- Settings facts -----------------------------------------------------------

namespace {

// By Place and by DbSelector.
const FixedName* const kPlaces[] = {&alt::in_memory, &alt::in_ems, &alt::in_file};
// The order must match the enumerators of DbSelector: selector_term indexes by the enum value and
// selector_of casts the index back. An added selector needs an entry here and a larger loop bound
// there.
const FixedName* const kSelectors[] = {&alt::bib,  &alt::bib1, &alt::tempdba, &alt::bincfg,
                                       &alt::cdba, &alt::tdba, &alt::kb,      &alt::tmp};

}  // namespace

Term place_term(Place place) { return t::f(*kPlaces[static_cast<int>(place)]); }

Place place_of(const Term& place) {
  if (place.is_compound())
    for (int i = 0; i < 3; ++i)
      if (place.name() == *kPlaces[i]) return static_cast<Place>(i);
  return Place::in_file;
}

Term selector_term(DbSelector sel) { return t::f(*kSelectors[static_cast<int>(sel)]); }

DbSelector selector_of(const Term& sel) {
  if (sel.is_compound())
    for (int i = 0; i < 8; ++i)
      if (sel.name() == *kSelectors[i]) return static_cast<DbSelector>(i);
  return DbSelector::kb;
}

// ---- Parts read from cdba ---------------------------------------------------------

namespace {

// The first use also registers forget_dic_parts, so a state reset empties the cache. The map is
// allocated and never freed, which keeps it usable while other statics are destroyed.
std::unordered_map<Ref, Term>& part_cache() {
  static auto* c = [] {
    on_reset_state(forget_dic_parts);
    return new std::unordered_map<Ref, Term>;
  }();
  return *c;
}

}  // namespace

Term dic_part_at(Ref ref) {
  auto& c = part_cache();
  auto it = c.find(ref);
  if (it != c.end()) return it->second;
  // Reached only on a miss. The key is the reference alone, so once cdba holds other data the same
  // reference would still give the old part until forget_dic_parts has run.
  Term p = extdb::ref_term(DbSelector::cdba, ref, part_type());
  c.emplace(ref, p);
  return p;
}

void forget_dic_parts() {
  part_cache().clear();
  dic_changed();
}

namespace {

std::uint64_t& version() {
  static std::uint64_t v = 0;
  return v;
}

}  // namespace

// Registering or dropping a tree of the open dictionary changes what a
// lookup finds, so the registry's changes count too.
std::uint64_t dic_version() { return version() + bt_registry_version(); }

void dic_changed() { ++version(); }

namespace {

bool& words_added() {
  static bool added = false;
  return added;
}

}  // namespace

void dic_words_added() {
  dic_changed();
  words_added() = true;
}

bool dic_unsaved_words() {
  if (!words_added()) return false;
  // A dictionary worked on in its files has written them there already.
  auto source = extdb::db_source(DbSelector::tdba);
  // With no source for tdba the answer is false even when the flag is set.
  return source && source->second != Place::in_file;
}

void dic_words_saved() { words_added() = false; }

namespace {

std::string& file_in_use() {
  static std::string file;
  return file;
}

}  // namespace

const std::string& dic_file_in_use() { return file_in_use(); }

void set_dic_file_in_use(std::string_view words_file) { file_in_use() = words_file; }

// ---- Opening and closing -------------------------------------------------------------

namespace {

const char* const kTrees[] = {kNdic, kAndic1, kAndic2};

std::string exe_dir() {
  auto f = app_state().first(fact::exe_dir);
  return f ? f->arg(0).as_str() : std::string();
}

// All three trees are opened before the first is registered, so when one fails to open the
// exception leaves the registry as it was. tdba has to be open already.
void open_trees() {
  BtSelector sels[3];
  for (int i = 0; i < 3; ++i) sels[i] = extdb::bt_open(DbSelector::tdba, kTrees[i]);
  for (int i = 0; i < 3; ++i) put_bt_sel(DbSelector::tdba, kTrees[i], sels[i]);
}

// Closes the registered dictionary trees and both databases, whatever of
// them is open; gives true when all of it was open.
bool close_all_parts() {
  bool was_open = true;
  for (const char* name : kTrees) {
    auto bt = get_bt_sel(DbSelector::tdba, name);
    if (!bt) {
      was_open = false;
      continue;
    }
    // The registry entry goes first, so even a failing bt_close leaves no stale selector behind.
    drop_bt_sel(DbSelector::tdba, name);
    if (!extdb::is_open(DbSelector::tdba)) continue;
    try {
      extdb::bt_close(DbSelector::tdba, *bt);
    } catch (const RunError&) {
      // Already stale: the database was closed and opened again behind our back.
    }
  }
  // The databases close after the trees, which live in tdba. One missing piece is enough for a
  // false result: with two trees registered and both databases open, everything is closed and the
  // result is still false.
  for (DbSelector sel : {DbSelector::cdba, DbSelector::tdba}) {
    if (extdb::is_open(sel))
      extdb::close(sel);
    else
      was_open = false;
  }
  forget_dic_parts();
  return was_open;
}

void delete_memory(std::string_view name, Place place) {
  try {
    extdb::delete_db(name, place);
  } catch (const RunError&) {
    // Open under another selector: it stays until that one lets it go.
  }
}

std::string missing_text(const std::string& path, const std::string& detail) {
  std::string what = file_exists(path) ? "The dictionary file " + path + " cannot be read (" + detail + ")."
                                       : "The dictionary file " + path + " is missing.";
  return what +
         "\nWords cannot be looked up until a dictionary is loaded: the dictionary files fdic.prt and fdic.dic "
         "belong beside the program.";
}

}  // namespace

bool begin_dic() {
  declare_dictionary_types();
  const std::string dir = exe_dir();
  // A second start begins afresh rather than failing on the open selectors.
  close_all_parts();
  set_dic_file_in_use("");

  // The letter table: by its bare name from the current directory, or else
  // beside the dictionary files.
  clear_alphabet();
  std::string alphab = kAlphabetFile;
  if (!file_exists(alphab) && file_exists(join_path(dir, kAlphabetFile))) alphab = join_path(dir, kAlphabetFile);
  ConsultResult letters_read = load_alphabet(alphab);
  // Problems found in the table are printed and do not stop the start-up; the built-in letters
  // come in only when the file is missing or left no vowel fact.
  for (const ConsultProblem& p : letters_read.problems) out("\n" + p.text());
  if (!letters_read.file_found || alphabet().count(alphabet_fact::vowel) == 0) {
    ui().error("Dictionary", "The letter table " + std::string(kAlphabetFile) +
                                 (letters_read.file_found ? " names no vowel" : " is missing") +
                                 "; the English vowels a, e, i, o and u are used.");
    set_alphabet("aeiou", "bcdfghjklmnpqrstvwxyz");
  }

  const std::string parts_path = join_path(dir, kPartsFile);
  const std::string words_path = join_path(dir, kWordsFile);
  std::string failed;
  try {
    // Set before each step so the handler can name the file at work. open_trees runs while it
    // holds the words path, so a missing tree is reported against fdic.dic.
    failed = parts_path;
    extdb::open_copy(DbSelector::cdba, parts_path, kPartsFile);
    // Another database of the program opens as well; only a file that holds
    // the parts of speech can serve the words file's references.
    if (!extdb::chain_first(DbSelector::cdba, kPartsChain))
      throw RunError(err::kDbCorrupt, "it is no dictionary parts file");
    failed = words_path;
    extdb::open_copy(DbSelector::tdba, words_path, kWordsFile);
    open_trees();
  } catch (const RunError& e) {
    // The parts copy may be open when the words file fails, so closing comes first: a database
    // still open cannot be deleted, and delete_memory would silently leave the copy.
    close_all_parts();
    delete_memory(kPartsFile, Place::in_memory);
    delete_memory(kWordsFile, Place::in_memory);
    ui().error("Dictionary", missing_text(failed, e.detail().empty() ? e.what() : e.detail()));
    return false;
  }
  // Reached only when everything opened, so a failed start leaves an earlier dic_dir fact alone.
  // The place is in_file because the fact describes the files; a later open_dic that finds this
  // fact works on them and not on the copies.
  dialogue_state().replace_all(t::f(fact::dic_dir, {t::s(dir), place_term(Place::in_file)}));
  set_dic_file_in_use(words_path);
  dic_words_saved();
  return true;
}

void end_dic() {
  dic_words_saved();
  close_all_parts();
  // in_memory is given outright, because after begin_dic the dic_dir fact says in_file although
  // the open databases are memory copies.
  delete_memory(kPartsFile, Place::in_memory);
  delete_memory(kWordsFile, Place::in_memory);
  clear_alphabet();
}

void open_dic() {
  declare_dictionary_types();
  const DicDir d = get_dic_dir();
  const bool memory = in_ram(d.place);
  // A memory database goes by its bare name: in_memory opens fdic.prt whatever the directory,
  // in_file opens that name joined to d.dir.
  const std::string parts = memory ? std::string(kPartsFile) : join_path(d.dir, kPartsFile);
  const std::string words = memory ? std::string(kWordsFile) : join_path(d.dir, kWordsFile);
  forget_dic_parts();
  try {
    extdb::open(DbSelector::cdba, parts, d.place);
    extdb::open(DbSelector::tdba, words, d.place);
    open_trees();
  } catch (...) {
    close_all_parts();
    throw;
  }
}

bool close_dic() {
  const DicDir d = get_dic_dir();
  const bool was_open = close_all_parts();
  delete_dic(d.place);
  return was_open;
}

void delete_dic(Place place) {
  if (!in_ram(place)) return;
  delete_memory(kPartsFile, place);
  delete_memory(kWordsFile, place);
}

bool in_ram(Place place) { return place == Place::in_memory || place == Place::in_ems; }

bool dic_is_open() {
  for (const char* name : kTrees)
    if (!get_bt_sel(DbSelector::tdba, name)) return false;
  return extdb::is_open(DbSelector::cdba) && extdb::is_open(DbSelector::tdba);
}

// ---- Getters ----------------------------------------------------------------------------

std::string get_work_dir() {
  auto f = app_state().first(fact::work_dir);
  return f ? f->arg(0).as_str() : std::string();
}

DicDir get_dic_dir() {
  auto f = dialogue_state().first(fact::dic_dir);
  if (!f) return {};
  return {f->arg(0).as_str(), place_of(f->arg(1))};
}

KbName get_kb_name() {
  auto f = dialogue_state().first(fact::kb_name);
  if (!f) return {};
  return {selector_of(f->arg(0)), f->arg(1).as_str(), place_of(f->arg(2))};
}

std::string place_dir(std::string_view dir, Place place) {
  switch (place) {
    case Place::in_memory: return "Memory";
    case Place::in_ems: return "E M S";
    case Place::in_file: break;
  }
  return std::string(dir);
}

}  // namespace lumden
