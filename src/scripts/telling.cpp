#include "scripts/telling.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>

#include "inference/answer_output.h"
#include "inference/live.h"
#include "kb/kb_file.h"
#include "runtime/clock.h"
#include "runtime/error_messages.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "scripts/behaviours.h"
#include "scripts/reactions.h"
#include "scripts/runner.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::scripts {

namespace {

// How long a wait gives the processor away between two looks at the
// desktop's events, in milliseconds.
constexpr std::int64_t kWaitSlice = 10;

FactDb& ds() { return dialogue_state(); }

bool answers_to_file(const DialogueRun& run) { return run.routing == "ansfile"; }

// open_ansfil: the answer file on ansfil, appended to under add_flag, else
// emptied. Gives the position the writing starts at.
long open_ansfil() {
  const std::string name = inference::answer_file();
  long position = 0;
  const bool append = ds().exists(fact::add_flag);
  if (append) {
    if (std::FILE* f = open_file(name, "rb")) {
      if (std::fseek(f, 0, SEEK_END) == 0) position = std::ftell(f);
      std::fclose(f);
    }
  }
  io().open(Stream::ansfil, name, append ? OpenMode::append : OpenMode::write);
  return position < 0 ? 0 : position;
}

// chk_pause: the user's events run while the telling is held. A stop or a
// break asked for meanwhile ends the hold, so that the next step sees it.
void chk_pause(const DialogueRun& run) {
  while (run.paused && !run.chains_stopped && !ds().exists(fact::break_flag)) {
    ui().process_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// get_cur_chain: the chain to fetch from, or the end of the telling.
std::optional<std::string> get_cur_chain(const DialogueRun& run) {
  if (run.chains_stopped) {
    ds().retract(t::f(fact::cpos, {Term::any()}));
    return std::nullopt;
  }
  if (ds().exists(fact::break_flag)) {
    ds().clear(fact::cpos);
    throw RunError(err::kBreak);
  }
  auto f = ds().first(t::f(fact::cur_chain, {Term::any()}));
  if (!f) return std::nullopt;
  return f->arg(0).as_str();
}

struct Fetched {
  Term entry;
  int first_flag = 0;
};

Term entry_at(Ref ref) { return extdb::ref_term(DbSelector::kb, ref, kb::kbterm_type()); }

// get_chain_sent: the next entry: the first one of a telling that has just
// begun, the one a jump has put the position at, or the one after the first
// cpos.
std::optional<Fetched> get_chain_sent(DialogueRun& run, const std::string& chain) {
  if (run.chain_begins) {
    run.chain_begins = false;
    auto ref = extdb::chain_first(DbSelector::kb, chain);
    if (!ref) return std::nullopt;
    ds().asserta(t::f(fact::cpos, {Term::ref(*ref)}));
    return Fetched{entry_at(*ref), 1};
  }
  if (run.chain_jumped) {
    run.chain_jumped = false;
    auto pos = ds().first(t::f(fact::cpos, {Term::any()}));
    if (!pos) return std::nullopt;
    return Fetched{entry_at(pos->arg(0).as_ref()), 0};
  }
  auto pos = ds().first(t::f(fact::cpos, {Term::any()}));
  if (!pos) return std::nullopt;
  ds().retract(*pos);
  auto next = extdb::chain_next(DbSelector::kb, pos->arg(0).as_ref());
  if (!next) return std::nullopt;
  ds().asserta(t::f(fact::cpos, {Term::ref(*next)}));
  return Fetched{entry_at(*next), 0};
}

// A picture stays for two pauses.
void wait_for_fun(const Term& name, const Term& args) {
  if (!name.is_str() || name.as_str() != "show" || !args.is_list()) return;
  const Terms& a = args.elements();
  if (a.size() < 2) return;
  if (a[0] != t::f(alt::s, {t::s("picture")})) return;
  if (!a[1].is(alt::s, 1) || !a[1].arg(0).is_str() || a[1].arg(0).as_str().empty()) return;
  wait_tim();
  wait_tim();
}


// tell_sent1: a statement entry as English, or a nested chapter.
std::optional<std::string> tell_sent1(DialogueRun& run, const Term& entry) {
  if (entry.is(alt::c, 2) && entry.arg(0).is(alt::c, 2)) {
    if (entry.arg(1) != t::f(alt::a, {t::s("true")})) return std::nullopt;  // a rule is not told
    auto sent = terms::from_generic::sent_list(entry.arg(0));
    if (!sent) return std::nullopt;
    return write_sent(*sent);
  }
  if (entry.is(alt::s, 1) && entry.arg(0).is(alt::comm, 2) && entry.arg(0).arg(0).is_str() &&
      entry.arg(0).arg(0).as_str() == "use chapter") {
    if (!run_chapt(run, entry.arg(0).arg(1))) return std::nullopt;
    return std::string();
  }
  return std::nullopt;
}

// tell_o2: one entry inside the error trap; an entry that is not told is
// passed over.
void tell_o2(DialogueRun& run, const Fetched& f) {
  try {
    tell_sent(run, f.entry, f.first_flag);
  } catch (const RunError& e) {
    report_chain_error(run, e);
  }
}

void pop_telling() {
  ds().retract(t::f(fact::cur_chain, {Term::any()}));
  ds().retract(Term::compound(fact::tell_flag, {}));
}

}  // namespace

void wait_tim() {
  auto f = dialogue_state().first(fact::wait_t);
  if (!f) return;
  std::int64_t hundredths = static_cast<std::uint32_t>(f->arg(0).as_int());
  if (peer_run() && talk_idle_timeout() > 0)
    hundredths = std::min(hundredths, talk_idle_timeout() * std::int64_t{100});
  FactDb& ds = dialogue_state();
  ds.add(fact::wait_flag1);
  // The first wait to end, nested or not, takes every wait_flag1 away.
  struct EndOfWait {
    ~EndOfWait() { dialogue_state().clear(fact::wait_flag1); }
  } end_of_wait;
  Clock& c = clock_port();
  const std::int64_t until = c.steady_ms() + hundredths * 10;
  for (;;) {
    ui().process_events();
    if (ds.exists(fact::break_flag)) return;
    const std::int64_t now = c.steady_ms();
    if (now >= until) return;
    c.pause(std::min(until - now, kWaitSlice));
  }
}

void report_chain_error(DialogueRun& run, const RunError& e) {
  if (ds().exists(fact::beep_flag)) ui().beep();
  run.chains_stopped = true;
  run.halted = true;
  ui().error("Error", error_text(e));
  io().close(Stream::ansfil);
}

void tell_o(DialogueRun& run, const std::string& chain) {
  RunNesting nesting;  // a chapter that uses itself
  run.chains_stopped = false;
  // A jump's mark left by a run that ended right after the jump would make
  // the second fetch take the first entry again.
  run.chain_jumped = false;
  ds().asserta(t::f(fact::cur_chain, {t::s(chain)}));
  ds().asserta(Term::compound(fact::tell_flag, {}));
  run.chain_begins = true;
  try {
    for (;;) {
      chk_pause(run);
      auto current = get_cur_chain(run);
      if (!current) break;
      auto fetched = get_chain_sent(run, *current);
      if (!fetched) break;
      const inference::Mark m = inference::mark();
      tell_o2(run, *fetched);
      inference::undo(m);  // the entry's working terms are given back
    }
  } catch (...) {
    pop_telling();
    throw;
  }
  pop_telling();
}

bool tell_sent(DialogueRun& run, const Term& entry, int first_flag) {
  if (entry.is(alt::s, 1)) {
    const Term& sent = entry.arg(0);
    if (sent.is(alt::fun, 2)) {
      sentence_reactions().execute(run, sent);
      ui().process_events();
      wait_for_fun(sent.arg(0), sent.arg(1));
      return true;
    }
    if (sent.is(alt::s, 3) && (sent.arg(2).is(alt::o, 0) || sent.arg(2).is(alt::q, 1))) {
      auto text = write_sent(sent);  // told, not carried out or answered
      return text && tell_sent5(run, *text);
    }
  }
  auto text = tell_sent1(run, entry);
  if (!text) return false;
  return tell_sent5(run, mark_head(first_flag, *text));
}

std::string mark_head(int first_flag, const std::string& text) {
  if (first_flag != 1) {
    ds().clear(fact::mark_head_flag);
    return text;
  }
  if (ds().exists(fact::mark_head_flag)) return text + "\n";
  ds().add(fact::mark_head_flag);
  return "\n" + text + "\n";
}

bool tell_sent5(const DialogueRun& run, const std::string& text) {
  if (!answers_to_file(run)) return false;
  open_ansfil();
  io().write(Stream::ansfil, text);
  io().close(Stream::ansfil);
  if (!inference::clear_txt() || !inference::add_txt(text)) return false;
  ui().process_events();
  wait_tim();
  return true;
}

bool tell_sent3(DialogueRun& run, const std::string& text) {
  try {
    if (!answers_to_file(run)) return false;
    const long position = open_ansfil();
    if (position == 0) {
      // An empty file: the heading that follows needs no line end before it.
      ds().add(fact::mark_head_flag);
    } else {
      ds().clear(fact::mark_head_flag);
      io().write(Stream::ansfil, text);
      inference::clear_txt();
      inference::add_txt(text);
    }
    io().close(Stream::ansfil);
    return true;
  } catch (const RunError& e) {
    report_chain_error(run, e);
    return false;
  }
}

}  // namespace lumden::scripts
