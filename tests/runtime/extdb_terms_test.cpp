// The term table and its chains: terms stored, read, replaced and deleted,
// walks along the links, enumerations that change the chain, and chains whose
// links do not agree.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "extdb_fixture.h"

using namespace lumden;
using namespace lumden::extdbtest;

// Stores terms in chains and checks what each kind of change does to their order, their references
// and the links between them. The reference an insert returns is the handle by which later steps
// read, replace, delete or link that term. Several tests run a table of labelled actions against
// one database, so an action may depend on what earlier ones left. Where the stored state matters,
// the file is closed and opened again, and the damage test edits it by SQL in between.
TEST_F(ExtDb, TheChainVersionMovesWithEveryChangeOfTheChainsAndNoRead) {
  extdb::create(kKb, "counted", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
  Ref kept = extdb::chain_insertz(kKb, "c", str_type(), t::s("a"));
  struct Step {
    const char* what;
    std::function<void()> act;
    // Only whether the version differs after the step is compared, not by how much or in which
    // direction.
    bool changes;
  };
  // The steps run in this order on one database: kept is replaced, entered as a key and searched
  // for before it is deleted, and open needs the close before it. The refused insert counts as a
  // change although it stores nothing. The version must be readable while the selector is closed,
  // since it is read after close and again before open.
  const std::vector<Step> steps = {
      {"insert", [] { extdb::chain_insertz(kKb, "c", str_type(), t::s("b")); }, true},
      {"read", [] { texts(kKb, "c"); }, false},
      {"replace", [&] { extdb::term_replace(kKb, kept, str_type(), t::s("a2")); }, true},
      {"key, no chain", [&] { extdb::key_insert(kKb, bt, "k", kept); }, false},
      {"search", [&] { extdb::key_search(kKb, bt, "k"); }, false},
      {"flush", [] { extdb::flush(kKb); }, false},
      {"delete", [&] { extdb::term_delete(kKb, "c", kept); }, true},
      {"a wrong term undone", [] { run_error_code([] { extdb::chain_insertz(kKb, "c", str_type(), t::i(1)); }); }, true},
      {"close", [] { extdb::close(kKb); }, true},
      {"open", [] { extdb::open(kKb, "counted", Place::in_memory); }, true},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = extdb::chain_version(kKb);
    step.act();
    EXPECT_EQ(extdb::chain_version(kKb) != before, step.changes) << step.what;
  }
}

TEST_F(ExtDb, ChainsKeepTheirOrderThroughInsertsReplacesAndDeletes) {
  extdb::create(kKb, "chains", Place::in_memory);
  TypeRef s = str_type();
  Ref a = extdb::chain_insertz(kKb, "c", s, t::s("a"));
  Ref b = extdb::chain_insertz(kKb, "c", s, t::s("b"));
  Ref z = extdb::chain_inserta(kKb, "c", s, t::s("z"));
  // b is the last term here, so this insert has to move the end of the chain as well as b's link.
  Ref c = extdb::chain_insertafter(kKb, "c", s, b, t::s("c"));  // after the last
  Ref y = extdb::chain_insertafter(kKb, "c", s, z, t::s("y"));  // in the middle
  EXPECT_EQ(texts(kKb, "c"), (Texts{"z", "y", "a", "b", "c"}));

  // Walking by reference, both ways.
  std::vector<Ref> forward, backward;
  for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) forward.push_back(*r);
  for (auto r = extdb::chain_last(kKb, "c"); r; r = extdb::chain_prev(kKb, *r)) backward.push_back(*r);
  EXPECT_EQ(forward, (std::vector<Ref>{z, y, a, b, c}));
  EXPECT_EQ(backward, (std::vector<Ref>{c, b, a, y, z}));

  // The replacement is longer than the old text, yet the term keeps both its reference and its
  // place in the chain.
  extdb::term_replace(kKb, a, s, t::s("A, longer than before"));
  EXPECT_EQ(extdb::ref_term(kKb, a, s), t::s("A, longer than before"));
  EXPECT_EQ(texts(kKb, "c"), (Texts{"z", "y", "A, longer than before", "b", "c"}));

  extdb::term_delete(kKb, "c", z);  // first
  extdb::term_delete(kKb, "c", c);  // last
  extdb::term_delete(kKb, "c", a);  // middle
  EXPECT_EQ(texts(kKb, "c"), (Texts{"y", "b"}));
  // Both ends were deleted, so the chain's own first and last must have moved inwards: y was
  // second and b was fourth of z, y, a, b, c.
  EXPECT_EQ(extdb::chain_first(kKb, "c"), y);
  EXPECT_EQ(extdb::chain_last(kKb, "c"), b);
  EXPECT_EQ(extdb::chain_prev(kKb, y), std::nullopt);
  EXPECT_EQ(extdb::chain_next(kKb, b), std::nullopt);

  // Deleting every term leaves an empty chain; chain_delete removes it.
  extdb::term_delete(kKb, "c", y);
  extdb::term_delete(kKb, "c", b);
  EXPECT_EQ(extdb::chain_first(kKb, "c"), std::nullopt);
  // chain_first gives nullopt for an empty chain and for an absent one alike; only the list of
  // names tells them apart.
  EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
  // The first insert into an emptied chain must set both ends, even though it is an insert at the
  // front.
  Ref again = extdb::chain_inserta(kKb, "c", s, t::s("again"));
  EXPECT_EQ(extdb::chain_first(kKb, "c"), again);
  EXPECT_EQ(extdb::chain_last(kKb, "c"), again);
  extdb::chain_delete(kKb, "c");
  EXPECT_TRUE(extdb::chain_names(kKb).empty());
  EXPECT_EQ(extdb::chain_first(kKb, "c"), std::nullopt);
  // Deleting the chain deletes its terms too, so a reference kept from before is now a bad one.
  EXPECT_EQ(run_error_code([&] { extdb::ref_term(kKb, again, s); }), err::kBadRef);
}

