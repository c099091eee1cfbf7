/*
 * Takes live argument lists apart for the built-in functions and builds their results. match and
 * elements walk cons cells, binding free ones as they go and undoing nothing themselves when they
 * fail. The value helpers then read slot 0 of an element, which expects match to have settled its
 * alternative.
 */
#include "functions/args.h"

#include "runtime/errors.h"

namespace lumden::functions {

using namespace inference;

namespace {

// A list walked further than this is cyclic (unification has no occurs check).
constexpr std::size_t kMaxElements = 1u << 20;

Alt alt_of(Arg::Kind k) {
  switch (k) {
    case Arg::kStr:
      return Alt::s;
    case Arg::kInt:
      return Alt::i;
    default:
      return Alt::r;
  }
}

bool match_element(Live e, const Arg& a) {
  e = deref(e);
  // Tested before the free case, so a free element stays free under kAny.
  if (a.kind == Arg::kAny) return true;
  if (is_unbound(e)) {
    open_cell(e, alt_of(a.kind));
    if (a.constant) return unify_str(slot(e, 0), *own_string(a.constant));
    return true;
  }
  switch (a.kind) {
    case Arg::kStr:
      if (!is_struct(e, Alt::s)) return false;
      return !a.constant || unify_str(slot(e, 0), *own_string(a.constant));
    case Arg::kInt:
      return is_struct(e, Alt::i);
    case Arg::kReal:
      return is_struct(e, Alt::r);
    case Arg::kNum:
      return is_struct(e, Alt::i) || is_struct(e, Alt::r);
    case Arg::kAny:
      break;
  }
  return true;
}

}  // namespace

std::optional<std::vector<Live>> match(Live args, std::initializer_list<Arg> pattern) {
  std::vector<Live> out;
  Live cellv = deref(args);
  for (const Arg& a : pattern) {
    if (is_unbound(cellv)) open_cell(cellv, Alt::cons);
    if (!is_struct(cellv, Alt::cons)) return std::nullopt;
    Live e = deref(slot(cellv, 0));
    if (!match_element(e, a)) return std::nullopt;
    // Dereferenced again because match_element may just have bound the element to its new
    // structure.
    out.push_back(deref(e));
    cellv = deref(slot(cellv, 1));
  }
  if (is_unbound(cellv)) bind(cellv, c_nil());
  if (!is_nil(cellv)) return std::nullopt;
  return out;
}

std::optional<std::vector<Live>> elements(Live args) {
  std::vector<Live> out;
  Live cellv = deref(args);
  while (is_struct(cellv, Alt::cons)) {
    // The limit is 1,048,576 elements; a list whose tail leads back into itself would otherwise
    // grow the vector until memory ran out.
    if (out.size() >= kMaxElements) throw RunError(err::kTermDepth, "argument list");
    out.push_back(deref(slot(cellv, 0)));
    cellv = deref(slot(cellv, 1));
  }
  if (is_unbound(cellv)) bind(cellv, c_nil());
  if (!is_nil(cellv)) return std::nullopt;
  return out;
}

const std::string& str_value(Live e) { return refstr_str(deref(slot(deref(e), 0))); }

std::int32_t int_value(Live e) { return refint_int(deref(slot(deref(e), 0))); }

std::optional<double> num_value(Live e) {
  e = deref(e);
  if (is_struct(e, Alt::i)) return static_cast<double>(refint_int(deref(slot(e, 0))));
  if (is_struct(e, Alt::r)) return refre_re(deref(slot(e, 0)));
  return std::nullopt;
}

// An element that is itself unbound gives false; only a known alternative with an unbound slot,
// such as i(_), counts.
bool value_free(Live e) {
  e = deref(e);
  if (!is_struct(e, Alt::s) && !is_struct(e, Alt::i) && !is_struct(e, Alt::r)) return false;
  return is_unbound(slot(e, 0));
}

Live str_result(std::string_view text) { return make(Alt::s, {c_str(own_string(text))}); }
Live int_result(std::int32_t i) { return make(Alt::i, {c_int(i)}); }
Live real_result(double r) { return make(Alt::r, {c_real(r)}); }
Live empty_result() { return str_result(""); }

// Unification also succeeds when the slot already holds the same number: i(5) accepts 5 and
// refuses 6.
bool bind_int(Live e, std::int32_t value) { return unify_int(slot(deref(e), 0), value); }

}  // namespace lumden::functions
