// Live terms: the engine's working form of a generic term (`sterm`), whose
// slots are bindable cells, so that a proof can complete a term step by step
// and take it apart again when it backs out of a choice.
//
// All cells sit in one store, a growing array; a live value is the index of
// a cell (`Live`). A cell is unbound, bound to another cell (the two are then
// one variable), bound to a simple value (integer, real, string, character)
// or the empty list, or bound to a structure: an alternative and the index of
// its slot cells, which follow one another in the store. Structures are the
// alternatives of the live `term`, the parts of speech (`refpart`), the
// list cell of every live list (`terml`, `refintlist`, `refstrlist`, the
// environment) and the two bindings e/fe.
//
// Every binding is recorded on the one undo trail. undo(mark) resets, newest
// first, every cell bound since the mark and gives back every cell made
// since: a live value made after a mark must not be used once the store has
// been undone to it. Taking a first result undoes nothing.
//
// Strings are not copied into the store: a string cell points at the text of
// a stored term that the store keeps alive (anchor()) until it is undone past
// it, so making a stored term live costs no string copies and no lookups.
//
// Every walk over live terms is recursive and bounded: more than
// kMaxLiveDepth nested steps (a term nested too deeply, a cyclic term made by
// unification without occurs check, a script variable whose value names
// itself) is the run error err::kTermDepth, never a stack overflow.
//
// The store's invariants are asserted where they are kept (assert: on in the
// debug and sanitizer builds, off where NDEBUG is defined, the release
// builds): the cell array and the trail never move, as nothing is added past
// the room reserved at the start; a binding writes an unbound cell, never a
// reference of a cell to itself; a mark is never newer than the store it is
// undone on; a slot is taken only of a structure, within its arity; the
// walks' depth count never goes below nothing.
#pragma once

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/errors.h"
#include "runtime/factdb.h"
#include "runtime/term.h"