// Inserts after terms the same transaction inserted and relinked, and
// after a failed step that did the same: the chain reads alike by its
// links either way, and alike once reopened.
TEST_F(ExtDb, InsertsAfterNewTermsKeepTheChainLinkedBothWays) {
  std::string f = path("after.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref head = extdb::chain_insertz(kKb, "c", s, t::s("head"));
  extdb::chain_insertz(kKb, "c", s, t::s("tail"));
  Ref x = extdb::chain_insertafter(kKb, "c", s, head, t::s("x"));
  extdb::chain_insertafter(kKb, "c", s, head, t::s("y"));  // x's prev, head's next written again
  extdb::chain_insertafter(kKb, "c", s, head, t::s("w"));
  // The chain grows from head, x, tail to head, y, x, tail, then head, w, y, x, tail, and with
  // this insert to head, w, y, x, z, tail.
  Ref z = extdb::chain_insertafter(kKb, "c", s, x, t::s("z"));
  EXPECT_EQ(run_error_code([&] {
              // The key insert fails and its error leaves the scope, which takes back the term
              // "undone". z and tail must then be linked to each other again, or the insert after
              // z that follows would join on to a term that is gone.
              extdb::ChangeScope scope(kKb, extdb::ChangeScope::Undo::additions);
              extdb::chain_insertafter(kKb, "c", s, z, t::s("undone"));
              extdb::key_insert(kKb, bt, "refused", z);
            }),
            err::kDbIo);
  extdb::chain_insertafter(kKb, "c", s, z, t::s("after z"));
  const Texts want{"head", "w", "y", "x", "z", "after z", "tail"};
  // The first pass reads the chain as the open database holds it, the second as it was read back
  // from the file.
  for (int reopened = 0; reopened < 2; ++reopened) {
    SCOPED_TRACE(reopened);
    EXPECT_EQ(texts(kKb, "c"), want);
    Texts back;
    // Each text is put in front of the ones before it, so a backward walk gives the same list as a
    // forward one if next and prev agree.
    for (auto r = extdb::chain_last(kKb, "c"); r; r = extdb::chain_prev(kKb, *r))
      back.insert(back.begin(), extdb::ref_term(kKb, *r, s).as_str());
    EXPECT_EQ(back, want);
    extdb::close(kKb);
    extdb::open(kKb, f, Place::in_file);
  }
}

// A term made for the reference it gets points at itself, in a new chain
// and at the end of one, and the next term gets the reference after it.
TEST_F(ExtDb, ATermMadeForItsOwnReferencePointsAtItself) {
  extdb::create(kKb, "own", Place::in_memory);
  const TypeRef refs = TypeRef::parse("ref*");
  auto own = [&](std::string_view chain) {
    // The callback receives the reference before the term exists, which is what lets the term
    // contain it.
    return extdb::chain_insertz_own(kKb, chain, refs, [](Ref r) { return t::l({Term::ref(r)}); });
  };
  // "new" comes twice so that its first pass makes the chain and its second appends to it; "other"
  // makes a chain once more.
  for (const char* chain : {"new", "new", "other"}) {
    SCOPED_TRACE(chain);
    Ref r = own(chain);
    EXPECT_EQ(extdb::ref_term(kKb, r, refs), t::l({Term::ref(r)}));
    EXPECT_EQ(extdb::chain_last(kKb, chain), r);
    // The reference given to the callback must be used up exactly once. If r is 2, this term gets
    // 3 and the next pass starts at 4.
    EXPECT_EQ(extdb::chain_insertz(kKb, "plain", str_type(), t::s("next")), r + 1);
  }
  extdb::close(kKb);
}

TEST_F(ExtDb, BadReferencesAndTypesAreErrors) {
  extdb::create(kKb, "refs", Place::in_memory);
  TypeRef s = str_type();
  // The two terms differ in chain and in type, so the cases below can pair a valid reference with
  // the wrong chain or with the wrong type.
  Ref in_c = extdb::chain_insertz(kKb, "c", s, t::s("x"));
  Ref in_d = extdb::chain_insertz(kKb, "d", entry_type(), entry_term("y", 1));
  struct Case {
    const char* what;
    std::function<void()> op;
    int code;
  };
  const Case cases[] = {
      {"ref 0", [&] { extdb::ref_term(kKb, 0, s); }, err::kBadRef},
      {"ref 1", [&] { extdb::ref_term(kKb, 1, s); }, err::kBadRef},
      {"never handed out", [&] { extdb::ref_term(kKb, in_d + 100, s); }, err::kBadRef},
      {"next of nothing", [&] { extdb::chain_next(kKb, 999); }, err::kBadRef},
      {"delete from another chain", [&] { extdb::term_delete(kKb, "d", in_c); }, err::kBadRef},
      {"delete from no chain", [&] { extdb::term_delete(kKb, "nochain", in_c); }, err::kBadRef},
      {"insert after a term of another chain", [&] { extdb::chain_insertafter(kKb, "c", s, in_d, t::s("z")); },
       err::kBadRef},
      {"replace nothing", [&] { extdb::term_replace(kKb, 999, s, t::s("z")); }, err::kBadRef},
      {"read by another type", [&] { extdb::ref_term(kKb, in_d, s); }, err::kTermType},
      {"read a string as a compound", [&] { extdb::ref_term(kKb, in_c, entry_type()); }, err::kTermType},
      {"enumerate by another type",
       [&] { extdb::chain_terms(kKb, "d", s, [](const Term&, Ref) { return kNext; }); }, err::kTermType},
      {"store a term not of its type", [&] { extdb::chain_insertz(kKb, "new", entry_type(), t::s("x")); },
       err::kTermType},
      {"replace by a term not of its type", [&] { extdb::term_replace(kKb, in_d, entry_type(), t::i(3)); },
       err::kTermType},
  };
  // The cases share one database, and each must fail without changing it, or later cases and the
  // checks after the loop would start from something else.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_error_code(c.op), c.code);
  }
  // The failed writes changed nothing.
  EXPECT_EQ(extdb::chain_names(kKb), (Texts{"c", "d"}));
  EXPECT_EQ(texts(kKb, "c"), Texts{"x"});
  EXPECT_EQ(extdb::ref_term(kKb, in_d, entry_type()), entry_term("y", 1));
  // Symbols and strings are one stored type.
  EXPECT_EQ(extdb::ref_term(kKb, in_c, TypeRef::parse("symbol")), t::s("x"));
}

