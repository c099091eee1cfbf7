#include "functions/net.h"

#include <optional>
#include <vector>

#include "functions/table.h"
#include "inference/answer_output.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/installed.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden::functions {
namespace {

using namespace inference;

// The arguments as a list; nothing for an improper or open list. The
// functions here take at most three, so a longer list is simply wrong.
std::optional<std::vector<Live>> arg_list(Live list) {
  std::vector<Live> items;
  for (int n = 0; n <= 3; ++n) {
    list = deref(list);
    if (is_nil(list)) return items;
    if (!is_struct(list, Alt::cons)) return std::nullopt;
    items.push_back(slot(list, 0));
    list = slot(list, 1);
  }
  return std::nullopt;
}

// The argument must carry a value: a free one is the run error 1040.
Live bound_arg(Live a) {
  a = deref(a);
  if (is_unbound(a)) throw RunError(err::kFreeValue);
  return a;
}

std::optional<std::string> str_arg(Live a) {
  a = bound_arg(a);
  if (!is_struct(a, Alt::s)) return std::nullopt;
  return refstr_str(slot(a, 0));
}

std::optional<int> int_arg(Live a) {
  a = bound_arg(a);
  if (!is_struct(a, Alt::i)) return std::nullopt;
  return refint_int(slot(a, 0));
}

// The args as exactly n strings.
std::optional<std::vector<std::string>> strings(Live args, std::size_t n) {
  auto items = arg_list(args);
  if (!items || items->size() != n) return std::nullopt;
  std::vector<std::string> out;
  for (Live a : *items) {
    auto s = str_arg(a);
    if (!s) return std::nullopt;
    out.push_back(*s);
  }
  return out;
}

Live empty_string() { return make(Alt::s, {c_str(own_string(""))}); }

bool open(const std::string& mode, const std::string& host, int port) {
  return talk().inetmsg_open(mode, host, port);
}

bool write(const std::string& text) { return inference::inetmsg_write(text); }

std::optional<Live> open_inet(Live args) {
  auto items = arg_list(args);
  if (!items || items->size() != 3) return std::nullopt;
  auto mode = str_arg((*items)[0]);
  auto host = str_arg((*items)[1]);
  auto port = int_arg((*items)[2]);
  if (!mode || !host || !port) return std::nullopt;
  if (!open(*mode, *host, *port)) return std::nullopt;
  return empty_string();
}

std::optional<Live> close_inet(Live args) {
  auto items = arg_list(args);
  if (!items || !items->empty()) return std::nullopt;
  talk().inetmsg_close();
  return empty_string();
}

std::optional<Live> inet_protocol(Live args) {
  auto p = strings(args, 1);
  if (!p) return std::nullopt;
  if (!write(format("#inet_protocol(\"%s\")", {(*p)[0]}))) return std::nullopt;
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s((*p)[0])}));
  return empty_string();
}

std::optional<Live> write_inet(Live args) {
  auto s = strings(args, 1);
  if (!s || !write((*s)[0])) return std::nullopt;
  return empty_string();
}

std::optional<Live> conv_rates_fn(Live args) {
  auto s = strings(args, 1);
  if (!s) return std::nullopt;
  return make(Alt::r, {c_real(conv_rates((*s)[0]))});
}

Installed<Talk> installed_talk("talk of the network functions");

}  // namespace

Talk& talk() { return installed_talk.get(); }
void set_talk(Talk* t) { installed_talk.set(t); }

double conv_rates(std::string_view text) {
  auto token = text::front_token(text);
  if (!token) return 0.0;
  // Only a number token: "-" and "+" are tokens of their own, so a text
  // that begins with a sign reads as 0.
  const std::string& tok = token->first;
  if (tok.empty() || tok[0] < '0' || tok[0] > '9') return 0.0;
  return text::str_to_real(tok).value_or(0.0);
}

void install_net_functions() {
  // Registered again at a new start: the old clauses go first, so that
  // none of them opens, or sends, twice.
  for (const char* name : {"open_inet", "close_inet", "inet_protocol", "write_inet", "conv_rates"})
    forget_func(name);
  register_func("open_inet", open_inet);
  register_func("close_inet", close_inet);
  register_func("inet_protocol", inet_protocol);
  register_func("write_inet", write_inet);
  register_func("conv_rates", conv_rates_fn);
}

}  // namespace lumden::functions
