// Files and paths. The program writes directories with a trailing separator
// ("/home/u/work/"). Paths read from older settings may use "\" and a drive
// letter ("C:\work\inf.kbo"): native_path accepts both and gives the Linux form.
//
// Inside the program a path is cp1251 text like any other; the file system
// names files in UTF-8. This layer is where the two meet: every file the
// program opens, tests, copies, renames or deletes, and the current
// directory, goes through os_path or from_os_path below, so a directory
// "скрипт" is the same directory for the settings, the dialogue and the disk.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lumden {

// "\" becomes "/"; a leading drive letter ("C:") is dropped.
std::string native_path(std::string_view path);
// The file system's name for a program path: native_path, in UTF-8.
std::string os_path(std::string_view path);
// A name the file system gave, as the program's cp1251 text. A name with a
// character cp1251 has no byte for (or that is no UTF-8) raises RunError
// kBadFileName: it is reported, never passed on with "?" in it.
std::string from_os_path(std::string_view os_name);
// std::fopen of a program path; nullptr when it cannot be opened.
std::FILE* open_file(std::string_view path, const char* mode);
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
// The current directory, with a trailing "/". Raises RunError kBadFileName
// when the program cannot hold its name (from_os_path).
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
