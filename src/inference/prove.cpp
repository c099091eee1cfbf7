#include "inference/prove.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "inference/services.h"
#include "inference/trace_dialog.h"
#include "inference/unify.h"
#include "kb/chains.h"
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

// The shapes of a body goal, in the order they are tried.
enum class Form : std::uint8_t { conj, cut, truth, disj, negation, negation_other, call, goal, var, atom, none };

const std::string& c_name(const Term& g) { return g.arg(0).as_str(); }
const Terms& c_args(const Term& g) { return g.arg(1).elements(); }

Form form_of(const Term& g) {
  if (g.is("c", 2) && g.arg(0).is_str() && g.arg(1).is_list()) {
    const std::string& n = c_name(g);
    const std::size_t k = c_args(g).size();
    if (n == "," && k == 2) return Form::conj;
    if (n == "fun" && k == 1 && c_args(g)[0].is("fun", 2) && c_args(g)[0].arg(0).is_str() &&
        c_args(g)[0].arg(0).as_str() == "cut")
      return Form::cut;
    if (n == ";" && k == 2) return Form::disj;
    if (n == "not") return k == 1 ? Form::negation : Form::negation_other;
    if (n == "call" && k == 1) return Form::call;
    return Form::goal;
  }
  if (g.is("a", 1) && g.arg(0).is_str()) return g.arg(0).as_str() == "true" ? Form::truth : Form::atom;
  if (g.is("v", 1) && g.arg(0).is_str()) return Form::var;
  return Form::none;
}

struct Candidate {
  Term head, body;
  Ref ref = 0;
};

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
using Candidates = std::shared_ptr<const std::vector<Candidate>>;
// The positions in a candidate list of the clauses whose head has one name.
using Order = std::shared_ptr<const std::vector<std::uint32_t>>;

// Every clause of the knowledge base, kept while nothing the engine calls
// can have changed it (Indexing off hands every goal the same list).
Candidates& all_clauses() {
  static Candidates list;
  return list;
}
// The positions in all_clauses() by head name, made as goals ask for them:
// a goal then walks only the clauses it could use, not every one.
std::unordered_map<std::string, Order>& all_clauses_by_name() {
  static std::unordered_map<std::string, Order> orders;
  return orders;
}


// The flags read at every goal, looked up once.
bool trace_on() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref("trace_flag");
  return !facts.empty();
}
bool solving_on() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref("find_solu_flag");
  return !facts.empty();
}
bool chain_running() {
  static const FactDb::KindRef facts = dialogue_state().kind_ref("run_chain_flag");
  return !facts.empty();
}
bool interrupts_on() {
  static const FactDb::KindRef facts = screen_cfg().kind_ref("interr_flag");
  return !facts.empty();
}

// The built-ins may store and forget: the list is taken again afterwards.
template <class F>
auto builtin(F f) {
  kb_changed();
  auto r = f();
  kb_changed();
  return r;
}

// ---- the step trace's lines --------------------------------------------------

void trace_line(const std::string& text, int mode) {  // mode 0 no dialog, 1 open it, 2 wait
  {
    WriteTo screen(Stream::screen);
    out("\n" + text);
  }
  if (mode == 0) return;
  if (mode == 2) dialogue_state().add("wait_click_flag");
  dlg_continue_Create1();
  if (mode == 2) wait_click();
  if (mode == 2) dialogue_state().retract(t::f("wait_click_flag"));
}

// showtrace: the goal rendered with the generator from its start.
std::string showtrace(const std::string& name, Live args, const std::string& prefix) {
  Mark m = mark();
  std::optional<Term> sent;
  reset_vargenerator();
  if (auto stored = unify_terml1(args, new_env()))
    sent = terms::from_generic::sent_list(t::f("c", {t::s(name), *stored}));
  undo(m);
  if (sent) {
    if (auto text = write_sent(*sent)) {
      trace_line(prefix + *text, 2);
      return *text;
    }
  }
  trace_line("Trace error.", 0);
  return std::string();
}

