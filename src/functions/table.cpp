#include "functions/table.h"

#include <map>
#include <utility>
#include <vector>

namespace lumden::functions {
namespace {

struct Table {
  std::map<std::string, std::vector<Clause>, std::less<>> det;
  std::map<std::string, std::vector<NondetClause>, std::less<>> nondet;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

void register_func(const std::string& name, Clause clause) { table().det[name].push_back(std::move(clause)); }

void register_nondet(const std::string& name, NondetClause clause) {
  table().nondet[name].push_back(std::move(clause));
}

void forget_func(const std::string& name) {
  table().det.erase(name);
  table().nondet.erase(name);
}

std::optional<Live> call_func(const std::string& name, Live args) {
  auto it = table().det.find(name);
  if (it == table().det.end()) return std::nullopt;
  // A clause may register or forget functions; the clauses are walked in a
  // copy, so such a change cannot leave the walk on a freed element.
  const std::vector<Clause> clauses = it->second;
  for (const Clause& c : clauses) {
    inference::Mark m = inference::mark();
    if (auto v = c(args)) return v;
    inference::undo(m);
  }
  return std::nullopt;
}

bool call_nondet(const std::string& name, Live args, int k) {
  auto it = table().nondet.find(name);
  if (it == table().nondet.end()) return false;
  const std::vector<NondetClause> clauses = it->second;
  for (const NondetClause& c : clauses) {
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
