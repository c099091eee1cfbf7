// Combination search: "Combine bread, milk and eggs for 10 dollars." finds
// every way to buy one of each item from the stored offers ("Shop sells
// bread for 2 dollars.", or a rule concluding such a sentence) within the
// budget, and shows them one at a time, asking after each whether to go on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::reactions {

// The whole search and its dialogue, on the current output: each
// combination (the last item's offer first), its rest ("        Rest: ",
// "%g", "\n******************") and "     Next combination?", then the
// user's choice through yes_no_comb. Nothing is written when the sentence
// has no budget or no plain list of items, or when nothing is affordable.
// The reply is always "OK.".
std::string find_comb(const Term& sent);
// The combinations for the items (a noun-phrase list ml(...)) from `acc`
// on, depth first, one at a time: the rest of the budget and the offers'
// texts (newest first). True when the callback stopped.
bool combine(const Term& items, double budget, const std::vector<std::string>& acc,
             Yield<double, const std::vector<std::string>&> combination);
// The number of the first "for N dollars" phrase of the sentence.
std::optional<double> get_price(const Term& sent);

// The user's choice after a combination has been found and written, a list
// selection titled "Choose" of "Yes", "No" and "Save" (a cancel counts as
// "Yes"): true when the search is to stop ("No", or a typed text that
// matches no entry), false when the next one is wanted ("Yes", or "Save",
// which first writes the combination and its rest to the answer file,
// ansfil, which the caller holds open).
bool yes_no_comb(const std::vector<std::string>& items, double rest);
// The choice's answer: its position plus 1, 0 for a typed text.
bool ync_act(int answer, const std::vector<std::string>& items, double rest);
// Each item after a line feed, to the current output device.
void write_comb(const std::vector<std::string>& items);

}  // namespace lumden::reactions
