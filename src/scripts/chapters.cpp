#include "scripts/chapters.h"

#include <string>

#include "inference/forget.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "scripts/blocks.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

bool is_command(const Term& sent, std::string_view name) {
  return sent.is(alt::comm, 2) && sent.arg(0).is_str() && sent.arg(0).as_str() == name;
}

// A start or end command of a chapter block.
bool is_chapter_command(const Term& sent, std::string_view name) {
  if (!is_command(sent, name)) return false;
  const Terms* clauses = compound_clauses(sent.arg(1));
  return clauses && !clauses->empty() && is_string_clause((*clauses)[0], "chapter");
}

// One key for the entry in the chapter's tree, when the tree is open.
void put_key(const std::string& chapter, Ref ref) {
  auto f = ds().first(t::f(fact::chapt_w, {t::s(chapter + "_w"), t::any()}));
  if (!f) return;
  const BtSelector tree{static_cast<std::uint32_t>(f->arg(1).as_int())};
  extdb::key_insert(DbSelector::kb, tree, kChapterKey, ref);
}

}  // namespace

bool chapter_start(const Terms& clauses) {
  const Term name_sent = terms::cla_sent(clauses[1]);
  const std::string name = *string_clause(clauses[1]);
  // The knowledge base's own register of chains is no chapter.
  if (name == kb::kChainsChain) return false;
  // The chapter recorded until now learns of the new one first.
  ins_chapt(name_sent);
  ds().retract_all(t::f(fact::cur_chain, {t::s(name)}));
  ds().asserta(t::f(fact::cur_chain, {t::s(name)}));
  ds().retract_all(t::f(fact::block_flag1, {t::s("chapt"), t::s(name)}));
  ds().asserta(t::f(fact::block_flag1, {t::s("chapt"), t::s(name)}));
  const std::string tree_name = name + "_w";
  // A chapter always begins afresh.
  inference::del_chain(name);
  inference::del_bt(tree_name);
  const BtSelector tree = extdb::bt_create(DbSelector::kb, tree_name, 10, 4);
  ds().asserta(t::f(fact::chapt_w, {t::s(tree_name), t::i(static_cast<std::int32_t>(tree.id))}));
  chk_chapt(terms::cla_sent(clauses[2]));
  return true;
}

bool chapter_end(const Terms& clauses) {
  const std::string name = *string_clause(clauses[1]);
  inference::close_bt(name + "_w");
  ds().retract_all(t::f(fact::cur_chain, {t::s(name)}));
  ds().retract_all(t::f(fact::block_flag1, {t::s("chapt"), t::s(name)}));
  return true;
}

void ins_chapt(const Term& name_sent) {
  auto outer = ds().first(t::f(fact::block_flag1, {t::s("chapt"), t::any()}));
  if (!outer) return;
  kb::insert_kb1(1, outer->arg(1).as_str(), t::f(alt::comm, {t::s("use chapter"), name_sent}));
}

bool chk_chapt(const Term& sent) {
  if (is_chapter_command(sent, "start block") || is_chapter_command(sent, "end block")) return false;
  auto chain = cur_chain();
  if (!chain) return true;
  if (refuse_to_store_for_peer(sent)) return true;  // taken, not stored
  if (sent.is(alt::s, 3) && (sent.arg(2).is(alt::o, 0) || sent.arg(2).is(alt::q, 1))) {
    put_key(*chain, kb::insert_kb1(1, *chain, sent));
    return true;
  }
  if (sent.is(alt::s, 3) && sent.arg(2).is(alt::s, 1)) {
    // An exclamation is kept as a plain statement, not as a definition.
    auto head = terms::to_generic::sent_list(t::f(alt::s, {sent.arg(0), sent.arg(1), t::f(alt::s, {t::s("n")})}));
    if (head) put_key(*chain, kb::insert_kb(1, *chain, t::f(alt::c, {*head, t::f(alt::a, {t::s("true")})})));
    inference::kb_changed();
    return true;
  }
  if (sent.is(alt::fun, 2) || is_command(sent, "use chapter")) kb::insert_kb1(1, *chain, sent);
  return true;
}

}  // namespace lumden::scripts
