#include "inference/prove.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "inference/builtin_calls.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "inference/goal_texts.h"
#include "inference/trace_dialog.h"
#include "inference/unify.h"
#include "kb/chains.h"
#include "kb/clause_index.h"
#include "kb/kb_file.h"
#include "kb/retrieval.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::inference {

namespace {

constexpr std::uint32_t kNone = 0xffffffffu;

// A goal's candidates are narrowed by the texts it must hold (goal_texts)
// only from this many on: below it, trying each one costs less than the
// walk over the goal that finds its texts, which would otherwise follow
// every list and compound argument of every goal.
constexpr std::size_t kNarrowByTextsFrom = 16;

// The text is the short name: compared byte by byte in line, as every goal
// is told apart by a few of them (no call of memcmp or strlen).
template <std::size_t N>
bool spelt(std::string_view text, const char (&name)[N]) {
  if (text.size() != N - 1) return false;
  for (std::size_t k = 0; k + 1 < N; ++k)
    if (text[k] != name[k]) return false;
  return true;
}

bool is_anonymous(const std::string& var) { return var.size() == 1 && var[0] == '_'; }

// The built-in goals the machine proves itself; every other name is a goal
// of the knowledge base.
enum class Builtin : std::uint8_t { none, comm, comm1, comm2, fun, l };
Builtin builtin_of(std::string_view name) {
  switch (name.size()) {
    case 1: return name[0] == 'l' ? Builtin::l : Builtin::none;
    case 3: return spelt(name, "fun") ? Builtin::fun : Builtin::none;
    case 4: return spelt(name, "comm") ? Builtin::comm : Builtin::none;
    case 5:
      if (spelt(name, "comm1")) return Builtin::comm1;
      if (spelt(name, "comm2")) return Builtin::comm2;
      return Builtin::none;
    default: return Builtin::none;
  }
}

// The shapes of a body goal, in the order they are tried.
enum class Form : std::uint8_t { conj, cut, truth, disj, negation, negation_other, call, goal, var, atom, none };

const std::string& c_name(const Term& g) { return g.arg(0).as_str(); }
const Terms& c_args(const Term& g) { return g.arg(1).elements(); }

Form form_of(const Term& g) {
  if (!g.is_compound()) return Form::none;
  // The parts are read once (each read of a part is a call).
  const Terms& parts = g.args();
  const Name functor = g.name();
  if (functor == alt::c && parts.size() == 2 && parts[0].is_str() && parts[1].is_list()) {
    const std::string_view n = parts[0].as_str();
    const Terms& args = parts[1].elements();
    const std::size_t k = args.size();
    // Every goal passes here: the names are told apart by their length first.
    switch (n.size()) {
      case 1:
        if (n[0] == ',' && k == 2) return Form::conj;
        if (n[0] == ';' && k == 2) return Form::disj;
        break;
      case 3:
        if (spelt(n, "fun") && k == 1 && args[0].is(alt::fun, 2) && args[0].arg(0).is_str() &&
            spelt(args[0].arg(0).as_str(), "cut"))
          return Form::cut;
        if (spelt(n, "not")) return k == 1 ? Form::negation : Form::negation_other;
        break;
      case 4:
        if (spelt(n, "call") && k == 1) return Form::call;
        break;
      default: break;
    }
    return Form::goal;
  }
  if (parts.size() != 1 || !parts[0].is_str()) return Form::none;
  if (functor == alt::a) return parts[0].as_str() == "true" ? Form::truth : Form::atom;
  if (functor == alt::v) return Form::var;
  return Form::none;
}

using Candidate = kb::StoredClause;

// ---- clauses compiled once ------------------------------------------------
//
// A kept clause is compiled the first time the proof takes it: its
// variables numbered by name, its head's arguments and each body goal's
// arguments as flat arrays of nodes (detail::PlainNode), and its body as a
// tree of the shapes body_goal tells apart. The head is then unified from
// the nodes and the body goals made live from them, each variable reached
// by its number instead of a search of the environment by name; the
// environment stays the live list those searches read (see Machine::Vars).

struct BodyCode {
  Form form = Form::none;
  const BodyCode* parts[2] = {nullptr, nullptr};  // conjunction, disjunction, negation, call
  const Term* terms[2] = {nullptr, nullptr};      // ... their stored forms, read once
  const std::string* name = nullptr;              // a goal's name
  const detail::PlainNode* args = nullptr;        // a goal's arguments
  const detail::ArgsLayout* layout = nullptr;     // ... laid out, where they can be
  std::uint32_t arity = 0;
  std::uint32_t var = 0;  // a variable goal's number
  bool condition = false;  // a goal l(Expression)
  const NumericTest* test = nullptr;  // ... decided straight from the slots, where it can be
};

struct ClauseCode {
  Term head, body;  // what the nodes point into
  std::vector<const std::string*> names;  // the variables by number
  std::vector<detail::PlainNode> nodes;   // the head's arguments, then each goal's
  std::uint32_t head_arity = 0;
  std::deque<BodyCode> goals;  // goals.front() is the body
  std::deque<detail::ArgsLayout> layouts;
  std::deque<NumericTest> tests;
  // The body's first goal, a numeric condition on variables of a head of
  // distinct variables alone: per variable of the condition, the head
  // argument it stands for.
  const NumericTest* guard = nullptr;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> guard_args;  // (variable, argument), in the steps' order
  bool guard_one_step = false;  // each side of the guard one number or one variable
  BodyCode head_args;  // the head's arguments as a goal's, made live at the exit
  mutable std::uint64_t pinned_by = 0;  // the last machine that keeps it alive
};

// Bodies nested deeper than this are proved from their stored form.
constexpr int kMaxCompiledNesting = 256;
// The head arguments a clause with a guard may have.
constexpr std::uint32_t kMaxGuardArgs = 16;

const BodyCode* compile_body(const Term& g, ClauseCode& code, std::vector<std::pair<BodyCode*, std::size_t>>& args,
                             int depth) {
  if (depth > kMaxCompiledNesting) return nullptr;
  BodyCode& b = code.goals.emplace_back();
  b.form = form_of(g);
  switch (b.form) {
    case Form::conj:
    case Form::disj:
      b.terms[0] = &c_args(g)[0];
      b.terms[1] = &c_args(g)[1];
      b.parts[0] = compile_body(*b.terms[0], code, args, depth + 1);
      b.parts[1] = compile_body(*b.terms[1], code, args, depth + 1);
      break;
    case Form::negation:
    case Form::call:
      b.terms[0] = &c_args(g)[0];
      b.parts[0] = compile_body(*b.terms[0], code, args, depth + 1);
      break;
    case Form::goal:
      args.emplace_back(&b, code.nodes.size());
      detail::compile_numbered(g.arg(1), code.nodes, code.names);
      b.name = &c_name(g);
      b.arity = static_cast<std::uint32_t>(c_args(g).size());
      b.condition = b.arity == 1 && builtin_of(c_name(g)) == Builtin::l;
      break;
    case Form::var: {
      const std::string& name = g.arg(0).as_str();
      auto known = std::find_if(code.names.begin(), code.names.end(), [&](const std::string* n) { return *n == name; });
      b.var = static_cast<std::uint32_t>(known - code.names.begin());
      if (known == code.names.end()) code.names.push_back(&name);
      break;
    }
    default: break;
  }
  return &b;
}

// The guard of a clause (ClauseCode::guard), where it has one.
void find_guard(ClauseCode& code) {
  const BodyCode* first = &code.goals.front();
  while (first && first->form == Form::conj) first = first->parts[0];
  if (!first || first->form != Form::goal || !first->test || code.head_arity > kMaxGuardArgs) return;
  std::vector<std::uint32_t> arg_of(code.names.size(), kNone);
  const detail::PlainNode* n = code.nodes.data();
  for (std::uint32_t j = 0; j < code.head_arity; ++j, n += n->size) {
    if (n->op != detail::PlainNode::Op::variable || arg_of[n->var] != kNone) return;
    arg_of[n->var] = j;
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> args;
  for (const NumericTest::Step& s : first->test->steps) {
    if (s.kind != NumericTest::Kind::var) continue;
    if (arg_of[s.var] == kNone) return;
    args.emplace_back(s.var, arg_of[s.var]);
  }
  code.guard = first->test;
  code.guard_args = std::move(args);
  code.guard_one_step = one_step_sides(*code.guard);
}

std::shared_ptr<const ClauseCode> compile_clause(const Term& head, const Term& body) {
  if (!head.is(alt::c, 2) || !head.arg(1).is_list()) return nullptr;
  auto code = std::make_shared<ClauseCode>();
  code->head = head;
  code->body = body;
  detail::compile_numbered(code->head.arg(1), code->nodes, code->names);
  code->head_arity = static_cast<std::uint32_t>(code->head.arg(1).elements().size());
  const std::size_t head_nodes = code->nodes.size();
  std::vector<std::pair<BodyCode*, std::size_t>> args;
  compile_body(code->body, *code, args, 0);
  // A compound of the head that meets a free live cell is copied to it
  // from a layout (the array no longer grows).
  for (std::size_t k = 0; k < head_nodes; ++k)
    if (auto layout = detail::lay_out_term(&code->nodes[k])) code->nodes[k].layout = &code->layouts.emplace_back(std::move(*layout));
  // A fact's exit is folded but where its goal is recorded: its head is
  // made live by the copy, not laid out for every fact of a large base.
  code->head_args.arity = code->head_arity;
  code->head_args.args = code->nodes.data();
  if (code->goals.front().form != Form::truth) args.emplace_back(&code->head_args, 0);
  for (auto [goal, at] : args) {
    goal->args = code->nodes.data() + at;  // the array no longer grows
    if (auto layout = detail::lay_out_args(goal->args, goal->arity)) goal->layout = &code->layouts.emplace_back(std::move(*layout));
    // A numeric condition reads its variables in the order the layout meets them.
    if (goal->condition && goal->layout)
      if (auto test = numeric_test(goal->args)) goal->test = &code->tests.emplace_back(std::move(*test));
  }
  find_guard(*code);
  return code;
}

// The compiled form of a kept clause, made at the first request (out of
// line: every later request reads it in line).
[[gnu::noinline]] const ClauseCode* first_code_of(const Candidate& c) {
  auto code = compile_clause(c.head, c.body);
  if (!code) return nullptr;
  c.compiled = std::move(code);
  return static_cast<const ClauseCode*>(c.compiled.get());
}
inline const ClauseCode* code_of(const Candidate& c) {
  if (!c.kept) return nullptr;
  if (c.compiled) return static_cast<const ClauseCode*>(c.compiled.get());
  return first_code_of(c);
}

// Counts the changes the engine knows of (kb_changed()): a candidate list
// taken before one may hold entries deleted since.
std::uint64_t& kb_generation() {
  static std::uint64_t n = 0;
  return n;
}

// The entry is still stored (a built-in of the proof may have forgotten it).
bool still_stored(Ref ref) {
  try {
    extdb::ref_term(DbSelector::kb, ref, kb::kbterm_type());
    return true;
  } catch (const RunError& e) {
    if (e.code() == err::kBadRef) return false;
    throw;
  }
}
using Candidates = std::shared_ptr<const kb::ClauseList>;

bool& compiled_clauses_on() {
  static bool on = true;
  return on;
}

// The flags read at every goal, looked up once.
bool trace_on() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref(fact::trace_flag);
  return !facts.empty();
}
bool solving_on() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref(fact::find_solu_flag);
  return !facts.empty();
}
bool chain_running() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref(fact::run_chain_flag);
  return !facts.empty();
}
bool interrupts_on() {
  static const FactDb::KindRef facts = screen_cfg().kind_ref(fact::interr_flag);
  return !facts.empty();
}
bool indexing_on() {
  static const FactDb::KindRef facts = screen_cfg().kind_ref(fact::indexing_flag);
  return !facts.empty();
}
bool script_variables() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref(fact::proc_var);
  return !facts.empty();
}

