// Fact databases: named tables of typed facts.
//
// A table declares its fact kinds once (name and argument types, in the order
// the table's file keeps them). A fact is a compound whose functor is the
// kind's name. Facts of one kind keep their order: added at the front or the
// back, removed by pattern (Term::any() matches anything), replaced,
// enumerated in order. A table can be saved to a text file, one fact per line
// in the term text syntax, and loaded back ("consult").
//
// Facts with arguments are indexed on their first argument: a pattern whose
// first argument holds no wildcard finds its facts without looking at the
// others. A kind's index is built when it is first looked up by its first
// argument, so that a kind only ever walked or replaced whole (a form's
// text, a flag) never hashes its facts. Walks are lazy and follow the rule of docs/architecture.md
// ("Changes during a walk"): a walk delivers the facts that were there when
// it started and are still there when it reaches them. A table is one
// value: it can be moved, not copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/function_ref.h"
#include "runtime/term.h"
#include "runtime/types.h"

namespace lumden {

struct FactDecl {
  std::string name;
  std::vector<TypeRef> args;
};

// A kind of fact as a constant: its name and its argument types in the text
// form of a declaration ("" for a kind without arguments). A table is
// declared from its kinds and looked up by them, so a misspelt kind fails to
// compile; the kind is also the functor of its facts:
//
//   LUMDEN_FACT_KIND(rect, "symbol, integer, rct")   // inline constexpr FactKind rect{"rect", ...};
//   FactDb screen("screen_cfg", {rect, remember_win_flag});
//   screen.exists(remember_win_flag);
//   screen.retract_all(t::f(rect, {t::s("editor"), t::any(), t::any()}));
class FactKind : public FixedName {
 public:
  consteval FactKind(std::string_view name, std::string_view args) : FixedName(name), args_(args) {}
  // "name(args)", or "name" without arguments.
  std::string declaration() const;

