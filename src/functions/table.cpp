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

std::optional<Live> call_func(const std::string& name, Live args) {
  auto it = table().det.find(name);
  if (it == table().det.end()) return std::nullopt;
  for (const Clause& c : it->second)
    if (auto v = c(args)) return v;
  return std::nullopt;
}

bool call_nondet(const std::string& name, Live args, int k) {
  auto it = table().nondet.find(name);
  if (it == table().nondet.end()) return false;
  for (const NondetClause& c : it->second)
    if (c(args, k)) return true;
  return false;
}

bool has_func(const std::string& name) { return table().det.count(name) || table().nondet.count(name); }

void clear_functions() { table() = Table{}; }

}  // namespace lumden::functions