// The built-ins may store and forget: a candidate list taken before is
// checked for forgotten entries afterwards.
template <class F>
auto builtin(F f) {
  kb_changed();
  auto r = f();
  kb_changed();
  return r;
}

// ---- the step trace's lines --------------------------------------------------

// What a trace line does besides being written: nothing, open the Trace
// dialog, or open it and wait for Continue or Break.
enum class TraceWait : std::uint8_t { none, dialog, click };

void trace_line(const std::string& text, TraceWait wait) {
  {
    WriteTo screen(Stream::screen);
    out("\n" + text);
  }
  if (wait == TraceWait::none) return;
  if (wait == TraceWait::click) dialogue_state().add(fact::wait_click_flag);
  dlg_continue_Create1();
  if (wait == TraceWait::click) wait_click();
  if (wait == TraceWait::click) dialogue_state().retract(t::f(fact::wait_click_flag));
}

// showtrace: the goal rendered with the generator from its start.
std::string showtrace(const std::string& name, Live args, const std::string& prefix) {
  Mark m = mark();
  std::optional<Term> sent;
  reset_vargenerator();
  if (auto stored = unify_terml1(args, new_env()))
    sent = terms::from_generic::sent_list(t::f(alt::c, {t::s(name), *stored}));
  undo(m);
  if (sent) return showtrace1(*sent, prefix);
  trace_line("Trace error.", TraceWait::none);
  return std::string();
}

// ---- problem solving --------------------------------------------------------

// A phrase list of exactly one element closed by n right after it.
bool one_closed(const Term& l, const Term** elem) {
  if (!l.is(alt::ll, 3)) return false;
  if (!l.arg(2).is(alt::n, 0)) return false;
  *elem = &l.arg(1);
  return true;
}

bool base_is(const Term& w, std::string_view base) {
  return w.is(alt::w, 4) && w.arg(1).is_str() && w.arg(1).as_str() == base;
}

// The body that says to do "it": one sentence whose only verb has the base
// "do" and whose only direct object is the bare noun "it".
bool doit_body(const Term& body) {
  auto clal = terms::from_generic::body_list(body);
  if (!clal || !clal->is_list() || clal->elements().size() != 1) return false;
  const Term& s = clal->elements()[0];
  if (!s.is(alt::s, 3)) return false;
  const Term& pred = s.arg(1);
  if (!pred.is(alt::p, 1) || !pred.arg(0).is(alt::vp, 1)) return false;
  const Term* vp1 = nullptr;
  const Term& verbs = pred.arg(0).arg(0);
  if (!verbs.is(alt::ml, 2) || !one_closed(verbs.arg(1), &vp1)) return false;
  if (!vp1->is(alt::vp, 5) || !base_is(vp1->arg(0), "do")) return false;
  const Term& dobj = vp1->arg(1);
  if (!dobj.is(alt::d, 1) || !dobj.arg(0).is(alt::n, 1)) return false;
  const Term& nouns = dobj.arg(0).arg(0);
  const Term* np1 = nullptr;
  if (!nouns.is(alt::ml, 2) || !one_closed(nouns.arg(1), &np1)) return false;
  return np1->is(alt::n, 3) && np1->arg(0).is(alt::n, 0) && base_is(np1->arg(1), "it") && np1->arg(2).is(alt::n, 0);
}

// The chain that receives conclusions. The problem solver names the same
// chain in cur_chain and in probl_id; where the dialogue state does not hold
// cur_chain facts, the problem's chain is the one.
std::optional<std::string> cur_chain() {
  const bool named = dialogue_state().declared(fact::cur_chain);
  auto f = named ? dialogue_state().first(t::f(fact::cur_chain, {Term::any()}))
                 : dialogue_state().first(t::f(fact::probl_id, {Term::any(), Term::any()}));
  if (!f || !f->arg(0).is_str()) return std::nullopt;
  return f->arg(0).as_str();
}

// ---- the machine ------------------------------------------------------------

enum class FK : std::uint8_t { goal, exit, folded_exit, not_end, trace_ok, trace_out, conclude, done };
struct Frame {
  FK kind = FK::goal;
  bool record = false;
  std::uint32_t next = kNone;
  std::uint32_t barrier = 0;
  std::uint32_t fold = kNone;  // folded_exit: its Folds
  std::uint32_t goal = kNone;  // the open goal whose clause the frame proves (Machine::open_goals_)
  std::uint32_t vars = kNone;  // goal, exit: the numbered variables of its clause (Machine::slots_)
  Live env;   // goal: the body's environment; exit: the clause's; trace: the arguments
  // Machine::frame_terms_: goal: the goal; exit: the head and the goal's
  // name; trace: the goal's name and text (kNone: the frame has none)
  std::uint32_t terms = kNone;
  const BodyCode* code = nullptr;  // goal: its compiled form; exit: the head's arguments compiled
  // goal, exit: the goal or the head inside a compiled clause the machine
  // keeps alive, in place of its terms (no copy of the term for every goal)
  const Term* stored = nullptr;
};
// A deep proof holds hundreds of thousands of frames: they stay small.
static_assert(sizeof(Frame) <= 48);

// A stack of plain values in chunks of a fixed size: growing it moves
// nothing, so the frames (and folded exits) of a deep proof are neither
// copied nor made resident twice over (as an array doubled to hold them would be), and an
// element stays where it is while the stack grows.
template <class T>
class ChunkedStack {
  static_assert(std::is_trivially_destructible_v<T>, "dropping elements runs no code");

 public:
  static constexpr std::size_t kChunk = 4096;
  ChunkedStack() = default;
  ChunkedStack(ChunkedStack&& other) noexcept : chunks_(std::move(other.chunks_)), size_(other.size_) {
    other.chunks_.clear();
    other.size_ = 0;
  }
  ChunkedStack& operator=(ChunkedStack&& other) noexcept {
    chunks_ = std::move(other.chunks_);
    size_ = other.size_;
    other.chunks_.clear();
    other.size_ = 0;
    return *this;
  }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return chunks_.size() * kChunk; }
  T& operator[](std::size_t k) { return *at(k); }
  const T& operator[](std::size_t k) const { return *at(k); }
  T& emplace_back() {
    const std::size_t in_chunk = size_ % kChunk;
    if (in_chunk == 0 && size_ == capacity()) grow();
    T* t = ::new (static_cast<void*>(chunks_[size_ / kChunk][in_chunk].bytes)) T();
    ++size_;
    return *t;
  }
  void push_back(const T& value) { emplace_back() = value; }
  T& back() { return (*this)[size_ - 1]; }
  // Only ever smaller: the stack backs out to an earlier size.
  void resize(std::size_t n) {
    assert(n <= size_);
    if (n < size_) size_ = n;
  }
  void clear() { size_ = 0; }

 private:
  // The room of one element: a chunk is taken from the system as it is,
  // each element made when it is added (not all of them when the chunk is).
  struct Room {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  T* at(std::size_t k) const { return std::launder(reinterpret_cast<T*>(chunks_[k / kChunk][k % kChunk].bytes)); }
  // Out of line: an element is added with no registers saved for this.
  [[gnu::noinline]] void grow() { chunks_.push_back(std::make_unique_for_overwrite<Room[]>(kChunk)); }
  std::vector<std::unique_ptr<Room[]>> chunks_;
  std::size_t size_ = 0;
};
struct FrameTerms {
  Term term, text;
};

enum class CK : std::uint8_t { candidates, rules, disj, not_fallback, repeat, cutback, trace_fail, trace_empty, trace_again };
// A clause whose exit is folded into a frame of folded exits, kept to take
// its exit alone; `next` the one folded before it into the same count.
struct FoldedClause {
  const Term* stored;  // the head inside a compiled clause, or nothing
  Live env;
  std::uint32_t next;
  std::uint32_t frame;  // else the frame of folded exits whose terms hold the head
};
// The exits one frame of folded exits stands for: `count` of them, the
// newest clause first in folded_, with the same roots (roots_[roots_at],
// `roots` of them); `args` when their heads have arguments.
struct Folds {
  std::uint32_t clauses = 0, count = 0, roots_at = 0, roots = 0;
  bool args = false;
};

