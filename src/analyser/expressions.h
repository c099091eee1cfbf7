// Formulas in a sentence: arithmetic expressions (s_exp) and logical
// expressions (s_logexp), read from the front of a token list into the
// generic term the inference engine evaluates.
//
//   s_exp([i(2), plus, i(3), mult, i(4)])    c("+", [i(2), c("*", [i(3), i(4)])])
//   s_exp([minus, i(2), mult, i(3)])         c("*", [c("-", [i(2)]), i(3)])
//   s_logexp([p(["X"]), greater, i(5), t("and"), ...])   le(c("a", [c(">", ...), ...]))
//   s_exp([t("two"), plus, i(3)])            c("+", [i(2), i(3)]): a number word is its number
//
// Both read one reading only: every operator and every "not", "(", "and" and
// "or" commits, and a comparison once read is final, so the first reading is
// the only one. A statement inside a logical expression (s_stat2) must end
// the tokens, stand before a lone "." or be closed by ")".
// The phrase grammar reaches s_exp through lumden::s_exp (phrases.h).
#pragma once

#include <optional>
#include <utility>

#include "analyser/tokens.h"
#include "runtime/term.h"

namespace lumden::formula {

using Parsed = std::optional<std::pair<Term, Tokens>>;

Parsed s_exp(Tokens in);     // the sterm and the tokens after it
Parsed s_logexp(Tokens in);  // le(sterm) and the tokens after it
// The tokens after `token` when the list begins with exactly that token.
std::optional<Tokens> expect(const Term& token, Tokens in);

}  // namespace lumden::formula
