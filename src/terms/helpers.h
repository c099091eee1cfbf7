// Small services of the sentence terms that the converters, the accessors
// and the analyser share: the indefinite-pronoun test, the clause/sentence
// correspondence, and the variable helpers that turn indefinite pronouns
// into variables of the generic term and generic variables back into
// noun-phrase elements.
//
// Everything here is a pure function of its arguments. Variable names are
// upper-cased and compared without case by the run-time's case mapping
// (text.h: "a".."z" and the Cyrillic small letters 0xE0..0xFF).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"

namespace lumden::terms {

// is_indef: the base form of an indefinite pronoun, the dictionary word
// w(word, base, pro("indef"), form); fails for every other word.
std::optional<std::string> is_indef(const Term& word);

// cla_sent: a clause element (`cla`) as a sentence (`sent`). Each of the
// seven clause alternatives s, l, fun, comm, comm1, comm2, pred is the
// sentence alternative of the same name with the same arguments, so the
// clause is its own sentence.
Term cla_sent(const Term& cla);
// cla_sent the other way: the clause element of a sentence; fails for the
// sentences n, c (rule) and b (compound sentence), which no clause has.
std::optional<Term> sent_cla(const Term& sent);

// make_varname: the name marked with a leading "@", unless it has one
// already ("" gives "@").
std::string make_varname(std::string_view name);

// nounp_var, element to name: a noun-phrase element n(n, word, attribute)
// with no determiner whose word is an indefinite pronoun gives the pronoun's
// base in upper case (the attribute is not looked at); any other element fails.
std::optional<std::string> nounp_var(const Term& nounp1);
// nounp_var, name to element: n(n, v(make_varname(name)), n). Always succeeds.
Term nounp_var(std::string_view name);

// determs_var, name unknown: the base in upper case of the first word of a
// determiner's word list (`words`) when that word is an indefinite pronoun;
// only the first link is looked at (whatever its flag and separator).
std::optional<std::string> determs_var(const Term& words);
// determs_var, name given: the first word is an indefinite pronoun whose base
// equals the name when case is ignored.
bool determs_var(const Term& words, std::string_view name);

// word_var: the variable name a word stands for, first rule that applies:
// v(name) gives name; an indefinite pronoun its base exactly as written;
// e(v(name)) gives name; every other word fails.
std::optional<std::string> word_var(const Term& word);

}  // namespace lumden::terms