TEST_F(ExtDb, ReferencesAreUniqueAcrossChainsAndNeverReused) {
  std::string f = path("refs.dba");
  extdb::create(kKb, f, Place::in_file);
  std::set<Ref> seen;
  Ref max_ref = 0;
  // Takes each new reference in the order it was handed out; max_ref carries the highest one so
  // far, including those of terms deleted since.
  auto fresh = [&](Ref r) {
    EXPECT_GE(r, 2u);
    EXPECT_GT(r, max_ref) << "references grow and are never reused";
    EXPECT_TRUE(seen.insert(r).second);
    max_ref = r;
  };
  fresh(extdb::chain_insertz(kKb, "one", str_type(), t::s("a")));
  EXPECT_EQ(max_ref, 2u);  // the first reference of a file
  fresh(extdb::chain_insertz(kKb, "two", str_type(), t::s("b")));
  Ref gone = extdb::chain_insertz(kKb, "one", str_type(), t::s("c"));
  fresh(gone);
  // gone is the highest reference at this point. Numbering from the highest term still stored
  // would hand it out again, and fresh would fail on the next insert.
  extdb::term_delete(kKb, "one", gone);
  fresh(extdb::chain_inserta(kKb, "three", str_type(), t::s("d")));
  // The same trap by way of a whole chain: its only term holds the highest reference when the
  // chain goes.
  extdb::chain_delete(kKb, "three");
  fresh(extdb::chain_insertz(kKb, "three", str_type(), t::s("e")));
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  // Numbering has to go on above the earlier references after the file is opened again.
  fresh(extdb::chain_insertz(kKb, "two", str_type(), t::s("f")));
  EXPECT_EQ(texts(kKb, "two"), (Texts{"b", "f"}));
}

