/*
 * Stores sentences in the current chain while a compile block is open, and carries out the block
 * ends that come as raw tokens. taken_by_mode offers sentences to chk_compile, which lets only the
 * compile end through; exe_end_block1 then removes the target chain and the marker. The two share
 * the dialogue facts: cur_chain names the chain that each stored sentence goes to, and the ret_sub
 * facts hold the way back from a subroutine.
 */
#include "scripts/compile.h"

#include <string>

#include "inference/prove.h"
#include "kb/store.h"
#include "runtime/text.h"
#include "scripts/blocks.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

bool first_token_is(const Term& tokens, std::string_view word) {
  if (!tokens.is_list() || tokens.elements().empty()) return false;
  const Term& k = tokens.elements()[0];
  return k.is(alt::s, 1) && k.arg(0).is_str() && k.arg(0).as_str() == word;
}

bool is_compile_end(const Term& sent) {
  return sent.is(alt::comm1, 2) && sent.arg(0).is_str() && sent.arg(0).as_str() == "end block" &&
         first_token_is(sent.arg(1), "compile");
}

// The way back from subroutine `name`; false when there is none.
bool return_from(DialogueRun& run, const std::string& name) {
  if (chain_running()) {
    if (auto f = ds().first(t::f(fact::ret_sub_cpos, {t::s(name), t::any()}))) {
      // The return fact is used up even when the call's entry is gone; the end then fails without
      // trying the notebook position.
      ds().retract(*f);
      const Ref call = f->arg(1).as_ref();
      // The position goes back to the call's entry with no jump marker:
      // the runner's next step takes the entry after it.
      if (!entry_at(call)) return false;
      if (auto p = ds().first(fact::cpos)) ds().retract(*p);
      ds().asserta(t::f(fact::cpos, {Term::ref(call)}));
      return true;
    }
  }
  // Also reached in a chain run that has no ret_sub_cpos for this name, so such a run goes back to
  // a notebook offset.
  if (auto f = ds().first(t::f(fact::ret_sub_pos, {t::s(name), t::any()}))) {
    ds().retract(*f);
    jump_text(run, f->arg(1).as_int());
    return true;
  }
  return false;
}

}  // namespace

bool chk_compile(const Term& sent) {
  if (is_compile_end(sent)) return false;
  // An s/3 term is stored as it stands only with o as its third argument. With s/1 there it
  // becomes a clause below; with anything else, such as q/1, it is taken but not stored.
  const bool stored_as_sentence = sent.is(alt::s, 3)
                                      ? sent.arg(2).is(alt::o, 0)
                                      : sent.is(alt::fun, 2) || sent.is(alt::comm, 2) || sent.is(alt::comm1, 2) ||
                                            sent.is(alt::comm2, 2) || sent.is(alt::c, 2);
  const bool statement = sent.is(alt::s, 3) && sent.arg(2).is(alt::s, 1);
  if (!stored_as_sentence && !statement) return true;
  // Without a target chain the sentence is dropped like any other it
  // cannot store.
  auto chain = cur_chain();
  if (!chain) return true;
  if (refuse_to_store_for_peer(sent)) return true;  // taken, not stored
  if (stored_as_sentence) {
    kb::insert_kb1(1, *chain, sent);
    return true;
  }
  // The third argument is set to s("n") whatever it held, and the result becomes the head of a
  // clause whose body is "true". If no head can be built, the sentence still counts as taken.
  auto head = terms::to_generic::sent_list(t::f(alt::s, {sent.arg(0), sent.arg(1), t::f(alt::s, {t::s("n")})}));
  if (!head) return true;
  kb::insert_kb(1, *chain, t::f(alt::c, {*head, t::f(alt::a, {t::s("true")})}));
  inference::kb_changed();
  return true;
}

bool exe_end_block1(DialogueRun& run, const Term& tokens) {
  if (first_token_is(tokens, "subroutine")) {
    const Terms& items = tokens.elements();
    if (items.size() < 2 || !items[1].is(alt::s, 1) || !items[1].arg(0).is_str()) return false;
    // Lower case matches what the header recorded: "Greet" looks up "greet" and closes "sub
    // greet".
    const std::string name = text::to_lower(items[1].arg(0).as_str());
    if (!return_from(run, name)) return false;
    close_block("sub " + name);
    return true;
  }
  if (first_token_is(tokens, "statements")) {
    ds().clear(fact::kb_section);
    close_block("stat");
    return true;
  }
  if (first_token_is(tokens, "rules")) {
    ds().clear(fact::work_chain);
    close_block("rul");
    return true;
  }
  if (first_token_is(tokens, "compile")) {
    ds().clear(fact::cur_chain);
    ds().retract_all(t::f(fact::block_flag, {t::s("comp")}));
    return true;
  }
  return false;
}

}  // namespace lumden::scripts
