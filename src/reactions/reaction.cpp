// The dispatcher: the cases of reaction in their fixed order.
#include "reactions/reaction.h"

#include <string>

#include "inference/prove.h"
#include "kb/chains.h"
#include "kb/store.h"
#include "reactions/commands.h"
#include "reactions/execute.h"
#include "reactions/questions.h"
#include "reactions/rules.h"
#include "reactions/statements.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "scripts/chapters.h"
#include "scripts/compile.h"
#include "scripts/cycles.h"
#include "scripts/if_blocks.h"
#include "scripts/reactions.h"
#include "scripts/subroutines.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

namespace {

FactDb& ds() { return dialogue_state(); }

// Tries the handler once for every fact of the pattern, in table order,
// with the fact's first argument; true at the first success.
template <class Handler>
bool for_each_fact(const Term& pattern, Handler handler) {
  for (const Term& fact : ds().all(pattern))
    if (handler(fact)) return true;
  return false;
}

std::string str_arg(const Term& fact, int i) { return fact.arg(i).is_str() ? fact.arg(i).as_str() : std::string(); }

// The recording and skipping modes of the scripts see the sentence first:
// a chapter or a chain being recorded, a cycle, a subroutine or an if block
// being skipped to its end, one try for each fact of the mode.
bool mode_case(const Term& sent) {
  const Term any = Term::any();
  if (for_each_fact(t::f(fact::block_flag1, {t::s("chapt"), any}),
                    [&](const Term&) { return scripts::chk_chapt(sent); }))
    return true;
  if (for_each_fact(t::f(fact::block_flag, {t::s("comp")}), [&](const Term&) { return scripts::chk_compile(sent); }))
    return true;
  if (for_each_fact(t::f(fact::end_cycle_flag, {any}),
                    [&](const Term& f) { return scripts::chk_end_cycle(str_arg(f, 0), sent); }))
    return true;
  if (for_each_fact(t::f(fact::call_flag, {any}), [&](const Term& f) { return scripts::chk_sub(str_arg(f, 0), sent); }))
    return true;
  if (for_each_fact(t::f(fact::end_if_flag, {any}),
                    [&](const Term& f) { return scripts::chk_end_if(str_arg(f, 0), sent); }))
    return true;
  return false;
}

// Function and predicate sentences, compound sentences and imperatives go
// to the executor, which always gives a reply.
bool executes(const Term& sent) {
  if (sent.is(alt::fun, 2) || sent.is(alt::pred, 2) || sent.is(alt::b, 1)) return true;
  return sent.is(alt::s, 3) && sent.arg(2).is(alt::o, 0);
}

// A rule goes to the rules work chain, unless the chain holds it already.
bool rule_case(const Term& sent) {
  if (!sent.is(alt::c, 2)) return false;
  const Term head_sent = terms::cla_sent(sent.arg(0));
  auto head = terms::to_generic::sent_list(head_sent);
  if (!head) return false;
  auto body = terms::to_generic::body_list(sent.arg(1));
  if (!body) return false;
  if (refuse_to_store_for_peer(*body)) return true;  // taken, not stored
  const std::string chain = kb::get_work_chain("misc");
  const Term entry = t::f(alt::c, {*head, *body});
  if (!rule_held(chain, head_sent, entry)) {
    kb::insert_kb(1, chain, entry);
    inference::kb_changed();
    extdb::flush(DbSelector::kb);
  }
  write_reply("Rule accepted.");
  return true;
}

// Nothing took the sentence: the run stops through the flags.
void no_reaction() {
  write_reply(" No reaction for this sentence.");
  ds().add(fact::stop_flag);
  ds().add(fact::edit_flag);
}

}  // namespace

void write_reply(const std::string& reply) {
  if (reply.empty()) return;
  out("\n");
  out(reply);
}

void reaction(int leading_blanks, const std::string& text, const Term& sent) {
  if (mode_case(sent)) return;
  if (ins_statem(sent)) return;  // statements, word definitions, the conscience
  if (command_case(leading_blanks, text, sent)) return;
  if (executes(sent)) {
    write_reply(execute(sent));
    return;
  }
  if (rule_case(sent)) return;
  if (question_case(sent)) return;
  no_reaction();
}

void install_reactions() {
  scripts::SentenceReactions& r = scripts::sentence_reactions();
  r.react = [](const Term& sent) { reaction(0, "", sent); };
  r.execute = [](const Term& sent) { write_reply(execute(sent)); };
}

}  // namespace lumden::reactions
