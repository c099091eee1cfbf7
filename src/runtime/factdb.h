// Fact databases: named tables of typed facts.
//
// A table declares its fact kinds once (name and argument types, in the order
// the table's file keeps them). A fact is a compound whose functor is the
// kind's name. Facts of one kind keep their order: added at the front or the
// back, removed by pattern (Term::any() matches anything), replaced,
// enumerated in order. A table can be saved to a text file, one fact per line
// in the term text syntax, and loaded back ("consult").
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/function_ref.h"
#include "runtime/term.h"
#include "runtime/types.h"

namespace lumden {

struct FactDecl {
  std::string name;
  std::vector<TypeRef> args;
};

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

  const std::string& name() const { return name_; }
  bool declared(std::string_view kind) const;
  const FactDecl& decl(std::string_view kind) const;  // throws std::out_of_range

  // Adding checks the fact against its declaration (std::invalid_argument).
  void asserta(const Term& fact);
  void assertz(const Term& fact);
  // Shorthands: assertz(Term::compound(kind, args)).
  void add(std::string_view kind, Terms args = {});

  // Removes the first fact that matches the pattern; false when none does.
  bool retract(const Term& pattern);
  // Removes every fact that matches; gives how many.
  std::size_t retract_all(const Term& pattern);
  // Removes every fact of the kind.
  std::size_t clear(std::string_view kind);
  void clear_all();
  // Removes every fact of the pattern's kind and adds the fact at the back:
  // the usual way to set a one-fact setting.
  void replace_all(const Term& fact);

  // The first fact that matches; nullopt when none.
  std::optional<Term> first(const Term& pattern) const;
  // The first fact of the kind; nullopt when none.
  std::optional<Term> first(std::string_view kind) const;
  bool exists(const Term& pattern) const;
  bool exists(std::string_view kind) const;
  // The facts of the kind (that match the pattern), in order, as a snapshot:
  // changing the table while walking the result is safe.
  std::vector<Term> all(std::string_view kind) const;
  std::vector<Term> all(const Term& pattern) const;
  // Enumerates the matching facts in order (over a snapshot).
  bool each(const Term& pattern, Yield<const Term&> yield) const;
  std::size_t count(std::string_view kind) const;
  // The facts of one kind as the table holds them, for a test made at every
  // step of a long run (is the flag there?) without a lookup by name each
  // time: the reference stays valid as long as the table and sees every
  // later change. std::out_of_range for an undeclared kind.
  const std::vector<Term>& facts_of(std::string_view kind) const { return kind_facts(kind); }

  // Writes the facts of the given kinds (all kinds in declaration order when
  // empty), kind after kind, one per line, lines ended by `eol`. Throws
  // RunError(err::kFileOpen) when the file cannot be created and
  // RunError(err::kFileWrite) when writing it fails.
  void save(const std::string& path, const std::vector<std::string>& kinds = {},
            std::string_view eol = "\n") const;
  std::string save_text(const std::vector<std::string>& kinds = {}, std::string_view eol = "\n") const;
  // Adds the facts of a text file at the back, in file order. A malformed line
  // (or a fact of a kind the table does not declare) is reported with its
  // file and line number and the rest of the file still loads. A missing file
  // loads nothing (file_found false).
  ConsultResult consult(const std::string& path);
  ConsultResult consult_text(std::string_view text, const std::string& file_label);

 private:
  // The facts of a declared kind; std::out_of_range for another name.
  const std::vector<Term>& kind_facts(std::string_view kind) const;
  std::vector<Term>& kind_facts(std::string_view kind);
  void check(const Term& fact) const;

  std::string name_;
  std::vector<FactDecl> decls_;
  std::map<std::string, std::vector<Term>, std::less<>> facts_;
};

}  // namespace lumden
