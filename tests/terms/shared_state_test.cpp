// The shared tables and the one reset of a fresh program.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/types.h"
#include "support/fresh_state.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

int private_resets = 0;
void count_private_reset() { ++private_resets; }

class SharedState : public lumden::testing::FreshState {};

}  // namespace

TEST_F(SharedState, OneResetEmptiesEveryTableAndRunsEachRegisteredResetOnce) {
  FactDb* tables[] = {&dialogue_state(), &app_state(),   &screen_cfg(), &semantics(), &sentence_state(),
                      &rec_form(),       &templates(),   &db_settings(), &imp_cfg(),  &field_syns(),
                      &conv_table(),     &vm_state(),    &graph_state()};
  dialogue_state().add(fact::err_pos, {t::i(7)});
  dialogue_state().add(fact::trace_flag);
  app_state().add(fact::work_dir, {t::s("kept between two steps")});
  app_state().add(fact::counter, {t::r(2.0)});
  screen_cfg().add(fact::remember_win_flag);
  semantics().add(fact::means, {t::s("big"), t::s("large")});
  sentence_state().add(fact::w_an, {t::s("go"), t::i(2), t::s("went")});
  // A subsystem registers its private reset where it first makes its state;
  // making it twice must not reset it twice.
  on_reset_state(count_private_reset);
  on_reset_state(count_private_reset);
  private_resets = 0;

  reset_all_state();
  for (FactDb* db : tables) EXPECT_TRUE(db->save_text().empty()) << db->save_text();
  EXPECT_EQ(private_resets, 1);
}

// Every alternative of the shared and sentence types has its constant, and
// every constant is an alternative: a name added to a type without its
// constant, or a constant left behind by a removed alternative, shows here.
TEST(SharedNames, EveryAlternativeHasItsConstant) {
  declare_state_types();
  std::set<std::string> declared;
  for (const std::string& type : declared_type_names())
    for (const AltDecl& a : type_decl(type).alts) declared.insert(a.functor);
#define TEXT_OF(id) std::string(alt::id.text()),
  const std::set<std::string> constants = {
      LUMDEN_SENTENCE_ALTERNATIVES(TEXT_OF) LUMDEN_SHARED_ALTERNATIVES(TEXT_OF) std::string(alt::rct.text())};
#undef TEXT_OF
  EXPECT_EQ(constants, declared);
}
