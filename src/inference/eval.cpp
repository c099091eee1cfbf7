#include "inference/eval.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <vector>

#include "inference/builtin_calls.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/prove.h"
#include "inference/unify.h"
#include "runtime/installed.h"
#include "runtime/strings.h"
#include "runtime/wildcard.h"
#include "terms/work_mode.h"

namespace lumden::inference {

namespace {

Installed<BuiltinCalls> installed_calls("built-in functions and command goals of the proof");

}  // namespace

BuiltinCalls& builtin_calls() { return installed_calls.get(); }
void set_builtin_calls(BuiltinCalls* calls) { installed_calls.set(calls); }

namespace {

// The names of the patterns, alive as long as the program.
const std::string kD = "d", kPlus = "+", kMinus = "-", kTimes = "*", kDiv = "/", kAbs = "abs";

// The elements of a proper live list; nullopt for an open or broken one.
std::optional<std::vector<Live>> list_items(Live list) {
  std::vector<Live> out;
  ListWalk w;
  for (;;) {
    w.step();
    list = deref(list);
    const Cell c = cell(list);
    if (c.tag == Tag::nil) return out;
    if (c.tag != Tag::st || c.alt != Alt::cons) return std::nullopt;
    out.push_back(Live{c.x});
    list = Live{c.x + 1};
  }
}

// A compound whose name is bound to another name than `name`: no pattern
// c(name, ...) unifies with it, so none need be made to find that out.
bool named_otherwise(Live term, const std::string& name) {
  const Cell c = cell(deref(term));
  if (c.tag != Tag::st || c.alt != Alt::c) return false;
  const Cell n = cell(deref(Live{c.x}));
  return n.tag == Tag::str && !same_text(n.s, &name);
}

// c(name, [n operands]) matched as a pattern (an unbound name or list takes
// the pattern's shape); the operands, or nothing.
std::optional<std::vector<Live>> operator_args(Live term, const std::string& name, int n) {
  if (named_otherwise(term, name)) return std::nullopt;
  Mark m = mark();
  std::vector<Live> ops;
  for (int k = 0; k < n; ++k) ops.push_back(fresh());
  Live pattern = make(Alt::c, {c_str(&name), c_ref(live_list(ops))});
  if (unify(term, pattern)) return ops;
  undo(m);
  return std::nullopt;
}

// The determiner of one element c("d", [ml(Flag, ll(Sep, inner(X), n))]),
// matched as a pattern; the cell X, or nothing. flag0 asks for the or-flag 0.
std::optional<Live> determiner_element(Live term, bool flag0, Alt inner) {
  if (named_otherwise(term, kD)) return std::nullopt;
  Mark m = mark();
  Live x = make_open(inner);
  Live ll = make(Alt::ll, {Cell(), c_ref(x), c_struct(Alt::n, 0)});
  Live ml = make(Alt::ml, {flag0 ? c_int(0) : Cell(), c_ref(ll)});
  Live pattern = make(Alt::c, {c_str(&kD), c_ref(live_list({ml}))});
  if (unify(term, pattern)) return slot(deref(x), 0);
  undo(m);
  return std::nullopt;
}

// A computed real, or the run error of the fault the status flags show.
[[noreturn, gnu::noinline]] void throw_fault(int flags) {
  if (flags & FE_INVALID) throw RunError(err_code::kInvalidOperation);
  if (flags & FE_DIVBYZERO) throw RunError(err_code::kDivideByZero);
  if (flags & FE_OVERFLOW) throw RunError(err_code::kOverflow);
  throw RunError(err_code::kUnderflow);
}
double checked(double r) {
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
  if (flags != 0) [[unlikely]]
    throw_fault(flags);  // out of line: the test stays short
  return r;
}

// The arithmetic itself, through volatiles so that the compiler neither
// folds it nor moves it past the test of the flags.
double arith(char op, double a, double b) {
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile double x = a, y = b, r = 0;
  switch (op) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    case '*': r = x * y; break;
    case '/': r = x / y; break;
    default: r = std::fabs(x); break;
  }
  return checked(r);
}

std::optional<Live> eval_rec(Live term);

// The one or two operands of an operator.
struct Operands {
  Live at[2];
  int n = 0;
};

// The operands evaluated left to right, then their values tested bound.
std::optional<std::array<double, 2>> operands(const Operands& ops) {
  Live cells[2];
  for (int k = 0; k < ops.n; ++k) {
    auto v = eval_rec(ops.at[k]);
    if (!v) return std::nullopt;
    cells[k] = *v;
  }
  std::array<double, 2> values{};
  for (int k = 0; k < ops.n; ++k) values[k] = refre_re(cells[k]);
  return values;
}

// A compound with a bound name and a closed list of arguments is read as
// it stands: a pattern c(name, [n operands]) unifies with it exactly when
// the names are the same and it has n arguments, binding the operands to
// them, so no pattern need be made. `n` counts to three (three: more than
// two, which no operator has).
struct ReadCompound {
  const std::string* name = nullptr;
  Live args[2];
  int n = 0;
};
bool read_compound(Live term, ReadCompound* out) {
  const Cell c = cell(deref(term));
  if (c.tag != Tag::st || c.alt != Alt::c) return false;
  const Cell nc = cell(deref(Live{c.x}));
  if (nc.tag != Tag::str) return false;
  out->name = nc.s;
  Live l = Live{c.x + 1};
  for (out->n = 0;; ++out->n) {
    l = deref(l);
    const Cell lc = cell(l);
    if (lc.tag == Tag::nil) return true;
    if (lc.tag != Tag::st || lc.alt != Alt::cons) return false;
    if (out->n == 2) {  // three or more: no operator's pattern
      out->n = 3;
      return true;
    }
    out->args[out->n] = Live{lc.x};
    l = Live{lc.x + 1};
  }
}

// The operands of c(name, [n operands]): read directly where the term
// allows (see read_compound), else matched as the pattern.
std::optional<Operands> operator_operands(Live term, const ReadCompound* read, const std::string& name, int n) {
  Operands ops;
  ops.n = n;
  if (read) {
    if (read->n != n || !same_text(read->name, &name)) return std::nullopt;
    for (int k = 0; k < n; ++k) ops.at[k] = read->args[k];
    return ops;
  }
  auto args = operator_args(term, name, n);
  if (!args) return std::nullopt;
  for (int k = 0; k < n; ++k) ops.at[k] = (*args)[k];
  return ops;
}

std::optional<Live> eval_case(Live term) {
  term = deref(term);
  const Cell c = cell(term);
  // An unbound term has no value.
  if (c.tag == Tag::unbound) return std::nullopt;
  if (c.tag != Tag::st) return std::nullopt;
  // An integer as a real; a real, its cell as it is.
  if (c.alt == Alt::i) return live_real(static_cast<double>(refint_int(Live{c.x})));
  if (c.alt == Alt::r) return Live{c.x};
  if (c.alt == Alt::c) {
    // A determiner holding one number.
    if (auto n = determiner_element(term, false, Alt::i)) return live_real(static_cast<double>(refint_int(*n)));
    if (auto r = determiner_element(term, true, Alt::r)) return *r;
    // The four operators and the unary minus.
    struct Op {
      const std::string* name;
      int n;
      char op;
    };
    static const Op ops[] = {{&kPlus, 2, '+'}, {&kMinus, 2, '-'}, {&kTimes, 2, '*'}, {&kDiv, 2, '/'}, {&kMinus, 1, '-'}};
    ReadCompound read;
    const ReadCompound* as_read = read_compound(term, &read) ? &read : nullptr;
    for (const Op& op : ops) {
      if (auto args = operator_operands(term, as_read, *op.name, op.n)) {
        auto v = operands(*args);
        if (!v) return std::nullopt;
        double r = op.n == 2 ? arith(op.op, (*v)[0], (*v)[1]) : arith('-', 0.0, (*v)[0]);
        return live_real(r);
      }
    }
  }
  // A built-in function: its value evaluated in turn.
  if (c.alt == Alt::fun) {
    const std::string& name = refstr_str(Live{c.x});
    auto value = builtin_calls().func(name, Live{c.x + 1});
    if (!value) return std::nullopt;
    return eval_rec(*value);
  }
  // A formula.
  if (c.alt == Alt::e) return eval_rec(Live{c.x});
  // The absolute value.
  if (c.alt == Alt::c) {
    ReadCompound read;
    const ReadCompound* as_read = read_compound(term, &read) ? &read : nullptr;
    if (auto args = operator_operands(term, as_read, kAbs, 1)) {
      auto v = operands(*args);
      if (!v) return std::nullopt;
      return live_real(arith('a', (*v)[0], 0.0));
    }
  }
  return std::nullopt;
}

std::optional<Live> eval_rec(Live term) {
  Deeper d;
  return eval_case(term);
}

}  // namespace

