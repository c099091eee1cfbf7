#include "reactions/statements.h"

#include <string>

#include "inference/prove.h"
#include "kb/chains.h"
#include "kb/entries.h"
#include "kb/store.h"
#include "reactions/definitions.h"
#include "reactions/reaction.h"
#include "runtime/extdb.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

namespace {

const Term& true_body() {
  static const Term body = t::f(alt::a, {t::s("true")});
  return body;
}

bool is_statement(const Term& sent) { return sent.is(alt::s, 3) && sent.arg(2).is(alt::s, 1); }

Term with_type(const Term& sent, const Term& type) { return t::f(alt::s, {sent.arg(0), sent.arg(1), type}); }

const Term& plain_type() {
  static const Term type = t::f(alt::s, {t::s("n")});
  return type;
}

// Appends c(Head, a("true")) with its index keys, unless the chain holds that
// very statement already: a statement said twice is known once, so answers
// neither count nor list it twice. False when the sentence has no generic
// form.
bool store_statement(const std::string& chain, const Term& sent) {
  auto head = terms::to_generic::sent_list(sent);
  if (!head) return false;
  const Term entry = t::f(alt::c, {*head, true_body()});
  if (kb::held_entry(chain, entry)) return true;
  kb::insert_kb(1, chain, entry);
  // The proofs that follow see the new entry.
  inference::kb_changed();
  return true;
}

std::string section_chain() { return kb::get_work_chain(kb::get_kb_sect()); }

// The reply once the entry is safely in the file.
void accepted(const char* reply) {
  extdb::flush(DbSelector::kb);
  write_reply(reply);
}

// One pass over the conscience rules; true when it stored something new.
// `budget` is what may still be stored; at 0 the pass stops.
bool consc_pass(int& budget) {
  bool stored = false;
  inference::frw_inf("consc_rules", [&](const Term& conclusion) {
    const Term entry = t::f(alt::c, {conclusion, true_body()});
    if (kb::held_entry("conscience", entry)) return kNext;
    stored = true;
    kb::insert_kb(1, "conscience", entry);
    inference::kb_changed();
    return --budget > 0 ? kNext : kStop;
  });
  return stored;
}

}  // namespace

void insert_consc() {
  int budget = kMaxConscConclusions;
  for (int pass = 1; consc_pass(budget); ++pass) {
    if (pass == kMaxConscPasses || budget == 0) {
      // Rules that never reach a fixed point: each pass derives something
      // new, or one pass never ends since what it stores feeds its own
      // proofs. What was stored stays in "conscience".
      write_reply(kConscBound);
      return;
    }
  }
}

std::optional<Term> chk_get_probl(const Term& type) {
  if (dialogue_state().retract(t::f(fact::probl_flag))) return type;
  if (type.is(alt::s, 1)) return plain_type();
  return std::nullopt;
}

bool ins_statem(const Term& sent) {
  FactDb& ds = dialogue_state();
  if (ds.exists(fact::conscience_flag)) {
    if (!is_statement(sent)) return false;
    if (!store_statement(section_chain(), with_type(sent, plain_type()))) return false;
    extdb::flush(DbSelector::kb);
    insert_consc();
    accepted("Got it.");
    return true;
  }
  if (ds.exists(fact::probl_id0)) {
    if (!sent.is(alt::s, 3)) return false;
    auto type = chk_get_probl(sent.arg(2));
    if (!type) return false;
    if (!store_statement(kb::get_work_chain("main"), with_type(sent, *type))) return false;
    accepted("Accepted.");
    return true;
  }
  if (!is_statement(sent)) return false;
  if (select_sem(sent)) {
    write_reply("Semantics accepted.");
    return true;
  }
  if (!store_statement(section_chain(), with_type(sent, plain_type()))) return false;
  accepted("Accepted.");
  return true;
}

}  // namespace lumden::reactions