namespace lumden::inference {

// The alternatives of the structures, each term alternative in its
// declaration order (their numbers are never written anywhere).
enum class Alt : std::uint8_t {
  // term
  v, f, c, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred, comm, no, sck,
  // refpart
  pv, pn, padj, part, ppro, padv, ppre, pc, punknown,
  // a list cell [head | tail] and the two bindings e(name, value), fe(name, value)
  cons, be, bfe,
};
inline constexpr int kAlts = static_cast<int>(Alt::bfe) + 1;
int arity(Alt a);
// The alternative's name as the stored forms spell it ("c", "w", "art", ...).
std::string_view alt_name(Alt a);

enum class Tag : std::uint8_t { unbound, ref, integer, real, str, chr, nil, st };

struct Cell {
  Tag tag = Tag::unbound;
  Alt alt = Alt::v;          // of a structure
  // Of a compound c(Name, Args) found ground and plain by the walk of the
  // effects of storing (convert.cpp): the nesting that walk took below it,
  // plus one; 0 when not known. Set by mark_ground and undone by the trail,
  // so it never outlives a binding inside the compound.
  std::uint16_t ground = 0;
  std::uint32_t x = 0;       // the first slot of a structure, the target of a ref
  union {
    std::int32_t i;
    double r;
    const std::string* s;
    unsigned char c;
  };
  Cell() : r(0) {}
};

// A live value: the index of its cell.
struct Live {
  std::uint32_t id = 0;
  friend bool operator==(Live a, Live b) { return a.id == b.id; }
  friend bool operator!=(Live a, Live b) { return a.id != b.id; }
};

// A point of the store to undo to.
struct Mark {
  std::uint32_t cells, trail, anchors;
};

// The nesting of steps a walk over live terms accepts, and the stack those
// steps may take, whichever comes first (frames are larger in the sanitizer
// build, so the count alone would not keep the stack safe there).
inline constexpr int kMaxLiveDepth = 4000;
inline constexpr long kMaxLiveStack = 2L << 20;

// The cells the store may hold. The array is taken from the system once, at
// this size, and never moved to a larger one: the memory a proof makes
// resident is the cells it has used, never twice that while an array is
// copied. Making a cell past the limit is the run error 1315 ("The proof
// takes too much memory"), whoever makes it.
inline constexpr std::uint32_t kMaxLiveCells = 1u << 24;  // 16M cells, 256 MB
// The pages of the first cells (and of as many trail entries) stay resident
// once a proof has used them: the next deep proof finds them made, where
// taking them from the system again would cost it a page fault every 256
// cells. Only what lies past them goes back to the system (undo_to).
inline constexpr std::uint32_t kKeptLiveCells = 3u << 19;  // 1.5M cells, 24 MB, and 6 MB of trail

class Store {
 public:
  Store();
  std::uint32_t cell_limit = kMaxLiveCells;  // the cells it may hold (a test may hold it lower)
  std::vector<Cell> cells;
  std::vector<std::uint32_t> trail;
  std::vector<Term> anchors;
  int depth = 0;
  const char* stack_base = nullptr;  // where the outermost walk began
};
// The one store of the program (reset_all_state() empties it).
extern Store the_store;
inline Store& store() { return the_store; }

inline Mark mark() {
  Store& s = the_store;
  return Mark{static_cast<std::uint32_t>(s.cells.size()), static_cast<std::uint32_t>(s.trail.size()),
              static_cast<std::uint32_t>(s.anchors.size())};
}
void undo_to(Mark m);
// Nothing to do, the usual case after a test that bound nothing, costs no call.
inline void undo(Mark m) {
  Store& s = the_store;
  assert(m.cells <= s.cells.size() && m.trail <= s.trail.size() && m.anchors <= s.anchors.size());
  if (s.trail.size() == m.trail && s.cells.size() == m.cells && s.anchors.size() == m.anchors) return;
  undo_to(m);
}
// Empties the store (a fresh program); every live value is gone.
void clear_store();
[[noreturn]] void throw_store_full();
// A store with no room for `more` cells: the run error 1315.
inline void room_for(std::size_t more) {
  const Store& s = the_store;
  assert(s.cell_limit <= s.cells.capacity());  // within the room reserved: the cells never move
  if (s.cells.size() + more > s.cell_limit) [[unlikely]]
    throw_store_full();
}

// Keeps a stored term alive while live cells may point at its strings.
void anchor(const Term& t);
// A string of the store's own, for text the engine makes ("@3").
const std::string* own_string(std::string_view text);

// One step deeper in a walk; throws err::kTermDepth past kMaxLiveDepth.
class Deeper {
 public:
  Deeper() {
    Store& s = the_store;
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (++s.depth == 1) {
      s.stack_base = here;
    } else if (s.depth > kMaxLiveDepth || s.stack_base - here > kMaxLiveStack) {
      --s.depth;
      throw_too_deep();
    }
  }
  ~Deeper() {
    assert(store().depth > 0);
    --store().depth;
  }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;
  [[noreturn]] static void throw_too_deep();
};

// A pending user break (the fact break_flag): the run stops with code 0.
const FactDb::KindRef& break_facts();
inline bool break_pending() {
  static const FactDb::KindRef& facts = break_facts();
  return !facts.empty();
}
// The break raised, out of line: a check made at every step stays a test.
[[noreturn]] void throw_break();
inline void check_break() {
  if (break_pending()) [[unlikely]]
    throw_break();
}

// ---- making cells -----------------------------------------------------------

inline Cell& cell(Live v) {
  assert(v.id < store().cells.size());
  return store().cells[v.id];
}

// Every goal makes its cells with these: they are defined here, in line.
inline Cell c_int(std::int32_t i) {
  Cell c;
  c.tag = Tag::integer;
  c.i = i;
  return c;
}
inline Cell c_real(double r) {
  Cell c;
  c.tag = Tag::real;
  c.r = r;
  return c;
}
inline Cell c_str(const std::string* s) {
  Cell c;
  c.tag = Tag::str;
  c.s = s;
  return c;
}
inline Cell c_chr(unsigned char ch) {
  Cell c;
  c.tag = Tag::chr;
  c.c = ch;
  return c;
}
inline Cell c_nil() {
  Cell c;
  c.tag = Tag::nil;
  return c;
}
inline Cell c_ref(Live to) {
  Cell c;
  c.tag = Tag::ref;
  c.x = to.id;
  return c;
}
inline Cell c_struct(Alt a, std::uint32_t first_slot) {
  Cell c;
  c.tag = Tag::st;
  c.alt = a;
  c.x = first_slot;
  return c;
}

inline Live new_cell(const Cell& c) {
  room_for(1);
  Store& s = the_store;
  s.cells.push_back(c);
  return Live{static_cast<std::uint32_t>(s.cells.size() - 1)};
}
inline Live fresh() { return new_cell(Cell()); }
// A structure with its slots, each given as a cell's content.
// (Qt's headers take the word "slots" for themselves: the parameter is named otherwise.)
inline Live make(Alt a, std::initializer_list<Cell> contents = {}) {
  room_for(1 + contents.size());
  Store& s = the_store;
  const auto at = static_cast<std::uint32_t>(s.cells.size());
  s.cells.push_back(c_struct(a, at + 1));
  for (const Cell& c : contents) s.cells.push_back(c);
  return Live{at};
}
// A structure whose slots are fresh cells.
Live make_open(Alt a);
// The slot k (from 0) of a structure (deref it yourself).
inline Live slot(Live structure, int k) {
  assert(cell(structure).tag == Tag::st && k >= 0 && k < arity(cell(structure).alt));
  return Live{cell(structure).x + static_cast<std::uint32_t>(k)};
}

// Short builders of live values, for the engine and its tests.
Live live_int(std::int32_t i);
Live live_real(double r);
Live live_str(std::string_view s);
Live live_list(const std::vector<Live>& items, bool open = false);
// The empty list.
inline Live live_nil() { return new_cell(c_nil()); }

// ---- reading ----------------------------------------------------------------

inline Live deref(Live v) {
  const Cell* cs = the_store.cells.data();
  while (cs[v.id].tag == Tag::ref) v.id = cs[v.id].x;
  return v;
}
inline bool is_unbound(Live v) { return cell(deref(v)).tag == Tag::unbound; }
// The structure's alternative, when deref(v) is one.
bool is_struct(Live v, Alt a);
inline bool is_nil(Live v) { return cell(deref(v)).tag == Tag::nil; }
const std::string& str_of(const Cell& c);

// ---- binding ----------------------------------------------------------------

// Binds an unbound cell (recorded on the trail).
inline void bind(Live unbound, const Cell& value) {
  assert(unbound.id < the_store.cells.size() && the_store.cells[unbound.id].tag == Tag::unbound);
  assert(value.tag != Tag::ref || value.x != unbound.id);
  assert(the_store.trail.size() < the_store.trail.capacity());  // the trail never moves
  the_store.cells[unbound.id] = value;
  the_store.trail.push_back(unbound.id);
}

// A trail entry with this bit set is a ground mark, not a binding: undoing
// it clears the mark of the cell in the other bits.
inline constexpr std::uint32_t kGroundEntry = 1u << 31;
static_assert(kMaxLiveCells <= kGroundEntry, "cell indices leave the trail's mark bit free");
// Marks a structure ground (recorded on the trail): every cell below it is
// bound, so only undoing one of those bindings, which comes after undoing
// this mark, can make it otherwise.
inline void mark_ground(Live structure, std::uint16_t nesting) {
  assert(structure.id < the_store.cells.size() && the_store.cells[structure.id].tag == Tag::st);
  assert(the_store.trail.size() < the_store.trail.capacity());
  the_store.cells[structure.id].ground = nesting;
  the_store.trail.push_back(structure.id | kGroundEntry);
}
// undo(m), except that when the store has only been marked ground since m
// (a walk that binds nothing), the marks stay: they stay true until a binding
// older than them is undone, and that undoes them first.
inline void undo_keeping_marks(Mark m) {
  const Store& s = the_store;
  if (s.cells.size() == m.cells && s.anchors.size() == m.anchors) {
    std::size_t k = m.trail;
    while (k < s.trail.size() && (s.trail[k] & kGroundEntry) != 0) ++k;
    if (k == s.trail.size()) return;
  }
  undo_to(m);
}
// Binds an unbound cell to what v holds (its value, or v itself when unbound).
void bind_to(Live unbound, Live v);
// Opens an unbound cell to alternative a with fresh slots; true when the
// cell now holds a (it did already, or was opened).
bool open_cell(Live unbound, Alt a);
inline bool open_to(Live v, Alt a) {
  v = deref(v);
  const Cell& c = cell(v);
  if (c.tag == Tag::st) return c.alt == a;
  return c.tag == Tag::unbound && open_cell(v, a);
}

// Unification of two live values: same alternative, simple values equal,
// slots pairwise; no occurs check. A failure undoes what it bound.
bool unify(Live a, Live b);

// Structural equality without binding anything (the same variable for two
// unbound cells); for tests and the engine's checks.
bool same(Live a, Live b);
// The same up to the names of variables: unbound cells of one paired one to
// one with those of the other; nothing is bound.
bool variant(Live a, Live b);

// ---- plain values (the four conversions of a cell) --------------------------

// Mode 0: the plain value of a cell; an unbound cell is err::kFreeValue.
std::int32_t refint_int(Live v);
double refre_re(Live v);
const std::string& refstr_str(Live v);
const std::string& vid_str(Live v);
// Mode 1: a new cell bound to the value.
inline Live refint_int(std::int32_t i) { return live_int(i); }
inline Live refre_re(double r) { return live_real(r); }
inline Live refstr_str(std::string_view s) { return live_str(s); }
inline Live vid_str(std::string_view s) { return live_str(s); }

// A string cell's text equal to `text` (an unbound cell is bound to it).
// Equal texts; the names and words compared here are short, so a loop
// beats the call of memcmp.
inline bool same_text(const std::string* a, const std::string* b) {
  if (a == b) return true;
  const std::size_t n = a->size();
  if (n != b->size()) return false;
  const char* x = a->data();
  const char* y = b->data();
  for (std::size_t k = 0; k < n; ++k)
    if (x[k] != y[k]) return false;
  return true;
}

inline bool unify_str(Live v, const std::string& text) {
  v = deref(v);
  const Cell c = cell(v);
  if (c.tag == Tag::str) return same_text(c.s, &text);
  if (c.tag != Tag::unbound) return false;
  Cell value;
  value.tag = Tag::str;
  value.s = &text;
  bind(v, value);
  return true;
}
// A bound cell keeps a pointer to its text, so the text must outlive the
// binding: a temporary string is refused at compile time.
bool unify_str(Live v, std::string&& text) = delete;
inline bool unify_int(Live v, std::int32_t i) {
  v = deref(v);
  const Cell c = cell(v);
  if (c.tag == Tag::integer) return c.i == i;
  if (c.tag != Tag::unbound) return false;
  Cell value;
  value.tag = Tag::integer;
  value.i = i;
  bind(v, value);
  return true;
}

// A readable text of a live value, for messages and tests:
// c("np", [w("dog", "dog", n([]), 0)]), _12 for an unbound cell.
std::string live_text(Live v);

}  // namespace lumden::inference