std::optional<Live> eval(Live term) {
  Mark m = mark();
  auto r = eval_rec(term);
  if (!r) undo(m);
  return r;
}

std::optional<double> eval_real(Live term) {
  auto r = eval(term);
  if (!r) return std::nullopt;
  return refre_re(*r);
}

std::optional<std::string> eval_str(Live term) {
  Mark m = mark();
  // s(S): an unbound term takes the pattern and is then a free value.
  if (open_to(term, Alt::s)) return refstr_str(slot(deref(term), 0));
  undo(m);
  // Else a determiner holding one string, with the or-flag 0.
  if (auto s = determiner_element(term, true, Alt::s)) return refstr_str(*s);
  return std::nullopt;
}

// ---- logical expressions ------------------------------------------------------------

namespace {

bool decide(Live e);

std::optional<Live> call_func(Live fun) {
  fun = deref(fun);
  return builtin_calls().func(refstr_str(slot(fun, 0)), slot(fun, 1));
}

// "property" membership: Left s(A) against the members of a record field's
// list value.
bool property_member(Live left, Live right) {
  right = deref(right);
  if (refstr_str(slot(right, 0)) != "property") return false;
  auto args = list_items(slot(right, 1));
  if (!args || args->size() != 2) return false;
  Live field = deref((*args)[0]), kind = deref((*args)[1]);
  if (!is_struct(field, Alt::s) || !is_struct(kind, Alt::s) || is_unbound(slot(field, 0)) ||
      is_unbound(slot(kind, 0)) || refstr_str(slot(kind, 0)) != "list")
    return false;
  left = deref(left);
  if (!is_struct(left, Alt::s) || is_unbound(slot(left, 0))) return false;
  const std::string pattern = refstr_str(slot(left, 0));
  auto value = builtin_calls().func("property", slot(right, 1));
  if (!value || !is_struct(*value, Alt::s)) return false;
  // The members at the list separator of the work mode, tested by the
  // record search's pattern rule.
  const std::vector<std::string> members =
      strings::str_strlist(refstr_str(slot(deref(*value), 0)), {}, get_listsep());
  return member_lo(pattern, members);
}

bool equality(Live left, Live right) {
  Mark m = mark();
  left = deref(left);
  right = deref(right);
  const bool left_free = is_unbound(left);
  const bool right_free = is_unbound(right);
  if (left_free) {
    // A free left side takes a string, a function's value or a number (always a real).
    if (is_struct(right, Alt::s)) {
      bind_to(left, right);
      return true;
    }
    if (is_struct(right, Alt::fun)) {
      auto value = call_func(right);
      if (value && unify(left, *value)) return true;
      undo(m);
      return false;
    }
    if (auto v = eval(right)) {
      bind_to(left, make(Alt::r, {c_ref(*v)}));
      return true;
    }
    undo(m);
    return false;
  }
  if (right_free) return false;
  // Equal strings.
  if (auto ls = eval_str(left)) {
    if (auto rs = eval_str(right); rs && *ls == *rs) return true;
  }
  undo(m);
  // Membership of a record field's list value.
  if (is_struct(right, Alt::fun)) {
    if (property_member(left, right)) return true;
    undo(m);
    // A function's value.
    if (auto value = call_func(right))
      if (unify(left, *value)) return true;
    undo(m);
  }
  // Equal numbers.
  if (auto lv = eval(left)) {
    if (auto rv = eval(right)) return refre_re(*lv) == refre_re(*rv);
  }
  undo(m);
  // Last, the full unification of the right side, made stored, with the left.
  Live env = new_env();
  auto stored = unify_term1(right, env);
  if (stored && unify_term1(left, *stored, env)) return true;
  undo(m);
  return false;
}

bool compare(const std::string& op, Live left, Live right) {
  Mark m = mark();
  auto lv = eval(left);
  if (!lv) return false;
  auto rv = eval(right);
  if (!rv) {
    undo(m);
    return false;
  }
  double a = refre_re(*lv), b = refre_re(*rv);
  const bool strict = op.size() == 1;
  bool holds = op[0] == '>' ? (strict ? a > b : a >= b) : (strict ? a < b : a <= b);
  if (!holds) undo(m);
  return holds;
}

bool decide_case(Live e) {
  e = deref(e);
  if (!is_struct(e, Alt::c)) return false;
  const Cell nc = cell(deref(slot(e, 0)));
  if (nc.tag != Tag::str) return false;
  const std::string& name = *nc.s;
  Live args_list = slot(e, 1);
  // The first two arguments and how many there are (an open or broken
  // list has none to count).
  Live args[2];
  std::size_t n = 0;
  {
    ListWalk w;
    for (Live l = args_list;; ++n) {
      w.step();
      l = deref(l);
      const Cell lc = cell(l);
      if (lc.tag == Tag::nil) break;
      if (lc.tag != Tag::st || lc.alt != Alt::cons) {
        n = std::size_t(-1);
        break;
      }
      if (n < 2) args[n] = Live{lc.x};
      l = Live{lc.x + 1};
    }
  }
  const std::size_t len = name.size();
  if (len == 1 && name[0] == '=') return n == 2 && equality(args[0], args[1]);
  if ((name[0] == '>' || name[0] == '<') && (len == 1 || (len == 2 && name[1] == '=')))
    return n == 2 && compare(name, args[0], args[1]);
  Mark m = mark();
  if (name == "n") {
    if (n != 1) return false;
    bool holds = decide(args[0]);
    undo(m);
    return !holds;
  }
  if (name == "a") {
    if (n != 2) return false;
    if (decide(args[0]) && decide(args[1])) return true;
    undo(m);
    return false;
  }
  if (name == "o") {
    if (n != 2) return false;
    bool holds = decide(args[0]) || (undo(m), decide(args[1]));
    undo(m);
    return holds;
  }
  if (name == "s" || name == "fun") {
    if (prove_goal(name, args_list)) return true;
    undo(m);
    return false;
  }
  return false;
}

bool decide(Live e) {
  Deeper d;
  return decide_case(e);
}

}  // namespace

