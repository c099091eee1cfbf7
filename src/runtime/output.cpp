/*
 * Keeps a C file and a path for each stream, indexed by the stream's number; the screen has no
 * file and its text goes to ui() instead. Opening a stream first closes what it held, and closing
 * one sends a read or write device that pointed at it back to the screen. OutputFile builds on
 * this for a file that must be complete: close() keeps it, while destruction without close()
 * removes it. Failures are reported as RunError.
 */
#include "runtime/output.h"

#include <sys/stat.h>

#include <cerrno>

#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"

namespace lumden {

namespace {

// The error of a write to the file that failed just now (errno as the
// failing call left it): no room on the disk is an error of its own.
RunError write_error(int error, const std::string& path) {
  return RunError(error == ENOSPC || error == EDQUOT ? err::kDiskFull : err::kFileWrite, path);
}

WrittenFiles* written_files = nullptr;  // nullptr: the system's

}  // namespace

void set_written_files(WrittenFiles* files) { written_files = files; }

const char* stream_name(Stream s) {
  // The order must follow the values of Stream, which index this table.
  static const char* names[kStreamCount] = {"screen", "infil", "outfil", "tmpfil", "logfil", "rwfil", "ansfil", "repfil"};
  return names[static_cast<int>(s)];
}

Streams::~Streams() {
  try {
    close_all();
  } catch (const RunError&) {
    // At exit there is nobody left to tell; every stream is closed regardless.
  }
}

void Streams::open(Stream s, const std::string& path0, OpenMode mode) {
  if (s == Stream::screen) return;
  close(s);
  const char* m = mode == OpenMode::read ? "rb" : mode == OpenMode::write ? "wb" : mode == OpenMode::append ? "ab" : "r+b";
  const bool writes = mode == OpenMode::write || mode == OpenMode::append;
  // Only writing and appending go through the installed WrittenFiles; read and modify open the
  // file directly.
  std::FILE* f = writes && written_files ? written_files->open(path0, m) : open_file(path0, m);
  if (!f) {
    // Only these two modes need an existing file, so a failed write or append is reported as an
    // open error.
    bool missing = (mode == OpenMode::read || mode == OpenMode::modify) && !file_exists(path0);
    throw RunError(missing ? err::kFileNotFound : err::kFileOpen, path0);
  }
  files_[static_cast<int>(s)] = f;
  paths_[static_cast<int>(s)] = path0;
}

void Streams::close(Stream s) {
  int i = static_cast<int>(s);
  // Buffered text is written out here, so a full disk may show only now. The FILE is gone even
  // when fclose fails; hence the entry is cleared before the throw.
  const bool failed = files_[i] && std::fclose(files_[i]) != 0;
  // Saved at once, before later calls can change errno.
  const int error = errno;
  std::string closed = std::move(paths_[i]);
  files_[i] = nullptr;
  paths_[i].clear();
  if (write_ == s) write_ = Stream::screen;
  if (read_ == s) read_ = Stream::screen;
  if (failed) throw write_error(error, closed);
}

void Streams::close_all() {
  std::optional<RunError> first;
  // Starts past the screen, entry 0. An error does not stop the loop; the first one is thrown
  // after the rest are closed.
  for (int i = 1; i < kStreamCount; ++i) {
    try {
      close(static_cast<Stream>(i));
    } catch (const RunError& e) {
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

bool Streams::is_open(Stream s) const { return s == Stream::screen || file(s) != nullptr; }

const std::string& Streams::path(Stream s) const { return paths_[static_cast<int>(s)]; }

void Streams::set_write_device(Stream s) {
  if (!is_open(s)) throw RunError(err::kFileOpen, std::string(stream_name(s)) + " is not open");
  write_ = s;
}

void Streams::restore_write_device(Stream s) noexcept { write_ = is_open(s) ? s : Stream::screen; }

void Streams::set_read_device(Stream s) {
  if (!is_open(s)) throw RunError(err::kFileOpen, std::string(stream_name(s)) + " is not open");
  read_ = s;
}

void Streams::write(std::string_view text) { write(write_, text); }

void Streams::write(Stream s, std::string_view text) {
  if (s == Stream::screen) {
    ui().message(std::string(text));
    return;
  }
  std::FILE* f = file(s);
  if (!f) throw RunError(err::kFileWrite, std::string(stream_name(s)) + " is not open");
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) throw write_error(errno, path(s));
}

void Streams::flush(Stream s) {
  std::FILE* f = file(s);
  if (f && std::fflush(f) != 0) throw write_error(errno, path(s));
}

std::optional<std::string> Streams::read_line() {
  std::FILE* f = file(read_);
  if (!f) return std::nullopt;
  std::string line;
  int c;
  // Tells an empty line, which gives "", from the end of the file, which gives nullopt. A last
  // line without a newline is still delivered.
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

Streams& io() {
  static Streams s;
  return s;
}

OutputFile::OutputFile(Stream s, const std::string& name) : stream_(s), name_(name) {
  io().open(s, name, OpenMode::write);
  // Set only after the open succeeded; from here on it marks the file as unfinished.
  to_.emplace(s);
}

void OutputFile::close() {
  if (!to_) return;
  // Emptied before closing, so that the destructor does nothing more after a failed close.
  to_.reset();
  try {
    io().close(stream_);
  } catch (const RunError&) {
    remove_unfinished();
    throw;
  }
}

OutputFile::~OutputFile() {
  if (!to_) return;
  to_.reset();
  try {
    io().close(stream_);
  } catch (const RunError&) {
    // Left by an error: that error is the one the user sees.
  }
  remove_unfinished();
}

void OutputFile::remove_unfinished() noexcept {
  try {
    struct stat st {};
    // lstat does not follow a symbolic link, so links and devices are left in place and only a
    // regular file is deleted.
    if (::lstat(os_path(name_).c_str(), &st) == 0 && S_ISREG(st.st_mode)) delete_file(name_);
  } catch (...) {
    // A name the file system cannot take was never opened.
  }
}

}  // namespace lumden