// ---- problem solving --------------------------------------------------------

bool one_closed(const Term& l, const char* list_alt, const Term** elem) {
  // A phrase list of exactly one element closed by n right after it.
  if (!l.is(list_alt, 3) && !l.is("ll", 3)) return false;
  if (!l.arg(2).is("n", 0)) return false;
  *elem = &l.arg(1);
  return true;
}

bool base_is(const Term& w, std::string_view base) {
  return w.is("w", 4) && w.arg(1).is_str() && w.arg(1).as_str() == base;
}

// The body that says to do "it": one sentence whose only verb has the base
// "do" and whose only direct object is the bare noun "it".
bool doit_body(const Term& body) {
  auto clal = terms::from_generic::body_list(body);
  if (!clal || !clal->is_list() || clal->elements().size() != 1) return false;
  const Term& s = clal->elements()[0];
  if (!s.is("s", 3)) return false;
  const Term& pred = s.arg(1);
  if (!pred.is("p", 1) || !pred.arg(0).is("vp", 1)) return false;
  const Term* vp1 = nullptr;
  const Term& verbs = pred.arg(0).arg(0);
  if (!verbs.is("ml", 2) || !one_closed(verbs.arg(1), "ll", &vp1)) return false;
  if (!vp1->is("vp", 5) || !base_is(vp1->arg(0), "do")) return false;
  const Term& dobj = vp1->arg(1);
  if (!dobj.is("d", 1) || !dobj.arg(0).is("n", 1)) return false;
  const Term& nouns = dobj.arg(0).arg(0);
  const Term* np1 = nullptr;
  if (!nouns.is("ml", 2) || !one_closed(nouns.arg(1), "ll", &np1)) return false;
  return np1->is("n", 3) && np1->arg(0).is("n", 0) && base_is(np1->arg(1), "it") && np1->arg(2).is("n", 0);
}

// The chain that receives conclusions. The problem solver names the same
// chain in cur_chain and in probl_id; where the dialogue state does not hold
// cur_chain facts, the problem's chain is the one.
std::optional<std::string> cur_chain() {
  const bool named = dialogue_state().declared("cur_chain");
  auto f = named ? dialogue_state().first(t::f("cur_chain", {Term::any()}))
                 : dialogue_state().first(t::f("probl_id", {Term::any(), Term::any()}));
  if (!f || !f->arg(0).is_str()) return std::nullopt;
  return f->arg(0).as_str();
}

// ---- the machine ------------------------------------------------------------

enum class FK : std::uint8_t { goal, exit, not_end, trace_ok, trace_out, conclude, done };
struct Frame {
  FK kind = FK::goal;
  bool record = false;
  std::uint32_t next = kNone;
  std::uint32_t barrier = 0;
  Live env;   // goal: the body's environment; exit: the clause's; trace: the arguments
  Term term;  // goal: the goal; exit: the head; trace: the goal's name
  Term text;  // exit: the goal's name; trace: the goal's text
};

enum class CK : std::uint8_t { candidates, rules, disj, not_fallback, repeat, cutback, trace_fail, trace_empty, trace_again };
struct Choice {
  CK kind;
  bool record = false;
  Mark m;
  std::uint32_t frames = 0, outs = 0;
  std::uint32_t cont = kNone;
  std::uint32_t barrier = 0;
  Live env;  // disj: the body's environment; candidates, trace: the goal's arguments
  Term term;  // disj: the other branch; candidates, repeat, trace: the name; cutback: the chain
  Term text;  // trace: the goal's text
  Candidates cands;
  Order order;  // candidates: when set, the positions of cands to take, in order
  std::size_t next = 0;
  std::uint64_t generation = 0;  // candidates: when the list was taken
};

