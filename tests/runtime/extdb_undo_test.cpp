// Steps undone: a failed call undoes itself and nothing else, a ChangeScope
// is kept or undone whole, and a step that only adds is taken out again.
#include <gtest/gtest.h>

#include <functional>

#include "extdb_fixture.h"
#include "runtime/term_codec.h"

using namespace lumden;
using namespace lumden::extdbtest;

namespace {

// The step, its last key "refused", fails under each guard and leaves the
// file as it was, also once reopened; then, its last key "last", it is kept
// and the file reopened with the tree "t".
void undone_under_either_guard(const std::string& f, BtSelector& bt,
                               const std::function<void(extdb::ChangeScope::Undo, const char*)>& step,
                               const std::function<void()>& as_before) {
  using Undo = extdb::ChangeScope::Undo;
  for (Undo undo : {Undo::savepoint, Undo::additions}) {
    SCOPED_TRACE(undo == Undo::savepoint ? "savepoint" : "additions");
    EXPECT_EQ(run_error_code([&] { step(undo, "refused"); }), err::kDbIo);
    as_before();
    extdb::flush(kKb);
    extdb::close(kKb);
    extdb::open(kKb, f, Place::in_file);
    bt = extdb::bt_open(kKb, "t");
    as_before();
  }
  step(Undo::additions, "last");
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  bt = extdb::bt_open(kKb, "t");
}

}  // namespace

TEST_F(ExtDb, ChangesInAScopeAreOneStepKeptOrUndoneTogether) {
  std::string f = path("scope.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref before = extdb::chain_insertz(kKb, "c", s, t::s("before"));
  // Writes a term, replaces it and gives it a key, inside a scope.
  auto change = [&](const char* key, bool catch_inside) {
    extdb::ChangeScope scope(kKb);
    Ref r = extdb::chain_insertz(kKb, "c", s, t::s("new"));
    extdb::term_replace(kKb, r, s, t::s("replaced"));
    extdb::chain_insertz(kKb, "n", s, t::s("in a new chain"));
    if (catch_inside) {
      EXPECT_THROW(extdb::key_insert(kKb, bt, key, r), RunError);
    } else {
      extdb::key_insert(kKb, bt, key, r);
    }
    scope.commit();
    return r;
  };
  EXPECT_EQ(run_error_code([&] { change("refused", false); }), err::kDbIo);  // left by the error
  EXPECT_EQ(run_error_code([&] { change("refused", true); }), err::kDbIo);   // caught inside
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(texts(kKb, "c"), Texts{"before"});
    EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
    EXPECT_TRUE(entries(kKb, bt).empty());
    EXPECT_EQ(extdb::chain_last(kKb, "c"), before);
  }
  Ref kept = change("kept", false);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"before", "replaced"}));
  EXPECT_EQ(entries(kKb, bt), (Entries{{"kept", kept}}));
  // The scope's changes are flushed like any others.
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"before", "replaced"}));
  EXPECT_EQ(texts(kKb, "n"), Texts{"in a new chain"});
  EXPECT_EQ(extdb::ref_bytes(kKb, kept, s), encode_term(t::s("replaced"), s));
  EXPECT_EQ(run_error_code([&] { extdb::term_replace(kKb, 999, s, t::s("x")); }), err::kBadRef);
  EXPECT_EQ(run_error_code([&] { extdb::ref_bytes(kKb, kept, entry_type()); }), err::kTermType);
}

