/*
 * Keeps a graph's text, one value per line, in the current record and has the graph window redrawn
 * after a change; it also writes plain values to the output. A new value takes the stored text
 * through decoding, the line limit, appending and encoding. The text lives in rec_form but the
 * count behind the limit in app_state, so a clear resets both.
 */
#include "shell/answer.h"

#include "functions/graph.h"
#include "inference/answer_output.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/term_codec.h"
#include "runtime/text.h"
#include "shell/windows.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// The current record's attached object (the obj fact of rec_form) in its
// binary form; "" for none.
std::string get_obj() {
  auto f = rec_form().first(fact::obj);
  return f ? f->arg(0).as_str() : std::string();
}

void set_obj(const std::string& binary) {
  if (binary.empty())
    rec_form().clear(fact::obj);
  else
    rec_form().replace_all(t::f(fact::obj, {t::s(binary)}));
}

const TypeRef& string_type() {
  static const TypeRef t = TypeRef::parse("string");
  return t;
}

int get_obj_n() {
  auto f = app_state().first(fact::obj_n);
  return f ? f->arg(0).as_int() : 0;
}

void inc_obj_n() { app_state().replace_all(t::f(fact::obj_n, {t::i(get_obj_n() + 1)})); }

// The graph window shows the object anew, unless the main window is minimised.
void redraw_graph() {
  if (desktop().main_state() == WinState::minimised) return;
  destroy_obj();
  desktop().open_graph_window();
}

}  // namespace

// Values ahead of a rejected one have already been written when this gives false.
bool write_file(const Terms& values) {
  for (const Term& v : values) {
    if (v.is(alt::s, 1) && v.arg(0).is_str())
      out(v.arg(0).as_str());
    else if (v.is(alt::r, 1) && v.arg(0).is_real())
      out(real_text(v.arg(0).as_real()));
    else if (v.is(alt::i, 1) && v.arg(0).is_int())
      out(std::to_string(v.arg(0).as_int()));
    else
      return false;
  }
  return true;
}

std::string graphics_text() {
  std::string binary = get_obj();
  if (binary.empty()) return {};
  return decode_term(binary, string_type()).as_str();
}

// The count stops at the limit; from then on each call drops one line. With limit 3, three values
// raise it to 3, and the fourth cuts the oldest line, leaving two plus the new one.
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
  if (!inference::answer_window()) return;
  std::string text = trunc_obj(limit, graphics_text()) + functions::std_real_text(value) + "\n";
  set_obj(encode_term(t::s(text), string_type()));
  redraw_graph();
}

void draw_obj(std::string_view command) {
  if (command != "clear" || !inference::answer_window()) return;
  // Left at the limit, the count would make each later value push out the one before it, leaving a
  // single line.
  app_state().clear(fact::obj_n);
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
