#include "records/storage.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "records/convert.h"
#include "records/doubles.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "runtime/bt_registry.h"
#include "runtime/errors.h"
#include "runtime/output.h"
#include "runtime/term_codec.h"
#include "runtime/text.h"
#include "runtime/types.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

constexpr DbSelector kBib = DbSelector::bib;

// A group of the indexed format: its head rf2(first record, last element)
// and an entry rf1(record) for each record after the first.
std::optional<std::pair<Ref, Ref>> read_group_head(std::string_view bytes) {
  static const TypeDecl& refnum = type_decl("refnum");
  static const int rf2 = refnum.alt_number("rf2", 2);
  TermReader in(bytes);
  if (in.alternative(refnum) != rf2) return std::nullopt;
  const Ref first = in.ref();
  const Ref last = in.ref();
  in.finish();
  return std::pair{first, last};
}

BtSelector tree_for(std::string_view name) {
  if (auto bt = record_tree(name)) return *bt;
  for (const std::string& stored : extdb::bt_names(kBib))
    if (stored == name) {
      BtSelector bt = extdb::bt_open(kBib, name);
      put_bt_sel(kBib, name, bt);
      return bt;
    }
  BtSelector bt = extdb::bt_create(kBib, name, kValueKeyLen, kNodeOrder);
  put_bt_sel(kBib, name, bt);
  return bt;
}

void add_str2(BtSelector bt, const std::string& key, KeyKind kind, Ref ref) {
  if (kind == KeyKind::value && get_db_format(3)) {
    // A key stored under another format has no group: it gets one, rather
    // than a second key beside it.
    auto head = [](Ref first, Ref last) { return t::f("rf2", {Term::ref(first), Term::ref(last)}); };
    auto entry = [](Ref record) { return t::f("rf1", {Term::ref(record)}); };
    auto read = [](std::string_view bytes) { return read_group_head(bytes); };
    extdb::group_add(kBib, bt, key, kRefnums, refnum_type(), ref, {read, head, entry});
    return;
  }
  extdb::key_insert_new(kBib, bt, key, kNoTerm);
}

void add_prop(const Term& field, Ref ref) {
  if (!field.is("pr", 3)) return;
  std::string tree = text::to_lower(field.arg(0).as_str());
  if (!has_dic(tree)) return;
  const std::string& type = field.arg(2).as_str();
  const Term& value = field.arg(1);
  if (type == "string" && value.is("s", 1)) {
    add_str_todic(tree, value.arg(0).as_str(), KeyKind::value, ref);
  } else if (type == "list" && value.is("sl", 1)) {
    for (const Term& item : value.arg(0).elements()) add_str_todic(tree, item.as_str(), KeyKind::value, ref);
  }
}

}  // namespace

std::string value_key(std::string_view tree, std::string_view value) {
  std::string key(value.substr(0, kValueKeyLen));
  const std::optional<std::string> c = get_dic_case(tree);
  if (c == "lower") return text::to_lower(key);
  if (c == "upper") return text::to_upper(key);
  return key;
}

void add_str_todic(std::string_view tree, std::string_view value, KeyKind kind, Ref ref) {
  add_str2(tree_for(tree), value_key(tree, value), kind, ref);
}

bool add_dics(const Term& rec, Ref ref) {
  if (!rec.is("r", 3)) return false;
  add_str_todic(kTypeTree, rec.arg(0).as_str(), KeyKind::value, ref);
  const Terms& objects = rec.arg(1).elements();
  if (objects.empty()) return false;
  for (const Term& field : objects.front().elements()) add_prop(field, ref);
  return true;
}

// The value dictionaries a record's keys go into, opened or created first:
// a tree made inside a step that fails would go with the step while its
// selector stayed registered.
void open_dics_of(const Term& rec) {
  if (!rec.is("r", 3)) return;
  tree_for(kTypeTree);
  const Terms& objects = rec.arg(1).elements();
  if (objects.empty()) return;
  for (const Term& field : objects.front().elements()) {
    if (!field.is("pr", 3)) continue;
    std::string tree = text::to_lower(field.arg(0).as_str());
    if (has_dic(tree)) tree_for(tree);
  }
}