 private:
  std::string_view args_;
};

// Declares a kind's constant named as the kind (a trailing underscore for a
// C++ keyword): LUMDEN_FACT_KIND(tw, "string, string, part, integer").
#define LUMDEN_FACT_KIND(id, args) \
  inline constexpr ::lumden::FactKind id{::lumden::identifier_name(#id), args};

// One problem met while loading a fact file.
struct ConsultProblem {
  std::string file;
  int line = 0;  // from 1
  std::string what;
  std::string text() const;  // "file(3): what"
};

struct ConsultResult {
  bool file_found = false;
  int loaded = 0;
  std::vector<ConsultProblem> problems;
  bool ok() const { return file_found && problems.empty(); }
};

class FactDb {
 public:
  // `decls` in the text form "name(type, type)" or "name", ';' or newline
  // separated: FactDb("screen_cfg", "rect(string, integer, rct); remember_win_flag").
  FactDb(std::string name, std::string_view decls);
  // The kinds in their declaration order: FactDb("alphabet", {consonant, vowel}).
  FactDb(std::string name, std::initializer_list<FactKind> kinds);
  ~FactDb();
  FactDb(FactDb&&) noexcept;
  FactDb& operator=(FactDb&&) noexcept;
  FactDb(const FactDb&) = delete;
  FactDb& operator=(const FactDb&) = delete;

  const std::string& name() const { return name_; }
  // A kind is given by its constant (FactKind) or, for a name that comes from
  // outside the program, by its text. Naming a kind the table does not
  // declare throws std::out_of_range.
  bool declared(std::string_view kind) const;
  bool declared(const FactKind& kind) const;
  const FactDecl& decl(std::string_view kind) const;
  const FactDecl& decl(const FactKind& kind) const;

  // Adding checks the fact against its declaration (std::invalid_argument).
  void asserta(const Term& fact);
  void assertz(const Term& fact);
  // Shorthands: assertz(Term::compound(kind, args)).
  void add(const FactKind& kind, Terms args = {});
  void add(std::string_view kind, Terms args = {});

  // Removes the first fact that matches the pattern; false when none does.
  bool retract(const Term& pattern);
  // Removes every fact that matches; gives how many.
  std::size_t retract_all(const Term& pattern);
  // Removes every fact of the kind.
  std::size_t clear(const FactKind& kind);
  std::size_t clear(std::string_view kind);
  void clear_all();
  // Removes every fact of the pattern's kind and adds the fact at the back:
  // the usual way to set a one-fact setting.
  void replace_all(const Term& fact);
  // Removes every fact of the kind whose first argument is the fact's and
  // adds the fact at the back: a value set by its name, as retract_all of
  // kind(first, _...) and assertz would, without a pattern to build.
  void replace_by_first(const Term& fact);

  // The first fact that matches; nullopt when none.
  std::optional<Term> first(const Term& pattern) const;
  // The first fact of the kind; nullopt when none.
  std::optional<Term> first(const FactKind& kind) const;
  std::optional<Term> first(std::string_view kind) const;
  bool exists(const Term& pattern) const;
  bool exists(const FactKind& kind) const;
  bool exists(std::string_view kind) const;
  // The facts of the kind (that match the pattern), in order, as a copy:
  // changing the table while walking the result is safe.
  std::vector<Term> all(const FactKind& kind) const;
  std::vector<Term> all(std::string_view kind) const;
  std::vector<Term> all(const Term& pattern) const;
  // Delivers the matching facts in order, one at a time, without copying
  // them first. The callback may change the table: a fact added during the
  // walk is not delivered, a fact removed before the walk reaches it is
  // skipped, the fact just delivered may be removed.
  bool each(const Term& pattern, Yield<const Term&> yield) const;
  std::size_t count(const FactKind& kind) const;
  std::size_t count(std::string_view kind) const;
  // One kind looked up once, for a test made at every step of a long run
  // (is the flag there?) without a lookup by name each time. It stays valid
  // as long as the table and sees every later change.
  class KindRef {
   public:
    bool empty() const;  // inline below: the flags a proof reads at every goal
    // The facts of the kind in order, by the rule of each().
    bool each(Yield<const Term&> yield) const;

   private:
    friend class FactDb;
    KindRef(const FactDb* db, const void* kind) : db_(db), kind_(kind) {}
    const FactDb* db_;
    const void* kind_;
  };
  KindRef kind_ref(const FactKind& kind) const;
  KindRef kind_ref(std::string_view kind) const;
  // Moves on with every fact added or taken out (and when the table is
  // moved into): what a reader worked out from the facts still holds while
  // the count stands, so a test made at every step need not walk them again.
  std::uint64_t changes() const { return changes_; }

  // Writes the facts of the given kinds (all kinds in declaration order when
  // empty), kind after kind, one per line, lines ended by `eol`. Throws
  // RunError(err::kFileOpen) when the file cannot be created and
  // RunError(err::kFileWrite) when writing it fails.
  void save(const std::string& path, const std::vector<std::string>& kinds = {},
            std::string_view eol = "\n") const;
  std::string save_text(const std::vector<std::string>& kinds = {}, std::string_view eol = "\n") const;
  // Adds the facts of a text file at the back, in file order. A line ends at
  // LF, CR LF or a lone CR and holds exactly one fact. A malformed line (a
  // fact of a kind the table does not declare, more than one fact, or text
  // behind the fact) is reported with its file and line number and loads
  // nothing; the rest of the file still loads. A blank line (nothing but
  // spaces and tabs) holds no fact and is passed over without a report. A
  // missing file loads nothing (file_found false).
  ConsultResult consult(const std::string& path);
  ConsultResult consult_text(std::string_view text, const std::string& file_label);

 private:
  struct Node;
  // The facts of one first argument, in table order.
  struct Bucket {
    Node* head = nullptr;
    Node* tail = nullptr;
  };
  struct KeyHash {
    std::size_t operator()(const Term& t) const;
  };
  struct Kind {
    const FactDecl* decl = nullptr;
    Node* head = nullptr;
    Node* tail = nullptr;
    std::size_t live = 0;  // facts not removed
    // Facts with arguments only, once `indexed`: built at the first lookup by
    // the first argument, kept up to date from then on.
    mutable std::unordered_map<Term, Bucket, KeyHash> index;
    mutable std::size_t empty_buckets = 0;
    mutable bool indexed = false;
  };
  class WalkGuard;

  Kind& kind_of(std::string_view kind);
  const Kind& kind_of(std::string_view kind) const;
  // By the interned name: no lookup by text.
  Kind& kind_of(Name kind);
  const Kind& kind_of(Name kind) const;
  [[noreturn]] void no_such_kind(std::string_view kind) const;
  Kind& checked_kind(const Term& fact);
  enum class End { front, back };
  void link(Kind& k, const Term& fact, End end);
  void link_into(Kind& k, const Term& fact, End end, Bucket* b);  // b: the fact's bucket, or none
  // Takes a fact out: at once, or (while a walk is on) by marking it removed
  // until the last walk ends.
  void remove(Kind& k, Node* n);
  void unlink(Kind& k, Node* n);
  void sweep() const;
  void drop_empty_buckets(Kind& k);
  // The kind's index, built from its facts in table order when first needed.
  static void ensure_index(const Kind& k);
  static Bucket& bucket_of(const Kind& k, const Term& first);
  std::size_t clear_kind(Kind& k);
  static std::optional<Term> first_of(const Kind& k);
  static std::vector<Term> all_of(const Kind& k);
  // Calls f on each fact of the kind that matches, in order, until f answers true.
  template <class F>
  bool walk(const Kind& k, const Term& pattern, F&& f) const;
  Node* find(const Kind& k, const Term& pattern) const;
  void free_all();

  std::string name_;
  std::vector<FactDecl> decls_;
  std::map<std::string, Kind, std::less<>> facts_;
  std::vector<Kind*> by_name_;  // indexed by the kind's Name id; null for other names
  std::uint64_t stamp_ = 0;      // stamped on every fact added, in order
  std::uint64_t changes_ = 0;    // see changes()
  mutable int walks_ = 0;        // walks in progress
  mutable bool removed_ = false;  // facts marked removed wait for the end of the walks
};

inline bool FactDb::KindRef::empty() const { return static_cast<const Kind*>(kind_)->live == 0; }

}  // namespace lumden
