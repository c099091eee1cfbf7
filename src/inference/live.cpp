#include "inference/live.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "inference/prove.h"
#include "terms/shared_state.h"

namespace lumden::inference {

namespace {

constexpr std::uint8_t kArity[kAlts] = {
    1, 2, 2, 0, 0, 2, 3, 1, 1, 1, 1, 1, 4, 1, 1, 1, 2, 2, 2, 2, 1,  // term
    1, 1, 1, 1, 1, 1, 0, 0, 0,                                      // refpart
    2, 2, 2,                                                        // cons, e, fe
};

constexpr std::string_view kNames[kAlts] = {
    "v",  "f",  "c",   "n",   "n1",  "ml",  "ll",  "a",  "i", "r",       "s",  "ch", "w",  "e",   "le", "p",
    "fun", "pred", "comm", "no", "sck", "v", "n", "adj", "art", "pro", "adv", "pre", "c", "unknown", ".", "e", "fe",
};

}  // namespace

int arity(Alt a) { return kArity[static_cast<int>(a)]; }
std::string_view alt_name(Alt a) { return kNames[static_cast<int>(a)]; }

Store::Store() {
  // Address space only: the pages become resident as cells are made. The
  // trail holds a cell's index at most once while it is bound and at most
  // once more while it is marked ground, so it never outgrows twice the cells.
  cells.reserve(kMaxLiveCells);
  trail.reserve(2 * std::size_t{kMaxLiveCells});
}

Store the_store;

namespace {
// A fresh program holds no live terms.
const bool registered = (on_reset_state(clear_store), true);
}  // namespace

namespace {

// Cells given up at once past the kept ones, past this many, go back to the system.
constexpr std::size_t kGiveBackCells = std::size_t{1} << 18;

// The whole pages of a reserved array past its used part and past its first
// `kept` elements go back to the system (they read as zeros if used again):
// the memory a large proof made resident is not kept once it has been
// undone, but for the first part, which the next proofs use again.
template <class T>
void give_back_unused(const std::vector<T>& v, std::size_t kept) {
#ifdef __linux__
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto used_end = reinterpret_cast<std::uintptr_t>(v.data() + std::max(v.size(), kept));
  const auto from = (used_end + page - 1) / page * page;
  const auto to = reinterpret_cast<std::uintptr_t>(v.data() + v.capacity()) / page * page;
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
  (void)v;
  (void)kept;
#endif
}

void give_back_unused(Store& s) {
  give_back_unused(s.cells, kKeptLiveCells);
  give_back_unused(s.trail, kKeptLiveCells);
}

// Whether undoing the cells to `cells` gives up enough of them past the
// kept ones to give their pages back.
bool gives_up_many(const Store& s, std::size_t cells) {
  return s.cells.size() >= std::max<std::size_t>(cells, kKeptLiveCells) + kGiveBackCells;
}

}  // namespace

void undo_to(Mark m) {
  Store& s = store();
  assert(m.cells <= s.cells.size() && m.trail <= s.trail.size() && m.anchors <= s.anchors.size());
  while (s.trail.size() > m.trail) {
    const std::uint32_t e = s.trail.back();
    s.trail.pop_back();
    assert((e & ~kGroundEntry) < s.cells.size());  // the trail holds cells of the store
    if (e & kGroundEntry) {
      const std::uint32_t c = e & ~kGroundEntry;
      if (c < m.cells) s.cells[c].ground = 0;
    } else if (e < m.cells) {
      s.cells[e] = Cell();
    }
  }
  const bool many = gives_up_many(s, m.cells);
  s.cells.resize(m.cells);
  s.anchors.resize(m.anchors);
  if (many) give_back_unused(s);
}

void clear_store() {
  Store& s = store();
  const bool large = gives_up_many(s, 0);
  s.cells.clear();
  s.trail.clear();
  s.anchors.clear();
  s.depth = 0;
  if (large) give_back_unused(s);
}

void throw_store_full() { throw RunError(err_code::kProofTooLarge, "live cells"); }

void anchor(const Term& t) { store().anchors.push_back(t); }

const std::string* own_string(std::string_view text) {
  Store& s = store();
  s.anchors.push_back(Term::str(text));
  return &s.anchors.back().as_str();
}

void Deeper::throw_too_deep() { throw RunError(err::kTermDepth, "live term"); }

void throw_break() { throw RunError(err::kBreak); }

const FactDb::KindRef& break_facts() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref(fact::break_flag);
  return facts;
}

Live make_open(Alt a) {
  room_for(1 + arity(a));
  Store& s = store();
  std::uint32_t at = static_cast<std::uint32_t>(s.cells.size());
  s.cells.push_back(c_struct(a, at + 1));
  s.cells.resize(s.cells.size() + arity(a));
  return Live{at};
}

Live live_int(std::int32_t i) { return new_cell(c_int(i)); }
Live live_real(double r) { return new_cell(c_real(r)); }
Live live_str(std::string_view text) { return new_cell(c_str(own_string(text))); }

Live live_list(const std::vector<Live>& items, bool open) {
  Live tail = open ? fresh() : live_nil();
  for (auto it = items.rbegin(); it != items.rend(); ++it) tail = make(Alt::cons, {c_ref(*it), c_ref(tail)});
  return tail;
}

bool is_struct(Live v, Alt a) {
  const Cell& c = cell(deref(v));
  return c.tag == Tag::st && c.alt == a;
}

const std::string& str_of(const Cell& c) { return *c.s; }

void bind_to(Live unbound, Live v) {
  v = deref(v);
  if (v == unbound) return;
  Cell c = cell(v);
  bind(unbound, c.tag == Tag::unbound ? c_ref(v) : c);
}

