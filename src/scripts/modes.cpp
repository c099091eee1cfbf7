/*
 * Offers a sentence to the modes that are on and stops at the first that takes it. A mode is on
 * while the dialogue state holds a fact of its kind; its handler runs for each such fact until one
 * returns true, and false passes the sentence on.
 */
#include "scripts/modes.h"

#include <string>

#include "scripts/chapters.h"
#include "scripts/compile.h"
#include "scripts/cycles.h"
#include "scripts/if_blocks.h"
#include "scripts/subroutines.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

// Tries the handler once for every fact of the pattern, in table order;
// true at the first success.
template <class Handler>
bool for_each_fact(const Term& pattern, Handler handler) {
  for (const Term& fact : dialogue_state().all(pattern))
    if (handler(fact)) return true;
  return false;
}

// An argument that is no text gives "".
std::string first_text(const Term& fact) { return fact.arg(0).is_str() ? fact.arg(0).as_str() : std::string(); }

}  // namespace

bool taken_by_mode(const Term& sent) {
  const Term any = Term::any();
  // The two recording handlers ignore the matched fact, as they store into cur_chain; the skipping
  // ones need the counter, name or number it holds.
  return for_each_fact(t::f(fact::block_flag1, {t::s("chapt"), any}), [&](const Term&) { return chk_chapt(sent); }) ||
         for_each_fact(t::f(fact::block_flag, {t::s("comp")}), [&](const Term&) { return chk_compile(sent); }) ||
         for_each_fact(t::f(fact::end_cycle_flag, {any}),
                       [&](const Term& f) { return chk_end_cycle(first_text(f), sent); }) ||
         for_each_fact(t::f(fact::call_flag, {any}), [&](const Term& f) { return chk_sub(first_text(f), sent); }) ||
         for_each_fact(t::f(fact::end_if_flag, {any}), [&](const Term& f) { return chk_end_if(first_text(f), sent); });
}

}  // namespace lumden::scripts
