// The answers of the knowledge base: a question proved against the stored
// statements and rules, each proof written as an answer line, full (the
// whole sentence) or short (the phrase that answers it), in the writer's
// English, and the list of what is known about a noun phrase. The lines go
// to the answer output (inference/answer_output.h): "answer.txt" and the
// answer window, or the peer.
#pragma once

#include <optional>
#include <string>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

// query_kb: a yes/no question is proved (true at its first proof, nothing
// written); any other question is answered by form_ans inside the answer
// bracket, which is closed on every way out; an amount question ("sa",
// "doa", "ioa") by calc_amount, false when it holds no question variable in
// the asked determiner; an adverbial question ("amm" how, "amt" when, "amp"
// where, "amd" direction) by form_ans_am.
bool query_kb(const Term& question);
// The answer lines of an ordinary question; one empty line when no proof
// gives one. True when an answer line was written, or else the empty line.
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

// ---- adverbial answers ----
// The modifier class a question tag asks for: "amm" "m" (manner), "amt"
// "t" (time), "amp" "p" (place), "amd" "d" (direction); nothing otherwise.
std::optional<std::string> amtype_str(const std::string& tag);
// "p" and "d", the classes of place and direction.
bool is_place_dir(const std::string& cls);
// The same class, or both of place or direction.
bool unify_amtype(const std::string& a, const std::string& b);
// The modifier list ml(or-flag, list) reduced to its elements of the class
// (a(content, class) and their negations no(word, a(...))), separators
// kept; nothing for a list joined by "or".
std::optional<Term> sep_am_type(const std::string& cls, const Term& adv_ms);
// The binding of "Advm" in env is a modifier phrase a(list) with at least
// one modifier of the class.
bool check_am_type(const std::string& cls, Live env);
// The answer lines of an adverbial question: every proof whose "Advm"
// holds a modifier of the class, written whole, full or short; one empty
// line when none does.
void form_ans_am(const Term& question, const std::string& cls);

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
