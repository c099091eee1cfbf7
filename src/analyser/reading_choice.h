// Which reading of a sentence a reader means. The dictionary gives most
// words several classes, and the grammar's first reading of a sentence is
// not always the one its words were meant in ("the old man sleeps" reads
// first with "old" the noun and "man" the verb). A reading is weighed by the
// misreadings it holds:
// - agreement: a subject and its present-tense verb that differ in number or
//   person, a determiner and a noun that differ in number ("this books");
// - the classes a reader prefers where a word has more than one: a word
//   after a modal is its verb, the word after "that/which/who" that opens a
//   relative clause's predicate is a verb, a word standing alone after a
//   form of "be" is an adjective, a preposition is a preposition, and a
//   statement has a predicate of its own;
// The parse entry takes the grammar's first reading when it holds none of
// these, and otherwise the reading with the fewest among the first few the
// grammar gives, the earlier one where they hold as many; so a sentence that
// reads at all still reads.
//
// Every test here reads the word readings of the sentence being parsed
// (parse_session.h), so a reading is weighed inside its parse session.
#pragma once

#include <compare>
#include <string_view>

#include "runtime/term.h"

namespace lumden {

struct ReadingWeight {
  int misreadings = 0;  // agreement and preferred classes
  auto operator<=>(const ReadingWeight&) const = default;
  bool clean() const { return misreadings == 0; }
};

ReadingWeight weigh_reading(const Term& sentence);

// The subject and the verbs of a statement s(Subject, Predicate, Type)
// agree in number and person (what weigh_reading counts first); a subject
// with no predicate agrees with none.
bool subject_agrees(const Term& statement);
// The same for a clause after a clause word, judged only where a verb of it
// has another reading that might agree ("saw" of "saw" and of "see"); a
// clause without a predicate is no fault here.
bool clause_verbs_agree(const Term& statement);

// A reading that takes a word of degree for the adjective of a noun that
// can be an adverb ("runs very fast" as the object "very fast"): the grammar
// has no place for a degree word before an adverb, and this is none a reader
// means.
bool degree_read_as_determiner(const Term& sentence);
// "very", "too", "quite", "really", "so", "rather", "extremely", "fairly".
bool is_degree_word(std::string_view word);

// A statement whose subject ends in a noun that can be an adjective and
// whose verb can be a noun: an adjective and its noun read as a noun and
// the verb ("the little dogs run."), unless no other reading is clean.
bool adjective_read_as_subject(const Term& statement);

// A statement whose subject is a list joined by "and" or "or" that holds a
// clause read as a noun phrase: a member before the last is a noun whose
// determiner words hold a noun or a name and whose word can be a verb ("the
// cat sleeps" of "the cat sleeps and the dog barks", "John reads" of "John
// reads and Mary writes"), and the list's verb does not agree with the list.
// Two clauses joined so have no reading in the grammar, and this one is none
// a reader means.
bool clause_read_as_subject(const Term& statement);

}  // namespace lumden
