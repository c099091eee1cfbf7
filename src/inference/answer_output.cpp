/*
 * Sends answer text where the routing of the run in progress points: an "inet" run hands it to the
 * peer link, any other run writes it to the current output and the answer window. open_ansstream
 * makes the answer file the write device, so plain out calls land in it until close_ansstream
 * gives the device back to the screen. The window helpers look the window up anew on each call and
 * report failure when its handle is 0.
 */
#include "inference/answer_output.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "runtime/installed.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"

namespace lumden::inference {
namespace {

bool stream_type_is(std::string_view v) { return stream_type() == v; }
bool add_mode() { return dialogue_state().exists(fact::add_flag); }

Installed<PeerLink> installed_link("link to the peer");

}  // namespace

WinHandle answer_window() {
  auto f = app_state().first(fact::txt_flag);
  return f ? f->arg(0).as_int() : 0;
}

std::string answer_file() {
  auto f = app_state().first(fact::work_dir);
  return (f ? f->arg(0).as_str() : std::string()) + "answer.txt";
}

void set_peer_link(PeerLink* link) { installed_link.set(link); }
bool inetmsg_write(const std::string& text) { return installed_link.get().write(text); }

void open_ansstream() {
  // A peer run opens no file and leaves the write device as it was.
  if (stream_type_is("inet")) return;
  io().open(Stream::ansfil, answer_file(), add_mode() ? OpenMode::append : OpenMode::write);
  io().set_write_device(Stream::ansfil);
}

void close_ansstream() {
  // Also an answer opened outside any run (no routing at all) is closed,
  // so the screen output does not stay redirected into the answer file.
  bool outside_run = stream_type().empty() && io().is_open(Stream::ansfil);
  if (!stream_type_is("ansfile") && !outside_run) return;
  // The device goes back to the screen before the file closes, so no output is aimed at a closed
  // stream.
  io().set_write_device(Stream::screen);
  io().close(Stream::ansfil);
}

AnswerStream::~AnswerStream() {
  try {
    close_ansstream();
  } catch (...) {
    // A destructor must not throw: the stream stays as it was, and the next
    // answer closes it.
  }
}

bool write_stream(const std::string& s) {
  if (stream_type_is("inet")) {
    inetmsg_write(s);
    return true;
  }
  out(s);
  // Without add_flag each line replaces the one before it in the window, while the file collects
  // them all.
  return clear_txt() && add_txt(s);
}

void chk_write_inet(const std::string& s) {
  if (stream_type_is("inet")) inetmsg_write(s);
}

std::string stream_str() {
  if (!stream_type_is("ansfile")) return {};
  std::string name = answer_file();
  // Flushing puts the lines still buffered in the open stream on disk, where read_file can see
  // them. Opening with "ab" then creates a missing file and leaves the contents of an existing one
  // alone.
  if (io().is_open(Stream::ansfil)) io().flush(Stream::ansfil);
  if (std::FILE* f = open_file(name, "ab")) std::fclose(f);
  std::string text;
  read_file(name, text);
  return text;
}

bool replace_txt(const std::string& s) {
  WinHandle w = answer_window();
  if (!w) return false;
  desktop().set_editor_text(w, s);
  return true;
}

bool clear_txt() { return add_mode() || clear_txt1(); }

bool clear_txt1() {
  WinHandle w = answer_window();
  if (!w) return false;
  desktop().set_editor_text(w, "");
  return true;
}

bool clear_txt2() { return !stream_type_is("ansfile") || clear_txt1(); }

bool add_txt(const std::string& s) {
  WinHandle w = answer_window();
  if (!w) return false;
  // The length is taken before the append, so the caret lands where the new text begins: with 10
  // characters already there it is set to 11.
  int end = static_cast<int>(desktop().editor_text(w).size()) + 1;
  desktop().append_editor_text(w, s);
  desktop().set_caret(w, end);
  return true;
}

bool add_txt1(const std::string& s) { return !stream_type_is("ansfile") || add_txt(s); }

std::string stream_type() {
  const DialogueRun* run = run_in_progress();
  return run ? run->routing : std::string();
}

bool write_answer_file(FunctionRef<void()> write) {
  const std::string path = answer_file();
  const bool was_open = io().is_open(Stream::ansfil);
  // Only a stream opened here is emptied or positioned by its mode; one already open goes on after
  // its earlier lines.
  if (!was_open) io().open(Stream::ansfil, path, add_mode() ? OpenMode::append : OpenMode::write);
  {
    WriteTo to(Stream::ansfil);
    write();
  }
  // An answer being written around us keeps its stream open.
  if (was_open)
    io().flush(Stream::ansfil);
  else
    io().close(Stream::ansfil);
  std::string text;
  read_file(path, text);
  return replace_txt(text);
}

void cond_write(const std::string& line) {
  // With no window, write_answer_file returns false after filling the file, and the line then goes
  // to the current output as well.
  if (dialogue_state().exists(t::f(fact::write_to, {t::s("answer")})) && stream_type() == "ansfile" &&
      write_answer_file([&] { out("\n" + line); }))
    return;
  out("\n" + line);
}

}  // namespace lumden::inference
