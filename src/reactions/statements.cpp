#include "reactions/statements.h"

#include <cstdint>
#include <set>
#include <string>

#include "inference/prove.h"
#include "kb/chains.h"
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

// The statements of one chain, read once and kept while the knowledge
// base's chains change only by the stores below: asking whether a statement
// is known costs a lookup, not a walk over the chain.
struct KnownStatements {
  std::string chain;
  std::uint64_t version = 0;
  bool read = false;
  std::set<Term> heads;
};

KnownStatements& known_statements(const std::string& chain) {
  static KnownStatements known;
  if (!known.read || known.chain != chain || known.version != extdb::chain_version(DbSelector::kb)) {
    known.heads.clear();
    kb::clause(chain, [&](const Term& head, const Term& body, Ref) {
      if (body == true_body()) known.heads.insert(head);
      return kNext;
    });
    known.chain = chain;
    known.read = true;
    known.version = extdb::chain_version(DbSelector::kb);
  }
  return known;
}

// Appends c(Head, a("true")) with its index keys, unless the chain holds that
// very statement already: a statement said twice is known once, so answers
// neither count nor list it twice. False when the sentence has no generic
// form.
bool store_statement(const std::string& chain, const Term& sent) {
  auto head = terms::to_generic::sent_list(sent);
  if (!head) return false;
  KnownStatements& known = known_statements(chain);
  if (known.heads.count(*head)) return true;
  kb::insert_kb(1, chain, t::f(alt::c, {*head, true_body()}));
  known.heads.insert(*head);
  known.version = extdb::chain_version(DbSelector::kb);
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

// The conclusions the chain "conscience" holds, as statements.
std::set<Term> conscience_now() {
  std::set<Term> held;
  kb::clause("conscience", [&](const Term& head, const Term& body, Ref) {
    if (body == true_body()) held.insert(head);
    return kNext;
  });
  return held;
}

// One pass over the conscience rules; true when it stored something new.
// `budget` is what may still be stored; at 0 the pass stops.
bool consc_pass(int& budget) {
  FactDb& ds = dialogue_state();
  ds.clear(fact::got_consc_flag);
  // Read once a pass: during the pass only the pass itself adds to the chain.
  std::set<Term> held = conscience_now();
  inference::frw_inf("consc_rules", [&](const Term& conclusion) {
    if (!held.insert(conclusion).second) return kNext;
    put_got_consc_flag();
    kb::insert_kb(1, "conscience", t::f(alt::c, {conclusion, true_body()}));
    inference::kb_changed();
    return --budget > 0 ? kNext : kStop;
  });
  return ds.exists(fact::got_consc_flag);
}

}  // namespace

void put_got_consc_flag() {
  if (!dialogue_state().exists(fact::got_consc_flag)) dialogue_state().add(fact::got_consc_flag);
}

void insert_consc() {
  int budget = kMaxConscConclusions;
  for (int pass = 1; consc_pass(budget); ++pass) {
    if (pass == kMaxConscPasses || budget == 0) {
      // Rules that never reach a fixed point: each pass derives something
      // new, or one pass never ends since what it stores feeds its own
      // proofs. What was stored stays in "conscience".
      dialogue_state().clear(fact::got_consc_flag);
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