struct Choice {
  CK kind;
  bool record = false;
  Mark m;
  std::uint32_t frames = 0, outs = 0;
  std::uint32_t folds = 0, folded = 0, roots = 0, open_goals = 0, slots = 0, slot_writes = 0, frame_terms = 0;
  std::uint32_t goal = kNone;  // as Frame::goal
  std::uint32_t vars = kNone;  // disj: as Frame::vars, for the other branch
  const BodyCode* code = nullptr;  // disj: the other branch's compiled form
  bool numbered = false;  // candidates: the clauses are taken in their compiled form
  std::uint32_t cont = kNone;
  std::uint32_t barrier = 0;
  Live env;  // disj: the body's environment; candidates, trace: the goal's arguments
  Term term;  // disj: the other branch; repeat, trace: the name; cutback: the chain
  const Term* stored = nullptr;  // disj: the other branch inside a compiled clause, in place of `term`
  // candidates: the goal's name, which outlives the point (it is part of the
  // goal's term, the caller's or a live cell's)
  const std::string* name = nullptr;
  Term text;  // trace: the goal's text
  Candidates cands;
  std::size_t next = 0;
  std::uint64_t generation = 0;  // candidates: when the list was taken
};

// The stacks of finished machines, kept with their capacity: a deep proof
// grows them to hundreds of thousands of entries, and taking that memory
// from the system again for every proof costs more than the proof's steps.
// What is kept stays bounded: the stacks of a proof larger than the bound
// go back to the system, and so do those past the bound of all kept.
struct Stacks {
  ChunkedStack<Frame> frames;
  std::vector<Choice> choices;
  std::vector<Term> outs;
  std::vector<FrameTerms> frame_terms;
  ChunkedStack<Folds> folds;
  ChunkedStack<FoldedClause> folded;
  std::vector<std::uint32_t> slots;
  std::size_t bytes() const {
    return frames.capacity() * sizeof(Frame) + choices.capacity() * sizeof(Choice) + outs.capacity() * sizeof(Term) +
           frame_terms.capacity() * sizeof(FrameTerms) + folds.capacity() * sizeof(Folds) +
           folded.capacity() * sizeof(FoldedClause) + slots.capacity() * sizeof(std::uint32_t);
  }
};
constexpr std::size_t kMaxSpareBytes = std::size_t{32} << 20;
std::vector<Stacks>& spare_stacks() {
  static std::vector<Stacks> spare;
  return spare;
}

// The most memory the proofs running now have used at once: the live cells
// and trail and the stacks' entries in use (not the room kept for them,
// which a small proof finds made by an earlier one). A proof that used this
// much also made and dropped terms by the million, whose memory the
// allocator keeps for itself once they are freed.
std::size_t& proofs_peak() {
  static std::size_t peak = 0;
  return peak;
}
constexpr std::size_t kGiveBackAfterBytes = std::size_t{16} << 20;

