#include "kb/kb_file.h"

#include "dictionary/store.h"
#include "kb/entries.h"
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
#include "runtime/types.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "terms/shared_types.h"

namespace lumden::kb {

namespace {

struct TreeSpec {
  const char* name;
  int keylen;
  // Each key holds the statement's reference ("refs": word and reference,
  // "chains": the reference), so a key has one entry or few, and a pair
  // search needs no index by reference.
  bool unique_keys = false;
  // Its keys are fields padded with spaces ("refs"), which a new base
  // stores packed.
  bool padded = false;
};
// The order is part of the file: trees are created and recorded in it.
constexpr TreeSpec kTrees[] = {{kPreds, 15}, {kSubjs, 15},           {kObjs, 15},
                               {kRefs, 25, true, true}, {kChainsTree, 10, true}, {kChainn, 30}};

// A base made before the trees of unique keys went without the index by
// reference loses it when opened (and keeps that from its next flush on):
// a file of the earlier format is converted then.
void index_trees_by_ref(DbSelector db, const BtSelector (&bts)[6]) {
  for (int i = 0; i < 6; ++i)
    if (kTrees[i].unique_keys) extdb::bt_index_refs(db, bts[i], false);
}
constexpr int kOrder = 4;

// The bytes a base's terms are packed with: a plain statement ("someone
// sees something."), stored as every statement is. Most statements share
// its phrases, names and shape, so a packed one keeps little more than its
// own words. The dictionary goes into the file with its first packed term,
// and that file keeps it: changing this changes only new files.
std::string statement_dictionary() {
  auto word = [](const char* w, Name part, int form) {
    return t::f(alt::w, {t::s(w), t::s(w), t::f(part, {t::l({t::i(form)})}), t::i(form)});
  };
  auto phrase = [](const Term& noun) {
    return t::f(alt::n, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), t::f(alt::n, {t::f(alt::n), noun, t::f(alt::n)}),
                                                                 t::f(alt::n)})})});
  };
  const Term verb = t::f(alt::vp, {word("sees", alt::v, 5), t::f(alt::d, {phrase(word("something", alt::n, 1))}),
                                   t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  const Term sent = t::f(alt::s, {t::f(alt::s, {phrase(word("someone", alt::n, 1))}),
                                  t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), verb, t::f(alt::n)})})})}),
                                  t::f(alt::s, {t::s("n")})});
  const auto generic = terms::to_generic::sent_list(sent);
  if (!generic) return {};
  return encode_term(t::f(alt::c, {*generic, t::f(alt::a, {t::s("true")})}), kbterm_type());
}

// Statements stored from now on are packed, and the padded keys of a new
// base's trees. A base that cannot be brought to the format of packed terms
// now (another program holds the file) keeps storing them as they are.
void pack_statements(DbSelector db, const BtSelector (&bts)[6], bool made) {
  try {
    extdb::pack_terms(db, statement_dictionary());
    for (int i = 0; i < 6; ++i)
      if (made && kTrees[i].padded) extdb::bt_pack_keys(db, bts[i]);
  } catch (const RunError&) {
  }
}

FactDb& ds() { return dialogue_state(); }

void record_trees(const BtSelector (&bts)[6]) {
  ds().clear(fact::ind_name);
  for (int i = 0; i < 6; ++i)
    ds().add(fact::ind_name, {t::i(static_cast<int>(bts[i].id)), t::s(kTrees[i].name)});
}

bool kb_exists(const std::string& file, Place place) {
  if (place == Place::in_file) return file_exists(file);
  for (const std::string& n : extdb::memory_names())
    if (n == file) return true;
  return false;
}

}  // namespace

void declare_kb_types() { declare_shared_types(); }

const TypeRef& kbterm_type() {
  static const TypeRef type = [] {
    declare_kb_types();
    return TypeRef::parse("kbterm");
  }();
  return type;
}

void first_key(DbSelector db, BtSelector bt) { (void)extdb::key_first(db, bt); }

