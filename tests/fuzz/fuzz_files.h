// What the fuzz targets of the program's files share: a scratch directory
// that is the current and the program directory, the input split into the
// text that builds a file and the damage then done to it, and the shipped
// dictionary beside the target.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_support.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::fuzz {

// Once per target: a user interface that shows nothing and every type of
// the program declared.
inline void start_quietly() {
  static QuietUi quiet;
  static const bool started = [] {
    set_ui(&quiet);
    declare_all_types();
    return true;
  }();
  (void)started;
}

// A directory of its own (in memory where the system has /dev/shm, so that
// the many small commits cost little), made the program directory; given
// with a "/" at the end. The current directory stays: libFuzzer reads its
// corpus by the names it was given.
inline const std::string& scratch_dir() {
  static const std::string dir = [] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "lumden-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl + "/";
  }();
  static const bool cleaned = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return true;
  }();
  (void)cleaned;
  app_state().replace_all(t::f(fact::exe_dir, {t::s(dir)}));
  return dir;
}

// The input as the lines that build a file, up to a line "--", and the
// damage done to the file after it is written: the bytes after that line,
// taken four at a time as an offset (three bytes, modulo the file's size)
// and the byte written there.
struct FileInput {
  std::vector<std::string> lines;
  std::string_view damage;
};

inline FileInput file_input(std::string_view input, std::size_t most_lines) {
  FileInput in;
  std::size_t cut = input.find("\n--\n");
  std::string_view text = input.substr(0, cut);
  if (cut != std::string_view::npos) in.damage = input.substr(cut + 4);
  while (!text.empty() && in.lines.size() < most_lines) {
    std::size_t eol = text.find('\n');
    in.lines.emplace_back(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
  }
  return in;
}

inline void damage_file(const std::string& path, std::string_view damage) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  for (std::size_t i = 0; size > 0 && i + 4 <= damage.size(); i += 4) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(damage[i + k]); };
    long at = static_cast<long>((b(0) << 16 | b(1) << 8 | b(2)) % static_cast<unsigned long>(size));
    std::fseek(f, at, SEEK_SET);
    std::fputc(b(3), f);
  }
  std::fclose(f);
}

inline void remove_db_file(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-journal");
}

// The directory of the target's program file, where the build puts the
// shipped dictionary and the data files.
inline std::string program_dir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? dir_of(std::string(buf, static_cast<std::size_t>(n))) : current_dir();
}

}  // namespace lumden::fuzz
