// The shipped dictionary for the benchmarks, which the build puts beside
// them (bin/fdic.prt, bin/fdic.dic, bin/alphab.dic), opened as the program
// opens it at start-up.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

namespace lumden::bench {

inline std::string program_dir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return current_dir();
  return dir_of(std::string(buf, static_cast<std::size_t>(n)));
}

class ShippedDictionary {
 public:
  ShippedDictionary() {
    declare_dictionary_types();
    app_state().replace_all(t::f("exe_dir", {t::s(program_dir())}));
    ok_ = begin_dic();
  }
  ~ShippedDictionary() { end_dic(); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

inline ShippedDictionary& dictionary() {
  static ShippedDictionary d;
  return d;
}

}  // namespace lumden::bench