bool open_cell(Live v, Alt a) {
  room_for(arity(a));
  Store& s = store();
  std::uint32_t at = static_cast<std::uint32_t>(s.cells.size());
  s.cells.resize(s.cells.size() + arity(a));
  bind(v, c_struct(a, at));
  return true;
}

namespace {

bool same_string(const std::string* a, const std::string* b) { return same_text(a, b); }

// Two bound values of the same tag: simple values equal, structures of one
// alternative with their slots matched pairwise by `slots`.
template <class Slots>
bool same_bound(const Cell& ca, const Cell& cb, Slots slots) {
  switch (ca.tag) {
    case Tag::integer: return ca.i == cb.i;
    case Tag::real: return ca.r == cb.r;
    case Tag::str: return same_string(ca.s, cb.s);
    case Tag::chr: return ca.c == cb.c;
    case Tag::nil: return true;
    case Tag::st: {
      if (ca.alt != cb.alt) return false;
      if (ca.x == cb.x) return true;
      Deeper d;
      const int n = arity(ca.alt);
      for (int k = 0; k < n; ++k)
        if (!slots(Live{ca.x + k}, Live{cb.x + k})) return false;
      return true;
    }
    default: return false;  // two different unbound cells
  }
}

bool unify_rec(Live a, Live b) {
  a = deref(a);
  b = deref(b);
  if (a == b) return true;
  Cell ca = cell(a), cb = cell(b);
  if (ca.tag == Tag::unbound) {
    bind(a, cb.tag == Tag::unbound ? c_ref(b) : cb);
    return true;
  }
  if (cb.tag == Tag::unbound) {
    bind(b, ca);
    return true;
  }
  return ca.tag == cb.tag && same_bound(ca, cb, unify_rec);
}

bool same_rec(Live a, Live b) {
  a = deref(a);
  b = deref(b);
  if (a == b) return true;
  Cell ca = cell(a), cb = cell(b);
  return ca.tag == cb.tag && same_bound(ca, cb, same_rec);
}

}  // namespace

bool unify(Live a, Live b) {
  Mark m = mark();
  if (unify_rec(a, b)) return true;
  undo(m);
  return false;
}

bool same(Live a, Live b) { return same_rec(a, b); }

bool variant(Live a, Live b) {
  // The unbound cells of `a` paired with those of `b` as the walk meets them.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  auto walk = [&](auto& self, Live x, Live y) -> bool {
    x = deref(x);
    y = deref(y);
    const Cell cx = cell(x), cy = cell(y);
    if (cx.tag == Tag::unbound || cy.tag == Tag::unbound) {
      if (cx.tag != cy.tag) return false;
      for (const auto& [px, py] : pairs)
        if (px == x.id || py == y.id) return px == x.id && py == y.id;
      pairs.emplace_back(x.id, y.id);
      return true;
    }
    return cx.tag == cy.tag && same_bound(cx, cy, [&](Live p, Live q) { return self(self, p, q); });
  };
  return walk(walk, a, b);
}

namespace {
[[noreturn]] void free_value(const char* what) { throw RunError(err::kFreeValue, what); }
}  // namespace

std::int32_t refint_int(Live v) {
  const Cell& c = cell(deref(v));
  if (c.tag != Tag::integer) free_value("integer");
  return c.i;
}

double refre_re(Live v) {
  const Cell& c = cell(deref(v));
  if (c.tag != Tag::real) free_value("real");
  return c.r;
}

const std::string& refstr_str(Live v) {
  const Cell& c = cell(deref(v));
  if (c.tag != Tag::str) free_value("string");
  return *c.s;
}

const std::string& vid_str(Live v) { return refstr_str(v); }

namespace {

void text_rec(Live v, std::string& out, int depth) {
  v = deref(v);
  const Cell c = cell(v);
  if (depth > 200) {
    out += "...";
    return;
  }
  char buf[64];
  switch (c.tag) {
    case Tag::unbound: out += "_" + std::to_string(v.id); return;
    case Tag::integer: out += std::to_string(c.i); return;
    case Tag::real: std::snprintf(buf, sizeof buf, "%.17g", c.r); out += buf; return;
    case Tag::str: out += "\"" + *c.s + "\""; return;
    case Tag::chr: out += "'" + std::string(1, static_cast<char>(c.c)) + "'"; return;
    case Tag::nil: out += "[]"; return;
    case Tag::ref: return;
    case Tag::st: break;
  }
  if (c.alt == Alt::cons) {
    out += "[";
    Live at = v;
    bool first = true;
    for (int k = 0; k < 1000; ++k) {
      Cell lc = cell(at);
      if (!first) out += ", ";
      first = false;
      text_rec(Live{lc.x}, out, depth + 1);
      at = deref(Live{lc.x + 1});
      Cell tc = cell(at);
      if (tc.tag == Tag::nil) break;
      if (!(tc.tag == Tag::st && tc.alt == Alt::cons)) {
        out += " | ";
        text_rec(at, out, depth + 1);
        break;
      }
    }
    out += "]";
    return;
  }
  out += alt_name(c.alt);
  int n = arity(c.alt);
  if (n == 0) return;
  out += "(";
  for (int k = 0; k < n; ++k) {
    if (k) out += ", ";
    text_rec(Live{c.x + static_cast<std::uint32_t>(k)}, out, depth + 1);
  }
  out += ")";
}

}  // namespace

std::string live_text(Live v) {
  std::string out;
  text_rec(v, out, 0);
  return out;
}

}  // namespace lumden::inference