// A step that only adds comes undone alike under either guard: its terms
// at either end of a chain, its new chain and type, its keys all go, the
// neighbours link to each other again, and the file holds what it held.
TEST_F(ExtDb, AStepThatOnlyAddsIsUndoneWhollyByEitherGuard) {
  using Undo = extdb::ChangeScope::Undo;
  std::string f = path("adds.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref before = extdb::chain_insertz(kKb, "c", s, t::s("before"));
  extdb::key_insert(kKb, bt, "old", before);
  extdb::flush(kKb);
  auto step = [&](Undo undo, const char* last_key) {
    extdb::ChangeScope scope(kKb, undo);
    Ref front = extdb::chain_inserta(kKb, "c", s, t::s("front"));
    Ref back = extdb::chain_insertz(kKb, "c", s, t::s("back"));
    extdb::chain_insertz(kKb, "n", entry_type(), entry_term("in a new chain", 1));
    extdb::key_insert(kKb, bt, "front", front);
    extdb::key_insert_new(kKb, bt, "back", back);
    extdb::key_insert(kKb, bt, last_key, back);
    scope.commit();
  };
  auto as_before = [&] {
    EXPECT_EQ(texts(kKb, "c"), Texts{"before"});
    EXPECT_EQ(extdb::chain_first(kKb, "c"), before);
    EXPECT_EQ(extdb::chain_last(kKb, "c"), before);
    EXPECT_EQ(extdb::chain_next(kKb, before), std::nullopt);
    EXPECT_EQ(extdb::chain_prev(kKb, before), std::nullopt);
    EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
    EXPECT_EQ(entries(kKb, bt), (Entries{{"old", before}}));
  };
  // Made again, the same step is kept: its chain and type are new once more.
  undone_under_either_guard(f, bt, step, as_before);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"front", "before", "back"}));
  EXPECT_EQ(extdb::chain_names(kKb), (Texts{"c", "n"}));
  EXPECT_EQ(extdb::ref_term(kKb, *extdb::chain_first(kKb, "n"), entry_type()), entry_term("in a new chain", 1));
  EXPECT_EQ(entries(kKb, bt).size(), 4u);

  // Any other write inside an adding step is refused, and the step undone.
  Ref back = *extdb::chain_last(kKb, "c");
  EXPECT_EQ(run_error_code([&] {
              extdb::ChangeScope scope(kKb, Undo::additions);
              extdb::chain_insertz(kKb, "c", s, t::s("more"));
              extdb::term_delete(kKb, "c", back);
            }),
            err::kDbIo);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"front", "before", "back"}));
}

