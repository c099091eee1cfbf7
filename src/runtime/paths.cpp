/*
 * Translates between the program's cp1251 paths and the file system's UTF-8 names. A path goes out
 * through os_path, which runs native_path before the conversion, and the current directory's name
 * comes back through from_os_path, which throws rather than alter it. Taking paths apart and
 * joining them is text work that never touches the disk. The calls that open, copy, rename or
 * delete report failure by false or a null pointer, so callers must test the result.
 */
#include "runtime/paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "runtime/errors.h"
#include "runtime/text.h"

namespace fs = std::filesystem;

namespace lumden {

std::string native_path(std::string_view path) {
  std::string p(path);
  // Only the two drive characters go, so "C:x.kbo" becomes the relative "x.kbo".
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) p.erase(0, 2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::string os_path(std::string_view path) { return text::cp1251_to_utf8(native_path(path)); }

std::string from_os_path(std::string_view os_name) {
  if (auto name = text::utf8_to_cp1251_exact(os_name)) return *name;
  // The lossy conversion serves the error message alone.
  throw RunError(err::kBadFileName, text::utf8_to_cp1251(os_name));
}

std::FILE* open_file(std::string_view path, const char* mode) { return std::fopen(os_path(path).c_str(), mode); }

namespace {
std::size_t last_sep(std::string_view p) { return p.find_last_of("/\\"); }
}  // namespace

std::string dir_of(std::string_view path) {
  std::string p = native_path(path);
  std::size_t k = last_sep(p);
  // Keeping the separator makes "/a" give "/", not an empty directory.
  return k == std::string::npos ? std::string() : p.substr(0, k + 1);
}

std::string file_name(std::string_view path) {
  std::size_t k = last_sep(path);
  return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

std::string extension(std::string_view path) {
  std::string n = file_name(path);
  std::size_t d = n.rfind('.');
  // A dot in first place starts a hidden name, not an extension: ".kbo" has none, "a.b.kbo" has
  // ".kbo".
  return d == std::string::npos || d == 0 ? std::string() : n.substr(d);
}

std::string replace_extension(std::string_view path, std::string_view ext) {
  std::string p(path);
  std::string e = extension(p);
  // The extension is always the tail of the path, so cutting its length removes exactly that.
  p.resize(p.size() - e.size());
  return p + std::string(ext);
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string d = native_path(dir);
  if (!d.empty() && d.back() != '/') d += '/';
  return d + std::string(name);
}

std::string current_dir() {
  std::error_code ec;
  std::string d = from_os_path(fs::current_path(ec).string());
  // The root already ends in "/" and gets no second one.
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

bool set_current_dir(std::string_view dir) {
  std::error_code ec;
  fs::current_path(os_path(dir), ec);
  return !ec;
}

bool file_exists(std::string_view path) {
  std::error_code ec;
  return fs::is_regular_file(os_path(path), ec);
}

bool delete_file(std::string_view path) {
  std::error_code ec;
  // False also when there was nothing to delete.
  return fs::remove(os_path(path), ec);
}

bool copy_file(std::string_view from, std::string_view to) {
  std::error_code ec;
  fs::copy_file(os_path(from), os_path(to), fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool rename_file(std::string_view from, std::string_view to) {
  std::error_code ec;
  fs::rename(os_path(from), os_path(to), ec);
  return !ec;
}

bool read_file(std::string_view path, std::string& out) {
  std::ifstream f(os_path(path), std::ios::binary);
  // The caller's text is left untouched when the file cannot be opened.
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

bool write_file(std::string_view path, std::string_view bytes) {
  std::ofstream f(os_path(path), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();  // the last bytes are written here, and may fail
  return !f.fail();
}

}  // namespace lumden
