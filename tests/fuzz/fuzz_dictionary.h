// The shipped dictionary for the targets that read sentences: the build
// puts it beside them.
#pragma once

#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "fuzz_files.h"

namespace lumden::fuzz {

inline void open_shipped_dictionary() {
  declare_dictionary_types();
  app_state().replace_all(t::f(fact::exe_dir, {t::s(program_dir())}));
  require(begin_dic(), "the shipped dictionary beside the target does not open");
}

}  // namespace lumden::fuzz
