// Full unification of a stored term with a live term (unify_term1 mode 2):
// the stored term is the pattern, the live term the instance, with the
// sentence vocabulary built in (phrase variables, "and"/"or" lists, words by
// form, tense, base word and "is a", proper names, numbers across integer
// and real, logical expressions, negation, script variables).
//
// The cases are tried in a fixed order, each with its commit point: a case
// that fails before its commit point undoes what it bound and hands on to
// the next; once committed, no later case is tried. Every case takes the
// first result of the steps before its commit point, and none of the steps
// after one has a second result to give (the list and noun-phrase matching,
// the tense matching and the logical expressions all give their first only),
// so the whole unification has at most one result: it succeeds, keeping its
// bindings, or fails, leaving the store as it found it.
//
//   Live env = new_env();
//   Live question = *unify_term1(stored_question, env);   // mode 1
//   Mark m = mark();
//   if (unify_term1(question, stored_statement, new_env())) answer(question);
//   undo(m);                                               // next candidate
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

bool unify_term1(Live live, const Term& stored, Live env);
bool unify_terml1(Live live_list, const Term& stored_list, Live env);

namespace detail {
// A live list against n stored elements, element k matched by elem(cell, k)
// in order: the same length; an unbound live list is opened and an unbound
// end closed to fit. A failure undoes what it bound.
template <class Elem>
bool unify_list_n(Live live_list, std::size_t n, Elem elem) {
  Mark m = mark();
  Live pos = live_list;
  for (std::size_t k = 0; k < n; ++k) {
    pos = deref(pos);
    if (!open_to(pos, Alt::cons)) {
      undo(m);
      return false;
    }
    const Live head = slot(pos, 0);  // the list cell stays where it is, however the store grows
    if (!elem(head, k)) {
      undo(m);
      return false;
    }
    pos = Live{head.id + 1};
  }
  pos = deref(pos);
  if (is_unbound(pos)) {
    bind(pos, c_nil());
    return true;
  }
  if (is_nil(pos)) return true;
  undo(m);
  return false;
}

// A live list against a stored one, element by element by `elem`.
template <class Elem>
bool unify_list_with(Live live_list, const Term& stored_list, Elem elem) {
  if (!stored_list.is_list()) return false;
  const Terms& items = stored_list.elements();
  return unify_list_n(live_list, items.size(), [&](Live v, std::size_t k) { return elem(v, items[k]); });
}

// A node of a stored term compiled into a flat array in pre-order: each
// plain node (a compound no vocabulary case knows, a simple value, a
// variable) with what its fast path needs, every other node a pointer back
// to the stored term, unified by the full cases (unify.cpp says more).
struct PlainNode {
  enum class Op : std::uint8_t { compound, simple, variable, full };
  Op op = Op::full;
  Alt own = Alt::v;            // a simple value's live alternative
  bool closed = false;         // the subtree holds only compounds and simple values
  std::uint32_t arity = 0;     // a compound's arguments
  std::uint32_t size = 1;      // the nodes of the subtree, this one included
  std::uint32_t var = 0;       // a variable's number in its clause (numbered compilation)
  Cell value;                  // a simple value as a live cell holds it
  const std::string* name = nullptr;  // a compound's or a variable's name
  const Term* stored = nullptr;       // the node itself
  // A compound of a clause's head, laid out (ArgsLayout) for the copy a
  // free live cell takes of it; nothing where it is copied node by node.
  const struct ArgsLayout* layout = nullptr;
};

// The variables of a clause compiled once, by number. The value of
// variable k is that of the first binding of its name in `env`, which stays
// the live list every search by name reads; the numbers only spare the
// search where the proof knows the answer.
class NumberedVars {
 public:
  explicit NumberedVars(Live environment) : env(environment) {}
  Live env;
  // emember_by_name(name, env) for the clause's variable k.
  virtual std::optional<Live> var(std::uint32_t k, const std::string& name) = 0;
  // The same, read in line where the variable's cell is known already
  // (most reads: every one after the first of a variable in a clause).
  std::optional<Live> of(std::uint32_t k, const std::string& name) {
    if (known_)
      if (const std::uint32_t cell = (*known_)[known_at_ + k]; cell != 0) return Live{cell - 1};
    return var(k, name);
  }
  // Variable k met the first time with a live value, bound to it as
  // unify(var(k, name), value) binds it, where the numbers can do that
  // without a search (`holds` the value's cell); false, with nothing done,
  // where they cannot.
  virtual bool bind_first(std::uint32_t k, const std::string& name, Live value, const Cell& holds) = 0;
  // A search by name (the full cases, a live form made by name) may have
  // appended to the environment.
  virtual void by_name() = 0;

