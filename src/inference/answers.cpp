#include "inference/answers.h"

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/question.h"
#include "inference/services.h"
#include "inference/unify.h"
#include "kb/chains.h"
#include "runtime/output.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::inference {

namespace {

bool write_line(const std::string& line) {
  const auto& write = answer_output().write;
  if (write) return write(line);
  out(line);
  return true;
}

std::optional<std::string> english(const Term& sent) {
  const auto& write = engine_services().write_sent;
  if (!write) return std::nullopt;
  return write(sent);
}

// The answer bracket, closed however the answer ends.
class AnswerStream {
 public:
  AnswerStream() {
    if (answer_output().open) answer_output().open();
  }
  ~AnswerStream() {
    try {
      if (answer_output().close) answer_output().close();
    } catch (...) {
      // A destructor must not throw: the stream stays as the shell left it.
    }
  }
  AnswerStream(const AnswerStream&) = delete;
  AnswerStream& operator=(const AnswerStream&) = delete;
};

std::optional<std::string> question_tag(const Term& q) {
  auto type = terms::get_senttype(q);
  if (!type || !type->is("q", 1) || !type->arg(0).is_str()) return std::nullopt;
  return type->arg(0).as_str();
}

bool adverbial_or_amount(const std::string& tag) {
  for (const char* t : {"amm", "amt", "amp", "amd", "sa", "doa", "ioa"})
    if (tag == t) return true;
  return false;
}

}  // namespace

AnswerOutput& answer_output() {
  static AnswerOutput slots;
  return slots;
}

std::string full_short() { return dialogue_state().exists(t::f("flag", {t::i(1), t::i(1)})) ? "short" : "full"; }

std::optional<Term> form_sentterm(Live env) {
  std::optional<Term> part;
  emember2(env, [&](Live b) {
    Live v = deref(b);
    if (!is_struct(v, Alt::be)) return kNext;
    Mark m = mark();
    auto stored = unify_term1(slot(v, 1), new_env());
    undo(m);
    if (!stored) return kNext;
    part = terms::from_generic::term_list(*stored);
    return part ? kStop : kNext;
  });
  return part;
}

std::optional<std::string> form_reply(const Term& answer, Live env, const std::string& form) {
  if (form == "short") {
    auto part = form_sentterm(env);
    const auto& write = answer_output().write_sentterm;
    if (!part || !write) return std::nullopt;
    return write(*part);
  }
  if (form == "full") return english(answer);
  return std::nullopt;
}

bool form_ans(const Term& question) {
  dialogue_state().clear("answer_flag");
  const std::string form = full_short();
  Live env = new_env();
  proc_unif(question, env, [&](const Term& answer) {
    auto text = form_reply(answer, env, form);
    if (text && write_line(*text + "\n") && !dialogue_state().exists("answer_flag"))
      dialogue_state().add("answer_flag");
    return kNext;
  });
  if (dialogue_state().exists("answer_flag")) return true;
  return write_line("\n");
}

bool query_kb(const Term& question) {
  auto tag = question_tag(question);
  if (tag && *tag == "g") return prove_yes_no(question);
  if (tag && adverbial_or_amount(*tag)) return false;
  AnswerStream stream;
  form_ans(question);
  return true;
}

bool rule_statem(const Term& body) { return body.is("a", 1) && body.arg(0).is_str() && body.arg(0).as_str() == "true"; }

bool check_nounp(const Term& sent, const Term& np1) {
  auto g = terms::to_generic::nounp1_list(np1);
  if (!g) return false;
  Mark m = mark();
  Live env = new_env();
  auto l = unify_term1(*g, env);
  if (!l) return false;
  bool found = terms::get_nounp(sent, [&](const Term& e) {
    auto ge = terms::to_generic::nounp1_list(e);
    Mark inner = mark();
    if (ge && unify_term1(*l, *ge, env)) return kStop;
    undo(inner);
    return kNext;
  });
  undo(m);
  return found;
}

void know_about(const Term& np1) {
  kb::clause([&](const Term& head, const Term& body, Ref) {
    auto sent = terms::from_generic::sent_list(head);
    if (!sent) return kNext;
    auto type = terms::get_senttype(*sent);
    if (!type || !type->is("s", 1)) return kNext;
    if (!check_nounp(*sent, np1) || !rule_statem(body)) return kNext;
    if (auto text = english(*sent)) out(*text + "\n");
    return kNext;
  });
}

}  // namespace lumden::inference
