// The dispatcher: the cases of reaction in their fixed order.
#include "reactions/reaction.h"

#include <string>

#include "inference/prove.h"
#include "kb/chains.h"
#include "kb/entries.h"
#include "kb/store.h"
#include "reactions/commands.h"
#include "reactions/execute.h"
#include "reactions/questions.h"
#include "reactions/statements.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "scripts/modes.h"
#include "scripts/reactions.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

namespace {

// Function and predicate sentences, compound sentences and imperatives go
// to the executor, which always gives a reply.
bool executes(const Term& sent) {
  if (sent.is(alt::fun, 2) || sent.is(alt::pred, 2) || sent.is(alt::b, 1)) return true;
  return sent.is(alt::s, 3) && sent.arg(2).is(alt::o, 0);
}

// A rule goes to the rules work chain, unless the chain holds it already.
bool rule_case(const Term& sent) {
  if (!sent.is(alt::c, 2)) return false;
  auto head = terms::to_generic::sent_list(terms::cla_sent(sent.arg(0)));
  if (!head) return false;
  auto body = terms::to_generic::body_list(sent.arg(1));
  if (!body) return false;
  if (refuse_to_store_for_peer(*body)) return true;  // taken, not stored
  const std::string chain = kb::get_work_chain("misc");
  const Term entry = t::f(alt::c, {*head, *body});
  if (!kb::held_entry(chain, entry)) {
    kb::insert_kb(1, chain, entry);
    inference::kb_changed();
    extdb::flush(DbSelector::kb);
  }
  write_reply("Rule accepted.");
  return true;
}

// Nothing took the sentence: the run stops, chains and all.
void no_reaction(DialogueRun& run) {
  write_reply(" No reaction for this sentence.");
  run.chains_stopped = true;
  run.halted = true;
}

}  // namespace

void write_reply(const std::string& reply) {
  if (reply.empty()) return;
  out("\n");
  out(reply);
}

void reaction(DialogueRun& run, int leading_blanks, const std::string& text, const Term& sent) {
  if (scripts::taken_by_mode(sent)) return;  // a chapter or chain recorded, a block passed over
  if (ins_statem(sent)) return;  // statements, word definitions, the conscience
  if (command_case(run, leading_blanks, text, sent)) return;
  if (executes(sent)) {
    write_reply(execute(run, sent));
    return;
  }
  if (rule_case(sent)) return;
  if (question_case(run, sent)) return;
  no_reaction(run);
}

namespace {

// What the scripts hand back: a chain's sentences, and the function
// sentences and imperatives of a telling and of the virtual machine.
class ChainSentenceReactions final : public scripts::SentenceReactions {
 public:
  void react(DialogueRun& run, const Term& sent) override { reaction(run, 0, "", sent); }
  void execute(DialogueRun& run, const Term& sent) override { write_reply(reactions::execute(run, sent)); }
};

}  // namespace

void install_reactions() {
  static ChainSentenceReactions reactions;
  scripts::set_sentence_reactions(&reactions);
}

}  // namespace lumden::reactions
