#include "functions/table.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "terms/shared_state.h"

namespace lumden::functions {
namespace {

// The clauses of a name are shared with the calls walking them: a clause
// may register or forget functions, and the walk goes on over the list it
// began with.
template <class C>
using Clauses = std::shared_ptr<const std::vector<C>>;

struct Table {
  std::map<std::string, Clauses<Clause>, std::less<>> det;
  std::map<std::string, Clauses<NondetClause>, std::less<>> nondet;
};

template <class C>
void add(Clauses<C>& list, C clause) {
  auto grown = list ? std::make_shared<std::vector<C>>(*list) : std::make_shared<std::vector<C>>();
  grown->push_back(std::move(clause));
  list = std::move(grown);
}

Table& table() {
  static Table t;
  return t;
}

}  // namespace

void register_func(const std::string& name, Clause clause) { add(table().det[name], std::move(clause)); }

void register_nondet(const std::string& name, NondetClause clause) { add(table().nondet[name], std::move(clause)); }

void forget_func(const std::string& name) {
  table().det.erase(name);
  table().nondet.erase(name);
}

std::optional<Live> call_func(const std::string& name, Live args) {
  auto it = table().det.find(name);
  if (it == table().det.end()) return std::nullopt;
  // Whatever rule the call comes from, a run of the peer's sentence may not
  // reach this side's files, sockets or timers.
  if (refused_to_peer(name) && refuse_for_peer()) return std::nullopt;
  const Clauses<Clause> clauses = it->second;
  for (const Clause& c : *clauses) {
    inference::Mark m = inference::mark();
    if (auto v = c(args)) return v;
    inference::undo(m);
  }
  return std::nullopt;
}

bool call_nondet(const std::string& name, Live args, int k) {
  auto it = table().nondet.find(name);
  if (it == table().nondet.end()) return false;
  const Clauses<NondetClause> clauses = it->second;
  for (const NondetClause& c : *clauses) {
    inference::Mark m = inference::mark();
    if (c(args, k)) return true;
    inference::undo(m);
  }
  return false;
}

bool has_func(const std::string& name) { return table().det.count(name) || table().nondet.count(name); }

bool nondet_fun(std::string_view name) { return name == "repeat"; }

bool userdef_fun(std::string_view name) { return name == "ehandler"; }

void clear_functions() { table() = Table{}; }

}  // namespace lumden::functions