// The stacks of finished machines, kept with their capacity: a deep proof
// grows them to hundreds of thousands of entries, and taking that memory
// from the system again for every proof costs more than the proof's steps.
struct Stacks {
  std::vector<Frame> frames;
  std::vector<Choice> choices;
  std::vector<Term> outs;
};
std::vector<Stacks>& spare_stacks() {
  static std::vector<Stacks> spare;
  return spare;
}

class Machine {
 public:
  Machine() {
    auto& spare = spare_stacks();
    if (spare.empty()) return;
    frames_ = std::move(spare.back().frames);
    choices_ = std::move(spare.back().choices);
    outs_ = std::move(spare.back().outs);
    spare.pop_back();
  }
  ~Machine() {
    frames_.clear();
    choices_.clear();
    outs_.clear();
    auto& spare = spare_stacks();
    if (spare.size() < 4) spare.push_back({std::move(frames_), std::move(choices_), std::move(outs_)});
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
  std::uint32_t push_frame(FK kind, bool record, std::uint32_t next) {
    if (frames_.size() >= kMaxProofFrames) throw RunError(err_code::kProofTooDeep);
    Frame f;
    f.kind = kind;
    f.record = record;
    f.next = next;
    frames_.push_back(std::move(f));
    return static_cast<std::uint32_t>(frames_.size() - 1);
  }
  std::uint32_t push_goal(const Term& g, Live env, std::uint32_t barrier, bool record, std::uint32_t next) {
    std::uint32_t i = push_frame(FK::goal, record, next);
    frames_[i].term = g;
    frames_[i].env = env;
    frames_[i].barrier = barrier;
    return i;
  }
  Choice& push_choice(CK kind, bool record, std::uint32_t cont) {
    if (choices_.size() >= kMaxProofFrames) throw RunError(err_code::kProofTooDeep);
    Choice c;
    c.kind = kind;
    c.record = record;
    c.m = mark();
    c.frames = static_cast<std::uint32_t>(frames_.size());
    c.outs = static_cast<std::uint32_t>(outs_.size());
    c.cont = cont;
    choices_.push_back(std::move(c));
    return choices_.back();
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
    const Frame& f = frames_[cur_];
    switch (f.kind) {
      case FK::goal: {
        const Term g = f.term;
        const Live env = f.env;
        const std::uint32_t barrier = f.barrier, next = f.next;
        const bool record = f.record;
        body_goal(g, env, barrier, record, next);
        return;
      }
      case FK::exit: {
        const Frame fr = f;
        exit_clause(fr);
        return;
      }
      case FK::not_end:
        // The negated goal has a proof: the "not" and all it left fail.
        cut_to(f.barrier);
        fail();
        return;
      case FK::trace_ok: {
        const std::string text = f.text.as_str();
        const std::uint32_t next = f.next;
        cut_to(f.barrier);
        trace_line("Success: " + text, 1);
        cur_ = next;
        return;
      }
      case FK::trace_out: {
        const Frame fr = f;
        Choice& c = push_choice(CK::trace_again, false, kNone);
        c.text = fr.text;
        showtrace(fr.term.as_str(), fr.env, "Output: ");
        cur_ = fr.next;
        return;
      }
      case FK::conclude: {
        const Term name = f.term;
        auto stored = unify_terml1(f.env, new_env());
        if (!stored) return fail();
        conclusion_ = t::f("c", {name, *stored});
        cur_ = done_;
        return;
      }
      case FK::done:
        return;
    }
  }

  // The newest point's list is used up: it goes, and the proof backs out.
  static std::size_t count(const Choice& c) { return c.order ? c.order->size() : c.cands->size(); }
  static const Candidate& candidate(const Choice& c, std::size_t k) {
    return (*c.cands)[c.order ? (*c.order)[k] : k];
  }
  bool used_up() {
    const Choice& c = choices_.back();
    if (c.next < count(c)) return false;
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
      const Candidate& r = (*c.cands)[c.next++];
      const Mark m = c.m;
      const bool last = c.next == c.cands->size();
      if (last) choices_.pop_back();
      const bool statement = r.body.is("a", 1) && r.body.arg(0).is_str() && r.body.arg(0).as_str() == "true";
      const bool named = r.head.is("c", 2) && r.head.arg(0).is_str() && r.head.arg(1).is_list();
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
      frames_[k].term = r.head.arg(0);
      frames_[k].env = *args;
      cur_ = push_goal(r.body, env, 0, false, k);
      return;
    }
  }

