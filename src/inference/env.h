// Variable environments and the variable generator.
//
// An environment is a live list of bindings e(name, value), kept open: its
// last tail is an unbound cell, and a binding is added by binding that cell
// to a list cell whose tail is fresh. A new empty environment is one fresh
// cell (new_env()); a closed one ends in the empty list and takes no more
// bindings. Searches walk it oldest binding first; appending is a binding
// like any other, so undoing removes what was added since the mark.
//
//   Live env = new_env();
//   Live x = *emember_by_name(name, env);   // appends e(name, fresh) the first time
//   emember_by_name(name, env) == x;        // the same cell afterwards
//
// Every operation here gives its first result only and, when it fails,
// leaves the store as it found it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "inference/live.h"
#include "runtime/function_ref.h"

namespace lumden::inference {

inline Live new_env() { return fresh(); }
// A closed empty environment: it names nothing and takes nothing.
inline Live closed_env() { return live_nil(); }
// A binding e(name, value).
Live binding(std::string_view name, Live value);

// emember, find-or-add: the first binding that unifies with the given one
// is completed by the unification; when none does, it is appended. Fails
// only on a closed environment. (emember1 mode 0.)
bool emember_add(Live binding, Live env);
// emember, by name: the value of the first e binding with this name; at the
// open end e(name, fresh) is appended and the fresh cell given. Fails on a
// closed environment without the name. The name must stay alive as long as
// the binding (a stored term's text, or own_string()).
std::optional<Live> emember_by_name(const std::string& name, Live env);
// emember, by term: the name cell of the first binding whose value unifies
// with the term; at the open end a binding with an unbound name is appended.
std::optional<Live> emember_by_term(Live term, Live env);
// emember, start with a fresh binding: e(name, fresh) in a new environment;
// the fresh cell is put in *value.
Live emember_start(std::string_view name, Live* value);
// emember, start with a binding (emember1 mode 1).
Live emember_start(Live binding);
// emember, first binding (emember1 mode 2); an open empty environment gets
// an unbound first binding.
std::optional<Live> emember_first(Live env);

// emember1, the exported form: mode 0 (find-or-add) and mode 1 (start with
// a binding); mode 2 is emember_first.
inline bool emember1(Live binding, Live env) { return emember_add(binding, env); }
inline Live emember1(Live binding) { return emember_start(binding); }

// The bindings of an environment front to back; the last one is given with
// the environment closed. An empty open environment gives one unbound
// binding; a closed empty one gives nothing.
bool emember2(Live env, Yield<Live> binding);

// Identity-aware equality: free variables met directly as arguments of c,
// as the term of ml or as the element or rest of ll are compared by
// identity; everywhere else the two are unified.
bool eeq(Live a, Live b);
bool eeqterml(Live a, Live b);

// ---- the variable generator ---------------------------------------------------

// The counter of fresh names back to 0.
void reset_vargenerator();
// The counter as it stands.
int current_var();
// The counter moved on by `names`, as that many more fresh names would.
void advance_vargenerator(int names);
// The name of an unbound cell in the environment: the one it has, else a
// fresh "@N" that no binding uses, recorded there. Fails on a closed
// environment that does not name the cell; the counter then keeps its value.
std::optional<std::string> createvar(Live term, Live env);
// The name of the first e binding whose value is eeq to the term.
std::optional<std::string> lookup_termid(Live term, Live env);
// The first number from `start` whose name "@N" no binding has, and the name.
std::pair<int, std::string> get_next_unused(Live env, int start);
bool vid_exist(Live env, std::string_view name);

// A bounded walk along a list: more steps than any list of the program has
// is a cyclic list, the run error err::kTermDepth.
class ListWalk {
 public:
  void step() {
    if (++n_ > kMaxListSteps) Deeper::throw_too_deep();
  }
  static constexpr int kMaxListSteps = 1 << 20;

 private:
  int n_ = 0;
};

}  // namespace lumden::inference
