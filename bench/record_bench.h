// What the record-file benchmarks share: a fresh program with an empty
// record file in a directory, and the main that takes the size
// "--records=N" besides Google Benchmark's own options.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "records/record_state.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

// A fresh program whose program directory is dir and whose record file
// "bench.dba" there does not exist yet, with the settings given.
inline void fresh_record_db(const std::string& dir, const char* settings) {
  using namespace lumden;
  reset_all_state();
  app_state().add("exe_dir", {t::s(dir)});
  records::put_db_name(dir + "bench.dba");
  db_settings().consult_text(settings, "bench");
  delete_file(dir + "bench.dba");
}

inline int run_benchmarks_with_records(int argc, char** argv, int& records) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--records=", 10) == 0)
      records = std::atoi(argv[i] + 10);
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