  void body_goal(const Term& g, Live env, std::uint32_t barrier, bool record, std::uint32_t next) {
    switch (form_of(g)) {
      case Form::conj: {
        std::uint32_t b = push_goal(c_args(g)[1], env, barrier, record, next);
        cur_ = push_goal(c_args(g)[0], env, barrier, record, b);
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
        c.term = c_args(g)[1];
        c.env = env;
        c.barrier = barrier;
        if (record) outs_.push_back(t::i(0));
        cur_ = push_goal(c_args(g)[0], env, barrier, record, next);
        return;
      }
      case Form::negation: {
        const std::uint32_t h = height();
        push_choice(CK::not_fallback, false, next);
        std::uint32_t end = push_frame(FK::not_end, false, kNone);
        frames_[end].barrier = h;
        cur_ = push_goal(c_args(g)[0], env, h + 1, false, end);
        return;
      }
      case Form::negation_other:
        cur_ = next;
        return;
      case Form::call:
        cur_ = push_goal(c_args(g)[0], env, height(), record, next);
        return;
      case Form::goal: {
        auto args = unify_terml1(g.arg(1), env);
        if (!args) return fail();
        trace_call(c_name(g), *args, record, next);
        return;
      }
      case Form::var: {
        auto x = emember_by_name(g.arg(0).as_str(), env);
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

  void trace_call(const std::string& name, Live args, bool record, std::uint32_t next) {
    if (interrupts_on()) ui().process_events();
    check_break();
    if (!trace_on()) return call(name, args, record, next);
    const std::string sample = showtrace(name, args, name == "s" || name == "l" ? "Sample: " : "Try: ");
    if (name == "s") {
      Choice& c = push_choice(CK::trace_empty, false, kNone);
      c.term = t::s(name);
      c.env = args;
      std::uint32_t o = push_frame(FK::trace_out, false, next);
      frames_[o].term = t::s(name);
      frames_[o].env = args;
      frames_[o].text = t::s(sample);
      return call(name, args, record, o);
    }
    if (name == "l") {
      const bool holds = is_struct(args, Alt::cons) && is_nil(slot(deref(args), 1)) && eval_log(slot(deref(args), 0));
      trace_line(holds ? "Logical expression is true." : "Logical expression is false.", 1);
      if (!holds) return fail();
      return succeed(record, t::f("c", {t::s(name), t::l({})}), next);
    }
    // Any other goal: its first result only.
    const std::uint32_t h = height();
    push_choice(CK::trace_fail, false, kNone).text = t::s(sample);
    std::uint32_t ok = push_frame(FK::trace_ok, false, next);
    frames_[ok].barrier = h;
    frames_[ok].text = t::s(sample);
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
    auto empty = [&] { return record ? t::f("c", {t::s(name), t::l({})}) : Term(); };
    if (name == "comm" || name == "comm1" || name == "comm2") {
      auto a = only_arg(args);
      if (a && is_struct(*a, Alt::comm)) {
        const std::string& cname = bound_name(slot(*a, 0));
        Live cargs = slot(*a, 1);
        const CommandForm form =
            name == "comm" ? CommandForm::comm : name == "comm1" ? CommandForm::comm1 : CommandForm::comm2;
        if (form == CommandForm::comm) {  // the first argument alone
          Live l = deref(cargs);
          if (!is_struct(l, Alt::cons)) return fail();
          cargs = live_list({slot(l, 0)});
        }
        const auto& comm = engine_services().comm;
        Mark m = mark();
        if (builtin([&] { return comm(form, cname, cargs); })) return succeed(record, empty(), next);
        undo(m);
        return fail();
      }
    } else if (name == "fun") {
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
          const auto& func = engine_services().func;
          Mark m = mark();
          if (builtin([&] { return func(fname, fargs).has_value(); })) return succeed(record, empty(), next);
          undo(m);
          return fail();
        }
      }
    } else if (name == "l") {
      if (auto a = only_arg(args)) {
        if (eval_log(*a)) return succeed(record, empty(), next);
        return fail();
      }
    }
    kb_goal(name, args, record, next);
  }

  void kb_goal(const std::string& name, Live args, bool record, std::uint32_t next) {
    const std::uint32_t h = height();
    reset_vargenerator();
    Mark m = mark();
    auto stored = unify_terml1(args, new_env());
    std::optional<Term> sent;
    if (stored) sent = terms::from_generic::sent_list(t::f("c", {t::s(name), *stored}));
    undo(m);
    if (!sent) return fail();
    Candidates cands = candidates(name, *sent);
    Choice& c = push_choice(CK::candidates, record, next);
    c.term = t::s(name);
    c.env = args;
    c.barrier = h;
    if (cands == all_clauses()) c.order = by_name(name, *cands);
    c.cands = std::move(cands);
    c.next = 0;
    c.generation = kb_generation();
    retry_candidates();
  }

  static Candidates candidates(const std::string& name, const Term& sent) {
    auto keep = [&](std::vector<Candidate>& into) {
      return [&into](const Term& head, const Term& body, Ref ref) {
        into.push_back({head, body, ref});
        return kNext;
      };
    };
    if (!kb::indexing_flag()) {
      Candidates& all = all_clauses();
      if (!all) {
        auto list = std::make_shared<std::vector<Candidate>>();
        kb::ind_clause(sent, keep(*list));
        all = std::move(list);
      } else {
        ui().process_events();  // as every candidate search does
      }
      (void)name;
      return all;
    }
    auto list = std::make_shared<std::vector<Candidate>>();
    kb::ind_clause(sent, keep(*list));
    return list;
  }

  // The positions of the clauses named `name` in the kept list of every clause.
  static Order by_name(const std::string& name, const std::vector<Candidate>& all) {
    Order& order = all_clauses_by_name()[name];
    if (!order) {
      auto positions = std::make_shared<std::vector<std::uint32_t>>();
      for (std::size_t k = 0; k < all.size(); ++k)
        if (head_named(all[k].head, name)) positions->push_back(static_cast<std::uint32_t>(k));
      order = std::move(positions);
    }
    return order;
  }

  static bool head_named(const Term& head, const std::string& name) {
    return head.is("c", 2) && head.arg(0).is_str() && head.arg(0).as_str() == name && head.arg(1).is_list();
  }

  // The next candidate of the newest choice point that unifies, handed to
  // chk_inf_mode; the point goes with the last one.
  void retry_candidates() {
    for (;;) {
      if (used_up()) return;
      Choice& c = choices_.back();
      const Candidate& cand = candidate(c, c.next++);
      if (!c.order && !head_named(cand.head, c.term.as_str())) continue;
      if (c.generation != kb_generation() && !still_stored(cand.ref)) continue;
      const bool last = c.next == count(c);
      Candidates keep;  // the candidate outlives a dropped point
      if (last) keep = c.cands;
      const Mark m = c.m;
      const Live args = c.env;
      const std::uint32_t barrier = c.barrier, cont = c.cont;
      const bool record = c.record;
      const std::string name = c.term.as_str();
      if (last) choices_.pop_back();
      check_break();
      Live clause_env = new_env();
      // A failure is undone to the point's mark below, so only a head that
      // unifies needs its strings kept alive (the list may go before them).
      if (detail::unify_terml(args, cand.head.arg(1), clause_env)) {
        anchor(cand.head.arg(1));
        chk_inf_mode(name, cand.head, cand.body, clause_env, barrier, record, cont);
        return;
      }
      undo(m);
      if (last) return fail();
    }
  }

  // What a clause whose head has unified gives: a conclusion of problem
  // solving, a line of a chain run, or the proofs of its body.
  void chk_inf_mode(const std::string& name, const Term& head, const Term& body, Live clause_env,
                    std::uint32_t barrier, bool record, std::uint32_t cont) {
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
      if (auto p = dialogue_state().first(t::f("probl_id", {Term::any(), Term::any()}))) {
        if (p->arg(0).is_str()) push_choice(CK::cutback, false, kNone).term = p->arg(0);
      }
    }
    std::uint32_t e = push_frame(FK::exit, record, cont);
    frames_[e].term = head;
    frames_[e].env = clause_env;
    frames_[e].text = t::s(name);
    cur_ = push_goal(body, clause_env, barrier, false, e);
  }

