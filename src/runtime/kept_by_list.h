#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>

#include "runtime/term.h"

namespace lumden {

// What was worked out of lists (or compounds) met lately, each known by the
// address of its items. The entry holds the term, so its items stay alive
// and unchanged and the address cannot be taken by another term while the
// entry lives: the same stored terms come back again and again (the decoded
// clauses and candidates, which their own caches hold as well, and the
// phrases they share), and working them out again costs more than finding
// them. At most `MaxLists` entries of `MaxNodes` term nodes together (each
// term's own and what its value weighs); past either bound all are dropped
// and the keeping starts again. A compound without arguments shares its
// empty items with every other, so it is no key.
template <class Value, std::size_t MaxLists, std::size_t MaxNodes>
class KeptByList {
 public:
  // The value kept for the list, or null.
  Value* find(const Term& list) {
    auto it = kept_.find(items(list));
    return it == kept_.end() ? nullptr : &it->second.value;
  }

  // Keeps the value for the list; `value_nodes` is what the value weighs
  // besides the list.
  Value& keep(const Term& list, Value value, std::size_t value_nodes = 0) {
    const std::size_t weight = count_nodes(list, MaxNodes) + value_nodes;
    if (kept_.size() >= MaxLists || nodes_ + weight > MaxNodes) clear();
    nodes_ += weight;
    auto placed = kept_.insert_or_assign(items(list), Entry{list, std::move(value)});
    return placed.first->second.value;
  }

  void clear() {
    kept_.clear();
    nodes_ = 0;
  }

  static constexpr std::size_t max_nodes() { return MaxNodes; }

 private:
  static const void* items(const Term& t) { return t.is_compound() ? &t.args() : &t.elements(); }
  struct Entry {
    Term list;
    Value value;
  };
  std::unordered_map<const void*, Entry> kept_;
  std::size_t nodes_ = 0;
};

}  // namespace lumden
