#include "inference/env.h"

#include "runtime/factdb.h"
#include "terms/shared_state.h"

namespace lumden::inference {

Live binding(std::string_view name, Live value) { return make(Alt::be, {c_str(own_string(name)), c_ref(value)}); }

namespace {

// The head and tail of the list cell at the position, opening an unbound
// position (the open end) to a list cell with fresh head and tail. False at
// the empty list or anything that is no list.
bool list_cell(Live pos, Live* head, Live* tail) {
  pos = deref(pos);
  if (!open_to(pos, Alt::cons)) return false;
  pos = deref(pos);
  *head = slot(pos, 0);
  *tail = slot(pos, 1);
  return true;
}

// The environment's walk, shared by the three searching modes: the test is
// tried on each head in turn; what a failed test bound is undone.
template <class Test>
bool walk(Live env, Test test) {
  ListWalk w;
  Live pos = env;
  for (;;) {
    w.step();
    Mark m = mark();
    Live head, tail;
    if (!list_cell(pos, &head, &tail)) {
      undo(m);
      return false;
    }
    if (test(head)) return true;
    undo(m);
    pos = tail;
  }
}

// The by-name and by-term walk: the first e binding (an unbound head opened
// to one) whose slot `tested` passes the test; the other slot is the result.
template <class Test>
std::optional<Live> search(Live env, int tested, Test test) {
  std::optional<Live> result;
  bool found = walk(env, [&](Live head) {
    if (!open_to(head, Alt::be)) return false;
    head = deref(head);
    if (!test(slot(head, tested))) return false;
    result = slot(head, 1 - tested);
    return true;
  });
  if (!found) return std::nullopt;
  return result;
}

}  // namespace

bool emember_add(Live b, Live env) {
  return walk(env, [&](Live head) { return unify(head, b); });
}

std::optional<Live> emember_by_name(const std::string& name, Live env) {
  // The usual case first, without marks: a bound binding with a bound name.
  ListWalk w;
  Live pos = deref(env);
  for (;;) {
    w.step();
    const Cell pc = cell(pos);
    if (pc.tag != Tag::st || pc.alt != Alt::cons) break;
    Live head = deref(Live{pc.x});
    const Cell hc = cell(head);
    if (hc.tag != Tag::st) break;
    if (hc.alt == Alt::be) {
      const Cell nc = cell(deref(Live{hc.x}));
      if (nc.tag != Tag::str) break;
      if (same_text(nc.s, &name)) return Live{hc.x + 1};
    }
    pos = deref(Live{pc.x + 1});
  }
  if (cell(pos).tag == Tag::unbound) {
    // The open end, reached by the bindings above: e(name, fresh) is
    // appended, cell for cell as the search below would append it.
    open_cell(pos, Alt::cons);
    const Live head = slot(pos, 0);
    open_cell(head, Alt::be);
    const Live name_cell = slot(head, 0);
    bind(name_cell, c_str(&name));
    return slot(head, 1);
  }
  return search(pos, 0, [&](Live name_cell) { return unify_str(name_cell, name); });
}

std::optional<Live> emember_by_term(Live term, Live env) {
  return search(env, 1, [&](Live value) { return unify(value, term); });
}

Live emember_start(std::string_view name, Live* value) {
  Live b = make(Alt::be, {c_str(own_string(name)), Cell()});
  *value = slot(b, 1);
  return make(Alt::cons, {c_ref(b), Cell()});
}

Live emember_start(Live b) { return make(Alt::cons, {c_ref(b), Cell()}); }

std::optional<Live> emember_first(Live env) {
  Mark m = mark();
  Live head, tail;
  if (!list_cell(env, &head, &tail)) {
    undo(m);
    return std::nullopt;
  }
  return head;
}

bool emember2(Live env, Yield<Live> yield) {
  ListWalk w;
  Live pos = env;
  for (;;) {
    w.step();
    Mark m = mark();
    Live head, tail;
    if (!list_cell(pos, &head, &tail)) {
      undo(m);
      return false;
    }
    Live t = deref(tail);
    Cell tc = cell(t);
    if (tc.tag == Tag::nil || tc.tag == Tag::unbound) {
      if (tc.tag == Tag::unbound) bind(t, c_nil());
      return yield(head);
    }
    if (yield(head)) return true;
    pos = tail;
  }
}

namespace {

bool eeq_rec(Live a, Live b);

bool eeqterml_rec(Live a, Live b) {
  ListWalk w;
  for (;;) {
    w.step();
    a = deref(a);
    b = deref(b);
    Cell ca = cell(a), cb = cell(b);
    bool end_a = ca.tag == Tag::nil || ca.tag == Tag::unbound;
    bool end_b = cb.tag == Tag::nil || cb.tag == Tag::unbound;
    if (end_a && end_b) {
      if (ca.tag == Tag::unbound) bind(a, c_nil());
      if (cb.tag == Tag::unbound && b != a) bind(b, c_nil());
      return true;
    }
    // An unbound end meeting a list cell is opened and then equals nothing.
    if (!open_to(a, Alt::cons) || !open_to(b, Alt::cons)) return false;
    a = deref(a);
    b = deref(b);
    if (!eeq_rec(slot(a, 0), slot(b, 0))) return false;
    a = slot(a, 1);
    b = slot(b, 1);
  }
}

bool eeq_rec(Live a, Live b) {
  Deeper d;
  a = deref(a);
  b = deref(b);
  Cell ca = cell(a), cb = cell(b);
  bool ua = ca.tag == Tag::unbound, ub = cb.tag == Tag::unbound;
  if (ua && ub) return a == b;
  if (ua || ub) return false;
  if (ca.tag == Tag::st && cb.tag == Tag::st && ca.alt == cb.alt) {
    Mark m = mark();
    switch (ca.alt) {
      case Alt::c:
        if (unify(slot(a, 0), slot(b, 0))) return eeqterml_rec(slot(a, 1), slot(b, 1));
        undo(m);
        break;
      case Alt::ml:
        if (unify(slot(a, 0), slot(b, 0))) return eeq_rec(slot(a, 1), slot(b, 1));
        undo(m);
        break;
      case Alt::ll:
        if (unify(slot(a, 0), slot(b, 0)))
          return eeq_rec(slot(a, 1), slot(b, 1)) && eeq_rec(slot(a, 2), slot(b, 2));
        undo(m);
        break;
      default: break;
    }
  }
  return unify(a, b);
}

}  // namespace

bool eeq(Live a, Live b) {
  Mark m = mark();
  if (eeq_rec(a, b)) return true;
  undo(m);
  return false;
}

bool eeqterml(Live a, Live b) {
  Mark m = mark();
  if (eeqterml_rec(a, b)) return true;
  undo(m);
  return false;
}

// ---- the variable generator ---------------------------------------------------

namespace {

// The number of the newest fresh name (0: none yet), reset at every goal
// of a proof, so a plain counter rather than a fact.
int& var_counter() {
  static int* n = [] {
    on_reset_state([] { var_counter() = 0; });
    return new int(0);
  }();
  return *n;
}

}  // namespace

void reset_vargenerator() { var_counter() = 0; }

int current_var() { return var_counter(); }

void advance_vargenerator(int names) { var_counter() += names; }

std::optional<std::string> lookup_termid(Live term, Live env) {
  ListWalk w;
  Live pos = env;
  for (;;) {
    w.step();
    pos = deref(pos);
    const Cell pc = cell(pos);
    if (pc.tag != Tag::st || pc.alt != Alt::cons) return std::nullopt;
    Live head = Live{pc.x};
    Mark m = mark();
    if (open_to(head, Alt::be)) {
      head = deref(head);
      const std::string& name = refstr_str(slot(head, 0));
      if (eeq(term, slot(head, 1))) return name;
    }
    undo(m);
    pos = Live{pc.x + 1};
  }
}

bool vid_exist(Live env, std::string_view name) {
  ListWalk w;
  Mark m = mark();
  Live pos = env;
  bool found = false;
  for (;;) {
    w.step();
    pos = deref(pos);
    const Cell pc = cell(pos);
    if (pc.tag != Tag::st || pc.alt != Alt::cons) break;
    Live head = Live{pc.x};
    if (open_to(head, Alt::be)) {
      Live n = deref(slot(deref(head), 0));
      const Cell nc = cell(n);
      if (nc.tag == Tag::unbound || (nc.tag == Tag::str && *nc.s == name)) {
        found = true;
        break;
      }
    }
    pos = Live{pc.x + 1};
  }
  undo(m);
  return found;
}

std::pair<int, std::string> get_next_unused(Live env, int start) {
  if (is_unbound(env)) return {start, "@" + std::to_string(start)};
  for (int k = start;; ++k) {
    std::string name = "@" + std::to_string(k);
    if (!vid_exist(env, name)) return {k, name};
  }
}

std::optional<std::string> createvar(Live term, Live env) {
  if (auto name = lookup_termid(term, env)) return name;
  int n = current_var();
  auto [m, name] = get_next_unused(env, n + 1);
  Mark before = mark();
  if (!emember_add(binding(name, term), env)) {
    undo(before);
    return std::nullopt;
  }
  var_counter() = m;
  return name;
}

}  // namespace lumden::inference