  void exit_clause(const Frame& f) {
    auto live = unify_terml1(f.term.arg(1), f.env);
    if (!live) return fail();
    auto stored = unify_terml1(*live, new_env());
    if (!stored) return fail();
    kb::del_bcktrck_ch_ptr();
    succeed(f.record, t::f("c", {f.text, *stored}), f.next);
  }

  void retry() {
    Choice& c = choices_.back();
    undo(c.m);
    frames_.resize(c.frames);
    outs_.resize(c.outs);
    switch (c.kind) {
      case CK::candidates:
        return retry_candidates();
      case CK::rules:
        return retry_rules();
      case CK::disj: {
        const Term other = c.term;
        const Live env = c.env;
        const std::uint32_t barrier = c.barrier, cont = c.cont;
        const bool record = c.record;
        choices_.pop_back();
        if (record) outs_.push_back(t::i(1));
        cur_ = push_goal(other, env, barrier, record, cont);
        return;
      }
      case CK::not_fallback: {
        cur_ = c.cont;
        choices_.pop_back();
        return;
      }
      case CK::repeat: {
        const auto& func1 = engine_services().func1;
        const int k = static_cast<int>(c.next++);
        const std::string name = c.term.as_str();
        const Live args = c.env;
        const std::uint32_t cont = c.cont;
        const bool record = c.record;
        if (builtin([&] { return func1(name, args, k); }))
          return succeed(record, t::f("c", {t::s("fun"), t::l({})}), cont);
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
        trace_line(line, 1);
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
        return t::f("c", {t::s(","), t::l({std::move(a), std::move(b)})});
      }
      case Form::disj: {
        const bool second = k < outs_.size() && outs_[k].is_int() && outs_[k].as_int() == 1;
        ++k;
        return rebuild(c_args(g)[second ? 1 : 0], k, depth + 1);
      }
      case Form::negation:
      case Form::negation_other:
        return t::f("n");
      case Form::call:
        return rebuild(c_args(g)[0], k, depth + 1);
      case Form::goal:
      case Form::var:
        return k < outs_.size() ? outs_[k++] : g;
      default:
        return g;
    }
  }

  std::vector<Frame> frames_;
  std::vector<Choice> choices_;
  std::vector<Term> outs_;
  std::uint32_t cur_ = kNone, done_ = kNone;
  Term conclusion_;
};

// The machines running now, outermost first: the outermost one decides
// when the kept clause list may be used.
int& running() {
  static int n = 0;
  return n;
}

class Running {
 public:
  Running() {
    if (running()++ == 0) kb_changed();
  }
  ~Running() { --running(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

}  // namespace

void kb_changed() {
  all_clauses().reset();
  all_clauses_by_name().clear();
  ++kb_generation();
}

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
  machine.start_forward(std::make_shared<const std::vector<Candidate>>(rules));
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
    out.push_back({head, body, ref});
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
    trace_line(prefix + *text, 2);
    return *text;
  }
  trace_line("Trace error.", 0);
  return std::string();
}


}  // namespace lumden::inference
