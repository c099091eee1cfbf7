// The answer window shown again from the answer file, and the combination
// search of "combine".
#include <optional>
#include <string>

#include "inference/answer_output.h"
#include "reactions/combine.h"
#include "reactions/execute_cases.h"
#include "reactions/trace.h"

namespace lumden::reactions {

bool refresh_answer_window() {
  const std::string text = inference::stream_str();
  return inference::clear_txt2() && inference::add_txt1(text);
}

std::optional<std::string> combine_case(const Term& sent) {
  trace_comm(sent);
  // The search writes into the answer file; the screen is the output again
  // however it ends.
  inference::open_ansstream();
  std::string reply;
  try {
    reply = find_comb(sent);
  } catch (...) {
    inference::close_ansstream();
    throw;
  }
  inference::close_ansstream();
  // Without an answer window the case fails, its answers written.
  if (!refresh_answer_window()) return std::nullopt;
  return reply;
}

}  // namespace lumden::reactions
