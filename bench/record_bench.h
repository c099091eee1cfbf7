// What the record benchmarks share: a fresh program with an empty record
// file in a directory, the form of the record number n (ten properties,
// "authors" and "keywords" lists of values) and a main that takes
// "--records=N" beside Google Benchmark's own options.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "records/record_state.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

namespace lumden::bench {

// A fresh program whose program directory is dir and whose record file
// "bench.dba" there does not exist yet, with the settings given.
inline void fresh_record_db(const std::string& dir, const char* settings) {
  reset_all_state();
  app_state().add("exe_dir", {t::s(dir)});
  records::put_db_name(dir + "bench.dba");
  db_settings().consult_text(settings, "bench");
  delete_file(dir + "bench.dba");
}

inline void put_form(int n) {
  FactDb& f = rec_form();
  f.clear_all();
  auto v = [&](const char* name, const std::string& value) { f.add("value", {t::s(name), t::s(value)}); };
  const std::string k = std::to_string(n);
  f.add("type", {t::s(n % 3 ? "Book" : "Article")});
  v("authors", "Author " + std::to_string(n % 5000) + "; Author " + std::to_string((n * 7) % 5000));
  v("title", "Title number " + k + " of the benchmark");
  v("source", "Journal of Tests, vol. " + std::to_string(n % 40));
  v("year", std::to_string(1950 + n % 70));
  v("keywords", "kw" + std::to_string(n % 300) + "; kw" + std::to_string(n % 17) + "; kw" + std::to_string(n % 1000));
  v("organization", "Organization " + std::to_string(n % 800));
  v("address", "Street " + k + ", City");
  v("pages", std::to_string(n % 900) + "-" + std::to_string(n % 900 + 12));
  v("language", n % 2 ? "en" : "ru");
  v("notes", "A note on record " + k + " that is a little longer than the other fields.");
}

// Runs the benchmarks; "--records=N" sets records.
inline int run_main(int argc, char** argv, int& records) {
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

}  // namespace lumden::bench
