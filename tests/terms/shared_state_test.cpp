// The shared tables and the one reset of a fresh program.
#include <gtest/gtest.h>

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
  dialogue_state().add("pos", {t::i(7)});
  dialogue_state().add("noexit_flag");
  app_state().add("tmp_str", {t::s("kept between two steps")});
  app_state().add("counter", {t::r(2.0)});
  screen_cfg().add("remember_win_flag");
  semantics().add("means", {t::s("big"), t::s("large")});
  sentence_state().add("w_an", {t::s("go"), t::i(2), t::s("went")});
  // A subsystem registers its private reset where it first makes its state;
  // making it twice must not reset it twice.
  on_reset_state(count_private_reset);
  on_reset_state(count_private_reset);
  private_resets = 0;

  reset_all_state();
  for (FactDb* db : tables) EXPECT_TRUE(db->save_text().empty()) << db->save_text();
  EXPECT_EQ(private_resets, 1);
}