// An adding step may rewrite terms and take out keys (as an index group's
// head is rewritten and a key of another kind replaced): when it fails the
// old bytes and the old keys come back under either guard, also for a term
// rewritten twice and for one the step itself made.
TEST_F(ExtDb, AnAddingStepThatRewritesIsUndoneExactly) {
  using Undo = extdb::ChangeScope::Undo;
  std::string f = path("rewrites.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref head = extdb::chain_insertz(kKb, "c", s, t::s("head"));
  Ref other = extdb::chain_insertz(kKb, "c", entry_type(), entry_term("other", 1));
  extdb::key_insert(kKb, bt, "head", head);
  extdb::key_insert(kKb, bt, "gone", other);
  extdb::flush(kKb);
  auto step = [&](Undo undo, const char* last_key) {
    extdb::ChangeScope scope(kKb, undo);
    Ref added = extdb::chain_insertafter(kKb, "c", s, head, t::s("added"));
    extdb::term_replace(kKb, head, s, t::s("head, once"));
    extdb::term_replace(kKb, head, s, t::s("head, twice"));
    extdb::term_replace(kKb, other, s, t::s("other, of another type"));
    extdb::term_replace(kKb, added, s, t::s("added, rewritten"));
    extdb::key_delete(kKb, bt, "gone", other);
    extdb::key_insert(kKb, bt, "gone", added);
    extdb::key_insert(kKb, bt, last_key, added);
    scope.commit();
  };
  auto as_before = [&] {
    EXPECT_EQ(extdb::ref_term(kKb, head, s), t::s("head"));
    EXPECT_EQ(extdb::ref_term(kKb, other, entry_type()), entry_term("other", 1));
    EXPECT_EQ(extdb::chain_next(kKb, head), other);
    EXPECT_EQ(extdb::chain_prev(kKb, other), head);
    EXPECT_EQ(extdb::chain_last(kKb, "c"), other);
    EXPECT_EQ(entries(kKb, bt), (Entries{{"gone", other}, {"head", head}}));
  };
  undone_under_either_guard(f, bt, step, as_before);
  Ref added = *extdb::chain_next(kKb, head);
  EXPECT_EQ(extdb::ref_term(kKb, head, s), t::s("head, twice"));
  EXPECT_EQ(extdb::ref_term(kKb, added, s), t::s("added, rewritten"));
  EXPECT_EQ(extdb::ref_term(kKb, other, s), t::s("other, of another type"));
  EXPECT_EQ(entries(kKb, bt), (Entries{{"gone", added}, {"head", head}, {"last", added}}));
}

TEST_F(ExtDb, AFailedChangeUndoesItselfAndNothingElse) {
  std::string f = path("refusing.dba");
  // The file refuses terms of one chain and one key, as a full disk would refuse a write.
  BtSelector bt = reopened_after(
      f,
      "CREATE TRIGGER refuse_terms BEFORE INSERT ON terms WHEN NEW.chain IN "
      "(SELECT id FROM chains WHERE CAST(name AS TEXT) = 'refused') BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER refuse_keys BEFORE INSERT ON keys WHEN CAST(NEW.key AS TEXT) = 'refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  TypeRef s = str_type();
  Ref a = extdb::chain_insertz(kKb, "c", s, t::s("a"));
  extdb::flush(kKb);
  // Not flushed yet, and kept through the failures below.
  Ref b = extdb::chain_insertz(kKb, "c", s, t::s("b"));
  extdb::key_insert(kKb, bt, "kept", b);
  extdb::term_delete(kKb, "c", a);

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a new chain whose first term is refused", [&] { extdb::chain_insertz(kKb, "refused", entry_type(), entry_term("x", 1)); }},
      {"at the front of a new chain", [&] { extdb::chain_inserta(kKb, "refused", s, t::s("x")); }},
      {"a refused key", [&] { extdb::key_insert(kKb, bt, "refused", b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.change();
      ADD_FAILURE() << "no error";
    } catch (const RunError& err) {
      EXPECT_EQ(err.code(), err::kDbIo);
      EXPECT_NE(err.detail().find("refused"), std::string::npos) << err.detail();
      EXPECT_EQ(err.detail().find("lost"), std::string::npos) << err.detail();
    }
    EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
    EXPECT_EQ(texts(kKb, "c"), Texts{"b"});
    EXPECT_EQ(entries(kKb, bt), (Entries{{"kept", b}}));
  }
  // Work goes on where it was: the refused term's reference is handed out again, no other.
  Ref next = extdb::chain_insertz(kKb, "c", s, t::s("c"));
  EXPECT_EQ(next, b + 1);
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"b", "c"}));
  EXPECT_EQ(extdb::chain_last(kKb, "c"), next);
  EXPECT_EQ(entries(kKb, extdb::bt_open(kKb, "t")), (Entries{{"kept", b}}));
}

// An append whose second write fails, the link from the chain's last term:
// the new term goes again, the chain is as it was, its reference is handed
// out again, and the file keeps nothing of it.
TEST_F(ExtDb, AnAppendWhoseLinkIsRefusedLeavesTheChainAsItWas) {
  std::string f = path("links.dba");
  reopened_after(f,
                 "CREATE TRIGGER refuse_links BEFORE UPDATE OF next ON terms WHEN NEW.next <> 0 AND OLD.chain IN "
                 "(SELECT id FROM chains WHERE CAST(name AS TEXT) = 'fixed') BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  TypeRef s = str_type();
  const Ref a = extdb::chain_insertz(kKb, "fixed", s, t::s("a"));
  try {
    extdb::chain_insertz(kKb, "fixed", s, t::s("b"));
    ADD_FAILURE() << "no error";
  } catch (const RunError& err) {
    EXPECT_EQ(err.code(), err::kDbIo);
    EXPECT_NE(err.detail().find("refused"), std::string::npos) << err.detail();
    EXPECT_EQ(err.detail().find("lost"), std::string::npos) << err.detail();
  }
  auto as_it_was = [&] {
    EXPECT_EQ(texts(kKb, "fixed"), Texts{"a"});
    EXPECT_EQ(extdb::chain_last(kKb, "fixed"), a);
    EXPECT_EQ(extdb::chain_next(kKb, a), std::nullopt);
  };
  as_it_was();
  EXPECT_EQ(extdb::chain_insertz(kKb, "other", s, t::s("c")), a + 1);
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  as_it_was();
  EXPECT_EQ(texts(kKb, "other"), Texts{"c"});
  extdb::close(kKb);
}
