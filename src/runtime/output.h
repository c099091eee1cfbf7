// File streams and the current input and output devices.
//
// Streams are named as the program names them (screen, infil, outfil, tmpfil,
// logfil, rwfil, ansfil, repfil). Output written without naming a device goes
// to the current write device, which is the screen (the message window, through
// the user-interface port) unless redirected. Redirect with a guard so the
// previous device comes back on every path:
//
//   { WriteTo to(Stream::ansfil); out("answer line\n"); }   // screen again here
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace lumden {

enum class Stream { screen, infil, outfil, tmpfil, logfil, rwfil, ansfil, repfil };
inline constexpr int kStreamCount = 8;
const char* stream_name(Stream s);

enum class OpenMode { read, write, append, modify };

class Streams {
 public:
  Streams() = default;
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;
  ~Streams();

  // Opens a file on a stream, closing what the stream had open. Throws
  // RunError(err::kFileNotFound) for a missing file to read, RunError(err::kFileOpen)
  // when it cannot be opened.
  void open(Stream s, const std::string& path, OpenMode mode);
  // Closes the stream; a device that was the stream falls back to the screen.
  // The stream is closed either way; RunError(err::kFileWrite) when the last
  // bytes could not be written.
  //
  // A write that fails for want of room on the disk is RunError(err::kDiskFull)
  // instead, here and in write() and flush(); every write error names the file.
  void close(Stream s);
  bool is_open(Stream s) const;
  const std::string& path(Stream s) const;

  Stream write_device() const { return write_; }
  void set_write_device(Stream s);
  // Makes the stream the write device again if it is still open, else the
  // screen; never throws (for guards that end a redirection).
  void restore_write_device(Stream s) noexcept;
  Stream read_device() const { return read_; }
  void set_read_device(Stream s);

  // Writes to the current write device, or to the named stream.
  void write(std::string_view text);
  void write(Stream s, std::string_view text);
  // RunError(err::kFileWrite) when the buffered bytes cannot be written.
  void flush(Stream s);

  // Reading from the current read device (a file stream). A line is read up
  // to a line feed, which is dropped with a carriage return before it;
  // nullopt at the end of the file.
  std::optional<std::string> read_line();

  // Closes every file stream; the first failure is thrown after all are closed.
  void close_all();

 private:
  std::FILE* file(Stream s) const { return files_[static_cast<int>(s)]; }
  std::FILE* files_[kStreamCount] = {};
  std::string paths_[kStreamCount];
  Stream write_ = Stream::screen;
  Stream read_ = Stream::screen;
};

// The program's streams.
Streams& io();
// Writes to the current write device.
inline void out(std::string_view text) { io().write(text); }

// Makes a stream the write device while it lives.
class WriteTo {
 public:
  explicit WriteTo(Stream s) : prev_(io().write_device()) { io().set_write_device(s); }
  // The previous device may have been closed inside the scope: then the screen.
  ~WriteTo() { io().restore_write_device(prev_); }
  WriteTo(const WriteTo&) = delete;
  WriteTo& operator=(const WriteTo&) = delete;

 private:
  Stream prev_;
};

// A file stream as the write device while it lives: a file that is written
// whole or not at all. close() ends it on the normal path and throws the
// stream's error (kFileWrite, kDiskFull) when the file could not be written
// whole; a way out by an error closes it without a word (the error that
// ended the work is the one reported). Either way a file that was not
// written whole is removed, so nothing half written looks like a finished
// file (a device such as /dev/null or a link is left where it is).
class OutputFile {
 public:
  OutputFile(Stream s, const std::string& name);
  ~OutputFile();
  void close();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

 private:
  void remove_unfinished() noexcept;
  Stream stream_;
  std::string name_;
  std::optional<WriteTo> to_;
};

// The files the streams write (opened to write or to append): the system's,
// or those of a file system a test puts in front of it, as the tests' disk
// that fills up does.
class WrittenFiles {
 public:
  virtual ~WrittenFiles() = default;
  // The file opened with the stdio mode ("wb", "ab"), as open_file
  // (runtime/paths.h) opens it; nullptr, errno set, when it cannot be.
  virtual std::FILE* open(const std::string& path, const char* mode) = 0;
};
// nullptr: the system's files again.
void set_written_files(WrittenFiles* files);

}  // namespace lumden
