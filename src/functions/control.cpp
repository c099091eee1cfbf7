#include "functions/control.h"

#include <string>

#include "functions/args.h"
#include "functions/state.h"
#include "functions/table.h"
#include "inference/answer_output.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "runtime/ui_port.h"
#include "scripts/telling.h"
#include "terms/convert.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::functions {

using namespace inference;

namespace {

// The dialogue run stops after the sentence in progress; between runs (a
// timer's handler rule) there is nothing to stop.
std::optional<Live> stop(Live args) {
  if (!match(args, {})) return std::nullopt;
  if (DialogueRun* run = run_in_progress()) run->halted = true;
  return empty_result();
}

// Told in the run in progress, or in a run of its own between runs.
std::optional<Live> tell(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return std::nullopt;
  const std::string chain = str_value((*a)[0]);
  in_run([&](DialogueRun& run) { scripts::tell_o(run, chain); });
  return empty_result();
}

std::optional<Live> beep(Live) {
  ui().beep();
  return empty_result();
}

// A value as English: made stored, read as the sentence part its name
// says, and written, every word with a blank in front.
std::optional<std::string> english(Live value) {
  auto stored = unify_term1(value, new_env());
  if (!stored) return std::nullopt;
  auto part = terms::from_generic::term_list(*stored);
  if (!part) return std::nullopt;
  return write_sentterm(*part);
}

std::optional<Live> note(Live args) {
  auto a = match(args, {Arg::any(), Arg::any()});
  if (!a) return std::nullopt;
  auto title = english((*a)[0]);
  if (!title) return std::nullopt;
  auto text = english((*a)[1]);
  if (!text) return std::nullopt;
  ui().note(*title, *text);
  return empty_result();
}

int int_fact(const FactKind& kind) {
  auto f = func_state().first(kind);
  return f ? f->arg(0).as_int() : 0;
}

// The 1-based position just behind the label "%label." in the text, the
// first such label from the start; nothing when the text has none. Each
// pass starts behind the previous occurrence of the label's characters.
std::optional<int> find_label(const std::string& text, const std::string& label) {
  FactDb& fs = func_state();
  fs.replace_all(t::f(func_state_fact::search_pos, {t::i(1)}));
  for (;;) {
    const int p = int_fact(func_state_fact::search_pos);
    fs.retract_all(t::f(func_state_fact::repflag2, {t::i(1)}));
    const std::size_t at = text.find(label, static_cast<std::size_t>(p - 1));
    if (at == std::string::npos) return std::nullopt;
    fs.assertz(t::f(func_state_fact::repflag2, {t::i(1)}));
    const std::size_t end = at + 1 + label.size();
    fs.replace_all(t::f(func_state_fact::search_pos, {t::i(static_cast<int>(end))}));
    if (end <= text.size() && text[end - 1] == '.' && at >= 1 && text[at - 1] == '%') return static_cast<int>(end);
  }
}

std::optional<Live> go_to(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return std::nullopt;
  const std::string label = str_value((*a)[0]);
  // The empty label would be found at every place and never be a label;
  // a run from the peer has no notebook position to move.
  // Between runs there is no notebook run to move.
  if (label.empty() || inference::stream_type() == "inet") return std::nullopt;
  DialogueRun* run = run_in_progress();
  if (!run) return std::nullopt;
  auto end = find_label(run->text, label);
  if (!end) return std::nullopt;
  run->pos = *end;
  run->jumped = true;
  return empty_result();
}

std::optional<Live> trace(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return std::nullopt;
  const std::string& x = str_value((*a)[0]);
  if (x == "on") {
    dialogue_state().replace_all(t::f(fact::trace_flag));
  } else if (x == "off") {
    dialogue_state().clear(fact::trace_flag);
  } else {
    return std::nullopt;
  }
  return empty_result();
}

}  // namespace

void install_control() {
  const std::pair<const char*, Clause> functions[] = {{"stop", stop}, {"tell", tell}, {"beep", beep},
                                                      {"note", note}, {"goto", go_to}, {"trace", trace}};
  for (const auto& f : functions) forget_func(f.first);
  for (const auto& f : functions) register_func(f.first, f.second);
}

}  // namespace lumden::functions
