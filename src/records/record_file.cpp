#include "records/record_file.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "records/busy.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/bt_registry.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"
#include "terms/shared_types.h"

namespace lumden::records {

namespace {

constexpr DbSelector kBib = DbSelector::bib;
constexpr DbSelector kBib1 = DbSelector::bib1;

int& open_depth() {
  static int depth = 0;
  return depth;
}

std::string& open_name() {
  static auto* name = new std::string;
  return *name;
}

const TypeRef& typeref(const char* name) {
  declare_shared_types();
  return *new TypeRef(TypeRef::parse(name));
}

void register_all(DbSelector db) {
  for (const std::string& name : extdb::bt_names(db)) put_bt_sel(db, name, extdb::bt_open(db, name));
}

void unregister_all(DbSelector db) {
  for (const BtEntry& e : bt_sel_entries(db)) {
    drop_bt_sel(db, e.name);
    try {
      extdb::bt_close(db, e.bt);
    } catch (const RunError&) {
      // A tree already gone with its file has nothing left to close.
    }
  }
}

BtSelector create_registered(std::string_view name, int keylen) {
  BtSelector bt = extdb::bt_create(kBib, name, keylen, kNodeOrder);
  put_bt_sel(kBib, name, bt);
  return bt;
}

// A record file holds only the record chains, and always the trees "type"
// and "selection"; anything else was made by another program or part.
bool looks_like_record_file() {
  static const char* const kChains[] = {kGeneral, kTemplatesChain, kRefnums, kOrdnums};
  for (const std::string& c : extdb::chain_names(kBib))
    if (std::find(std::begin(kChains), std::end(kChains), c) == std::end(kChains)) return false;
  std::vector<std::string> trees = extdb::bt_names(kBib);
  for (const char* t : {kTypeTree, kSelection})
    if (std::find(trees.begin(), trees.end(), t) == trees.end()) return false;
  return true;
}

enum class Changes { keep, drop };

// Every step is taken whatever fails before it; a failed commit is thrown
// after the scratch file is gone.
void close_file(Changes changes) {
  unregister_all(kBib);
  std::exception_ptr failed;
  if (changes == Changes::keep && extdb::is_open(kBib)) {
    try {
      extdb::close(kBib);
    } catch (...) {
      failed = std::current_exception();
    }
  }
  extdb::discard(kBib);
  extdb::discard(DbSelector::tempdba);  // scratch: nothing in it is kept
  try {
    extdb::delete_db(add_tmp_path(kTempFile), Place::in_file);
  } catch (const RunError&) {
    // Still open under another selector: it goes with the next close.
  }
  if (failed) std::rethrow_exception(failed);
}

// A new record file is made whole under a name of its own and then takes
// its name: a run killed while making it leaves no file of the name that
// would be refused as no record file.
// A failure names the file the user asked for.
void make_file(const std::string& name) {
  const std::string unfinished = name + "~new";
  try {
    extdb::create(kBib, unfinished, Place::in_file);
    create_registered(kTypeTree, kValueKeyLen);
    create_registered(kSelection, kMarkKeyLen);
    create_registered(kSorting, kMarkKeyLen);
    create_registered(kObjects, kObjectsKeyLen);
    unregister_all(kBib);
    extdb::close(kBib);
  } catch (const RunError& e) {
    unregister_all(kBib);
    extdb::discard(kBib);
    extdb::delete_db(unfinished, Place::in_file);
    std::string detail = e.detail();
    for (std::size_t at; (at = detail.find(unfinished)) != std::string::npos;) detail.replace(at, unfinished.size(), name);
    throw RunError(e.code(), detail);
  }
  if (!rename_file(unfinished, name)) {
    extdb::delete_db(unfinished, Place::in_file);
    throw RunError(err::kDbOpen, "cannot make " + name);
  }
}

void open_file(const std::string& name) {
  if (!file_exists(name)) make_file(name);
  extdb::open(kBib, name, Place::in_file);
  if (!looks_like_record_file()) {
    extdb::discard(kBib);
    throw RunError(kNotRecordDb, name);
  }
  register_all(kBib);
  extdb::create_scratch(DbSelector::tempdba, add_tmp_path(kTempFile));
}

// Closes a tree, deletes it from the file and creates it anew, registered.
void recreate(std::string_view name, int keylen) {
  if (auto bt = get_bt_sel(kBib, name)) {
    drop_bt_sel(kBib, name);
    extdb::bt_close(kBib, *bt);
  }
  std::vector<std::string> trees = extdb::bt_names(kBib);
  if (std::find(trees.begin(), trees.end(), name) != trees.end()) extdb::bt_delete(kBib, name);
  create_registered(name, keylen);
}

}  // namespace

const TypeRef& rec_type() {
  static const TypeRef& t = typeref("rec");
  return t;
}
const TypeRef& refnum_type() {
  static const TypeRef& t = typeref("refnum");
  return t;
}
const TypeRef& prnams_type() {
  static const TypeRef& t = typeref("prnams");
  return t;
}

void open_db() {
  std::string name = get_db_name();
  if (open_depth() > 0) {
    // Another record file cannot be opened while one is in use.
    if (name != open_name()) throw RunError(err::kDbOpen, name);
    ++open_depth();
    return;
  }
  try {
    open_file(name);
  } catch (...) {
    close_file(Changes::drop);
    throw;
  }
  open_name() = name;
  open_depth() = 1;
}

void new_db() {
  if (open_depth() > 0) throw RunError(err::kDbOpen, get_db_name());
  extdb::delete_db(get_db_name(), Place::in_file);
  open_db();
}

void close_db() {
  if (open_depth() == 0) return;
  if (--open_depth() > 0) return;
  close_file(Changes::keep);
}

void discard_db() noexcept {
  if (open_depth() == 0) return;
  if (--open_depth() > 0) return;
  close_file(Changes::drop);
}

bool db_is_open() { return open_depth() > 0; }

void commit_db() {
  if (db_is_open()) extdb::flush(kBib);
}

bool open_db1(std::string_view file, std::string_view tree) {
  if (!file_exists(file)) return false;
  close_db1();
  extdb::open(kBib1, file, Place::in_file);
  if (tree.empty()) {
    register_all(kBib1);
    return true;
  }
  std::vector<std::string> trees = extdb::bt_names(kBib1);
  if (std::find(trees.begin(), trees.end(), tree) == trees.end()) return false;
  put_bt_sel(kBib1, tree, extdb::bt_open(kBib1, tree));
  return true;
}

void close_db1() {
  unregister_all(kBib1);
  if (extdb::is_open(kBib1)) extdb::close(kBib1);
}

std::optional<BtSelector> record_tree(std::string_view name) { return get_bt_sel(kBib, name); }

std::string ref_key(Ref ref) { return ref_text(ref); }

std::string sort_key(int number) { return format("%10", {number}); }

int get_sort_num(BtSelector tree) {
  if (!extdb::key_last(kBib, tree)) return 1;
  auto cur = extdb::key_current(kBib, tree);
  if (!cur) return 1;
  return text::str_to_int(cur->first).value_or(1);
}

bool mark_record(Ref ref) {
  auto sorting = record_tree(kSorting);
  auto selection = record_tree(kSelection);
  if (!sorting || !selection) return false;
  int n = get_sort_num(*sorting) + 1;
  Ref ord = extdb::chain_insertz(kBib, kOrdnums, TypeRef::parse("integer"), t::i(n));
  extdb::key_insert(kBib, *sorting, sort_key(n), ref);
  extdb::key_insert(kBib, *selection, ref_key(ref), ord);
  return true;
}

bool unmark_record(Ref ref) {
  bool marked = false;
  if (auto selection = record_tree(kSelection)) {
    const std::string key = ref_key(ref);
    while (auto data = extdb::key_search(kBib, *selection, key)) {
      marked = true;
      // Only a real "ordnums" term goes: reference 1 stands for none, and a
      // reference of any other chain is not ours to delete.
      if (*data != kNoTerm) {
        try {
          extdb::term_delete(kBib, kOrdnums, *data);
        } catch (const RunError&) {
          // No "ordnums" term there: nothing else to remove.
        }
      }
      extdb::key_delete(kBib, *selection, key, *data);
    }
  }
  // The sort numbers are found by the record they point at, whatever way
  // the record was marked.
  if (auto sorting = record_tree(kSorting)) {
    std::vector<std::string> keys;
    bt_keys(kBib, *sorting, [&](const std::string& key, Ref data) {
      if (data == ref) keys.push_back(key);
      return kNext;
    });
    for (const std::string& key : keys) extdb::key_delete(kBib, *sorting, key, ref);
    marked = marked || !keys.empty();
  }
  return marked;
}

void clear_sel() {
  recreate(kSelection, kMarkKeyLen);
  recreate(kSorting, kMarkKeyLen);
}

void set_selection() {
  OpenRecordFile file;
  clear_sel();
  BtSelector sorting = *record_tree(kSorting);
  RecordProgress progress("Marking records");
  for (auto ref = extdb::chain_first(kBib, kGeneral); ref; ref = extdb::chain_next(kBib, *ref)) {
    add_str_todic(kSelection, ref_key(*ref), KeyKind::plain, *ref);
    extdb::key_insert(kBib, sorting, sort_key(get_sort_num(sorting) + 1), *ref);
    progress.step();
  }
  file.close();
}

void clear_selection() {
  OpenRecordFile file;
  clear_sel();
  file.close();
}

void gen_dics() {
  for (const BtEntry& e : bt_sel_entries(kBib)) {
    if (e.name == kSelection || e.name == kObjects || e.name == "codes") continue;
    drop_bt_sel(kBib, e.name);
    extdb::bt_close(kBib, e.bt);
    extdb::bt_delete(kBib, e.name);
  }
  // Every key that pointed into the groups of the indexed format is gone,
  // so the groups go too: the rebuild makes them again.
  extdb::chain_delete(kBib, kRefnums);
  create_registered(kTypeTree, kValueKeyLen);
  RecordProgress progress("Generating dictionaries");
  extdb::chain_terms(kBib, kGeneral, rec_type(), [&](const Term& rec, Ref ref) {
    add_dics(rec, ref);
    progress.step();
    return kNext;
  });
  extdb::flush(kBib);
}

std::optional<Term> live_record(Ref ref) {
  try {
    return extdb::ref_term(kBib, ref, rec_type());
  } catch (const RunError&) {
    return std::nullopt;
  }
}

}  // namespace lumden::records
