// The answer window shown again from the answer file, and the combination
// search of "combine".
#include <optional>
#include <string>

#include "reactions/execute_cases.h"
#include "reactions/questions.h"

namespace lumden::reactions {

bool refresh_answer_window() {
  AnswerWindow& w = answer_window();
  const std::string text = w.stream_str ? w.stream_str() : std::string();
  if (!w.clear_txt2 || !w.clear_txt2()) return false;
  return w.add_txt1 && w.add_txt1(text);
}

// The search itself is not part of this program yet: the sentence goes on
// to the later cases.
std::optional<std::string> combine_case(const Term&) { return std::nullopt; }

}  // namespace lumden::reactions
