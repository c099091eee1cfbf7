// The stored clauses by the name of their head and its first argument: what
// the proof takes as a goal's candidates while Settings>Indexing is off.
//
// It holds every clause c(Head, Body) of every chain but "chains", in the
// order of clause() (chains in the database's order, entries in chain
// order), decoded once. A goal c(Name, Args) gets the clauses whose head is
// c(Name, ...) and whose first argument may unify with the goal's first
// argument (its ArgKey), in that same order, narrowed further by the texts
// the goal names where it names any (see clauses_for). The index is kept up to date
// as insert_kb and insert_kb1 append and forget_entry deletes; any other
// change of the chains (seen by extdb::chain_version) has it read anew at
// the next request. The future work chain is left out as clause() leaves it
// out, whichever chain that is at the time of the request.
//
//   auto clauses = kb::clauses_for("parent", kb::ArgKey::integer(3));
//   for (std::size_t k = 0; k < clauses->size(); ++k) use((*clauses)[k]);
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/extdb.h"
#include "runtime/term.h"

namespace lumden::kb {

// What a first argument says about the terms it can unify with: a number,
// an atom or a compound of a name unifies only with terms of the same key
// or of no key; every other term has no key (`any`) and is tried with all.
struct ArgKey {
  enum class Kind : std::uint8_t { any, integer, atom, compound };
  Kind kind = Kind::any;
  std::int64_t value = 0;  // the integer, or the name's number (Name::id) of the text
  static ArgKey integer(std::int32_t i) { return {Kind::integer, i}; }
  static ArgKey atom(std::string_view text);
  static ArgKey compound(std::string_view name);
  friend bool operator==(const ArgKey& a, const ArgKey& b) { return a.kind == b.kind && a.value == b.value; }
};
// The key of a stored first argument: i(I) an integer, a(A) an atom,
// c(Name, Args) a compound (the two subordinate-clause names one key; a
// phrase-variable form none); any other term none.
ArgKey stored_arg_key(const Term& arg);

// A clause as the index holds it: decoded (`kept`), or, past the first
// kMaxKeptClauses (or kMaxKeptNodes) of a knowledge base, only its
// reference, read from the database each time it is taken, so that the
// index of a knowledge base of millions of statements stays a few bytes a
// clause.
struct StoredClause {
  Term head, body;
  Ref ref = 0;
  bool kept = true;
  // The proof's compiled form of a kept clause, made the first time the
  // proof takes it and gone with the entry (a clause forgotten or read
  // anew is compiled anew); the index only holds it.
  mutable std::shared_ptr<const void> compiled;
};
inline constexpr std::size_t kMaxKeptClauses = 32768;
// ... and past the first clauses whose terms hold this many nodes together
// (a parsed statement holds a hundred or more), so that the decoded ones
// stay some tens of megabytes however large the statements are.
inline constexpr std::size_t kMaxKeptNodes = std::size_t{1} << 19;

// The clauses a goal takes, in order.
class ClauseList {
 public:
  // The given clauses.
  explicit ClauseList(std::vector<StoredClause> clauses) : owned_(std::move(clauses)) {}
  // The clauses at these places of a store the list shares.
  ClauseList(std::shared_ptr<const std::deque<StoredClause>> store, std::vector<std::uint32_t> at)
      : store_(std::move(store)), at_(std::move(at)) {}
  std::size_t size() const { return store_ ? at_.size() : owned_.size(); }
  // The k-th clause, valid until the list's next at() or its end; nullptr
  // for an entry read from the database that is gone or no clause now.
  const StoredClause* at(std::size_t k) const;

 private:
  std::shared_ptr<const std::deque<StoredClause>> store_;
  std::vector<std::uint32_t> at_;
  std::vector<StoredClause> owned_;
  mutable StoredClause read_;  // the last clause read from the database
};

// The clauses named `name` for a goal whose first argument has this key
// (ArgKey{} for a goal without arguments or with a first argument of no
// key). Lets the desktop handle pending events first, as every candidate
// search does.
//
// A text the goal holds in one of its arguments such that a clause can
// unify with the goal only when that argument of its head holds the text as
// a string somewhere, or the head holds a variable v(Name) or a
// phrase-variable form anywhere (the caller, who knows the unification,
// says which texts are so; a sentence's proper name is one). A proper name
// of one word p([W]) holds W with its first letter a capital as well.
struct ArgText {
  std::uint32_t arg = 0;
  std::string text;
};
// Whether the head may match a goal of these texts: it holds a variable or
// each text in its argument.
bool may_match(const Term& head, const std::vector<ArgText>& texts);

// With `texts`, the clauses given are only those that may match by them
// (the rarest of them, or a variable), still in order: a question about one
// name among thousands of statements with the same verb tries the few that
// name it in its place. The clauses by text are listed on the first such
// request for the name and kept up to date from then on.
std::shared_ptr<const ClauseList> clauses_for(std::string_view name, const ArgKey& key,
                                              const std::vector<ArgText>& texts = {});

// Tells the index of an entry just appended to its chain (insert_kb and
// insert_kb1 call it), when the database was at `before` until then.
void entry_appended(std::uint64_t before, std::string_view chain, const Term& entry, Ref ref);
// Deletes the entry from its chain and tells the index.
void forget_entry(std::string_view chain, Ref ref);

}  // namespace lumden::kb
