// The yes/no question that other parts put to the user while they run (the
// combination search asks its own, reactions/combine.h).
//
// The question is a list selection titled "Choose"; an answer is the chosen
// entry's position plus 1 (1 "Yes", 2 "No", 3 "Help"), 0 for a typed text
// that matches no entry. Cancelling the list counts as its first entry, "Yes".
#pragma once

#include <string>
#include <vector>

namespace lumden::shell {

// help 0 offers "Yes" and "No"; any other value adds "Help", whose answer
// shows "  Help file is not available." and asks again. `preselected`
// (from 1) is highlighted first. Gives 0, 1 or 2.
int yes_no(int help, int preselected);
// Accepts an answer of the help form (0, 1, 2); Help is shown and refused.
bool yes_no_act(int answer);

}  // namespace lumden::shell
