// The packed forms: packed terms and packed keys read as they were stored.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include "extdb_fixture.h"
#include "runtime/term_codec.h"

using namespace lumden;
using namespace lumden::extdbtest;

namespace {

// The count of packed terms in a closed file and its format number.
std::pair<int, int> packed_rows(const std::string& f) {
  return file_numbers(f, "SELECT (SELECT count(*) FROM terms WHERE type < 0), (SELECT value FROM meta WHERE key = 'format')");
}

}  // namespace

// Terms of a database told to pack them are kept packed where that makes
// them shorter, and every read gives them as they were stored. The
// dictionary is the file's, from the first call on; packing undone with its
// step leaves the file as it was.
TEST_F(ExtDb, PackedTermsReadBackAsStoredByEveryRead) {
  const TypeRef s = str_type();
  const std::string fox = "the quick brown fox jumps over the lazy dog";
  const std::string dict = encode_term(t::s(fox), s);
  const std::string f = path("packed.dba");
  extdb::create(kKb, f, Place::in_file);
  Texts want = {fox + ", stored before packing"};
  const Ref first = extdb::chain_insertz(kKb, "c", s, t::s(want[0]));
  EXPECT_THROW(
      {
        extdb::ChangeScope group(kKb);
        extdb::pack_terms(kKb, dict);
        extdb::chain_insertz(kKb, "c", s, t::s(fox + " in a group undone"));
        extdb::bt_delete(kKb, "none such");
      },
      RunError);
  want.push_back(fox + ", after the group");
  extdb::chain_insertz(kKb, "c", s, t::s(want.back()));
  extdb::close(kKb);
  EXPECT_EQ(packed_rows(f), std::pair(0, 2));

  extdb::open(kKb, f, Place::in_file);
  extdb::pack_terms(kKb, dict);
  for (const std::string& text : {fox + " and over the lazy dog again", std::string("ox"), fox}) {
    want.push_back(text);
    extdb::chain_insertz(kKb, "c", s, t::s(text));
  }
  want[0] = "replaced: " + fox;
  extdb::term_replace(kKb, first, s, t::s(want[0]));
  extdb::pack_terms(kKb, encode_term(t::s("another dictionary, not looked at"), s));
  want.push_back(fox + ", stored last");
  std::string stored;
  const Ref last = extdb::chain_insertz(kKb, "c", s, t::s(want.back()), stored);
  EXPECT_EQ(stored, encode_term(t::s(want.back()), s));  // the bytes ref_bytes reads, not the packed ones
  const Ref entry = extdb::chain_insertz(kKb, "e", entry_type(), entry_term(fox, 7));

  // Every read: the walk, each term and its bytes by reference, a scan.
  auto reads = [&](DbSelector sel) {
    EXPECT_EQ(texts(sel, "c"), want);
    std::vector<Ref> refs;
    for (auto r = extdb::chain_first(sel, "c"); r; r = extdb::chain_next(sel, *r)) refs.push_back(*r);
    ASSERT_EQ(refs.size(), want.size());
    for (std::size_t k = 0; k < refs.size(); ++k) {
      EXPECT_EQ(extdb::ref_term(sel, refs[k], s), t::s(want[k]));
      EXPECT_EQ(extdb::ref_bytes(sel, refs[k], s), encode_term(t::s(want[k]), s));
    }
    std::size_t k = 1;
    extdb::chain_scan(sel, refs[0], true, s, [&](Ref r, std::optional<std::string_view> bytes) {
      EXPECT_EQ(r, refs[k]);
      EXPECT_EQ(bytes, std::optional<std::string_view>(encode_term(t::s(want[k]), s)));
      ++k;
      return kNext;
    });
    EXPECT_EQ(k, refs.size());
    EXPECT_EQ(extdb::ref_term(sel, entry, entry_type()), entry_term(fox, 7));
    EXPECT_EQ(run_error_code([&] { extdb::ref_term(sel, last, entry_type()); }), err::kTermType);
  };
  reads(kKb);
  extdb::close(kKb);
  // The long texts and the entry: "ox" would be no shorter.
  EXPECT_EQ(packed_rows(f), std::pair(5, 3));
  extdb::open(kKb, f, Place::in_file);  // read with the file's dictionary, not told to pack
  reads(kKb);
  extdb::close(kKb);
  const std::string copy = path("packed copy.dba");
  fs::copy_file(f, copy);
  extdb::open_copy(kTmp, copy, "packed");
  reads(kTmp);
  extdb::close(kTmp);

  // Bytes that do not unpack are a damaged term, not a wrong one.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("UPDATE terms SET data = x'ff00' WHERE ref = " + std::to_string(last)).c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(run_error_code([&] { extdb::ref_term(kKb, last, s); }), err::kDbDamaged);
}

