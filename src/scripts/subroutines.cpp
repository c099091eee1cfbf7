#include "scripts/subroutines.h"

#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/text.h"
#include "scripts/blocks.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

Term call_flag(const std::string& name) { return t::f(fact::call_flag, {t::s(name)}); }

// The header is block: "subroutine" "X". with X the name in any case.
bool is_header(const Term& sent, const std::string& name) {
  if (!sent.is(alt::comm1, 2) || !sent.arg(0).is_str() || sent.arg(0).as_str() != "block") return false;
  const Term& tokens = sent.arg(1);
  if (!tokens.is_list() || tokens.elements().size() < 2) return false;
  const Term& kind = tokens.elements()[0];
  const Term& x = tokens.elements()[1];
  return kind.is(alt::s, 1) && kind.arg(0).is_str() && kind.arg(0).as_str() == "subroutine" && x.is(alt::s, 1) &&
         x.arg(0).is_str() && same_lower(x.arg(0).as_str(), name);
}

// A return position more may wait for the name; a call past the limit is
// refused with a message and a stop, so an endless recursion ends.
bool room_for_return(DialogueRun& run, const FactKind& kind, const std::string& name) {
  int waiting = 0;
  ds().each(t::f(kind, {t::s(name), t::any()}), [&](const Term&) { return ++waiting >= kMaxCallDepth ? kStop : kNext; });
  if (waiting < kMaxCallDepth) return true;
  out("\n Too many calls of subroutine " + name + " wait for their return.");
  put_stop(run);
  return false;
}

// The recorded header of the subroutine in the chain being run: only the
// chain's own entry that still holds the header counts.
std::optional<Ref> recorded_header(const std::string& name) {
  auto chain = cur_chain();
  if (!chain) return std::nullopt;
  auto f = ds().first(t::f(fact::sub_cpos, {t::s(name), t::s(*chain), t::any()}));
  if (!f) return std::nullopt;
  const Ref ref = f->arg(2).as_ref();
  auto entry = entry_at(ref);
  if (!entry || !is_sub_header(*entry, name)) {
    ds().retract(*f);
    return std::nullopt;
  }
  return ref;
}

}  // namespace

bool is_sub_header(const Term& entry, const std::string& name) {
  return entry.is(alt::s, 1) && is_header(entry.arg(0), name);
}

void shift_pos1(DialogueRun& run, int length) {
  if (run.jumped) {
    run.jumped = false;
    return;
  }
  run.pos += length;
}

bool exe_call(DialogueRun& run, int length, const std::string& name0) {
  const std::string name = text::to_lower(name0);
  if (chain_running()) return exe_call3(run, name);
  if (!room_for_return(run, fact::ret_sub_pos, name)) return true;
  shift_pos1(run, length);
  // Every call keeps its own way back: a subroutine that calls itself
  // returns through each level in turn.
  ds().asserta(t::f(fact::ret_sub_pos, {t::s(name), t::i(run.pos)}));
  exe_call2(run, name);
  return true;
}

void exe_call2(DialogueRun& run, const std::string& name) {
  ds().retract_all(call_flag(name));
  if (auto f = ds().first(t::f(fact::sub_pos, {t::s(name), t::any()}))) {
    jump_text(run, f->arg(1).as_int());
    return;
  }
  // The header is searched for from the text's start.
  jump_text(run, 0);
  ds().assertz(call_flag(name));
}

bool exe_call3(DialogueRun& run, const std::string& name) {
  if (!room_for_return(run, fact::ret_sub_cpos, name)) return true;
  // The way back is the call's own entry: the run goes on with the entry
  // after it, or ends there when the call was its chain's last entry.
  auto here = get_cpos();
  if (!exe_call1(run, name)) return false;
  if (here) ds().asserta(t::f(fact::ret_sub_cpos, {t::s(name), Term::ref(*here)}));
  return true;
}

bool exe_call1(DialogueRun& run, const std::string& name) {
  ds().retract_all(call_flag(name));
  if (auto header = recorded_header(name)) return jump_chain(run, *header);
  // The header is searched for from the chain's first entry. A stop
  // requested meanwhile ends the run instead, and a break breaks it.
  if (run.chains_stopped) {
    if (auto f = ds().first(fact::cpos)) ds().retract(*f);
    return false;
  }
  if (ds().exists(fact::break_flag)) {
    ds().clear(fact::cpos);
    throw RunError(0);
  }
  auto chain = cur_chain();
  if (!chain) return false;
  auto first = extdb::chain_first(DbSelector::kb, *chain);
  if (!first || !jump_chain(run, *first)) return false;
  ds().assertz(call_flag(name));
  return true;
}

bool chk_sub(const std::string& name, const Term& sent) { return !is_header(sent, name); }

}  // namespace lumden::scripts
