#include "shell/dialogue.h"

#include <algorithm>

#include "analyser/sentences.h"
#include "inference/trace_dialog.h"
#include "reactions/reaction.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/installed.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "shell/runerr.h"
#include "shell/settings.h"
#include "shell/talk.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

constexpr char kQuote = '"';
constexpr const char* kUnclosedQuote = "   Quotation marks not closed.";

FactDb& ds() { return dialogue_state(); }

bool flag(const FactKind& kind) { return ds().exists(kind); }

// The run's position past the sentence, unless a jump has set it already.
void shift_pos(DialogueRun& run, const std::string& sentence) {
  if (run.jumped) {
    run.jumped = false;
    return;
  }
  run.pos += static_cast<int>(sentence.size());
}

Installed<DialogueSteps> installed_steps("dialogue's steps");

DialogueSteps& steps() { return installed_steps.get(); }

// The analyser, the reactions and the talk.
class ProgramSteps final : public DialogueSteps {
 public:
  std::optional<Term> tokens(DialogueRun& run, int offset, const std::string& text) override {
    forget_readings();
    return tokl(run, offset, text);
  }
  std::optional<Term> parse(DialogueRun& run, const Term& tokens, const std::string& text) override {
    return parse_typed(run, tokens, text);
  }
  bool react(DialogueRun& run, int offset, const std::string& text, const Term& sent) override {
    // The reactions always take the sentence: at worst with " No reaction
    // for this sentence." and a stop.
    reactions::reaction(run, offset, text, sent);
    return true;
  }
  bool send(const std::string& text) override { return inetmsg_write(text); }
};

bool peer_write(const std::string& text) { return steps().send(text); }

// Tells the peer about a switch to or from "remote_user"; a failed send is ignored.
void chk_talk_to(const std::string& name) {
  try {
    if (name == "remote_user")
      peer_write("#talk_to(\"remote_user\")");
    else if (current_talk_to() == "remote_user")
      peer_write(format("#talk_to(\"%s\")", {name}));
  } catch (const RunError&) {
  }
}

// '#talk_to("N' with blanks allowed around the "#" and the name: gives N.
std::optional<std::string> talk_to_switch(std::string_view sentence) {
  auto hash = text::front_token(sentence);
  if (!hash || hash->first != "#") return std::nullopt;
  auto word = text::front_token(hash->second);
  if (!word || word->first != "talk_to") return std::nullopt;
  std::string_view rest = word->second;
  if (rest.size() < 2 || rest[0] != '(' || rest[1] != kQuote) return std::nullopt;
  auto name = text::front_token(rest.substr(2));
  if (!name) return std::nullopt;
  return name->first;
}

// Analyses and reacts to one sentence; false when it cannot be handled.
bool run3(DialogueRun& run, const std::string& sentence) {
  auto [k, rest] = strings::skipspaces(sentence);
  if (rest.empty()) return false;
  std::string text(rest);
  run.sentence_start = run.pos + 1 + static_cast<int>(k);
  bee_beep();
  std::optional<Term> tokens = steps().tokens(run, static_cast<int>(k), text);
  if (!tokens) return false;
  bee_beep();
  std::optional<Term> sent = steps().parse(run, *tokens, text);
  if (!sent) return false;
  show_object(*sent);
  return steps().react(run, static_cast<int>(k), text, *sent);
}

// Handles one sentence; false ends the run (a failed send to the peer, a
// Break), with the reason in the outcome.
bool run2(DialogueRun& run, const std::string& sentence, RunOutcome& outcome) {
  if (chk_interr_flag()) ui().process_events();
  // Break (or an Exit asked for meanwhile) ends the run before the next
  // sentence, whatever the sentences do: a cycle whose body only writes
  // never reaches a proof that would notice it.
  if (flag(fact::break_flag)) {
    proc_err(run, err::kBreak);
    outcome.error = err::kBreak;
    return false;
  }

  std::string_view body = text::skip_blanks(sentence);
  if (!body.empty() && body.front() == '%') {
    shift_pos(run, sentence);
    return true;
  }

  if (auto name = talk_to_switch(sentence)) {
    chk_talk_to(*name);
    ds().replace_all(t::f(fact::talk_to, {t::s(*name)}));
    out(format("\nTalk to %s.", {*name}));
    shift_pos(run, sentence);
    return true;
  }

  if (chk_talk_to1(current_talk_to())) {
    bool sent = false;
    try {
      sent = peer_write(sentence);
    } catch (const RunError& e) {
      proc_err(run, e.code());
      outcome.error = e.code();
      return false;
    }
    if (!sent) {
      outcome.end = RunEnd::send_failed;
      return false;
    }
    shift_pos(run, sentence);
    return true;
  }

  bool handled = false;
  try {
    handled = run3(run, sentence);
  } catch (const RunError& e) {
    proc_err(run, e.code());
    outcome.error = e.code();
  }
  if (handled) {
    shift_pos(run, sentence);
  } else {
    // A step that failed without asking for a stop: the run stops here as
    // for any failed sentence, instead of taking the same sentence again.
    run.halted = true;
  }
  return true;
}

