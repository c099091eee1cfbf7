// The sentence grammar: statements, the question grammar with its 21
// alternatives, command sentences, and the parse entry that assembles rules,
// compound and purpose sentences from single clauses.
//
//   parse(tokens of "John is a teacher.")   s(s(...JOHN...), p(vp(...is...teacher...)), s("n"))
//   parse(tokens of "who is a teacher?")    s(f("Who"), p(...), q("sp"))
//   parse(tokens of "A if B; C.")           c(A, [B, C])
//   parse(tokens of "run: chain1.")         comm1("run", [t("chain1")])
//
// Two levels bear the same names, and each keeps its own namespace:
// - clause:: reads one simple clause. clause::s_sentence is the question
//   grammar (statements, questions, imperatives, there-is sentences,
//   formulas); clause::s_sentence1 adds the assignment and the one-word
//   command sentences (clause::s_command, clause::sel_comm_arg, whose
//   sentence argument is a single clause).
// - compound:: is the parse entry's level: compound::s_sentence joins clauses
//   into rules, compound and purpose sentences; compound::s_command and
//   compound::sel_comm_arg read the two-word commands ("start block:"),
//   whose sentence argument may be a rule or a compound sentence.
// The word tables and the raw-argument collector belong to both and stand
// outside either namespace.
//
// The clause level gives at most one reading: every alternative of the
// question grammar commits, and the statement reader takes its first. Only
// the general question's have-or-be alternative and the compound level
// deliver further readings on request. When that leaves a sentence without
// a reading, parse reads it once more with the commits relaxed
// (phrase_util.h), every committing step then delivering its later
// readings too.
//
// A question word with an auxiliary after it asks for the object of the
// verb after the subject: "what does John want?" is what John wants, though
// "John want" reads as a noun phrase too; the question grammar tries that
// reading before the questions on the subject.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyser/phrases.h"
#include "terms/dialogue_run.h"

namespace lumden {

using Parsed = std::optional<std::pair<Term, Tokens>>;

// ---- End tests (tom is in phrases.h) ---------------------------------------
// Nothing left, or exactly one ".", "?" or "!".
bool tom1(Tokens in);
// Nothing left, exactly one ".", or a ")" in front.
bool tom2(Tokens in);
// The tokens without one leading "if".
Tokens ignore_if(Tokens in);
// cla_sent and its reverse sent_cla are the sentence terms' (terms/helpers.h).

// ---- Command tables ---------------------------------------------------------
bool is_command(std::string_view word);    // write, variables, call, block, ...
bool is_command1(std::string_view name);   // start block, use chapter, ...
bool simple_comm_arg(std::string_view name, const Term& token);
bool simple_comm_arg1(std::string_view name);
// The tokens up to the first place where the rest passes tom, and the rest.
std::pair<Term, Tokens> s_comm_arg(Tokens in);

namespace clause {

// Each parser that gives at most one reading has two forms: the one
// reading (Parsed), and its enumeration, which hands on that reading or,
// with the commits relaxed (phrase_util.h), every reading in order.

// "e" when the rest is exactly one "!", else "n".
std::string make_senttype(Tokens rest);
Parsed s_stat(Tokens in);   // statement, else formula; the rest passes tom
Parsed s_stat1(Tokens in);  // the first statement reading, no end test
Parsed s_stat2(Tokens in);  // statement before the end, "." or ")", else a call token
bool s_stat(Tokens in, PhraseYield yield);
// s_stat's readings, those whose subject and verb agree first.
bool s_stat_agreeing(Tokens in, PhraseYield yield);
bool s_stat1(Tokens in, PhraseYield yield);
bool s_stat2(Tokens in, PhraseYield yield);
// The general question; mode 1 after a question word.
bool s_gen_q(int mode, Tokens in, PhraseYield yield);
Parsed s_gen_q1(Tokens in);
bool s_gen_q1(Tokens in, PhraseYield yield);
std::optional<Term> s_gen_q2(int form, const Term& predp);
std::optional<Term> set_modal_dirobj(const Term& verb, const std::string& name, const Term& dirobj);
Term set_modal_dirobj1(const Term& word);
std::optional<Tokens> s_q_do(Tokens in, const Term& verb);

Parsed s_sentence(Tokens in);   // the question grammar
Parsed s_sentence1(Tokens in);  // assignment, one-word command, else the question grammar
bool s_sentence(Tokens in, PhraseYield yield);
bool s_sentence1(Tokens in, PhraseYield yield);
std::optional<std::pair<std::string, Tokens>> s_command(Tokens in);
Parsed sel_comm_arg(const std::string& name, Tokens in);
bool sel_comm_arg(const std::string& name, Tokens in, PhraseYield yield);

}  // namespace clause

namespace compound {

bool s_sentence2(Tokens in, PhraseYield yield);
bool s_sentence(Tokens in, PhraseYield yield);
bool s_cla(const Term& first, Tokens rest, PhraseYield yield);
bool s_clalist(Tokens in, PhraseYield yield);
std::pair<Term, Tokens> s_clalist1(Tokens in);
bool s_clalist1(Tokens in, PhraseYield yield);
// The tokens before and after the first "so as to" or "in order to".
std::optional<std::pair<Tokens, Tokens>> srch_so_as(Tokens in);
std::optional<std::pair<std::string, Tokens>> s_command(Tokens in);
bool sel_comm_arg(const std::string& name, Tokens in, PhraseYield yield);

}  // namespace compound

// The parse entry: the sentence term of the whole token list. Nothing when
// no reading uses every token, after "\nI don't understand this sentence."
// on the current output. A list that ends in "?" reads only as
// a question, a command or a call: never as a statement, imperative, rule
// or formula. Of a statement's, a question's or a rule's readings it takes
// the one a reader means (reading_choice.h).
std::optional<Term> parse(const Term& tokens);
// parse for a sentence the user typed as `typed` in the run; a sentence
// without a reading halts the run. Not taken, with "\nBegin with a small
// letter: "the cat sleeps."" (the sentence as typed, its first letter
// small), and the run halted: a sentence whose capitalised first
// word is a closed-class word (an article, a pronoun but "I", a preposition,
// a conjunction, "there" or a question word), and a sentence whose
// capitalised first word (a name) leaves it no reading, or only a statement
// of that name and nothing more, while it asks a question or gives a command
// with that word in small letters.
std::optional<Term> parse_typed(DialogueRun& run, const Term& tokens, std::string_view typed);

// One typed sentence read as the dialogue reads it, in a run of its own:
// the readings of the previous sentence forgotten, the text tokenized (its
// readings recorded) and parsed (parse_typed). Nothing when its tokens or its grammar fail.
std::optional<Term> read_sentence(const std::string& text);

}  // namespace lumden
