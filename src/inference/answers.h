// The answers of the knowledge base: a question proved against the stored
// statements and rules, each proof written as an answer line, full (the
// whole sentence) or short (the phrase that answers it), and the list of
// what is known about a noun phrase.
//
// The lines go out through the answer output of the shell, which owns
// "answer.txt" and the answer window; the slots below are filled by the
// shell when the program starts, and by the writer for the English text.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

struct AnswerOutput {
  // open_ansstream / close_ansstream: the bracket of one answer. Empty: the
  // lines go to the current output.
  std::function<void()> open, close;
  // write_stream: one answer line; false when it could not be shown.
  // Empty: the line is written to the current output.
  std::function<bool(const std::string& line)> write;
  // write_sentterm: the English text of a sentence part (`sentterm`).
  // Filled by the writer. Empty: short answers have no text, so no line.
  std::function<std::optional<std::string>(const Term& sentterm)> write_sentterm;
};
AnswerOutput& answer_output();

// query_kb: a yes/no question is proved (true at its first proof, nothing
// written); any other question is answered by form_ans inside the answer
// bracket, which is closed on every way out; an amount question ("sa",
// "doa", "ioa") by calc_amount, false when it holds no question variable in
// the asked determiner. Adverbial questions are not answered here yet:
// false, as for a question nothing answers.
bool query_kb(const Term& question);
// The answer lines of an ordinary question; one empty line when no proof
// gives one. answer_flag holds afterwards when a line was written.
bool form_ans(const Term& question);
// "short" when flag(1, 1) holds, else "full".
std::string full_short();
// The text of one answer in the given form; nothing when it cannot be made.
std::optional<std::string> form_reply(const Term& answer, Live env, const std::string& form);
// The short answer's part: the first e binding of env whose value is a
// sentence part.
std::optional<Term> form_sentterm(Live env);
// The amounts: every proof of the sentence, the numbers of its binding of
// `var` (a determiner's integers, reals and formulas; a determiner without
// them counts 1) folded by `op` ("amount" sum, "min", "max", "num" count of
// proofs, "mean"), and one line: the sentence as a statement with the value
// in place of the variable (for "num": the count alone), or one empty line.
void calc_amount(const std::string& op, const std::string& var, const Term& sent, Live answer_env);
// The question tags answered by amounts.
bool q_amount(const std::string& tag);

// The verb word (given with form code 1) that agrees with a subject noun
// word: a plural noun keeps it, "I" takes the base word, a singular noun
// or a proper name the third person singular (the dictionary's form 5).
std::optional<Term> agree_verb(const Term& subject, const Term& verb);
// The sentence with its first verb made to agree with its subject, or the
// sentence as it was.
Term agree_pred(const Term& sent);

// A statement's body, not a rule's.
bool rule_statem(const Term& body);
// Some noun-phrase element of the sentence unifies with np1.
bool check_nounp(const Term& sent, const Term& np1);
// Writes the English text of every stored statement that mentions the noun
// phrase, one a line, to the current output; never fails.
void know_about(const Term& np1);

}  // namespace lumden::inference
