/*
 * Opens the blocks whose headers are raw tokens, chosen by the kind word. A subroutine header
 * records its own position, statements and rules headers name a section or chain, and a compile
 * header sets the chain that chk_compile records into. Each accepted header replaces the facts of
 * its kind and pushes a block marker, which exe_end_block1 later removes. Other tokens give false
 * and change nothing.
 */
#include "scripts/headers.h"

#include <string>

#include "inference/forget.h"
#include "kb/kb_file.h"
#include "runtime/text.h"
#include "scripts/blocks.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

// The first two tokens as quoted texts: the kind word and the name.
bool kind_and_name(const Term& tokens, std::string& kind, std::string& name) {
  // Tokens after the second are ignored, and the outputs are written only when both texts are
  // valid.
  if (!tokens.is_list() || tokens.elements().size() < 2) return false;
  const Term& k = tokens.elements()[0];
  const Term& n = tokens.elements()[1];
  if (!k.is(alt::s, 1) || !k.arg(0).is_str() || !n.is(alt::s, 1) || !n.arg(0).is_str()) return false;
  kind = k.arg(0).as_str();
  name = n.arg(0).as_str();
  return true;
}

}  // namespace

bool exe_block1(const DialogueRun& run, const Term& tokens) {
  std::string kind, name;
  if (!kind_and_name(tokens, kind, name)) return false;
  if (kind == "subroutine") {
    const std::string n = text::to_lower(name);
    // The header has been reached, so the search for it ends; otherwise taken_by_mode would go on
    // handing sentences to chk_sub for this name.
    ds().retract_all(t::f(fact::call_flag, {t::s(n)}));
    auto here = chain_running() ? get_cpos() : std::nullopt;
    if (here) {
      // Kept per chain: a run of another chain never jumps into this one.
      const std::string chain = cur_chain().value_or("");
      ds().retract_all(t::f(fact::sub_cpos, {t::s(n), t::s(chain), t::any()}));
      ds().assertz(t::f(fact::sub_cpos, {t::s(n), t::s(chain), Term::ref(*here)}));
    } else {
      ds().retract_all(t::f(fact::sub_pos, {t::s(n), t::any()}));
      ds().assertz(t::f(fact::sub_pos, {t::s(n), t::i(run.pos)}));
    }
    open_block("sub " + n);
    return true;
  }
  if (kind == "statements") {
    ds().clear(fact::kb_section);
    ds().assertz(t::f(fact::kb_section, {t::s(name)}));
    open_block("stat");
    return true;
  }
  if (kind == "rules") {
    ds().clear(fact::work_chain);
    ds().assertz(t::f(fact::work_chain, {t::s("misc"), t::s(name)}));
    open_block("rul");
    return true;
  }
  if (kind == "compile to") {
    // The knowledge base's own register of chains is never compiled over.
    if (name == kb::kChainsChain) return false;
    ds().clear(fact::cur_chain);
    ds().assertz(t::f(fact::cur_chain, {t::s(name)}));
    open_block("comp");
    // Compiling replaces the chain: entries already under this name go before the first sentence
    // is recorded.
    inference::del_chain(name);
    return true;
  }
  return false;
}

}  // namespace lumden::scripts
