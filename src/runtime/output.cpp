#include "runtime/output.h"

#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"

namespace lumden {

const char* stream_name(Stream s) {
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
  std::FILE* f = open_file(path0, m);
  if (!f) {
    bool missing = (mode == OpenMode::read || mode == OpenMode::modify) && !file_exists(path0);
    throw RunError(missing ? err::kFileNotFound : err::kFileOpen, path0);
  }
  files_[static_cast<int>(s)] = f;
  paths_[static_cast<int>(s)] = path0;
}

void Streams::close(Stream s) {
  int i = static_cast<int>(s);
  bool failed = files_[i] && std::fclose(files_[i]) != 0;
  std::string closed = std::move(paths_[i]);
  files_[i] = nullptr;
  paths_[i].clear();
  if (write_ == s) write_ = Stream::screen;
  if (read_ == s) read_ = Stream::screen;
  if (failed) throw RunError(err::kFileWrite, closed);
}

void Streams::close_all() {
  std::optional<RunError> first;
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
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) throw RunError(err::kFileWrite, path(s));
}

void Streams::flush(Stream s) {
  std::FILE* f = file(s);
  if (f && std::fflush(f) != 0) throw RunError(err::kFileWrite, path(s));
}

std::optional<std::string> Streams::read_line() {
  std::FILE* f = file(read_);
  if (!f) return std::nullopt;
  std::string line;
  int c;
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

OutputFile::OutputFile(Stream s, const std::string& name) : stream_(s) {
  io().open(s, name, OpenMode::write);
  to_.emplace(s);
}

void OutputFile::close() {
  if (!to_) return;
  to_.reset();
  io().close(stream_);
}

OutputFile::~OutputFile() {
  if (!to_) return;
  to_.reset();
  try {
    io().close(stream_);
  } catch (const RunError&) {
    // Left by an error: that error is the one the user sees.
  }
}

}  // namespace lumden