TEST_F(ExtDb, EnumerationGoesOnWhenTheCallbackChangesTheChain) {
  // What the callback does with the entry it is given, by its text.
  struct Case {
    const char* what;
    // refs maps the texts of the four starting terms to their references, so that a callback can
    // reach terms other than the one it was given.
    std::function<void(std::string_view text, Ref ref, std::map<std::string, Ref>& refs)> act;
    // delivered is what the callback was given, in order; left is what a fresh read of the chain
    // finds afterwards.
    Texts delivered;
    Texts left;
  };
  TypeRef s = str_type();
  const Case cases[] = {
      // First, while the database has handed out few references.
      {"insert many behind the current one",
       [&s](std::string_view t, Ref r, auto&) {
         // Each of the twenty goes directly behind "a", so they all stand between it and "b", yet
         // none is delivered.
         if (t == "a")
           for (int k = 0; k < 20; ++k) extdb::chain_insertafter(kKb, "c", s, r, t::s("new"));
       },
       {"a", "b", "c", "d"}, {"a", "new", "new", "new", "new", "new", "new", "new", "new", "new", "new", "new", "new",
                              "new", "new", "new", "new", "new", "new", "new", "new", "b", "c", "d"}},
      {"delete each one delivered", [](std::string_view, Ref r, auto&) { extdb::term_delete(kKb, "c", r); },
       {"a", "b", "c", "d"}, {}},
      {"delete every other one",
       [](std::string_view t, Ref r, auto&) {
         if (t == "a" || t == "c") extdb::term_delete(kKb, "c", r);
       },
       {"a", "b", "c", "d"}, {"b", "d"}},
      {"delete the current and the next one",
       [](std::string_view t, Ref r, auto& refs) {
         // Both the term the walk stands on and the one it would go to next are deleted, and it
         // must still find "d".
         if (t == "b") {
           extdb::term_delete(kKb, "c", r);
           extdb::term_delete(kKb, "c", refs["c"]);
         }
       },
       {"a", "b", "d"}, {"a", "d"}},
      {"delete the next one, then the current one",
       [](std::string_view t, Ref r, auto& refs) {
         // "b" and "c" go first, so "a" already links to "d" when it is deleted itself. A walk
         // that fixed its next term before calling back would be left with a deleted one.
         if (t == "a") {
           extdb::term_delete(kKb, "c", refs["b"]);
           extdb::term_delete(kKb, "c", refs["c"]);
           extdb::term_delete(kKb, "c", r);
         }
       },
       {"a", "d"}, {"d"}},
      // Terms added during the walk are not this walk's, wherever they go.
      {"insert behind the current one",
       [&s](std::string_view t, Ref r, auto&) {
         if (t == "b") extdb::chain_insertafter(kKb, "c", s, r, t::s("b2"));
       },
       {"a", "b", "c", "d"}, {"a", "b", "b2", "c", "d"}},
      {"append at every step",
       [&s](std::string_view t, Ref, auto&) { extdb::chain_insertz(kKb, "c", s, t::s(std::string(t) + "2")); },
       {"a", "b", "c", "d"}, {"a", "b", "c", "d", "a2", "b2", "c2", "d2"}},
      {"put in front and delete the next one",
       [&s](std::string_view t, Ref, auto& refs) {
         // Every delivered term puts one in front: a0, then c0, then d0, which reads d0, c0, a0
         // from the start. There is no b0, as "b" is deleted before its turn.
         extdb::chain_inserta(kKb, "c", s, t::s(std::string(t) + "0"));
         if (t == "a") extdb::term_delete(kKb, "c", refs["b"]);
       },
       {"a", "c", "d"}, {"d0", "c0", "a0", "a", "c", "d"}},
      {"insert behind the current one and delete it again",
       [&s](std::string_view t, Ref r, auto&) {
         if (t == "b") extdb::term_delete(kKb, "c", extdb::chain_insertafter(kKb, "c", s, r, t::s("b2")));
       },
       {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"flush and delete the whole chain",
       [](std::string_view t, Ref, auto&) {
         if (t == "b") {
           // The flush comes in the middle of the walk, and then the chain itself disappears. The
           // walk must end there without an error and without counting as stopped.
           extdb::flush(kKb);
           extdb::chain_delete(kKb, "c");
         }
       },
       {"a", "b"}, {}},
  };
  extdb::create(kKb, path("enum.dba"), Place::in_file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the first round there is no chain "c" yet, so deleting an absent chain has to be
    // accepted. The database is kept across cases, so references go on growing from one to the
    // next.
    extdb::chain_delete(kKb, "c");
    std::map<std::string, Ref> refs;
    for (const char* x : {"a", "b", "c", "d"}) refs[x] = extdb::chain_insertz(kKb, "c", s, t::s(x));
    Texts delivered;
    // The result tells whether the callback ended the walk with kStop; running out of terms gives
    // false.
    bool stopped = extdb::chain_terms(kKb, "c", s, [&](const Term& t, Ref r) {
      delivered.push_back(t.as_str());
      c.act(t.as_str(), r, refs);
      return kNext;
    });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(texts(kKb, "c"), c.left);
  }
}

TEST_F(ExtDb, EnumerationStopsOnRequestAndFailsAtOnceForAnAbsentChain) {
  extdb::create(kKb, "enum", Place::in_memory);
  for (const char* x : {"a", "b", "c"}) extdb::chain_insertz(kKb, "c", str_type(), t::s(x));
  Texts got;
  // The term at which the callback asks to stop has been delivered, so "b" is in the list and "c"
  // is not.
  EXPECT_TRUE(extdb::chain_terms(kKb, "c", str_type(), [&](const Term& t, Ref) {
    got.push_back(t.as_str());
    return t.as_str() == "b" ? kStop : kNext;
  }));
  EXPECT_EQ(got, (Texts{"a", "b"}));
  int calls = 0;
  // Chain names differ by case, so "C" is absent: the call gives false without calling back once.
  EXPECT_FALSE(extdb::chain_terms(kKb, "C", str_type(), [&](const Term&, Ref) {
    ++calls;
    return kNext;
  }));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(extdb::chain_names(kKb) == Texts{"c"});  // enumerating created nothing
}

TEST_F(ExtDb, ChainLinksThatLoopEndEveryWalkWithAnError) {
  struct Damage {
    const char* what;
    const char* sql;  // $a..$d: the terms of chain c in order; $o: a term of chain o
  };
  const Damage damages[] = {
      {"the last links to the first", "UPDATE terms SET next = $a WHERE ref = $d"},
      {"a ring whose links agree", "UPDATE terms SET next = $a WHERE ref = $d; UPDATE terms SET prev = $d WHERE ref = $a"},
      {"a term links back to the one before", "UPDATE terms SET next = $b WHERE ref = $c"},
      {"two terms in a ring of their own",
       "UPDATE terms SET next = $c WHERE ref = $d; UPDATE terms SET prev = $d WHERE ref = $c"},
      {"a link to no term", "UPDATE terms SET next = 999 WHERE ref = $c"},
      {"a link into another chain", "UPDATE terms SET next = $o WHERE ref = $b"},
  };
  using Walk = std::function<void()>;
  TypeRef s = str_type();
  // Each walk either ends or throws. The two that change the chain as they go matter because their
  // own deletes and inserts rewrite links around the damaged ones.
  const std::pair<const char*, Walk> walks[] = {
      {"chain_terms", [&] { texts(kKb, "c"); }},
      {"chain_terms deleting each term",
       [&] { extdb::chain_terms(kKb, "c", s, [](const Term&, Ref r) { return extdb::term_delete(kKb, "c", r), kNext; }); }},
      {"chain_terms adding at each term",
       [&] {
         // A walk that delivered its own additions would gain a term for every one it visits and
         // would not end even on a sound chain.
         extdb::chain_terms(kKb, "c", s, [&](const Term&, Ref) { return extdb::chain_insertz(kKb, "c", s, t::s("n")), kNext; });
       }},
      {"chain_next",
       [] {
         for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) {
         }
       }},
      {"chain_prev",
       [] {
         for (auto r = extdb::chain_last(kKb, "c"); r; r = extdb::chain_prev(kKb, *r)) {
         }
       }},
      {"chain_delete", [] { extdb::chain_delete(kKb, "c"); }},
  };
  std::string f = path("damaged.dba");
  // Writes the chains, damages the file, opens it again; gives the references.
  auto damaged = [&](const Damage& d) {
    // Creating the file again replaces the one from the round before, so each pairing of damage
    // and walk starts from sound chains. The selector must be closed by then.
    extdb::create(kKb, f, Place::in_file);
    std::map<std::string, Ref> refs;
    for (const char* x : {"a", "b", "c", "d"}) refs[x] = extdb::chain_insertz(kKb, "c", s, t::s(x));
    refs["o"] = extdb::chain_insertz(kKb, "o", s, t::s("o"));
    extdb::close(kKb);
    std::string sql = d.sql;
    for (const auto& [name, ref] : refs) {
      // Replaces every occurrence of a name. With a at 2 and d at 5, "next = $a WHERE ref = $d"
      // becomes "next = 2 WHERE ref = 5". The number put in contains no "$", so the search comes
      // to an end.
      for (std::size_t at; (at = sql.find("$" + name)) != std::string::npos;)
        sql.replace(at, name.size() + 1, std::to_string(ref));
    }
    // Run between close and open, so the SQL works on a complete file and the database reads the
    // damaged links afresh.
    raw_sql(f, sql);
    extdb::open(kKb, f, Place::in_file);
    return refs;
  };
  for (const Damage& d : damages) {
    for (const auto& [walk_name, walk] : walks) {
      SCOPED_TRACE(std::string(d.what) + ", " + walk_name);
      std::map<std::string, Ref> refs = damaged(d);
      // A walk along a chain that only loops one way may end: the other way it must not go on for ever.
      try {
        walk();
      } catch (const RunError& e) {
        // A walk that returns without an error passes as well; only one that throws is held to
        // this code and text. The loop after this one insists on the error.
        EXPECT_EQ(e.code(), err::kDbDamaged) << e.what();
        EXPECT_NE(e.detail().find("chain \"c\""), std::string::npos) << e.detail();
        EXPECT_EQ(e.detail().find("lost"), std::string::npos) << e.detail();
      }
      // A failed chain_delete undid itself: every term it reached is still there.
      if (std::string_view(walk_name) == "chain_delete") {
        // "a" is the first term of the chain, so a delete working from the front would have
        // removed it before meeting the damage.
        EXPECT_EQ(extdb::ref_term(kKb, refs["a"], s), t::s("a"));
      }
      extdb::close(kKb);
    }
  }
  // Forward walks from the start meet every loop above.
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    damaged(d);
    // All three checks use the same damaged database, so the two reading walks must leave it as it
    // is. chain_delete comes last, being the one that writes.
    EXPECT_EQ(run_error_code([&] { texts(kKb, "c"); }), err::kDbDamaged);
    EXPECT_EQ(run_error_code([] {
                for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) {
                }
              }),
              err::kDbDamaged);
    EXPECT_EQ(run_error_code([] { extdb::chain_delete(kKb, "c"); }), err::kDbDamaged);
    extdb::close(kKb);
  }
}
