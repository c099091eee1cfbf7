#include "shell/answer.h"

#include <cstdio>

#include "functions/graph.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/term_codec.h"
#include "runtime/text.h"
#include "shell/hooks.h"
#include "shell/positions.h"
#include "terms/shared_state.h"
#include "shell/windows.h"

namespace lumden {
namespace {

bool stream_type_is(std::string_view v) { return dialogue_state().exists(t::f("stream_type", {t::s(v)})); }
bool add_mode() { return dialogue_state().exists("add_flag"); }

std::string answer_file() { return make_wf_name("answer.txt").value_or("answer.txt"); }

void peer_write(const std::string& s) {
  if (auto& write = shell_hooks().functions.inetmsg_write) write(s);
}

// The "graphics" object while the record side keeps none itself.
std::string& own_object() {
  static std::string* obj = [] {
    on_reset_state(forget_graphics_object);  // a fresh program has none
    return new std::string;
  }();
  return *obj;
}

std::string get_obj() {
  auto& hook = shell_hooks().records.get_obj;
  return hook ? hook() : own_object();
}

void set_obj(const std::string& binary) {
  if (auto& hook = shell_hooks().records.set_obj)
    hook(binary);
  else
    own_object() = binary;
}

const TypeRef& string_type() {
  static const TypeRef t = TypeRef::parse("string");
  return t;
}

int get_obj_n() {
  auto f = app_state().first("obj_n");
  return f ? f->arg(0).as_int() : 0;
}

void inc_obj_n() { app_state().replace_all(t::f("obj_n", {t::i(get_obj_n() + 1)})); }

// The graph window shows the object anew, unless the main window is minimised.
void redraw_graph() {
  if (desktop().main_state() == WinState::minimised) return;
  destroy_obj();
  if (auto& create = shell_hooks().records.create_obj) create("graphics");
}

}  // namespace

void open_ansstream() {
  if (stream_type_is("inet")) return;
  io().open(Stream::ansfil, answer_file(), add_mode() ? OpenMode::append : OpenMode::write);
  io().set_write_device(Stream::ansfil);
}

void close_ansstream() {
  // Also an answer opened outside any run (no stream_type at all) is closed,
  // so the screen output does not stay redirected into the answer file.
  bool outside_run = !dialogue_state().exists("stream_type") && io().is_open(Stream::ansfil);
  if (!stream_type_is("ansfile") && !outside_run) return;
  io().set_write_device(Stream::screen);
  io().close(Stream::ansfil);
}

bool write_stream(const std::string& s) {
  if (stream_type_is("inet")) {
    peer_write(s);
    return true;
  }
  out(s);
  return clear_txt() && add_txt(s);
}

void chk_write_inet(const std::string& s) {
  if (stream_type_is("inet")) peer_write(s);
}

std::string stream_str() {
  if (!stream_type_is("ansfile")) return {};
  std::string name = answer_file();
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
  int end = static_cast<int>(desktop().editor_text(w).size()) + 1;
  desktop().append_editor_text(w, s);
  desktop().set_caret(w, end);
  return true;
}

bool add_txt1(const std::string& s) { return !stream_type_is("ansfile") || add_txt(s); }

bool write_file(const Terms& values) {
  for (const Term& v : values) {
    if (v.is("s", 1) && v.arg(0).is_str())
      out(v.arg(0).as_str());
    else if (v.is("r", 1) && v.arg(0).is_real())
      out(real_text(v.arg(0).as_real()));
    else if (v.is("i", 1) && v.arg(0).is_int())
      out(std::to_string(v.arg(0).as_int()));
    else
      return false;
  }
  return true;
}

void forget_graphics_object() { own_object().clear(); }

std::string graphics_text() {
  std::string binary = get_obj();
  if (binary.empty()) return {};
  return decode_term(binary, string_type()).as_str();
}

std::string trunc_obj(int limit, const std::string& text) {
  if (limit == 0) return text;
  if (get_obj_n() < limit) {
    inc_obj_n();
    return text;
  }
  std::size_t lf = text.find('\n');
  return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

void draw_obj(double value, int limit) {
  if (!answer_window()) return;
  std::string text = trunc_obj(limit, graphics_text()) + functions::std_real_text(value) + "\n";
  set_obj(encode_term(t::s(text), string_type()));
  redraw_graph();
}

void draw_obj(std::string_view command) {
  if (command != "clear" || !answer_window()) return;
  app_state().clear("obj_n");
  set_obj("");
  redraw_graph();
}

double conv_rates(std::string_view s) {
  auto token = text::front_token(s);
  if (!token) return 0;
  auto v = text::str_to_real(token->first);
  return v ? *v : 0;
}

void play_multimedia(const std::string&) {}

}  // namespace lumden
