// Reading a chain in one pass (chain_scan) against walking its links.
#include <gtest/gtest.h>

#include <optional>

#include "extdb_fixture.h"

using namespace lumden;
using namespace lumden::extdbtest;

// Builds chains in different layouts and compares what chain_scan delivers, through the helper
// scanned, with what by_links gives for the same start, direction and type. The first test runs
// both from the front, the middle and the back of each chain, each way, and also cuts a scan
// short. The second damages a link in the file and then changes a chain from inside the callback,
// to fix where a scan ends. The term a scan starts from is not itself delivered, and the expected
// counts rest on that.
TEST_F(ExtDb, AScanGivesTheTermsTheLinksGiveInOnePass) {
  TypeRef s = str_type();
  struct Shape {
    const char* what;
    std::function<void()> fill;  // chain "c", with other chains beside it
  };
  auto add = [&](int n, const char* chain = "c") {
    for (int k = 0; k < n; ++k) extdb::chain_insertz(kKb, chain, s, t::s(std::string(chain) + std::to_string(k)));
  };
  const Shape shapes[] = {
      {"filled at its end", [&] { add(300); }},
      {"with a few terms of another chain between each two",
       [&] {
         // Each round stores one term of "c" and then seven of "o", so neighbours in "c" have
         // seven foreign terms stored between them. The text is "c0" every round; only the
         // references tell the terms apart.
         for (int k = 0; k < 100; ++k) add(1), add(7, "o");
       }},
      {"with long runs of another chain between",
       [&] {
         for (int k = 0; k < 5; ++k) add(2), add(200, "o");
       }},
      {"filled at its front", [&] {
         // Each insert becomes the new first term, so the links run against the order of storing:
         // "49" comes first and "0" last.
         for (int k = 0; k < 50; ++k) extdb::chain_inserta(kKb, "c", s, t::s(std::to_string(k)));
       }},
      {"with terms put in between",
       [&] {
         add(40);
         Ref at = *extdb::chain_first(kKb, "c");
         // Steps over the new term to the next old one, giving c0, in, c1, in and so on. The 40
         // old terms must outnumber the 20 rounds, or the last chain_next would have nothing to
         // dereference.
         for (int k = 0; k < 20; ++k) at = *extdb::chain_next(kKb, extdb::chain_insertafter(kKb, "c", s, at, t::s("in")));
       }},
      {"with terms deleted and replaced",
       [&] {
         add(60);
         int k = 0;
         for (auto r = extdb::chain_first(kKb, "c"); r;) {
           // Taken before the delete below, after which *r is no longer a valid reference to walk
           // from.
           auto next = extdb::chain_next(kKb, *r);
           if (k % 3 == 1) extdb::term_delete(kKb, "c", *r);
           if (k % 3 == 2) extdb::term_replace(kKb, *r, s, t::s(std::string(500, 'x')));
           ++k;
           r = next;
         }
       }},
      {"with terms of another type",
       [&] {
         for (int k = 0; k < 30; ++k) {
           add(2);
           extdb::chain_insertz(kKb, "c", entry_type(), entry_term("entry", k));
         }
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    extdb::create(kKb, path("scan.dba"), Place::in_file);
    shape.fill();
    std::vector<Ref> refs;
    for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) refs.push_back(*r);
    // Three terms leave at least two after the first, which the scan stopped after 2 needs.
    ASSERT_GE(refs.size(), 3u);
    for (Ref from : {refs.front(), refs[refs.size() / 2], refs.back()}) {
      EXPECT_EQ(scanned(kKb, from, true, s), by_links(kKb, from, true, s)) << from;
      EXPECT_EQ(scanned(kKb, from, false, s), by_links(kKb, from, false, s)) << from;
    }
    // Stopped by the callback.
    Scanned all = by_links(kKb, refs.front(), true, s);
    EXPECT_EQ(scanned(kKb, refs.front(), true, s, 2), Scanned(all.begin(), all.begin() + 2));
    extdb::close(kKb);
  }
  extdb::create(kKb, "scan", Place::in_memory);
  EXPECT_EQ(run_error_code([&] { scanned(kKb, 12345, true, s); }), err::kBadRef);
}

TEST_F(ExtDb, AScanEndsWhereTheLinksGoWrongOrTheChainChanges) {
  TypeRef s = str_type();
  std::string f = path("scan.dba");
  extdb::create(kKb, f, Place::in_file);
  std::vector<Ref> refs;
  for (int k = 0; k < 10; ++k) refs.push_back(extdb::chain_insertz(kKb, "c", s, t::s(std::to_string(k))));
  extdb::close(kKb);
  // Term 5 no longer links back to term 4: a walk by the links stops there too.
  raw_sql(f, "UPDATE terms SET prev = " + std::to_string(refs[2]) + " WHERE ref = " + std::to_string(refs[5]));
  extdb::open(kKb, f, Place::in_file);
  Scanned got = scanned(kKb, refs[0], true, s);
  // Terms 1 to 4: the start, term 0, is not delivered, and term 5 fails the check of its back
  // link. The scan ends quietly where chain_next reports damage.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got.back().first, refs[4]);
  EXPECT_EQ(run_error_code([&] { extdb::chain_next(kKb, refs[4]); }), err::kDbDamaged);

  // A callback that changes the chain ends the scan after it.
  std::size_t seen = 0;
  // Starts beyond the damaged link. Four terms follow refs[5], yet only the first is seen, because
  // deleting it changes the chain.
  extdb::chain_scan(kKb, refs[5], true, s, [&](Ref r, std::optional<std::string_view>) {
    ++seen;
    extdb::term_delete(kKb, "c", r);
    return kNext;
  });
  EXPECT_EQ(seen, 1u);
  extdb::close(kKb);
}
