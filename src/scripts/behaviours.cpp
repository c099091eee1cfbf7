/*
 * Carries out the behaviour and chapter commands by matching term shapes and passing the name
 * found to the chain runner or the teller. exe_behav tries its forms in order on raw string
 * tokens, while run_chapt takes a sentence whose subject is a single quoted text. The stack of
 * current chains lives in the shared dialogue facts, where del_behav_flags unwinds cur_chain
 * together with tell_flag.
 */
#include "scripts/behaviours.h"

#include "inference/answer_output.h"
#include "runtime/extdb.h"
#include "scripts/blocks.h"
#include "scripts/runner.h"
#include "scripts/telling.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

// The text of a string token s(Text).
std::optional<std::string> string_token(const Term& tok) {
  if (!tok.is(alt::s, 1) || !tok.arg(0).is_str()) return std::nullopt;
  return tok.arg(0).as_str();
}

bool token_is(const Term& tok, std::string_view text) {
  auto s = string_token(tok);
  return s && *s == text;
}

// A closed kb counts as a chain without entries, and chain_first is not asked then.
bool chain_has_entries(const std::string& chain) {
  return extdb::is_open(DbSelector::kb) && extdb::chain_first(DbSelector::kb, chain).has_value();
}

// The conversation: the answer window shows the answer file, a line break
// after the answers so far, and the told chain follows.
bool conversation(DialogueRun& run, const std::string& chain) {
  if (!tell_sent3(run, "\n")) return false;
  const std::string text = inference::stream_str();
  if (!inference::clear_txt2() || !inference::add_txt1(text)) return false;
  tell_o(run, chain);
  return true;
}

}  // namespace

std::optional<std::string> string_clause_name(const Term& sent) {
  if (!sent.is(alt::s, 3)) return std::nullopt;
  const Term& subj = sent.arg(0);
  if (!subj.is(alt::s, 1) || !subj.arg(0).is(alt::n, 1)) return std::nullopt;
  const Term& list = subj.arg(0).arg(0);
  if (!list.is(alt::ml, 2) || !list.arg(1).is(alt::ll, 3)) return std::nullopt;
  const Term& link = list.arg(1);
  if (!link.arg(2).is(alt::n, 0)) return std::nullopt;  // exactly one element
  const Term& element = link.arg(1);
  if (!element.is(alt::n, 3)) return std::nullopt;
  return string_token(element.arg(1));
}

bool exe_behav(DialogueRun& run, const Term& tokens) {
  if (!tokens.is_list()) return false;
  const Terms& tok = tokens.elements();
  if (tok.size() >= 2 && token_is(tok[0], "on")) {
    if (auto chain = string_token(tok[1]); chain && chain_has_entries(*chain)) {
      run_chain(run, *chain);
      return true;
    }
  }
  // Reached only when no chain named "conversation" has entries; such a chain would have run
  // above.
  if (tok.size() >= 3 && token_is(tok[0], "on") && token_is(tok[1], "conversation")) {
    if (auto chain = string_token(tok[2])) return conversation(run, *chain);
  }
  if (tok.size() >= 3 && token_is(tok[0], "off")) {
    if (auto chain = string_token(tok[2])) {
      // The stop comes first: put_stop looks at tell_flag, which del_behav_flags retracts, so the
      // other order could halt the run instead of stopping its chains.
      put_stop(run);
      del_behav_flags(*chain);
      return true;
    }
  }
  return false;
}

// With C, B and A stacked, C innermost, naming B removes C and B and leaves A; a name not on the
// stack empties it.
void del_behav_flags(const std::string& chain) {
  for (;;) {
    auto current = ds().first(t::f(fact::cur_chain, {Term::any()}));
    if (!current) return;
    ds().retract(*current);
    ds().retract(Term::compound(fact::tell_flag, {}));
    if (current->arg(0).as_str() == chain) return;
  }
}

bool run_chapt(DialogueRun& run, const Term& sent) {
  auto name = string_clause_name(sent);
  if (!name) return false;
  tell_o(run, *name);
  return true;
}

}  // namespace lumden::scripts