// While a chain is told or run only one sentence is taken.
void chk_single_sent(DialogueRun& run) {
  if (flag(fact::tell_flag) || flag(fact::run_chain_flag)) run.halted = true;
}

// The loop over the run's text.
RunOutcome run_loop(DialogueRun& run) {
  RunOutcome outcome;
  outcome.end = RunEnd::halted;
  for (;;) {
    if (run.halted) break;
    auto sentence = get_sent(run);
    if (!sentence) {
      outcome.end = RunEnd::text_done;
      break;
    }
    if (!run2(run, *sentence, outcome)) break;
    chk_single_sent(run);
  }
  outcome.pos = run.pos;
  return outcome;
}

// The sentence start the last run left (err_pos), where a run that
// analyses no sentence leaves the caret.
int last_sentence_start() {
  auto f = ds().first(fact::err_pos);
  return f ? f->arg(0).as_int() : 0;
}

// What a run leaves behind, however it ends: the sentence start it reached,
// its routing gone, the Trace dialog's Continue closed.
class RunScope {
 public:
  RunScope(DialogueRun& run, const char* routing) : run_(run), in_progress_(run) { run.routing = routing; }
  ~RunScope() {
    ds().replace_all(t::f(fact::err_pos, {t::i(run_.sentence_start)}));
    inference::rmv_continue_dlog();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  DialogueRun& run_;
  RunInProgress in_progress_;
};

RunOutcome run_text(DialogueRun& run, const char* routing) {
  RunScope scope(run, routing);
  RunOutcome outcome = run_loop(run);
  outcome.caret = run.sentence_start;
  return outcome;
}

}  // namespace

void set_dialogue_steps(DialogueSteps* steps) { installed_steps.set(steps); }

DialogueSteps& program_dialogue_steps() {
  static ProgramSteps program;
  return program;
}

std::size_t search_endmark(DialogueRun& run, std::string_view text) {
  std::size_t length = 0;
  // Once a quote has found no closing quote, no later quote of this text
  // can: every quote behind it stands after a backslash (else it would have
  // closed that string), and the only quote a later search takes without
  // looking at the backslash, one right at its start, would stand right
  // behind another quote. So the rest is not searched again, and the
  // unclosed quote is reported once.
  bool unclosed = false;
  for (;;) {
    std::string_view behind_blanks = text::skip_blanks(text);
    std::size_t blanks = text.size() - behind_blanks.size();
    auto token = text::front_token(behind_blanks);
    if (!token) return length;
    const std::string& tok = token->first;
    std::size_t step = blanks + tok.size();
    if (tok.size() == 1 && tok[0] == kQuote && !unclosed) {
      if (auto str = find_closing_quote(kQuote, token->second)) {
        length += step + str->raw;
        text = str->rest;
        continue;
      }
      // An unclosed quote: reported, and the quote counts as an ordinary
      // token. The position is left alone: the sentence is still cut out
      // and handled from where it starts.
      out(std::string("\n") + kUnclosedQuote);
      run.halted = true;
      unclosed = true;
    } else if (tok == "." || tok == "?" || tok == "!") {
      return length + step;
    }
    length += step;
    text = token->second;
  }
}

std::optional<std::string> get_sent(DialogueRun& run) {
  const std::string_view text = run.text;
  std::size_t p = static_cast<std::size_t>(std::max(0, run.pos));
  if (p <= text.size()) {
    std::string_view rest = text.substr(p);
    std::size_t n = search_endmark(run, rest);
    if (n > 0) return std::string(rest.substr(0, n));
  }
  run.halted = true;
  out("\nSet cursor in front of the sentence.");
  return std::nullopt;
}

bool chk_talk_to1(std::string_view partner) { return partner == "remote_machine" || partner == "remote_user"; }

std::string current_talk_to() {
  auto f = ds().first(fact::talk_to);
  return f ? f->arg(0).as_str() : std::string();
}

RunOutcome dialogue(const std::string& text, int caret) {
  // GO pressed again while a run is going on (the run lets events through):
  // the running run goes on, no second one starts inside it.
  if (run_in_progress()) return RunOutcome{RunEnd::not_started, caret - 1, last_sentence_start(), {}};
  DialogueRun run{text, caret - 1, last_sentence_start()};
  const RunOutcome outcome = run_text(run, "ansfile");
  // What the peer sent while the run went on is treated now that it is over.
  talk_drain_queue();
  return outcome;
}

RunOutcome inet_dialogue(const std::string& text) {
  // The peer's text runs only when no run of this side's goes on (the talk
  // holds it back until then), so a Break asked for now is left over from
  // a run that has ended, as the one GO drops: it would stop this run at
  // its first sentence. A Break during this run ends it.
  ds().clear(fact::break_flag);
  DialogueRun run{text, 0, last_sentence_start()};
  return run_text(run, "inet");
}

}  // namespace lumden