// After the outermost proof: the free memory of a large one goes back to
// the system. What stays is what is kept for the next proof on purpose: the
// first live cells and their trail (kKeptLiveCells) and the spare stacks.
void give_back_proofs_memory() {
  const bool large = proofs_peak() >= kGiveBackAfterBytes;
  proofs_peak() = 0;
  if (!large) return;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// One mark is at or past another: the store has grown since the other (or
// not changed), in its cells, its trail and its anchors.
[[maybe_unused]] bool at_or_past(const Mark& later, const Mark& earlier) {
  return later.cells >= earlier.cells && later.trail >= earlier.trail && later.anchors >= earlier.anchors;
}

class Machine {
 public:
  Machine() {
    auto& spare = spare_stacks();
    if (spare.empty()) return;
    Stacks& s = spare.back();
    frames_ = std::move(s.frames);
    choices_ = std::move(s.choices);
    outs_ = std::move(s.outs);
    frame_terms_ = std::move(s.frame_terms);
    folds_ = std::move(s.folds);
    folded_ = std::move(s.folded);
    slots_ = std::move(s.slots);
    spare.pop_back();
  }
  ~Machine() {
    keep_texts();
    Stacks s{std::move(frames_), std::move(choices_), std::move(outs_), std::move(frame_terms_),
             std::move(folds_),  std::move(folded_),  std::move(slots_)};
    s.frames.clear();
    s.choices.clear();
    s.outs.clear();
    s.frame_terms.clear();
    s.folds.clear();
    s.folded.clear();
    s.slots.clear();
    auto& spare = spare_stacks();
    std::size_t kept = s.bytes();
    for (const Stacks& k : spare) kept += k.bytes();
    if (spare.size() < 4 && kept <= kMaxSpareBytes) spare.push_back(std::move(s));
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Starts with a body, or with one goal as trace_call takes it.
  void start_body(const Term& body, Live env, bool record) {
    done_ = push_frame(FK::done, false, kNone);
    cur_ = push_goal(body, env, 0, record, done_);
  }
  void start_goal(const std::string& name, Live args) {
    done_ = push_frame(FK::done, false, kNone);
    cur_ = kNone;
    trace_call(name, args, false, done_);
  }

  // Forward inference: the rules in their order, every body under one
  // barrier below them all.
  void start_forward(Candidates rules) {
    skip_repeated_goals_ = true;
    done_ = push_frame(FK::done, false, kNone);
    cur_ = kNone;
    push_choice(CK::rules, false, kNone).cands = std::move(rules);
  }
  const Term& conclusion() const { return conclusion_; }

  // Runs to the next proof; false when there is none (the store then as
  // at the start).
  bool run() {
    for (;;) {
      if (cur_ == kNone) {
        if (choices_.empty()) return false;
        retry();
        continue;
      }
      if (cur_ == done_) {
        cur_ = kNone;  // asked again: backtrack
        return true;
      }
      step();
    }
  }

  // The body as proved, from the results the proof recorded.
  Term instantiated(const Term& body) {
    std::size_t k = 0;
    return rebuild(body, k, 0);
  }

 private:
  // The proof's depth bound passed (out of line: the checks stay tests).
  [[noreturn, gnu::noinline]] static void too_deep() { throw RunError(err_code::kProofTooDeep); }
  // A frame made in place: no frame of terms moved and dropped.
  Frame& new_frame(FK kind, bool record, std::uint32_t next) {
    const std::size_t n = frames_.size();
    assert(next == kNone || next < n);  // a frame goes on with one made before it
    if (n >= kMaxProofFrames) too_deep();
    if ((n & 255) == 0) check_memory();
    Frame& f = frames_.emplace_back();
    f.kind = kind;
    f.record = record;
    f.next = next;
    f.goal = goal_;
    return f;
  }
  std::uint32_t push_frame(FK kind, bool record, std::uint32_t next) {
    new_frame(kind, record, next);
    return static_cast<std::uint32_t>(frames_.size() - 1);
  }
  std::uint32_t push_goal(const Term& g, Live env, std::uint32_t barrier, bool record, std::uint32_t next,
                          const BodyCode* code = nullptr, std::uint32_t vars = kNone) {
    Frame& f = new_frame(FK::goal, record, next);
    const auto i = static_cast<std::uint32_t>(frames_.size() - 1);
    f.env = env;
    f.barrier = barrier;
    f.code = code;
    f.vars = vars;
    if (code)
      f.stored = &g;  // part of the compiled clause
    else
      terms_of(i).term = g;
    return i;
  }
  Choice& push_choice(CK kind, bool record, std::uint32_t cont) {
    // The store is never undone below the newest point: each point's mark
    // is at or past the one before it.
    assert(choices_.empty() || at_or_past(mark(), choices_.back().m));
    if (choices_.size() >= kMaxProofFrames) too_deep();
    if ((choices_.size() & 255) == 0) check_memory();
    Choice& c = choices_.emplace_back();  // made in place, as a frame is
    c.kind = kind;
    c.record = record;
    c.m = mark();
    c.frames = static_cast<std::uint32_t>(frames_.size());
    c.outs = static_cast<std::uint32_t>(outs_.size());
    c.folds = static_cast<std::uint32_t>(folds_.size());
    c.folded = static_cast<std::uint32_t>(folded_.size());
    c.roots = static_cast<std::uint32_t>(roots_.size());
    c.open_goals = static_cast<std::uint32_t>(open_goals_.size());
    c.slots = static_cast<std::uint32_t>(slots_.size());
    c.slot_writes = static_cast<std::uint32_t>(slot_writes_.size());
    c.frame_terms = static_cast<std::uint32_t>(frame_terms_.size());
    c.goal = goal_;
    c.cont = cont;
    return c;
  }
  // The memory the proof holds: the live store (shared with the proofs
  // around it, which it bounds as well) and this machine's stacks, as
  // taken from the system (a vector's capacity, not its size). The cells
  // and the trail are made resident only as they are used, and the cells
  // have a bound of their own (kMaxLiveCells).
  void check_memory() const {
    const Store& st = store();
    const std::size_t bytes = st.cells.size() * sizeof(Cell) + st.trail.size() * sizeof(std::uint32_t) +
                              st.anchors.capacity() * sizeof(Term) + frames_.capacity() * sizeof(Frame) +
                              choices_.capacity() * sizeof(Choice) + outs_.capacity() * sizeof(Term) +
                              folded_.capacity() * sizeof(FoldedClause) + open_goals_.capacity() * sizeof(OpenGoal) +
                              slots_.capacity() * sizeof(std::uint32_t) + slot_writes_.capacity() * sizeof(SlotWrite) +
                              pinned_.capacity() * sizeof(pinned_[0]) + frame_terms_.capacity() * sizeof(FrameTerms);
    const std::size_t used = st.cells.size() * sizeof(Cell) + st.trail.size() * sizeof(std::uint32_t) +
                             frames_.size() * sizeof(Frame) + choices_.size() * sizeof(Choice) +
                             outs_.size() * sizeof(Term) + frame_terms_.size() * sizeof(FrameTerms);
    proofs_peak() = std::max(proofs_peak(), used);
    if (bytes > kMaxProofBytes) throw RunError(err_code::kProofTooLarge);
  }
  std::uint32_t height() const { return static_cast<std::uint32_t>(choices_.size()); }
  void cut_to(std::uint32_t h) {
    if (choices_.size() > h) choices_.resize(h);
  }
  void fail() { cur_ = kNone; }
  void succeed(bool record, Term out, std::uint32_t next) {
    if (record) outs_.push_back(std::move(out));
    cur_ = next;
  }

  void step() {
    assert(cur_ < frames_.size());
    const Frame& f = frames_[cur_];
    goal_ = f.goal;
    switch (f.kind) {
      case FK::goal: {
        const Live env = f.env;
        const std::uint32_t barrier = f.barrier, next = f.next, vars = f.vars;
        const bool record = f.record;
        if (f.stored) return body_goal(*f.stored, env, barrier, record, next, f.code, vars);
        const Term g = term_of(f);  // the frame's terms may move while the goal is proved
        body_goal(g, env, barrier, record, next, nullptr, vars);
        return;
      }
      case FK::exit: {
        const Frame fr = f;
        exit_clause(fr);
        return;
      }
      case FK::folded_exit: {
        const std::uint32_t fold = f.fold, next = f.next;
        if (!folded_exits(fold)) return fail();
        cur_ = next;
        return;
      }
      case FK::not_end:
        // The negated goal has a proof: the "not" and all it left fail.
        cut_to(f.barrier);
        fail();
        return;
      case FK::trace_ok: {
        const std::string text = text_of(f).as_str();
        const std::uint32_t next = f.next;
        cut_to(f.barrier);
        trace_line("Success: " + text, TraceWait::dialog);
        cur_ = next;
        return;
      }
      case FK::trace_out: {
        const Frame fr = f;
        const FrameTerms terms = frame_terms_[fr.terms];
        Choice& c = push_choice(CK::trace_again, false, kNone);
        c.text = terms.text;
        showtrace(terms.term.as_str(), fr.env, "Output: ");
        cur_ = fr.next;
        return;
      }
      case FK::conclude: {
        const Term name = term_of(f);
        auto stored = unify_terml1(f.env, new_env());
        if (!stored) return fail();
        conclusion_ = t::f(alt::c, {name, *stored});
        cur_ = done_;
        return;
      }
      case FK::done:
        return;
    }
  }

  // The newest point's list is used up: it goes, and the proof backs out.
  bool used_up() {
    const Choice& c = choices_.back();
    if (c.next < c.cands->size()) return false;
    choices_.pop_back();
    fail();
    return true;
  }

  // The next rule whose head is made live; its body is proved for the head.
  void retry_rules() {
    for (;;) {
      if (used_up()) return;
      Choice& c = choices_.back();
      const Candidates keep = c.cands;
      const Candidate& r = *c.cands->at(c.next++);  // forward rules are their own list
      const Mark m = c.m;
      const bool last = c.next == c.cands->size();
      if (last) choices_.pop_back();
      const bool statement = r.body.is(alt::a, 1) && r.body.arg(0).is_str() && r.body.arg(0).as_str() == "true";
      const bool named = r.head.is(alt::c, 2) && r.head.arg(0).is_str() && r.head.arg(1).is_list();
      std::optional<Live> args;
      Live env;
      if (!statement && named) {
        env = new_env();
        args = unify_terml1(r.head.arg(1), env);
      }
      if (!args) {
        undo(m);
        if (last) return fail();
        continue;
      }
      std::uint32_t k = push_frame(FK::conclude, false, kNone);
      terms_of(k).term = r.head.arg(0);
      frames_[k].env = *args;
      cur_ = push_goal(r.body, env, 0, false, k);
      return;
    }
  }

  // A goal of a body; `code` its compiled form when its clause has
  // numbered variables (`vars`).
  void body_goal(const Term& g, Live env, std::uint32_t barrier, bool record, std::uint32_t next,
                 const BodyCode* code, std::uint32_t vars) {
    if (!code && vars != kNone) {
      // A goal left to its stored form finds its variables by name.
      Vars(*this, vars, env).by_name();
      vars = kNone;
    }
    auto part = [&](int k) { return code ? code->parts[k] : nullptr; };
    auto sub = [&](int k) -> const Term& { return code ? *code->terms[k] : c_args(g)[k]; };
    switch (code ? code->form : form_of(g)) {
      case Form::conj: {
        std::uint32_t b = push_goal(sub(1), env, barrier, record, next, part(1), vars);
        cur_ = push_goal(sub(0), env, barrier, record, b, part(0), vars);
        return;
      }
      case Form::cut:
        cut_to(barrier);
        cur_ = next;
        return;
      case Form::truth:
        cur_ = next;
        return;
      case Form::disj: {
        Choice& c = push_choice(CK::disj, record, next);
        if (code)
          c.stored = &sub(1);
        else
          c.term = c_args(g)[1];
        c.env = env;
        c.barrier = barrier;
        c.code = part(1);
        c.vars = vars;
        if (record) outs_.push_back(t::i(0));
        cur_ = push_goal(sub(0), env, barrier, record, next, part(0), vars);
        return;
      }
      case Form::negation: {
        const std::uint32_t h = height();
        push_choice(CK::not_fallback, false, next);
        std::uint32_t end = push_frame(FK::not_end, false, kNone);
        frames_[end].barrier = h;
        cur_ = push_goal(sub(0), env, h + 1, false, end, part(0), vars);
        return;
      }
      case Form::negation_other:
        cur_ = next;
        return;
      case Form::call:
        cur_ = push_goal(sub(0), env, height(), record, next, part(0), vars);
        return;
      case Form::goal: {
        if (code && code->test && numeric_goal(g, *code, env, vars, record, next)) return;
        std::optional<Live> args;
        if (code) {
          Vars numbered(*this, vars, env);
          args = detail::live_numbered(g, code->args, code->arity, code->layout, numbered);
        } else {
          args = detail::live_args(g, env);
        }
        if (!args) return fail();
        trace_call(code ? *code->name : c_name(g), *args, record, next);
        return;
      }
      case Form::var: {
        auto x = code ? Vars(*this, vars, env).var(code->var, g.arg(0).as_str()) : emember_by_name(g.arg(0).as_str(), env);
        if (!x) return fail();
        Live v = deref(*x);
        if (!is_struct(v, Alt::c)) return fail();
        Live name = deref(slot(v, 0));
        if (is_unbound(name)) throw RunError(err::kFreeValue);
        if (cell(name).tag != Tag::str) return fail();
        trace_call(str_of(cell(name)), slot(v, 1), record, next);
        return;
      }
      case Form::atom:
        trace_call(g.arg(0).as_str(), live_nil(), false, next);
        return;
      case Form::none:
        return fail();
    }
  }

  // A numeric condition decided from the slots (see NumericTest), with the
  // steps the goal takes on the way through live_numbered, trace_call and
  // call: the break checked, its variables met in the layout's order, the
  // window's events, the trace. False, having done only what the general
  // way does again at no cost, when a value is not a number.
  bool numeric_goal(const Term& g, const BodyCode& code, Live env, std::uint32_t vars, bool record,
                    std::uint32_t next) {
    if (any_script_var()) return false;
    check_break();
    Vars numbered(*this, vars, env);
    const NumericTest& test = *code.test;
    NumericOperands operands;
    const std::uint32_t taker = value_taker(code, vars);
    if (taker != kNone) {
      if (!numeric_right_operands(test, numbered, &operands)) return false;
    } else {
      for (const detail::ArgsLayout::Var& v : code.layout->met)
        if (!numbered.of(v.number, *v.name)) {
          fail();
          return true;
        }
      if (!numeric_operands(test, numbered, &operands)) return false;
    }
    if (interrupts_on()) ui().process_events();
    check_break();
    if (trace_on()) {  // switched on by the window's events just now
      auto args = detail::live_numbered(g, code.args, code.arity, code.layout, numbered);
      if (!args) {
        fail();
        return true;
      }
      traced_call(*code.name, *args, record, next);
      return true;
    }
    if (taker != kNone) {
      // The binding appended with r(value) in place: the cells the
      // variable met first and then bound would have, at the same places.
      const double value = numeric_right_value(test, operands);
      const auto at = static_cast<std::uint32_t>(store().cells.size());
      numbered.bind_first(taker, *test.steps[0].name, Live{}, c_struct(Alt::r, at + 4));
      new_cell(c_real(value));
    } else if (!numeric_holds(test, operands)) {
      fail();
      return true;
    }
    succeed(record, record ? t::f(alt::c, {t::s(*code.name), t::l({})}) : Term(), next);
    return true;
  }
  // The variable an "=" gives its value to, where the condition meets it
  // first (it is alone on the left, the layout meets it before the others,
  // which are all known) and it can be appended without a search; kNone
  // otherwise. Its binding is then made with the value (no free cell bound
  // afterwards).
  std::uint32_t value_taker(const BodyCode& code, std::uint32_t vars) const {
    const NumericTest& test = *code.test;
    if (test.relation != '=' || test.or_equal || test.left_steps != 1 || test.steps[0].kind != NumericTest::Kind::var)
      return kNone;
    const std::uint32_t k = test.steps[0].var;
    const std::vector<detail::ArgsLayout::Var>& met = code.layout->met;
    if (met.empty() || met[0].number != k || slots_[vars + 2 + k] != 0 || slots_[vars + 1] == 0) return kNone;
    for (std::size_t j = 1; j < met.size(); ++j)
      if (slots_[vars + 2 + met[j].number] == 0) return kNone;
    return k;
  }

  void trace_call(const std::string& name, Live args, bool record, std::uint32_t next) {
    if (interrupts_on()) ui().process_events();
    check_break();
    if (!trace_on()) return call(name, args, record, next);
    traced_call(name, args, record, next);
  }
  // A goal proved under the step trace: its lines around the proof.
  void traced_call(const std::string& name, Live args, bool record, std::uint32_t next) {
    const std::string sample = showtrace(name, args, name == "s" || name == "l" ? "Sample: " : "Try: ");
    if (name == "s") {
      Choice& c = push_choice(CK::trace_empty, false, kNone);
      c.term = t::s(name);
      c.env = args;
      std::uint32_t o = push_frame(FK::trace_out, false, next);
      frames_[o].env = args;
      FrameTerms& terms = terms_of(o);
      terms.term = t::s(name);
      terms.text = t::s(sample);
      return call(name, args, record, o);
    }
    if (name == "l") {
      const bool holds = is_struct(args, Alt::cons) && is_nil(slot(deref(args), 1)) && eval_log(slot(deref(args), 0));
      trace_line(holds ? "Logical expression is true." : "Logical expression is false.", TraceWait::dialog);
      if (!holds) return fail();
      return succeed(record, t::f(alt::c, {t::s(name), t::l({})}), next);
    }
    // Any other goal: its first result only.
    const std::uint32_t h = height();
    push_choice(CK::trace_fail, false, kNone).text = t::s(sample);
    std::uint32_t ok = push_frame(FK::trace_ok, false, next);
    frames_[ok].barrier = h;
    terms_of(ok).text = t::s(sample);
    call(name, args, record, ok);
  }

  // The one argument of a goal, when it has exactly one.
  static std::optional<Live> only_arg(Live args) {
    Live a = deref(args);
    if (!is_struct(a, Alt::cons) || !is_nil(slot(a, 1))) return std::nullopt;
    return deref(slot(a, 0));
  }
  static const std::string& bound_name(Live name) {
    Live n = deref(name);
    if (is_unbound(n)) throw RunError(err::kFreeValue);
    return refstr_str(n);
  }

  void call(const std::string& name, Live args, bool record, std::uint32_t next) {
    // The instantiated form of a built-in goal, made only when it is recorded.
    auto empty = [&] { return record ? t::f(alt::c, {t::s(name), t::l({})}) : Term(); };
    const Builtin which = builtin_of(name);
    if (which == Builtin::none) {
      // a goal of the knowledge base
    } else if (which == Builtin::comm || which == Builtin::comm1 || which == Builtin::comm2) {
      auto a = only_arg(args);
      if (a && is_struct(*a, Alt::comm)) {
        const std::string& cname = bound_name(slot(*a, 0));
        Live cargs = slot(*a, 1);
        const CommandForm form = which == Builtin::comm    ? CommandForm::comm
                                 : which == Builtin::comm1 ? CommandForm::comm1
                                                           : CommandForm::comm2;
        if (form == CommandForm::comm) {  // the first argument alone
          Live l = deref(cargs);
          if (!is_struct(l, Alt::cons)) return fail();
          cargs = live_list({slot(l, 0)});
        }
        BuiltinCalls& calls = builtin_calls();
        Mark m = mark();
        if (builtin([&] { return calls.comm(form, cname, cargs); })) return succeed(record, empty(), next);
        undo(m);
        return fail();
      }
    } else if (which == Builtin::fun) {
      auto a = only_arg(args);
      if (a && is_struct(*a, Alt::fun)) {
        const std::string& fname = bound_name(slot(*a, 0));
        Live fargs = slot(*a, 1);
        if (fname == "repeat") {
          Choice& c = push_choice(CK::repeat, record, next);
          c.term = t::s(fname);
          c.env = fargs;
          c.next = 0;
          return retry();
        }
        if (fname != "ehandler") {
          BuiltinCalls& calls = builtin_calls();
          Mark m = mark();
          if (builtin([&] { return calls.func(fname, fargs).has_value(); })) return succeed(record, empty(), next);
          undo(m);
          return fail();
        }
      }
    } else if (which == Builtin::l) {
      if (auto a = only_arg(args)) {
        if (eval_log(*a)) return succeed(record, empty(), next);
        return fail();
      }
    }
    kb_goal(name, args, record, next);
  }

  void kb_goal(const std::string& name, Live args, bool record, std::uint32_t next) {
    if (skip_repeated_goals_ && repeats_open_goal(name, args)) return fail();
    const std::uint32_t h = height();
    reset_vargenerator();
    Candidates cands;
    Mark m = mark();
    const bool indexed = indexing_on();
    if (indexed) {
      // The goal as a sentence finds its candidates in the word index.
      auto stored = unify_terml1(args, new_env());
      std::optional<Term> sent;
      if (stored) sent = terms::from_generic::sent_list(t::f(alt::c, {t::s(name), *stored}));
      undo(m);
      if (!sent) return fail();
      cands = indexed_candidates(name, goal_key(args), *sent, args);
    } else {
      // The clauses come by the goal's name and first argument; of the
      // stored form only its effects count (the names it gives, its failure).
      const bool stores = detail::stored_list_effects(args);
      undo_keeping_marks(m);
      if (!stores) return fail();
      const kb::ArgKey key = goal_key(args);
      cands = kb::clauses_for(name, key);
      if (cands->size() >= kNarrowByTextsFrom) cands = kb::clauses_for(name, key, goal_texts(args));
    }
    // The word index's lists are made for one goal: not worth compiling.
    const bool numbered = !indexed && compiled_clauses_on();
    const std::uint64_t generation = kb_generation();
    // A choice point is pushed only before a candidate that has others after
    // it and is entered. The candidates its guard passes over and the last
    // one are taken without it: a point pushed for them would go before
    // anything could come back to it (retry_candidates takes them so).
    if (choices_.size() >= kMaxProofFrames) too_deep();
    const Taking taking{mark(), args, h, next, record, &name};  // as a point would take it
    const std::size_t count = cands->size();
    for (std::size_t i = 0; i < count; ++i) {
      const Candidate* read = cands->at(i);
      if (!read) continue;
      if (generation != kb_generation() && !still_stored(read->ref)) continue;
      const bool last = i + 1 == count;
      const ClauseCode* code = numbered ? code_of(*read) : nullptr;
      const bool guarded = code && code->guard;
      if (!last && !guarded) {
        Choice& c = open_candidates(taking, std::move(cands), numbered, generation);
        c.next = i;
        return retry_candidates();
      }
      check_break();
      if (guarded && guard_fails(*code, args)) continue;
      if (last) {
        if (!take_candidate(*read, code, taking)) fail();
        return;
      }
      Choice& c = open_candidates(taking, std::move(cands), numbered, generation);
      c.next = i + 1;
      if (take_candidate(*read, code, taking)) return;
      return retry_candidates();
    }
    fail();
  }
  // What a goal's candidates are taken with, from its choice point or from
  // the goal itself.
  struct Taking {
    Mark m;
    Live args;
    std::uint32_t barrier, cont;
    bool record;
    const std::string* name;
  };
  Choice& open_candidates(const Taking& t, Candidates cands, bool numbered, std::uint64_t generation) {
    Choice& c = push_choice(CK::candidates, t.record, t.cont);
    c.name = t.name;
    c.env = t.args;
    c.barrier = t.barrier;
    c.numbered = numbered;
    c.cands = std::move(cands);
    c.generation = generation;
    return c;
  }

  // The key of the goal's first argument (kb/clause_index.h): only the
  // clauses whose first argument has that key, or none, can unify with it.
  // A live empty phrase a("n") or a("n1") and a live determiner c("d", ...)
  // match terms of any kind, so they have none.
  static kb::ArgKey goal_key(Live args) {
    const Cell list = cell(deref(args));
    if (list.tag != Tag::st || list.alt != Alt::cons) return {};
    const Cell c = cell(deref(Live{list.x}));
    if (c.tag != Tag::st) return {};
    const Cell v = cell(deref(Live{c.x}));
    switch (c.alt) {
      case Alt::i:
        return v.tag == Tag::integer ? kb::ArgKey::integer(v.i) : kb::ArgKey{};
      case Alt::a:
        if (v.tag != Tag::str || spelt(*v.s, "n") || spelt(*v.s, "n1")) return {};
        return text_key(*v.s, kb::ArgKey::Kind::atom);
      case Alt::c:
        if (v.tag != Tag::str || spelt(*v.s, "d")) return {};
        return text_key(*v.s, kb::ArgKey::Kind::compound);
      default: return {};
    }
  }
  // The key of an atom's or a compound's name. A proof meets the same few
  // names goal after goal: the keys made last are kept by their text, so
  // that most goals find theirs without looking the name up.
  static kb::ArgKey text_key(const std::string& text, kb::ArgKey::Kind kind) {
    struct Known {
      std::string text;
      kb::ArgKey key;
    };
    static Known known[4];
    static std::uint32_t next = 0;
    for (const Known& k : known)
      if (k.key.kind == kind && same_text(&k.text, &text)) return k.key;
    Known& k = known[next++ % 4];
    k.key = kind == kb::ArgKey::Kind::atom ? kb::ArgKey::atom(text) : kb::ArgKey::compound(text);
    k.text = text;
    return k.key;
  }

  // The word index's candidates of the goal that have its name and may
  // match its first argument and, when they are many, its texts, in the
  // order the index gives them.
  static Candidates indexed_candidates(const std::string& name, const kb::ArgKey& key, const Term& sent,
                                       Live args) {
    std::vector<Candidate> list;
    kb::ind_clause(sent, [&](const Term& head, const Term& body, Ref ref) {
      if (head.is(alt::c, 2) && head.arg(0).is_str() && head.arg(0).as_str() == name && head.arg(1).is_list()) {
        const Terms& hargs = head.arg(1).elements();
        const kb::ArgKey hkey = hargs.empty() ? kb::ArgKey{} : kb::stored_arg_key(hargs[0]);
        if (key.kind == kb::ArgKey::Kind::any || hkey.kind == kb::ArgKey::Kind::any || hkey == key)
          list.push_back({head, body, ref, true, nullptr});
      }
      return kNext;
    });
    if (list.size() >= kNarrowByTextsFrom) {
      const std::vector<kb::ArgText> texts = goal_texts(args);
      if (!texts.empty())
        std::erase_if(list, [&](const Candidate& c) { return !kb::may_match(c.head, texts); });
    }
    return std::make_shared<const kb::ClauseList>(std::move(list));
  }

  // The next candidate of the newest choice point that unifies, handed to
  // chk_inf_mode; the point goes with the last one.
  void retry_candidates() {
    for (;;) {
      if (used_up()) return;
      Choice& c = choices_.back();
      const Candidate* read = c.cands->at(c.next++);
      if (!read) continue;
      const Candidate& cand = *read;
      if (c.generation != kb_generation() && !still_stored(cand.ref)) continue;
      const bool last = c.next == c.cands->size();
      Candidates keep;  // the candidate outlives a dropped point
      if (last) keep = std::move(c.cands);  // the point goes below, unread
      const Taking taking{c.m, c.env, c.barrier, c.cont, c.record, c.name};
      const ClauseCode* code = c.numbered ? code_of(cand) : nullptr;
      if (last) choices_.pop_back();
      check_break();
      if (code && code->guard && guard_fails(*code, taking.args)) {
        if (last) return fail();
        continue;
      }
      if (take_candidate(cand, code, taking)) return;
      if (last) return fail();
    }
  }

  // Enters the candidate and unifies its head with the goal's arguments:
  // true when it unified and its body is under way; otherwise the store is
  // as at the goal's mark.
  bool take_candidate(const Candidate& cand, const ClauseCode* code, const Taking& t) {
    const Live args = t.args;
    Live clause_env = new_env();
    const std::uint32_t vars = code ? enter_clause(cand, *code, clause_env) : kNone;
    const std::size_t writes = slot_writes_.size();
    bool unified = false;
    if (code) {
      Vars numbered(*this, vars, clause_env);
      unified = detail::unify_numbered(args, code->nodes.data(), code->head_arity, numbered);
    } else {
      unified = detail::unify_terml(args, cand.head.arg(1), clause_env);
    }
    // A failure is undone to the goal's mark, so only a head that unifies
    // needs its strings kept alive (the list may go before them). A
    // compiled clause's are kept by the machine while it runs, and by the
    // store once it ends (keep_texts).
    if (unified) {
      if (!code) anchor(cand.head.arg(1));
      if (skip_repeated_goals_) {
        open_goals_.push_back({t::s(*t.name), args, goal_});
        goal_ = static_cast<std::uint32_t>(open_goals_.size() - 1);
      }
      chk_inf_mode(*t.name, cand.head, cand.body, clause_env, t.barrier, t.record, t.cont, code, vars);
      return true;
    }
    undo(t.m);
    if (code) {
      slot_writes_.resize(writes);
      slots_.resize(vars);
    }
    return false;
  }

  // A clause whose guard does not hold for the goal's arguments fails
  // before it is entered: its head would unify (distinct variables take a
  // list of as many arguments), and its first goal fail, with the window's
  // events taken as at that goal. A guard that cannot be decided here (a
  // value no number, a fault of the arithmetic, the trace, problem solving,
  // a chain run, script variables) leaves the clause to be entered.
  bool guard_fails(const ClauseCode& code, Live args) {
    if (trace_on() || solving_on() || chain_running() || any_script_var()) return false;
    Live at[kMaxGuardArgs];
    Live pos = deref(args);
    for (std::uint32_t j = 0; j < code.head_arity; ++j) {
      const Cell c = cell(pos);
      if (c.tag != Tag::st || c.alt != Alt::cons) return false;
      at[j] = Live{c.x};
      pos = deref(Live{c.x + 1});
    }
    if (const Tag end = cell(pos).tag; end != Tag::nil && end != Tag::unbound) return false;
    if (code.guard_one_step) {
      // Each side one step (x <= 0): read straight from the arguments.
      Live sides[2];
      for (std::uint32_t k = 0, var = 0; k < 2; ++k)
        if (code.guard->steps[k].kind == NumericTest::Kind::var) sides[k] = at[code.guard_args[var++].second];
      const std::optional<bool> holds = one_step_holds(*code.guard, sides);
      if (!holds || *holds) return false;
    } else {
      // Only the condition's variables are read: the other cells stay as they are.
      if (guard_cells_.size() < code.names.size()) guard_cells_.resize(code.names.size());
      for (auto [var, arg] : code.guard_args) guard_cells_[var] = at[arg].id + 1;
      GuardCells cells(&guard_cells_);
      NumericOperands operands;
      if (!numeric_operands(*code.guard, cells, &operands) || operands.left_free) return false;
      try {
        if (numeric_holds(*code.guard, operands)) return false;
      } catch (const RunError&) {
        return false;  // the goal raises it in its turn
      }
    }
    if (interrupts_on()) ui().process_events();
    check_break();
    return !trace_on();  // switched on by the events: the goal is traced in its turn
  }
  // The cells of a guard's variables, every one known.
  class GuardCells final : public detail::NumberedVars {
   public:
    explicit GuardCells(const std::vector<std::uint32_t>* cells) : NumberedVars(Live{}) { known_at(cells, 0); }
    std::optional<Live> var(std::uint32_t, const std::string&) override { return std::nullopt; }
    bool bind_first(std::uint32_t, const std::string&, Live, const Cell&) override { return false; }
    void by_name() override {}
  };
  std::vector<std::uint32_t> guard_cells_;

  // What a clause whose head has unified gives: a conclusion of problem
  // solving, a line of a chain run, or the proofs of its body.
  void chk_inf_mode(const std::string& name, const Term& head, const Term& body, Live clause_env, std::uint32_t barrier,
                    bool record, std::uint32_t cont, const ClauseCode* clause, std::uint32_t vars) {
    const BodyCode* code = clause ? &clause->goals.front() : nullptr;
    const bool solving = solving_on();
    if (solving) kb::put_bcktrck_ch_ptr();
    const bool running = chain_running();
    if ((solving || running) && doit_body(body)) {
      auto sent = terms::from_generic::sent_list(head);
      if (solving && sent) {
        if (auto chain = cur_chain()) {
          kb::insert_kb1(0, *chain, *sent);
          kb_changed();
          kb::del_bcktrck_ch_ptr();
          return succeed(record, head, cont);
        }
      }
      if (running && sent) {
        if (auto text = write_sent(*sent)) {
          out("\n" + *text);
          return succeed(record, head, cont);
        }
      }
    }
    if (solving) {
      if (auto p = dialogue_state().first(t::f(fact::probl_id, {Term::any(), Term::any()}))) {
        if (p->arg(0).is_str()) push_choice(CK::cutback, false, kNone).term = p->arg(0);
      }
    }
    if (!record && !solving) {
      // An exit with nothing to give back but its effects is folded into
      // the exits it leads to; a statement's, which comes at once, is made
      // here.
      if (clause ? fold_roots(*clause, vars, clause_env) : fold_roots(head.arg(1), clause_env)) {
        if ((code ? code->form : form_of(body)) == Form::truth) {
          if (!folded_exit_now(head, clause_env)) return fail();
          cur_ = cont;
          return;
        }
        cur_ = push_goal(clause ? clause->body : body, clause_env, barrier, false,
                         fold_exit(head, clause, clause_env, cont), code, vars);
        return;
      }
    }
    std::uint32_t e = push_frame(FK::exit, record, cont);
    if (clause) {
      frames_[e].stored = &clause->head;
      frames_[e].code = &clause->head_args;
      frames_[e].vars = vars;
    } else {
      terms_of(e).term = head;
    }
    frames_[e].env = clause_env;
    if (record) terms_of(e).text = t::s(name);  // the result's name
    cur_ = push_goal(clause ? clause->body : body, clause_env, barrier, false, e, code, vars);
  }

  // The exit of a clause: its head's arguments made live in the clause's
  // environment and stored again (the free cells named, the open list ends
  // closed), given as the goal's result when the goal is recorded.
  void exit_clause(const Frame& f) {
    const Term& head = f.stored ? *f.stored : term_of(f);  // no frame is made before the exit is done
    // A statement's head without variables comes back as it is stored,
    // and storing it names nothing.
    if (detail::stores_as_itself(head.arg(1))) {
      kb::del_bcktrck_ch_ptr();
      if (f.record) return succeed(true, t::f(alt::c, {text_of(f), head.arg(1)}), f.next);
      cur_ = f.next;
      return;
    }
    std::optional<Live> live;
    if (f.code) {  // from the compiled head, its variables by number
      Vars numbered(*this, f.vars, f.env);
      live = detail::live_numbered(head, f.code->args, f.code->arity, f.code->layout, numbered);
    } else {
      live = unify_terml1(head.arg(1), f.env);
    }
    if (!live) return fail();
    if (f.record) {
      auto stored = unify_terml1(*live, new_env());
      if (!stored) return fail();
      kb::del_bcktrck_ch_ptr();
      return succeed(true, t::f(alt::c, {text_of(f), *stored}), f.next);
    }
    if (!detail::stored_list_effects(*live)) return fail();
    kb::del_bcktrck_ch_ptr();
    cur_ = f.next;
  }

  // ---- folded exits --------------------------------------------------------
  //
  // The exit of a clause proved for a goal whose result nobody records, out
  // of problem solving, gives nothing but the effects of storing its head
  // again: the free cells of the head get names from the variable generator,
  // a free list end is closed, and what cannot be stored fails. When the
  // head's arguments are plain (compounds, simple values and variables the
  // head's unification has bound), those effects are those of storing the
  // cells the head's variables stand for, the roots. Such an exit gets no
  // frame of its own: it is folded into a frame of folded exits, and one
  // whose roots are those of the exits it leads to (a rule that calls itself
  // last, as anc(Y, Z) does) is counted into them, so a chain of a thousand
  // such exits costs one step when the answer passes, not a thousand. The
  // frame takes the effects once and counts the names as often as the
  // exits would have given them; where that does not hold (script
  // variables, problem solving, a walk that closed list ends) it takes the
  // exits one by one, as they were.

  // The roots of a plain head into roots_scratch_; false for a head that is
  // not plain or whose variables are not all bound in the environment.
  bool fold_roots(const Term& head_args, Live env) {
    roots_scratch_.clear();
    if (!head_args.is_list()) return false;
    for (const Term& a : head_args.elements())
      if (!plain_roots(a, env, 0)) return false;
    return true;
  }
  bool plain_roots(const Term& t, Live env, int depth) {
    if (depth > 64) return false;
    switch (salt(t)) {
      case S::c: {
        if (!t.arg(0).is_str() || !t.arg(1).is_list()) return false;
        const Terms& args = t.arg(1).elements();
        const std::string& name = t.arg(0).as_str();
        if (!name.empty() && name[0] == 'f' && !args.empty() && salt(args[0]) == S::s) return false;  // a phrase variable
        for (const Term& a : args)
          if (!plain_roots(a, env, depth + 1)) return false;
        return true;
      }
      case S::i: return t.arg(0).is_int();
      case S::r: return t.arg(0).is_real();
      case S::ch: return t.arg(0).is_char();
      case S::a:
      case S::s: return t.arg(0).is_str();
      case S::n:
      case S::n1: return true;
      case S::v: {
        if (!t.arg(0).is_str() || is_anonymous(t.arg(0).as_str())) return false;
        return add_root(bound_in(t.arg(0).as_str(), env));
      }
      default: return false;
    }
  }
  // A variable of the head: a root unless its value is ground; false when
  // the environment does not bind it.
  bool add_root(std::optional<Live> value) {
    if (!value) return false;
    const Live v = deref(*value);
    if (!ground_value(v) && !marked_ground(v)) note_root(v.id);
    return true;
  }
  [[gnu::noinline]] void note_root(std::uint32_t id) {
    if (std::find(roots_scratch_.begin(), roots_scratch_.end(), id) == roots_scratch_.end()) roots_scratch_.push_back(id);
  }
  // The same from a compiled head: its variables by number (a number not
  // yet given while every binding is a numbered one is no binding), the
  // nodes the compiled form leaves to the full cases from their stored form.
  bool fold_roots(const ClauseCode& code, std::uint32_t vars, Live env) {
    roots_scratch_.clear();
    const detail::PlainNode* n = code.nodes.data();
    for (std::uint32_t k = 0; k < code.head_arity; ++k, n += n->size)
      if (!plain_roots(n, vars, env, 0)) return false;
    return true;
  }
  bool plain_roots(const detail::PlainNode* n, std::uint32_t vars, Live env, int depth) {
    using Op = detail::PlainNode::Op;
    if (depth > 64) return false;
    switch (n->op) {
      case Op::compound: {
        const detail::PlainNode* a = n + 1;
        for (std::uint32_t k = 0; k < n->arity; ++k, a += a->size)
          if (!plain_roots(a, vars, env, depth + 1)) return false;
        return true;
      }
      case Op::simple: return true;
      case Op::variable: {
        const std::uint32_t known = slots_[vars + 2 + n->var];
        if (known != 0) return add_root(Live{known - 1});
        if (slots_[vars + 1] != 0) return false;
        return add_root(bound_in(*n->name, env));
      }
      case Op::full: break;
    }
    return plain_roots(*n->stored, env, depth);
  }
  // The value of the first binding of the name, when there is one (nothing
  // is added to the environment).
  static std::optional<Live> bound_in(const std::string& name, Live env) {
    Live pos = deref(env);
    for (ListWalk w;; w.step()) {
      const Cell pc = cell(pos);
      if (pc.tag != Tag::st || pc.alt != Alt::cons) return std::nullopt;
      const Cell hc = cell(deref(Live{pc.x}));
      if (hc.tag == Tag::st && hc.alt == Alt::be) {
        const Cell nc = cell(deref(Live{hc.x}));
        if (nc.tag == Tag::str && same_text(nc.s, &name)) return Live{hc.x + 1};
      }
      pos = deref(Live{pc.x + 1});
    }
  }
  // A compound an effects walk found ground and plain, not so deep that
  // walking it again could fail on depth: storing it names nothing and
  // cannot fail, and it stays so while the exit it is a root of can come
  // (the mark is older than the clause, so backing out past it drops the
  // exit too).
  static bool marked_ground(Live v) {
    constexpr std::uint16_t kShallow = 64;
    const Cell c = cell(v);
    return c.tag == Tag::st && c.alt == Alt::c && c.ground != 0 && c.ground <= kShallow;
  }
  // A number, string, character or atom whose value is bound: storing it
  // names nothing and cannot fail.
  static bool ground_value(Live v) {
    const Cell c = cell(v);
    if (c.tag != Tag::st) return false;
    switch (c.alt) {
      case Alt::i: return cell(deref(Live{c.x})).tag == Tag::integer;
      case Alt::r: return cell(deref(Live{c.x})).tag == Tag::real;
      case Alt::a:
      case Alt::s: return cell(deref(Live{c.x})).tag == Tag::str;
      case Alt::ch: return cell(deref(Live{c.x})).tag == Tag::chr;
      default: return false;
    }
  }

  // The frame of the folded exit of a clause (its roots in roots_scratch_)
  // that goes on with `cont`: counted into cont when cont is a frame of
  // folded exits with the same roots.
  // `clause`: the compiled clause, kept by the machine, whose head it is.
  std::uint32_t fold_exit(const Term& head, const ClauseCode* clause, Live env, std::uint32_t cont) {
    const Term* stored = clause ? &clause->head : nullptr;
    const bool args = clause ? clause->head_arity != 0 : !head.arg(1).elements().empty();
    std::uint32_t count = 1, older = kNone, next = cont;
    if (cont != kNone && frames_[cont].kind == FK::folded_exit) {
      const Folds& g = folds_[frames_[cont].fold];
      if (g.args == args && same_roots(g)) {
        count = g.count + 1;
        older = g.clauses;
        next = frames_[cont].next;
      }
    }
    folded_.push_back({stored, env, older, kNone});
    Folds g;
    g.clauses = static_cast<std::uint32_t>(folded_.size() - 1);
    g.count = count;
    g.args = args;
    g.roots_at = static_cast<std::uint32_t>(roots_.size());
    g.roots = static_cast<std::uint32_t>(roots_scratch_.size());
    roots_.insert(roots_.end(), roots_scratch_.begin(), roots_scratch_.end());
    folds_.push_back(g);
    std::uint32_t f = push_frame(FK::folded_exit, false, next);
    frames_[f].fold = static_cast<std::uint32_t>(folds_.size() - 1);
    if (!stored) {  // a head of the stored form, kept with its frame
      terms_of(f).term = head;
      folded_.back().frame = f;
    }
    return f;
  }
  bool same_roots(const Folds& g) const {
    if (g.roots != roots_scratch_.size()) return false;
    for (std::uint32_t k = 0; k < g.roots; ++k)
      if (std::find(roots_scratch_.begin(), roots_scratch_.end(), roots_[g.roots_at + k]) == roots_scratch_.end())
        return false;
    return true;
  }

  // A statement's folded exit, taken at once (its roots in roots_scratch_).
  bool folded_exit_now(const Term& head, Live clause_env) {
    if (script_variables()) {
      auto live = unify_terml1(head.arg(1), clause_env);
      return live && detail::stored_list_effects(*live);
    }
    if (!head.arg(1).elements().empty()) check_break();
    return detail::stored_effects_of(roots_scratch_.data(), roots_scratch_.size());
  }

  // The effects of the exits a frame holds; false when they fail.
  bool folded_exits(std::uint32_t fold) {
    const Folds g = folds_[fold];
    if (script_variables() || solving_on()) return exits_one_by_one(g.clauses, g.count);
    if (g.args) check_break();
    const int names_before = current_var();
    const auto cells_before = static_cast<std::uint32_t>(store().cells.size());
    const std::size_t trail_before = store().trail.size();
    if (!detail::stored_effects_of(roots_.data() + g.roots_at, g.roots)) return false;
    if (g.count == 1) return true;
    // A walk that bound a cell of the terms (a list end closed, a part of
    // speech opened) leaves the others a different term: they go one by one.
    for (std::size_t k = trail_before; k < store().trail.size(); ++k)
      if (store().trail[k] < cells_before) return exits_one_by_one(folded_[g.clauses].next, g.count - 1);
    advance_vargenerator((g.count - 1) * (current_var() - names_before));
    return true;
  }

  // The exits of the folded clauses from `clause` on, newest first, each as
  // exit_clause takes it.
  bool exits_one_by_one(std::uint32_t clause, std::uint32_t count) {
    for (; count > 0 && clause != kNone; --count) {
      const FoldedClause& f = folded_[clause];
      auto live = unify_terml1((f.stored ? *f.stored : term_of(frames_[f.frame])).arg(1), f.env);
      if (!live || !detail::stored_list_effects(*live)) return false;
      kb::del_bcktrck_ch_ptr();
      clause = f.next;
    }
    return true;
  }

  void retry() {
    Choice& c = choices_.back();
    // What the point saved is what the proof has grown since: it backs
    // out to those sizes, never past them.
    assert(c.outs <= outs_.size() && c.frame_terms <= frame_terms_.size() && c.roots <= roots_.size() &&
           c.open_goals <= open_goals_.size() && c.slots <= slots_.size() && c.slot_writes <= slot_writes_.size());
    undo(c.m);
    frames_.resize(c.frames);
    frame_terms_.resize(c.frame_terms);
    outs_.resize(c.outs);
    folds_.resize(c.folds);
    folded_.resize(c.folded);
    roots_.resize(c.roots);
    open_goals_.resize(c.open_goals);
    while (slot_writes_.size() > c.slot_writes) {
      const SlotWrite w = slot_writes_.back();
      slot_writes_.pop_back();
      if (w.at < slots_.size()) slots_[w.at] = w.old;
    }
    slots_.resize(c.slots);
    goal_ = c.goal;
    switch (c.kind) {
      case CK::candidates:
        return retry_candidates();
      case CK::rules:
        return retry_rules();
      case CK::disj: {
        const Term other = c.stored ? Term() : c.term;
        const Term& branch = c.stored ? *c.stored : other;
        const Live env = c.env;
        const std::uint32_t barrier = c.barrier, cont = c.cont, vars = c.vars;
        const BodyCode* code = c.code;
        const bool record = c.record;
        choices_.pop_back();
        if (record) outs_.push_back(t::i(1));
        cur_ = push_goal(branch, env, barrier, record, cont, code, vars);
        return;
      }
      case CK::not_fallback: {
        cur_ = c.cont;
        choices_.pop_back();
        return;
      }
      case CK::repeat: {
        BuiltinCalls& calls = builtin_calls();
        const int k = static_cast<int>(c.next++);
        const std::string name = c.term.as_str();
        const Live args = c.env;
        const std::uint32_t cont = c.cont;
        const bool record = c.record;
        if (builtin([&] { return calls.func1(name, args, k); }))
          return succeed(record, t::f(alt::c, {t::s("fun"), t::l({})}), cont);
        undo(choices_.back().m);
        choices_.pop_back();
        return fail();
      }
      case CK::cutback: {
        const std::string chain = c.term.as_str();
        choices_.pop_back();
        kb::bcktrck_chain(DbSelector::kb, chain);
        kb_changed();
        return fail();
      }
      case CK::trace_fail:
      case CK::trace_again: {
        // The goal failed ("Fail: "), or the proof is back for another result.
        const std::string line = (c.kind == CK::trace_fail ? "Fail: " : "Again: ") + c.text.as_str();
        choices_.pop_back();
        trace_line(line, TraceWait::dialog);
        return fail();
      }
      case CK::trace_empty: {
        const std::string name = c.term.as_str();
        const Live args = c.env;
        choices_.pop_back();
        showtrace(name, args, "Empty: ");
        return fail();
      }
    }
  }

  Term rebuild(const Term& g, std::size_t& k, int depth) {
    if (depth >= kMaxTermDepth) throw_term_too_deep();
    switch (form_of(g)) {
      case Form::conj: {
        Term a = rebuild(c_args(g)[0], k, depth + 1);
        Term b = rebuild(c_args(g)[1], k, depth + 1);
        return t::f(alt::c, {t::s(","), t::l({std::move(a), std::move(b)})});
      }
      case Form::disj: {
        const bool second = k < outs_.size() && outs_[k].is_int() && outs_[k].as_int() == 1;
        ++k;
        return rebuild(c_args(g)[second ? 1 : 0], k, depth + 1);
      }
      case Form::negation:
      case Form::negation_other:
        return t::f(alt::n);
      case Form::call:
        return rebuild(c_args(g)[0], k, depth + 1);
      case Form::goal:
      case Form::var:
        return k < outs_.size() ? outs_[k++] : g;
      default:
        return g;
    }
  }

  ChunkedStack<Frame> frames_;
  // The terms of the frames that hold any, in the order the frames were
  // made (so backing out drops those of the frames it drops): beside the
  // frames, most of which, a compiled clause's, hold none.
  std::vector<FrameTerms> frame_terms_;
  // Out of line: most frames, a compiled clause's, hold none.
  [[gnu::noinline]] FrameTerms& terms_of(std::uint32_t frame) {
    Frame& f = frames_[frame];
    if (f.terms == kNone) {
      f.terms = static_cast<std::uint32_t>(frame_terms_.size());
      frame_terms_.emplace_back();
    }
    return frame_terms_[f.terms];
  }
  const Term& term_of(const Frame& f) const { return f.terms == kNone ? no_term() : frame_terms_[f.terms].term; }
  const Term& text_of(const Frame& f) const { return f.terms == kNone ? no_term() : frame_terms_[f.terms].text; }
  static const Term& no_term() {
    static const Term none;
    return none;
  }
  std::vector<Choice> choices_;
  std::vector<Term> outs_;
  ChunkedStack<Folds> folds_;
  ChunkedStack<FoldedClause> folded_;
  std::vector<std::uint32_t> roots_;
  std::vector<std::uint32_t> roots_scratch_;

  // ---- numbered variables ----------------------------------------------------
  //
  // Each clause entered in its compiled form has a block of slots_: the open
  // end of its environment, whether every binding of the environment is one
  // the numbers made (so a name not yet numbered is not there and is
  // appended at the open end without a search), and per variable its value
  // cell plus one (0: not yet known). Every write is recorded in
  // slot_writes_ and undone, newest first, when the proof backs out past it,
  // as the store undoes the bindings the writes stand for.
  struct SlotWrite {
    std::uint32_t at, old;
  };
  std::vector<std::uint32_t> slots_;
  std::vector<SlotWrite> slot_writes_;
  std::vector<std::shared_ptr<const void>> pinned_;  // the compiled clauses frames point into
  std::uint64_t serial_ = next_serial();
  static std::uint64_t next_serial() {
    static std::uint64_t n = 0;
    return ++n;
  }

  // The numbered variables of the clause whose slots begin at `at`.
  class Vars final : public detail::NumberedVars {
   public:
    Vars(Machine& m, std::uint32_t at, Live environment) : NumberedVars(environment), m_(m), at_(at) {
      known_at(&m.slots_, at + 2);
    }
    std::optional<Live> var(std::uint32_t k, const std::string& name) override {
      const std::uint32_t known = m_.slots_[at_ + 2 + k];
      if (known != 0) return Live{known - 1};
      std::optional<Live> v;
      if (m_.slots_[at_ + 1] != 0)
        v = append(name, Cell{});
      else
        v = emember_by_name(name, env);
      if (v) m_.write_slot(at_ + 2 + k, v->id + 1);
      return v;
    }
    bool bind_first(std::uint32_t k, const std::string& name, Live value, const Cell& holds) override {
      if (m_.slots_[at_ + 2 + k] != 0 || m_.slots_[at_ + 1] == 0) return false;
      // What unify gives a fresh cell: the value's cell, or a reference
      // to it when it is free.
      const Live v = append(name, holds.tag == Tag::unbound ? c_ref(value) : holds);
      m_.write_slot(at_ + 2 + k, v.id + 1);
      return true;
    }
    void by_name() override {
      if (m_.slots_[at_ + 1] != 0) m_.write_slot(at_ + 1, 0);
    }

   private:
    // Variable k, not in the environment: e(name, value) appended at its
    // open end, cell for cell as emember_by_name appends it (the value
    // cell free) and unify then binds it. Only the open end is an older
    // cell; the four made here need no trail entries, as undoing past
    // them gives them back.
    Live append(const std::string& name, const Cell& value) {
      room_for(4);
      Store& st = store();
      const auto at = static_cast<std::uint32_t>(st.cells.size());
      const Cell entry[4] = {c_struct(Alt::be, at + 2), Cell{}, c_str(&name), value};  // [head, tail, name, value]
      st.cells.insert(st.cells.end(), entry, entry + 4);
      bind(Live{m_.slots_[at_]}, c_struct(Alt::cons, at));
      m_.write_slot(at_, at + 1);  // the new open end, the list cell's tail
      return Live{at + 3};
    }
    Machine& m_;
    std::uint32_t at_;
  };

  // A slot of a clause entered since the newest choice point goes with
  // that clause when the proof backs out: only older slots are recorded.
  void write_slot(std::uint32_t at, std::uint32_t value) {
    if (!choices_.empty() && at < choices_.back().slots) keep_slot(at);
    slots_[at] = value;
  }
  // Out of line: most writes are to the slots of the clause just entered.
  [[gnu::noinline]] void keep_slot(std::uint32_t at) { slot_writes_.push_back({at, slots_[at]}); }
  // The cells a proof leaves bound when the machine ends (the caller keeps
  // them till it undoes them) may hold texts of the compiled clauses it
  // entered: the store keeps those clauses' terms alive from then on, as
  // long as it keeps the cells.
  const Mark start_ = mark();
  void keep_texts() {
    const Store& st = store();
    if (st.trail.size() <= start_.trail && st.cells.size() <= start_.cells) return;
    for (const auto& p : pinned_) {
      const auto* code = static_cast<const ClauseCode*>(p.get());
      anchor(code->head);
      anchor(code->body);
    }
  }
  // The slots of a clause about to be entered with this (fresh) environment;
  // the machine keeps its compiled form alive while frames point into it
  // (the clause may be forgotten meanwhile).
  std::uint32_t enter_clause(const Candidate& cand, const ClauseCode& code, Live env) {
    if (code.pinned_by != serial_) {
      code.pinned_by = serial_;
      pinned_.push_back(cand.compiled);
    }
    const auto at = static_cast<std::uint32_t>(slots_.size());
    // Appended in line: a clause has few variables, and a resize is a call.
    slots_.push_back(env.id);
    slots_.push_back(1);
    for (std::size_t k = 0; k < code.names.size(); ++k) slots_.push_back(0);
    return at;
  }
  // Forward inference skips a goal that repeats one of the goals it is
  // proved for: a proof through such a goal holds a shorter proof without
  // it, so the conclusions stay the same, and rules that lead into each
  // other (A if B, B if A) end instead of going round for ever.
  struct OpenGoal {
    Term name;
    Live args;
    std::uint32_t parent;
  };
  bool skip_repeated_goals_ = false;
  std::vector<OpenGoal> open_goals_;
  std::uint32_t goal_ = kNone;
  bool repeats_open_goal(const std::string& name, Live args) const {
    for (std::uint32_t g = goal_; g != kNone; g = open_goals_[g].parent) {
      const OpenGoal& o = open_goals_[g];
      if (o.name.as_str() == name && variant(o.args, args)) return true;
    }
    return false;
  }
  std::uint32_t cur_ = kNone, done_ = kNone;
  Term conclusion_;
};

// The machines running now.
int& running() {
  static int n = 0;
  return n;
}

// A machine running; the outermost gives back what a large proof left
// (after its machine and its live terms are gone: declared before them).
class Running {
 public:
  Running() { ++running(); }
  ~Running() {
    if (--running() == 0) give_back_proofs_memory();
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

}  // namespace

void kb_changed() { ++kb_generation(); }

void compile_clauses(bool on) { compiled_clauses_on() = on; }

bool proof_running() { return running() > 0; }

bool unify_body1(const Term& body, Live env, Yield<const Term&> proof) {
  Deeper d;  // a proof inside a logical expression inside a proof
  Running r;
  anchor(body);
  Mark m = mark();
  Machine machine;
  machine.start_body(body, env, true);
  try {
    while (machine.run())
      if (proof(machine.instantiated(body))) return kStop;
  } catch (...) {
    undo(m);
    throw;
  }
  undo(m);
  return false;
}

namespace {

bool forward(const std::vector<Candidate>& rules, Yield<const Term&> conclusion) {
  Deeper d;
  Running r;
  Mark m = mark();
  Machine machine;
  machine.start_forward(std::make_shared<const kb::ClauseList>(rules));
  try {
    while (machine.run())
      if (conclusion(machine.conclusion())) return kStop;
  } catch (...) {
    undo(m);
    throw;
  }
  undo(m);
  return false;
}

// The clauses as the walk finds them when it starts.
template <class Walk>
std::vector<Candidate> clauses_of(Walk walk) {
  std::vector<Candidate> out;
  walk([&](const Term& head, const Term& body, Ref ref) {
    out.push_back({head, body, ref, true, nullptr});
    return kNext;
  });
  return out;
}

}  // namespace

bool frw_inf(Yield<const Term&> conclusion) {
  return forward(clauses_of([](kb::Clauses y) { return kb::clause(y); }), conclusion);
}

bool frw_inf(std::string_view chain, Yield<const Term&> conclusion) {
  return forward(clauses_of([&](kb::Clauses y) { return kb::clause(chain, y); }), conclusion);
}

bool prove_first(const Term& body, Live env) {
  return unify_body1(body, env, [](const Term&) { return kStop; });
}

bool prove_goal(const std::string& name, Live args) {
  Deeper d;
  Running r;
  Mark m = mark();
  Machine machine;
  machine.start_goal(name, args);
  try {
    if (machine.run()) return true;
  } catch (...) {
    undo(m);
    throw;
  }
  undo(m);
  return false;
}

std::string showtrace1(const Term& sent, const std::string& prefix) {
  if (auto text = write_sent(sent)) {
    trace_line(prefix + *text, TraceWait::click);
    return *text;
  }
  trace_line("Trace error.", TraceWait::none);
  return std::string();
}


}  // namespace lumden::inference
