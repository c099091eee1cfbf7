// The yes/no questions that other parts put to the user while they run, and
// the combination search's results.
//
// Both questions are a list selection titled "Choose"; an answer is the
// chosen entry's position plus 1 (1 "Yes", 2 "No", 3 "Help" or "Save"), 0
// for a typed text that matches no entry. Cancelling the list counts as its
// first entry, "Yes".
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

// After a combination has been found and written: true when the search is
// to stop ("No"), false when the next one is wanted ("Yes", or "Save", which
// first writes the combination and its rest to the answer file, ansfil,
// which the caller holds open).
bool yes_no_comb(const std::vector<std::string>& items, double rest);
bool ync_act(int answer, const std::vector<std::string>& items, double rest);

// Each item after a line feed, to the current output device.
void write_comb(const std::vector<std::string>& items);

}  // namespace lumden::shell