std::optional<Ref> add_rec() {
  if (!chk_double()) return std::nullopt;
  Term rec = get_rec();  // under format 2 its name list is looked up, or appended
  open_dics_of(rec);
  // The record and its keys are stored as one step: all of it or, when a
  // write fails, none. The step is undone by taking out what it added and
  // putting back the index group heads it rewrote, rather than by a
  // savepoint (which copies every page the step touches).
  extdb::ChangeScope change(kBib, extdb::ChangeScope::Undo::additions);
  Ref ref = extdb::chain_insertz(kBib, kGeneral, rec_type(), rec);
  add_dics(rec, ref);
  change.commit();
  return ref;
}

void update_rec(Ref ref) {
  Term rec = get_rec();
  open_dics_of(rec);
  {
    extdb::ChangeScope change(kBib);
    extdb::term_replace(kBib, ref, rec_type(), rec);
    add_dics(rec, ref);
    change.commit();
  }
  extdb::flush(kBib);
}

void delete_rec(Ref ref) {
  extdb::term_delete(kBib, kGeneral, ref);
  // The record's marks go with it, so that no report or unmarking meets a
  // reference whose record is gone.
  unmark_record(ref);
  extdb::flush(kBib);
}

bool compare_tml(const Term& a, const Term& b) {
  const Terms& x = a.elements();
  const Terms& y = b.elements();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i].arg(0).as_str() != y[i].arg(0).as_str() || x[i].arg(1).as_str() != y[i].arg(1).as_str()) return false;
  return true;
}

Ref find_tml(const Term& names) {
  Ref found = 0;
  extdb::chain_terms(kBib, kTemplatesChain, prnams_type(), [&](const Term& stored, Ref ref) {
    if (!compare_tml(stored, names)) return kNext;
    found = ref;
    return kStop;
  });
  if (found) return found;
  return extdb::chain_insertz(kBib, kTemplatesChain, prnams_type(), names);
}

Term find_tml(Ref ref) { return extdb::ref_term(kBib, ref, prnams_type()); }

std::optional<Term> kept_name_list(Ref ref) {
  struct Kept {
    Ref ref = 0;
    std::uint64_t version = 0;
    Term names;
  };
  static auto* kept = new Kept;
  if (kept->ref == ref && kept->version == bt_registry_version()) return kept->names;
  try {
    Term names = find_tml(ref);
    *kept = Kept{ref, bt_registry_version(), names};
    return names;
  } catch (const RunError&) {
    return std::nullopt;  // no name list at that reference: nothing to pair the values with
  }
}

bool bt_keys(DbSelector db, BtSelector bt, Yield<const std::string&, Ref> yield) {
  if (!extdb::key_first(db, bt)) return false;
  do {
    auto cur = extdb::key_current(db, bt);
    if (!cur) return false;
    if (yield(cur->first, cur->second)) return true;
  } while (extdb::key_next(db, bt));
  return false;
}

namespace {

enum class Way { forward, back };

bool shift_keys(Way way, DbSelector db, BtSelector bt, double wanted) {
  for (double done = 0.0; done < wanted; done += 1.0) {
    if (!(way == Way::forward ? extdb::key_next(db, bt) : extdb::key_prev(db, bt))) return false;
  }
  return true;
}

}  // namespace

bool shift_keys1(DbSelector db, BtSelector bt, double from, double to) {
  if (to >= from) return shift_keys(Way::forward, db, bt, to - from);
  return shift_keys(Way::back, db, bt, from - to);
}

bool out_log(std::string_view line) {
  if (!setting_flag(fact::imp_out_log_flag)) return false;
  if (!io().is_open(Stream::logfil)) io().open(Stream::logfil, add_exe_path("ovra.log"), OpenMode::append);
  io().write(Stream::logfil, std::string(line) + "\r\n");
  io().flush(Stream::logfil);
  return true;
}

}  // namespace lumden::records
