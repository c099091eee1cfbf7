#include "support/fresh_state.h"

#include "runtime/error_messages.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::testing {

void reset_program() {
  io().close_all();
  extdb::close_all();
  for (const std::string& name : extdb::memory_names()) extdb::delete_db(name, Place::in_memory);
  reset_all_state();
  set_errmsg_dir("");
}

void FreshState::SetUp() {
  old_dir_ = current_dir();
  ASSERT_TRUE(set_current_dir(cwd_.path())) << cwd_.path();
  reset_program();
}

void FreshState::TearDown() {
  reset_program();
  // A fixture's scripted port gives itself up when it goes; one a test
  // installed by hand must not outlive the test.
  set_ui(nullptr);
  set_current_dir(old_dir_);
}

}  // namespace lumden::testing