bool eval_log(Live expression) {
  Mark m = mark();
  if (decide(expression)) return true;
  undo(m);
  return false;
}

// ---- conditions of compiled clauses -------------------------------------------

namespace {

using detail::PlainNode;
using Step = NumericTest::Step;

// The steps of a formula's nodes appended in the order eval_rec takes them
// (the operands left to right, then the operator); false for a node that
// is not a number, a variable or an operator of numbers.
bool numeric_steps(const PlainNode* n, NumericTest& test, std::uint32_t depth) {
  if (test.steps.size() >= kMaxNumericSteps || depth > kMaxNumericSteps) return false;
  test.nesting = std::max(test.nesting, depth);
  Step step;
  switch (n->op) {
    case PlainNode::Op::simple:
      if (n->own == Alt::i && n->value.tag == Tag::integer) {
        step.number = static_cast<double>(n->value.i);
      } else if (n->own == Alt::r && n->value.tag == Tag::real) {
        step.number = n->value.r;
      } else {
        return false;
      }
      test.steps.push_back(step);
      return true;
    case PlainNode::Op::variable:
      step.kind = NumericTest::Kind::var;
      step.var = n->var;
      step.name = n->name;
      test.steps.push_back(step);
      return true;
    case PlainNode::Op::compound: {
      const std::string& name = *n->name;
      using K = NumericTest::Kind;
      if (n->arity == 2 && name.size() == 1) {
        switch (name[0]) {
          case '+': step.kind = K::add; break;
          case '-': step.kind = K::sub; break;
          case '*': step.kind = K::mul; break;
          case '/': step.kind = K::div; break;
          default: return false;
        }
      } else if (n->arity == 1 && name == kMinus) {
        step.kind = K::neg;
      } else if (n->arity == 1 && name == kAbs) {
        step.kind = K::abs;
      } else {
        return false;
      }
      const PlainNode* a = n + 1;
      for (std::uint32_t k = 0; k < n->arity; ++k, a += a->size)
        if (!numeric_steps(a, test, depth + 1)) return false;
      test.steps.push_back(step);
      return true;
    }
    case PlainNode::Op::full: return false;
  }
  return false;
}

// A variable's value as eval takes it: an integer or a real.
bool number_in(Live v, double* out) {
  const Cell c = cell(deref(v));
  if (c.tag != Tag::st) return false;
  if (c.alt == Alt::i) {
    const Cell x = cell(deref(Live{c.x}));
    if (x.tag != Tag::integer) return false;
    *out = static_cast<double>(x.i);
    return true;
  }
  if (c.alt == Alt::r) {
    const Cell x = cell(deref(Live{c.x}));
    if (x.tag != Tag::real) return false;
    *out = x.r;
    return true;
  }
  return false;
}

// The value of the steps [from, to) on a stack of operands.
double run_steps(const NumericTest& test, const NumericOperands& in, std::uint32_t from, std::uint32_t to) {
  using K = NumericTest::Kind;
  auto operand = [&](std::uint32_t k) {
    const Step& s = test.steps[k];
    return s.kind == K::var ? in.values[k] : s.number;
  };
  auto binary = [](K kind) { return kind == K::add ? '+' : kind == K::sub ? '-' : kind == K::mul ? '*' : '/'; };
  if (to - from == 1) return operand(from);  // a number or a variable alone
  if (to - from == 3) {
    // Two numbers or variables and their operator (N - 1): no stack.
    const K first = test.steps[from].kind, second = test.steps[from + 1].kind, op = test.steps[from + 2].kind;
    auto value = [](K kind) { return kind == K::number || kind == K::var; };
    const bool two_sided = op == K::add || op == K::sub || op == K::mul || op == K::div;
    if (value(first) && value(second) && two_sided)
      return arith(binary(op), operand(from), operand(from + 1));
  }
  double stack[kMaxNumericSteps];
  std::uint32_t top = 0;
  for (std::uint32_t k = from; k < to; ++k) {
    const Step& s = test.steps[k];
    switch (s.kind) {
      case K::number: stack[top++] = s.number; break;
      case K::var: stack[top++] = in.values[k]; break;
      case K::neg: stack[top - 1] = arith('-', 0.0, stack[top - 1]); break;
      case K::abs: stack[top - 1] = arith('a', stack[top - 1], 0.0); break;
      default: {
        --top;
        stack[top - 1] = arith(binary(s.kind), stack[top - 1], stack[top]);
        break;
      }
    }
  }
  return stack[0];
}

bool relation_holds(const NumericTest& test, double a, double b) {
  switch (test.relation) {
    case '=': return a == b;
    case '<': return test.or_equal ? a <= b : a < b;
    default: return test.or_equal ? a >= b : a > b;
  }
}
// decide and every eval_rec step take a step of the walk's depth: a walk
// deeper than eval_log takes is left to it.
[[gnu::always_inline]] inline bool too_deep_here(const NumericTest& test) {
  const Store& st = store();
  if (st.depth + 1 + static_cast<int>(test.nesting) > kMaxLiveDepth) return true;
  return st.depth > 0 && st.stack_base - static_cast<const char*>(__builtin_frame_address(0)) > kMaxLiveStack / 2;
}

}  // namespace

