/*
 * Turns a run error's number into display text by scanning a line-oriented file, loaded whole for
 * each lookup. Load failures travel as flags in ErrFile, and get_errmsg words them as messages
 * instead of throwing. The directory is the only state kept between calls, so it must be set
 * before the first lookup that depends on it.
 */
#include "runtime/error_messages.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/paths.h"
#include "runtime/text.h"

namespace lumden {
namespace {

constexpr const char* kErrFile = "sarvel.err";

struct ErrFile {
  bool opened = false;
  bool read = false;
  std::vector<std::string> lines;
};

std::string& errmsg_dir() {
  static std::string dir;
  return dir;
}

ErrFile load_err_file() {
  ErrFile f;
  std::FILE* fp = open_file(errmsg_dir() + kErrFile, "rb");
  if (!fp) return f;
  f.opened = true;
  std::string bytes;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, n);
  // fread returns 0 both at end of file and on an error; only ferror, asked before fclose, tells
  // them apart.
  f.read = !std::ferror(fp);
  std::fclose(fp);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    // Binary mode leaves the "\r" of a CRLF ending in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(std::move(line));
    start = end + 1;
  }
  return f;
}

// The line that begins with the code's digits, followed by no further digit.
bool is_code_line(const std::string& line, const std::string& digits) {
  if (line.compare(0, digits.size(), digits) != 0) return false;
  // For digits "100", "100 Text" matches but "1002 Text" does not.
  return line.size() == digits.size() || !text::is_digit(line[digits.size()]);
}

std::optional<std::size_t> find_code(const ErrFile& f, const std::string& digits) {
  for (std::size_t i = 0; i < f.lines.size(); ++i)
    if (is_code_line(f.lines[i], digits)) return i;
  return std::nullopt;
}

}  // namespace

void set_errmsg_dir(std::string dir) { errmsg_dir() = std::move(dir); }

std::string get_errmsg(int code) {
  if (code == 0) return " Break.";
  std::string digits = std::to_string(code);
  ErrFile f = load_err_file();
  if (!f.opened) return digits + " (" + kErrFile + " can not be opened)";
  if (!f.read) return digits + " (" + kErrFile + " can not be read)";
  if (auto i = find_code(f, digits)) return f.lines[*i];
  return digits + " No error messages";
}

std::string error_text(const RunError& e) {
  std::string text = get_errmsg(e.code());
  if (!e.detail().empty()) text += " (" + e.detail() + ")";
  return text;
}

std::string get_errhelp(int code) {
  if (code == 0) return {};
  ErrFile f = load_err_file();
  // An unopened file has no lines, so it ends as "not found" here.
  auto i = find_code(f, std::to_string(code));
  if (!i) return {};
  std::string help;
  for (std::size_t k = *i + 1; k < f.lines.size() && f.lines[k].rfind('#', 0) != 0; ++k) {
    // Blank lines before the first help text vanish, as no separator is added while help is empty;
    // later ones stay.
    if (!help.empty()) help += '\n';
    help += f.lines[k];
  }
  return help;
}

}  // namespace lumden
