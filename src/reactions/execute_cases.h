// The parts of execute that stand in execute_*.cpp.
#pragma once

#include <optional>
#include <string>

#include "runtime/term.h"

namespace lumden::reactions {

// The answer window shows the answer file again (only while answers go to
// the file); false when there is no answer window.
bool refresh_answer_window();
// The combination search of a "combine" sentence, its answers in the answer
// file and then in the answer window; its reply, or nothing when there is no
// answer window to show them.
std::optional<std::string> combine_case(const Term& sent);
// "Erase knowledge.": after the user's "OK" the knowledge base is made anew,
// empty, under the same name and place; false when the user refused (or a
// proof is running over it). The old base stays open until the new one is
// ready, and is opened again when making the new one fails.
bool erase_knowledge();

}  // namespace lumden::reactions