std::optional<NumericTest> numeric_test(const PlainNode* argument) {
  if (argument->op != PlainNode::Op::compound || argument->arity != 2) return std::nullopt;
  const std::string& name = *argument->name;
  NumericTest test;
  if (name.size() == 1 && (name[0] == '=' || name[0] == '<' || name[0] == '>')) {
    test.relation = name[0];
  } else if (name.size() == 2 && (name[0] == '<' || name[0] == '>') && name[1] == '=') {
    test.relation = name[0];
    test.or_equal = true;
  } else {
    return std::nullopt;
  }
  const PlainNode* left = argument + 1;
  if (!numeric_steps(left, test, 1)) return std::nullopt;
  test.left_steps = static_cast<std::uint32_t>(test.steps.size());
  if (!numeric_steps(left + left->size, test, 1)) return std::nullopt;
  return test;
}

namespace {
// The operands of the steps from `from` on.
bool operands_from(const NumericTest& test, detail::NumberedVars& vars, NumericOperands* out, std::uint32_t from) {
  if (too_deep_here(test)) return false;
  out->left_free = false;
  const auto n = static_cast<std::uint32_t>(test.steps.size());
  for (std::uint32_t k = from; k < n; ++k) {
    const Step& s = test.steps[k];
    if (s.kind != NumericTest::Kind::var) continue;
    const std::optional<Live> v = vars.of(s.var, *s.name);
    if (!v) return false;
    if (number_in(*v, &out->values[k])) continue;
    // "=" gives a free left side the value of the right one.
    if (k == 0 && test.relation == '=' && !test.or_equal && test.left_steps == 1 && is_unbound(*v)) {
      out->left_free = true;
      out->left = deref(*v);
      continue;
    }
    return false;
  }
  return true;
}
}  // namespace

