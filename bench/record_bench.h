// What the record benchmarks share: a fresh program with an empty record
// file in a directory, the form of the record number n (ten properties,
// "authors" and "keywords" lists of values) and a main that takes
// "--records=N" beside Google Benchmark's own options.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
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

// ---- The peer: the same records in an SQLite table ---------------------------------
//
// The record n as a row of the table recs: id n + 1 and one column per field
// of put_form (lists as their text, "a; b"), in a file of its own, written in
// one transaction.
inline constexpr const char* kPeerColumns[] = {"type", "authors", "title", "source", "year", "keywords",
                                               "organization", "address", "pages", "language", "notes"};

class SqlitePeer {
 public:
  explicit SqlitePeer(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) fail("open");
  }
  ~SqlitePeer() { sqlite3_close_v2(db_); }
  SqlitePeer(const SqlitePeer&) = delete;
  SqlitePeer& operator=(const SqlitePeer&) = delete;
  sqlite3* db() const { return db_; }

  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql);
    return st;
  }
  [[noreturn]] void fail(const std::string& what) const {
    std::fprintf(stderr, "SQLite peer: %s: %s\n", what.c_str(), sqlite3_errmsg(db_));
    std::exit(2);
  }

  // The table recs, created and filled with the records 0 .. records-1.
  void fill(int records) {
    std::string create = "CREATE TABLE recs(id INTEGER PRIMARY KEY";
    std::string insert = "INSERT INTO recs VALUES(?1";
    int k = 1;
    for (const char* c : kPeerColumns) {
      create += std::string(", ") + c + " TEXT";
      insert += ", ?" + std::to_string(++k);
    }
    exec(create + ")");
    exec("BEGIN");
    sqlite3_stmt* st = prepare(insert + ")");
    for (int n = 0; n < records; ++n) {
      put_form(n);
      sqlite3_bind_int(st, 1, n + 1);
      bind_form(st, 2);
      if (sqlite3_step(st) != SQLITE_DONE) fail("insert");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec("COMMIT");
  }

  // The form's type and values bound from the parameter `first` on, in the
  // order of kPeerColumns.
  static void bind_form(sqlite3_stmt* st, int first) {
    int k = first;
    for (const char* c : kPeerColumns) {
      std::string v = std::string(c) == "type" ? records::get_type() : records::get_val(c);
      sqlite3_bind_text(st, k++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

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