void open_kb1(DbSelector db, const std::string& file, Place place) {
  declare_kb_types();
  BtSelector bts[6];
  if (kb_exists(file, place)) {
    extdb::open(db, file, place);
    try {
      for (int i = 0; i < 6; ++i) bts[i] = extdb::bt_open(db, kTrees[i].name);
      try {
        index_trees_by_ref(db, bts);
      } catch (const RunError&) {
        // A base of the earlier file format that cannot be converted now
        // (another program holds the file) opens as it did before there was
        // a later one: its trees keep the index for this session.
      }
      pack_statements(db, bts, false);
      open_entries(db);
      // The candidate search saves and restores these two cursors.
      first_key(db, bts[0]);
      first_key(db, bts[1]);
    } catch (...) {
      extdb::discard(db);  // not a base to work on: left as it was
      throw;
    }
  } else {
    extdb::create(db, file, place);
    try {
      for (int i = 0; i < 6; ++i) bts[i] = extdb::bt_create(db, kTrees[i].name, kTrees[i].keylen, kOrder);
      index_trees_by_ref(db, bts);
      pack_statements(db, bts, true);
      open_entries(db);
      // Whole on disk before anything goes into it: a new base that cannot
      // be stored is not left behind without its trees.
      extdb::flush(db);
    } catch (...) {
      extdb::discard(db);
      extdb::delete_db(file, place);
      throw;
    }
  }
  // Its word-index keys and its appended statements wait in memory between
  // flushes: a bulk store writes them in order and many at a time instead
  // of one by one (every store that is reported is flushed first).
  extdb::hold_inserts(db);
  record_trees(bts);
}

void open_kb(DbSelector db, const std::string& file, Place place) {
  open_kb1(db, file, place);
  ds().clear(fact::kb_name);
  ds().add(fact::kb_name, {selector_term(db), t::s(file), place_term(place)});
}

void save_kb() {
  auto f = ds().first(fact::kb_name);
  if (!f || place_of(f->arg(2)) != Place::in_memory) return;
  extdb::copy(selector_of(f->arg(0)), f->arg(1).as_str(), Place::in_file);
}

bool close_kb() {
  extdb::flush(DbSelector::kb);
  save_kb();
  BtSelector bts[6];
  for (int i = 0; i < 6; ++i) {
    auto bt = ind_name(kTrees[i].name);
    if (!bt) return false;
    bts[i] = *bt;
  }
  for (BtSelector bt : bts) extdb::bt_close(DbSelector::kb, bt);
  extdb::close(DbSelector::kb);
  close_entries();
  // The caches of what was worked out of its terms would hold them, and
  // crowd out the next base's, for the rest of the program.
  clear_kept();
  return true;
}

void delete_kb(const std::string& file, Place place) {
  if (place == Place::in_memory) extdb::delete_db(file, place);
}

void load_kb(int place_number, const std::string& file) {
  if (place_number == 1) {
    open_kb(DbSelector::kb, file, Place::in_file);
  } else if (place_number == 2) {
    open_kb1(DbSelector::tmp, file, Place::in_file);
    extdb::copy(DbSelector::tmp, file, Place::in_memory);
    extdb::close(DbSelector::tmp);
    open_kb(DbSelector::kb, file, Place::in_memory);
  }
}

// ---- State readers -----------------------------------------------------------

bool indexing_flag() { return screen_cfg().exists(fact::indexing_flag); }
bool add_flag() { return ds().exists(fact::add_flag); }
bool find_solu_flag() { return ds().exists(fact::find_solu_flag); }
bool flag(int option, int value) { return ds().exists(t::f(fact::flag, {t::i(option), t::i(value)})); }

std::optional<std::string> kb_section() {
  auto f = ds().first(fact::kb_section);
  if (!f) return std::nullopt;
  return f->arg(0).as_str();
}

std::optional<std::string> work_chain(std::string_view kind) {
  auto f = ds().first(t::f(fact::work_chain, {t::s(kind), Term::any()}));
  if (!f) return std::nullopt;
  return f->arg(1).as_str();
}

std::optional<BtSelector> ind_name(std::string_view tree) {
  auto f = ds().first(t::f(fact::ind_name, {Term::any(), t::s(tree)}));
  if (!f) return std::nullopt;
  return BtSelector{static_cast<std::uint32_t>(f->arg(0).as_int())};
}

namespace {
std::optional<ProblemId> problem(const FactKind& kind) {
  auto f = ds().first(kind);
  if (!f) return std::nullopt;
  return ProblemId{f->arg(0).as_str(), f->arg(1).as_str()};
}
}  // namespace

std::optional<ProblemId> probl_id0() { return problem(fact::probl_id0); }
std::optional<ProblemId> get_probl_id() { return problem(fact::probl_id); }


}  // namespace lumden::kb