// A tree that packs its keys gives every read that a tree that does not
// gives for the same work: keys with runs of spaces anywhere, before bytes
// below and above the space, at the end, alone; duplicates; keys cut to the
// key length; prefixes that end in spaces or not; and after a reopen.
TEST_F(ExtDb, ATreeThatPacksItsKeysReadsAsOneThatDoesNot) {
  const std::vector<std::pair<std::string, Ref>> inserts = {
      {"  pear     5", 5}, {"  pear    12", 12}, {" apple     3", 3}, {"pear", 7},       {"pear ", 8},
      {"pear  x", 9},     {"pear\x01", 10},      {"pear \x01", 11},   {"pear  \x01", 13}, {"", 14},
      {" ", 15},          {"   ", 16},          {"a b c", 17},       {"a  b", 18},       {"a   b", 19},
      {"\x1f  x", 20},    {"  \xe0", 21},       {"z", 22},           {"pear", 23},       {"  pear     5", 24},
      {"  very long key, cut", 25}, {"            ", 26}, {"\xff \xff", 27},
      {std::string("a\0 b", 4), 28}, {std::string("\0  \0", 5), 29}};
  const std::vector<std::string> prefixes = {"",     " ",     "  ",   "   ",    "  p",    "  pear ", "pear",
                                             "pear ", "pear  ", "a",   "a ",     "a  ",    "\x1f",    "  very long key, cut off",
                                             std::string("a\0", 2), std::string("\0 ", 2)};
  const std::string packed_file = path("packed keys.dba"), plain_file = path("plain keys.dba");
  extdb::create(kKb, packed_file, Place::in_file);
  extdb::create(kTmp, plain_file, Place::in_file);
  BtSelector packed = extdb::bt_create(kKb, "keys", 12, 4);
  extdb::bt_pack_keys(kKb, packed);
  BtSelector plain = extdb::bt_create(kTmp, "keys", 12, 4);
  for (const auto& [key, ref] : inserts) {
    extdb::key_insert(kKb, packed, key, ref);
    extdb::key_insert(kTmp, plain, key, ref);
  }
  // Every read, as text.
  auto reads = [&](DbSelector sel, BtSelector bt) {
    std::string out;
    for (const auto& [key, ref] : entries(sel, bt)) out += "[" + key + "]" + std::to_string(ref) + " ";
    out += "\nback:";
    for (auto r = extdb::key_last(sel, bt); r; r = extdb::key_prev(sel, bt))
      out += " [" + extdb::key_current(sel, bt)->first + "]" + std::to_string(*r);
    for (const auto& [key, ref] : inserts) {
      out += "\n[" + key + "] " + std::to_string(extdb::key_search(sel, bt, key).value_or(0));
      out += " " + std::to_string(extdb::key_search_ref(sel, bt, key, ref));
      if (auto c = extdb::key_current(sel, bt)) out += " at [" + c->first + "]";
      for (const auto& e : extdb::key_entries(sel, bt, key, 10)) out += " " + std::to_string(e.position) + ":" + std::to_string(e.ref);
      for (std::int64_t position : extdb::key_ref_positions(sel, bt, key, ref)) out += " @" + std::to_string(position);
    }
    for (const std::string& prefix : prefixes) {
      out += "\nprefix [" + prefix + "]";
      for (Ref r : extdb::key_prefix_refs(sel, bt, prefix, 100)) out += " " + std::to_string(r);
    }
    return out;
  };
  const std::string want = reads(kTmp, plain);
  EXPECT_EQ(reads(kKb, packed), want);
  for (const auto& [key, ref] : {std::pair<std::string, Ref>{"pear ", 8}, {"   ", 16}, {"  pear     5", 5}}) {
    extdb::key_delete(kKb, packed, key, ref);
    extdb::key_delete(kTmp, plain, key, ref);
  }
  const std::string after = reads(kTmp, plain);
  EXPECT_EQ(reads(kKb, packed), after);
  EXPECT_TRUE(run_error_detail([&] { extdb::key_delete(kKb, packed, "pear ", 8); })
                  .ends_with(": the B+tree holds no key \"pear \" with 8"));
  // Only an empty tree, of keys short enough, packs them.
  EXPECT_EQ(run_error_code([&] { extdb::bt_pack_keys(kTmp, plain); }), err::kBadTree);
  EXPECT_EQ(run_error_code([&] { extdb::bt_pack_keys(kTmp, extdb::bt_create(kTmp, "long keys", 128, 4)); }), err::kBadTree);
  extdb::close(kKb);
  extdb::close(kTmp);
  // Padded keys take less room (single spaces take more).
  const char* padded = "SELECT sum(length(key)), 0 FROM keys WHERE ref IN (3, 12, 26)";
  EXPECT_LT(file_numbers(packed_file, padded).first, file_numbers(plain_file, padded).first * 3 / 4);
  extdb::open(kKb, packed_file, Place::in_file);
  EXPECT_EQ(reads(kKb, extdb::bt_open(kKb, "keys")), after);
}
