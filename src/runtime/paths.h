// Files and paths. The program writes directories with a trailing separator
// ("/home/u/work/"). Paths read from older settings may use "\" and a drive
// letter ("C:\work\inf.kbo"): native_path accepts both and gives the Linux form.
#pragma once

#include <string>
#include <string_view>

namespace lumden {

// "\" becomes "/"; a leading drive letter ("C:") is dropped.
std::string native_path(std::string_view path);
// The directory part with its trailing "/" ("" for a bare name).
std::string dir_of(std::string_view path);
// The name behind the last separator.
std::string file_name(std::string_view path);
// The extension with its dot (".kbo"), or "".
std::string extension(std::string_view path);
// The path with its extension replaced (ext with its dot, or "" to drop it).
std::string replace_extension(std::string_view path, std::string_view ext);
// A directory (with or without its trailing separator) and a name.
std::string join_path(std::string_view dir, std::string_view name);
// The current directory, with a trailing "/".
std::string current_dir();
// Changes the current directory; false when it does not exist.
bool set_current_dir(std::string_view dir);

bool file_exists(std::string_view path);
bool delete_file(std::string_view path);
bool copy_file(std::string_view from, std::string_view to);
bool rename_file(std::string_view from, std::string_view to);
// The whole file as bytes; false when it cannot be read.
bool read_file(std::string_view path, std::string& out);
// Writes the bytes, replacing the file; false on failure.
bool write_file(std::string_view path, std::string_view bytes);

}  // namespace lumden