 protected:
  // Where the known cells are kept: per variable its cell's id + 1, or 0
  // while it has none. Read through the vector, which may grow meanwhile.
  void known_at(const std::vector<std::uint32_t>* cells, std::uint32_t at) {
    known_ = cells;
    known_at_ = at;
  }
  ~NumberedVars() = default;
  NumberedVars(const NumberedVars&) = default;
  NumberedVars& operator=(const NumberedVars&) = default;

 private:
  const std::vector<std::uint32_t>* known_ = nullptr;
  std::uint32_t known_at_ = 0;
};

// The elements of a stored list compiled and appended to `out`, each
// variable numbered by its name in `names` (a new name is appended); false
// for a term that is no list. The nodes point into the list, which must
// outlive them.
bool compile_numbered(const Term& list, std::vector<PlainNode>& out, std::vector<const std::string*>& names);
// The live list against `arity` compiled elements, as unify_terml unifies
// it with the stored list they were compiled from.
bool unify_numbered(Live live_list, const PlainNode* args, std::uint32_t arity, NumberedVars& vars);
// The cells that make arguments of compounds, simple values and
// variables alone live, laid out once: the block the copy of the
// arguments makes, each structure and reference pointing within the block
// (as an offset from its start) but for the holes, the references to a
// variable's value, filled in each time.
struct ArgsLayout {
  struct Var {
    std::uint32_t number;
    const std::string* name;
  };
  struct Hole {
    std::uint32_t at;
    Var var;
  };
  std::vector<Cell> cells;
  std::vector<Var> met;     // the variables in the order the copy meets them
  std::vector<Hole> holes;
  std::vector<std::uint32_t> moved;  // the structures and references, whose offsets move with the block
  std::uint32_t list = 0;   // the argument list's first cell
};
// The layout of `arity` compiled arguments; nothing when one of them holds
// a node left to the full cases or a compound of many arguments.
std::optional<ArgsLayout> lay_out_args(const PlainNode* args, std::uint32_t arity);
// The same for one compiled compound, its `list` the compound's own cell:
// the copy a free live cell takes of it when the head is unified by
// number (unify_numbered).
std::optional<ArgsLayout> lay_out_term(const PlainNode* compound);
// The live form of the goal's arguments, compiled as `args` (and laid out
// as `layout` where they could be), as live_args makes it (the caller keeps
// the goal alive: see anchor()). From the layout the variables come first,
// in the order the copy meets them, then the block in one piece: the same
// cells, the environment's before the arguments'.
std::optional<Live> live_numbered(const Term& goal, const PlainNode* args, std::uint32_t arity,
                                  const ArgsLayout* layout, NumberedVars& vars);

// The inner forms, for the engine's own steps: the stored term is kept
// alive by the caller (see anchor()).
bool unify_term(Live live, const Term& stored, Live env);
bool unify_terml(Live live_list, const Term& stored_list, Live env);
// The live form of the arguments of a stored goal c(Name, Args), as
// unify_terml1(Args, env) makes it; a goal met again is made from its
// compiled form.
std::optional<Live> live_args(const Term& goal, Live env);
}  // namespace detail

}  // namespace lumden::inference
