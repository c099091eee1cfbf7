#include "shell/dialogue.h"

#include <algorithm>

#include "analyser/sentences.h"
#include "inference/trace_dialog.h"
#include "reactions/reaction.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "shell/command.h"
#include "shell/positions.h"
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
void set_flag(const FactKind& kind) {
  if (!flag(kind)) ds().add(kind);
}
void clear_flag(const FactKind& kind) { ds().clear(kind); }

void shift_pos(const std::string& sentence) { shift_pos1(static_cast<int>(sentence.size())); }

DialogueSteps*& installed_steps() {
  static DialogueSteps* steps = nullptr;
  return steps;
}

DialogueSteps& steps() {
  static DialogueSteps program;
  return installed_steps() ? *installed_steps() : program;
}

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
bool run3(const std::string& sentence) {
  auto [k, rest] = strings::skipspaces(sentence);
  if (rest.empty()) return false;
  std::string text(rest);
  ds().replace_all(t::f(fact::err_pos, {t::i(get_pos() + 1 + k)}));
  bee_beep();
  std::optional<Term> tokens = steps().tokens(k, text);
  if (!tokens) return false;
  bee_beep();
  std::optional<Term> sent = steps().parse(*tokens, text);
  if (!sent) return false;
  show_object(*sent);
  return steps().react(k, text, *sent);
}

// Handles one sentence; false ends the run (a failed send to the peer).
bool run2(const std::string& sentence) {
  if (chk_interr_flag()) ui().process_events();
  // Break (or an Exit asked for meanwhile) ends the run before the next
  // sentence, whatever the sentences do: a cycle whose body only writes
  // never reaches a proof that would notice it.
  if (flag(fact::break_flag)) {
    proc_err(err::kBreak);
    return false;
  }

  std::string_view body = text::skip_blanks(sentence);
  if (!body.empty() && body.front() == '%') {
    shift_pos(sentence);
    return true;
  }

  if (auto name = talk_to_switch(sentence)) {
    chk_talk_to(*name);
    ds().replace_all(t::f(fact::talk_to, {t::s(*name)}));
    out(format("\nTalk to %s.", {*name}));
    shift_pos(sentence);
    return true;
  }

  if (chk_talk_to1(current_talk_to())) {
    bool sent = false;
    try {
      sent = peer_write(sentence);
    } catch (const RunError& e) {
      proc_err(e.code());
      return false;
    }
    if (!sent) return false;
    shift_pos(sentence);
    return true;
  }

  bool handled = false;
  try {
    handled = run3(sentence);
  } catch (const RunError& e) {
    proc_err(e.code());
  }
  if (handled) {
    shift_pos(sentence);
  } else if (!flag(fact::edit_flag)) {
    // A step that failed without asking for a stop: the run stops here as
    // for any failed sentence, instead of taking the same sentence again.
    set_flag(fact::edit_flag);
  }
  return true;
}

void chk_single_sent() {
  if (flag(fact::tell_flag) || flag(fact::run_chain_flag)) set_flag(fact::edit_flag);
}

// The loop over the text the fact holds: tmp_str1, the notebook's, for a
// local run; tmp_str2 for the text the peer sent.
void run_loop(const FactKind& text_kind) {
  for (;;) {
    if (flag(fact::edit_flag)) return;
    // Read afresh on every pass, but never copied: the fact holds the text
    // while this pass looks at it, and a notebook of megabytes costs no more
    // per sentence than a short one.
    const std::optional<Term> text_fact = app_state().first(text_kind);
    std::string_view text = text_fact ? std::string_view(text_fact->arg(0).as_str()) : std::string_view();
    auto sentence = get_sent(text);
    if (!sentence) return;
    if (!run2(*sentence)) return;
    chk_single_sent();
  }
}

void clear_run_flags() {
  for (const FactKind& kind : {fact::stop_flag, fact::edit_flag, fact::pause_flag, fact::not_shift_pos_flag})
    clear_flag(kind);
}

void pop_stream_type() {
  if (auto f = ds().first(fact::stream_type)) ds().retract(*f);
}

}  // namespace

std::optional<Term> DialogueSteps::tokens(int offset, const std::string& text) {
  forget_readings();
  return tokl(offset, text);
}

std::optional<Term> DialogueSteps::parse(const Term& tokens, const std::string& text) {
  return parse_typed(tokens, text);
}

bool DialogueSteps::react(int offset, const std::string& text, const Term& sent) {
  // The reactions always take the sentence: at worst with " No reaction for
  // this sentence." and a stop.
  reactions::reaction(offset, text, sent);
  return true;
}

bool DialogueSteps::send(const std::string& text) { return inetmsg_write(text); }

void set_dialogue_steps(DialogueSteps* steps) { installed_steps() = steps; }

std::size_t search_endmark(std::string_view text) {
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
      set_flag(fact::edit_flag);
      unclosed = true;
    } else if (tok == "." || tok == "?" || tok == "!") {
      return length + step;
    }
    length += step;
    text = token->second;
  }
}

std::optional<std::string> get_sent(std::string_view text) {
  std::size_t p = static_cast<std::size_t>(std::max(0, get_pos()));
  if (p <= text.size()) {
    std::string_view rest = text.substr(p);
    std::size_t n = search_endmark(rest);
    if (n > 0) return std::string(rest.substr(0, n));
  }
  set_flag(fact::edit_flag);
  out("\nSet cursor in front of the sentence.");
  return std::nullopt;
}

bool chk_talk_to1(std::string_view partner) { return partner == "remote_machine" || partner == "remote_user"; }

std::string current_talk_to() {
  auto f = ds().first(fact::talk_to);
  return f ? f->arg(0).as_str() : std::string();
}

namespace {

// The local run itself; dialogue() adds what follows it.
void dialogue_run() {
  // GO pressed again while a run is going on (the run lets events through):
  // the running run goes on, no second one starts inside it.
  if (ds().exists(fact::noexit_flag)) return;
  ds().replace_all(t::f(fact::noexit_flag));
  clear_run_flags();
  ds().asserta(t::f(fact::stream_type, {t::s("ansfile")}));
  struct CleanUp {
    ~CleanUp() {
      clear_flag(fact::noexit_flag);
      inference::rmv_continue_dlog();
      pop_stream_type();
    }
  } clean_up;
  run_loop(fact::tmp_str1);
}

}  // namespace

void dialogue() {
  dialogue_run();
  // What the peer sent while the run went on is treated now that it is over.
  talk_drain_queue();
}

void inet_dialogue(const std::string& text) {
  app_state().replace_all(t::f(fact::tmp_str2, {t::s(text)}));
  clear_run_flags();
  // The peer's text runs only when no run of this side's goes on (the talk
  // holds it back until then), so a Break asked for now is left over from
  // a run that has ended, as the one GO drops: it would stop this run at
  // its first sentence. A Break during this run ends it.
  clear_flag(fact::break_flag);
  set_pos(0);
  ds().asserta(t::f(fact::stream_type, {t::s("inet")}));
  struct CleanUp {
    ~CleanUp() {
      ds().clear(fact::pos);
      inference::rmv_continue_dlog();
      pop_stream_type();
    }
  } clean_up;
  run_loop(fact::tmp_str2);
}

}  // namespace lumden
