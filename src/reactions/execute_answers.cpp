// The answer window shown again from the answer file, and the combination
// search of "combine".
#include <optional>
#include <string>

#include "reactions/combine.h"
#include "reactions/execute_cases.h"
#include "reactions/questions.h"
#include "reactions/trace.h"

namespace lumden::reactions {

bool refresh_answer_window() {
  AnswerWindow& w = answer_window();
  const std::string text = w.stream_str ? w.stream_str() : std::string();
  if (!w.clear_txt2 || !w.clear_txt2()) return false;
  return w.add_txt1 && w.add_txt1(text);
}

std::optional<std::string> combine_case(const Term& sent) {
  trace_comm(sent);
  AnswerWindow& w = answer_window();
  // The search writes into the answer file; the screen is the output again
  // however it ends.
  if (w.open_ansstream) w.open_ansstream();
  std::string reply;
  try {
    reply = find_comb(sent);
  } catch (...) {
    if (w.close_ansstream) w.close_ansstream();
    throw;
  }
  if (w.close_ansstream) w.close_ansstream();
  // Without an answer window the case fails, its answers written.
  if (!refresh_answer_window()) return std::nullopt;
  return reply;
}

}  // namespace lumden::reactions