bool numeric_operands(const NumericTest& test, detail::NumberedVars& vars, NumericOperands* out) {
  return operands_from(test, vars, out, 0);
}

bool numeric_right_operands(const NumericTest& test, detail::NumberedVars& vars, NumericOperands* out) {
  return operands_from(test, vars, out, test.left_steps);
}

double numeric_right_value(const NumericTest& test, const NumericOperands& in) {
  return run_steps(test, in, test.left_steps, static_cast<std::uint32_t>(test.steps.size()));
}

bool one_step_sides(const NumericTest& test) { return test.steps.size() == 2 && test.left_steps == 1; }

std::optional<bool> one_step_holds(const NumericTest& test, const Live* cells) {
  if (too_deep_here(test)) return std::nullopt;
  double side[2];
  for (std::uint32_t k = 0; k < 2; ++k) {
    const Step& s = test.steps[k];
    if (s.kind != NumericTest::Kind::var)
      side[k] = s.number;
    else if (!number_in(cells[k], &side[k]))
      return std::nullopt;
  }
  return relation_holds(test, side[0], side[1]);
}

bool numeric_holds(const NumericTest& test, const NumericOperands& in) {
  if (in.left_free) {
    // The free side takes r(value), the real in the structure's slot as a
    // live r(R) holds it.
    const double value = numeric_right_value(test, in);
    bind(in.left, c_struct(Alt::r, new_cell(c_real(value)).id));
    return true;
  }
  const double a = run_steps(test, in, 0, test.left_steps);
  const double b = numeric_right_value(test, in);
  return relation_holds(test, a, b);
}

}  // namespace lumden::inference
