#include "terms/shared_state.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "runtime/bt_registry.h"
#include "runtime/output.h"
#include "runtime/types.h"
#include "terms/dialogue_run.h"
#include "terms/sentence_types.h"
#include "terms/shared_types.h"

namespace lumden {

void declare_state_types() {
  static const bool declared = [] {
    declare_shared_types();
    terms::declare_sentence_types();
    declare_types("rct = rct(integer, integer, integer, integer)");
    return true;
  }();
  (void)declared;
}

namespace {

std::vector<void (*)()>& resets() {
  static auto* r = new std::vector<void (*)()>;
  return *r;
}

// A table made from its list of kinds, on first use and never destroyed, so
// that it outlives every static that reads it.
FactDb* make_table(const char* name, std::initializer_list<FactKind> kinds) {
  declare_state_types();
  return new FactDb(name, kinds);
}

}  // namespace

// One kind's constant in a table's initialiser.
#define KIND(kind, args) fact::kind,

FactDb& dialogue_state() {
  static FactDb* db = make_table("dialogue_state", {LUMDEN_DIALOGUE_STATE(KIND)});
  return *db;
}

FactDb& app_state() {
  static FactDb* db = make_table("app_state", {LUMDEN_APP_STATE(KIND)});
  return *db;
}

FactDb& screen_cfg() {
  static FactDb* db = make_table("screen_cfg", {LUMDEN_SCREEN_CFG(KIND)});
  return *db;
}

FactDb& semantics() {
  static FactDb* db = make_table("semantics", {LUMDEN_SEMANTICS(KIND)});
  return *db;
}

FactDb& sentence_state() {
  static FactDb* db = make_table("sentence_state", {LUMDEN_SENTENCE_STATE(KIND)});
  return *db;
}

FactDb& rec_form() {
  static FactDb* db = make_table("rec_form", {LUMDEN_REC_FORM(KIND)});
  return *db;
}

FactDb& templates() {
  static FactDb* db = make_table("templates", {LUMDEN_TEMPLATES(KIND)});
  return *db;
}

FactDb& db_settings() {
  static FactDb* db = make_table("db_settings", {LUMDEN_DB_SETTINGS(KIND)});
  return *db;
}

FactDb& imp_cfg() {
  static FactDb* db = make_table("imp_cfg", {LUMDEN_IMP_CFG(KIND)});
  return *db;
}

FactDb& field_syns() {
  static FactDb* db = make_table("field_syns", {LUMDEN_FIELD_SYNS(KIND)});
  return *db;
}

FactDb& conv_table() {
  static FactDb* db = make_table("conv_table", {fact::wd});
  return *db;
}

FactDb& vm_state() {
  static FactDb* db = make_table("vm_state", {LUMDEN_VM_STATE(KIND)});
  return *db;
}

FactDb& graph_state() {
  static FactDb* db = make_table("graph_state", {LUMDEN_GRAPH_STATE(KIND)});
  return *db;
}

#undef KIND

namespace {

std::vector<void (*)()>& kept_clears() {
  static auto* r = new std::vector<void (*)()>;
  return *r;
}

void add_once(std::vector<void (*)()>& to, void (*f)()) {
  for (auto r : to)
    if (r == f) return;
  to.push_back(f);
}

}  // namespace

void on_reset_state(void (*reset)()) { add_once(resets(), reset); }

void on_clear_kept(void (*clear)()) { add_once(kept_clears(), clear); }

void clear_kept() {
  for (auto c : kept_clears()) c();
}

void reset_all_state() {
  for (FactDb* db : {&dialogue_state(), &app_state(), &screen_cfg(), &semantics(), &sentence_state(), &rec_form(),
                     &templates(), &db_settings(), &imp_cfg(), &field_syns(), &conv_table(), &vm_state(),
                     &graph_state()})
    db->clear_all();
  clear_bt_registry();  // a fresh program has no tree open
  for (auto r : resets()) r();
}

bool remote_control_allowed() { return screen_cfg().exists(fact::remote_ctl_flag); }

bool peer_run() {
  const DialogueRun* run = run_in_progress();
  return run && run->routing == "inet";
}

bool peer_run_restricted() { return peer_run() && !remote_control_allowed(); }

int talk_idle_timeout() {
  auto f = screen_cfg().first(fact::talk_idle_timeout);
  if (!f) return kDefaultTalkIdleTimeout;
  return std::max(0, f->arg(0).as_int());
}

bool refuse_for_peer() {
  if (!peer_run_restricted()) return false;
  out("\nNot for the peer: Settings\\Allow remote control is off.");
  return true;
}

bool refused_to_peer(std::string_view function) {
  // The files, sockets and timers of this side, and the boxes that would
  // open on this side's screen for the peer: note, ask, the step trace.
  static constexpr std::string_view names[] = {"open_file",     "close_file", "write_file", "open_inet",
                                               "close_inet",    "inet_protocol", "timer_on", "timer_off",
                                               "note",          "ask",        "trace"};
  return std::find(std::begin(names), std::end(names), function) != std::end(names);
}

namespace {

// The functions a peer's stored entry may not call: those refused to the
// peer outright, and those that refuse it only in some of their uses.
bool not_for_peer_rules(std::string_view function) {
  static constexpr std::string_view partly[] = {"open_db", "close_db",    "mark", "unmark", "show",
                                                "change_type", "time", "date", "goto"};
  return refused_to_peer(function) || std::find(std::begin(partly), std::end(partly), function) != std::end(partly);
}

// A function call fun(Name, Args) anywhere in the term, typed or generic.
bool calls_not_for_peer(const Term& t) {
  if (t.is_list()) return std::any_of(t.elements().begin(), t.elements().end(), calls_not_for_peer);
  if (!t.is_compound()) return false;
  if (t.is("fun", 2) && t.arg(0).is_str() && not_for_peer_rules(t.arg(0).as_str())) return true;
  return std::any_of(t.args().begin(), t.args().end(), calls_not_for_peer);
}

bool is_variable(const Term& t) { return t.is("v", 1); }

// The element of a one-element conjunction list ml(or, ll(sep, E, n)).
const Term* single_element(const Term& list) {
  if (!list.is("ml", 2) || !list.arg(1).is("ll", 3) || !list.arg(1).arg(2).is("n", 0)) return nullptr;
  return &list.arg(1).arg(1);
}

// A subject that is one variable and nothing else: a phrase variable, or
// one noun-phrase element that is a variable word with no determiner or
// attribute; typed (s(n(ml(..., n(n, v(@G), n) ...)))) or generic
// (c("sp", [c("np", [ml(..., c("np1", [a("n"), v(@G), a("n")]) ...)])])).
bool variable_subject(const Term& subject) {
  if (is_variable(subject) || subject.is("f", 1)) return true;
  if (subject.is("s", 1) && subject.arg(0).is("n", 1)) {
    const Term* e = single_element(subject.arg(0).arg(0));
    return e && e->is("n", 3) && e->arg(0).is("n", 0) && is_variable(e->arg(1)) && e->arg(2).is("n", 0);
  }
  if (subject.is("c", 2) && subject.arg(0).is_str() && subject.arg(0).as_str() == "sp" && subject.arg(1).is_list() &&
      subject.arg(1).elements().size() == 1) {
    const Term& np = subject.arg(1).elements()[0];
    if (!np.is("c", 2) || !np.arg(0).is_str() || np.arg(0).as_str() != "np" || !np.arg(1).is_list() ||
        np.arg(1).elements().size() != 1)
      return false;
    const Term* e = single_element(np.arg(1).elements()[0]);
    if (!e || !e->is("c", 2) || !e->arg(0).is_str() || e->arg(0).as_str() != "np1" || !e->arg(1).is_list())
      return false;
    const Terms& parts = e->arg(1).elements();
    return parts.size() == 3 && parts[0].is("a", 1) && is_variable(parts[1]) && parts[2].is("a", 1);
  }
  return false;
}

// A goal that is a variable alone: v(@G) itself, or the sentence "@G": a
// subject of one variable and no predicate, typed s(S, n, T) or generic
// c("s", [S, a("n"), T]). Proved, that sentence matches whatever the
// knowledge base holds about the variable's value.
bool variable_alone(const Term& goal) {
  if (is_variable(goal)) return true;
  if (goal.is("s", 3)) return goal.arg(1).is("n", 0) && variable_subject(goal.arg(0));
  if (goal.is("c", 2) && goal.arg(0).is_str() && goal.arg(0).as_str() == "s" && goal.arg(1).is_list()) {
    const Terms& parts = goal.arg(1).elements();
    return parts.size() == 3 && parts[1] == t::f("a", {t::s("n")}) && variable_subject(parts[0]);
  }
  return false;
}

// The goal, standing where a goal is proved, is a variable alone, or holds
// one where the goals inside ",", ";", "not" and "call" stand.
bool goal_is_variable_alone(const Term& goal) {
  if (variable_alone(goal)) return true;
  if ((goal.is("c", 2) || goal.is("pred", 2)) && goal.arg(0).is_str() && goal.arg(1).is_list()) {
    const std::string& name = goal.arg(0).as_str();
    if (name == "," || name == ";" || name == "not" || name == "call")
      return std::any_of(goal.arg(1).elements().begin(), goal.arg(1).elements().end(), goal_is_variable_alone);
  }
  return false;
}

// A condition of the entry is a variable alone: the entry is a rule body
// (a generic "," chain), or a typed rule c(head, conditions).
bool has_condition_of_variable(const Term& entry) {
  if (entry.is("c", 2) && !entry.arg(0).is_str() && entry.arg(1).is_list())
    return std::any_of(entry.arg(1).elements().begin(), entry.arg(1).elements().end(), goal_is_variable_alone);
  if (entry.is("c", 2) && entry.arg(0).is_str() && entry.arg(0).as_str() == ",") return goal_is_variable_alone(entry);
  return false;
}

// A goal known only when the entry runs: "call" or "not" of a variable, or
// a variable standing as a goal of "," or ";". It may be bound then to any
// goal, a function above among them, so what it reaches cannot be read
// from the entry as it is stored.
bool calls_goal_of_variable(const Term& t) {
  if (t.is_list()) return std::any_of(t.elements().begin(), t.elements().end(), calls_goal_of_variable);
  if (!t.is_compound()) return false;
  if ((t.is("c", 2) || t.is("pred", 2)) && t.arg(0).is_str() && t.arg(1).is_list()) {
    const std::string& name = t.arg(0).as_str();
    const Terms& args = t.arg(1).elements();
    if ((name == "call" || name == "not") && args.size() == 1 && is_variable(args[0])) return true;
    if ((name == "," || name == ";") && std::any_of(args.begin(), args.end(), is_variable)) return true;
  }
  return std::any_of(t.args().begin(), t.args().end(), calls_goal_of_variable);
}

}  // namespace

bool refuse_to_store_for_peer(const Term& entry) {
  if (!peer_run_restricted() ||
      (!calls_not_for_peer(entry) && !calls_goal_of_variable(entry) && !has_condition_of_variable(entry)))
    return false;
  return refuse_for_peer();
}

}  // namespace lumden
