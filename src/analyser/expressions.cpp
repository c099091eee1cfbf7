/*
 * Reads arithmetic and logical expressions from a token list by recursive descent and builds
 * c(operator, [arguments]) terms. Each reader returns its term with the tokens it left unread, or
 * nothing, so a caller can try another reading from its own unchanged view. Sums are chains of
 * products and products chains of factors; logical expressions layer "or" over "and" over single
 * conditions in the same way, and parentheses lead back to the top of either ladder.
 */
#include "analyser/expressions.h"

#include "analyser/phrase_util.h"
#include "analyser/sentences.h"
#include "terms/convert.h"
#include "terms/number_words.h"
#include "terms/sentence_types.h"

namespace lumden::formula {

using phrase::Depth;
using phrase::first_is;
using phrase::is_word;

namespace {

Term op(std::string_view name, Terms args) { return t::f(alt::c, {t::s(name), t::l(std::move(args))}); }

Parsed factor(Tokens in);

// One level of left-grouping binary operators over `operand`: once an
// operator is read, a missing right operand fails the whole expression.
template <class Operand, class Operator>
Parsed left_chain(Tokens in, Operand operand, Operator oper) {
  // The chain grows to the left: 7 - 2 - 1 becomes c("-", [c("-", [7, 2]), 1]). A token that is no
  // operator of this level ends the loop and stays in the rest for the caller.
  Parsed left = operand(in);
  if (!left) return std::nullopt;
  while (!left->second.empty()) {
    auto name = oper(left->second[0]);
    if (!name) break;
    Parsed right = operand(left->second.subspan(1));
    if (!right) return std::nullopt;
    left.emplace(op(*name, {left->first, right->first}), right->second);
  }
  return left;
}

std::optional<std::string_view> sum_op(const Term& tok) {
  if (tok.is(alt::plus, 0)) return "+";
  if (tok.is(alt::minus, 0)) return "-";
  return std::nullopt;
}
std::optional<std::string_view> product_op(const Term& tok) {
  if (tok.is(alt::mult, 0)) return "*";
  if (tok.is(alt::div, 0)) return "/";
  return std::nullopt;
}
std::optional<std::string_view> compare_op(const Term& tok) {
  if (tok.is(alt::equal, 0)) return "=";
  if (tok.is(alt::greater, 0)) return ">";
  if (tok.is(alt::ge, 0)) return ">=";
  if (tok.is(alt::less, 0)) return "<";
  if (tok.is(alt::le, 0)) return "<=";
  return std::nullopt;
}

Parsed product(Tokens in) { return left_chain(in, factor, product_op); }

Parsed factor(Tokens in) {
  Depth level;
  if (in.empty()) return std::nullopt;
  const Term& tok = in[0];
  Tokens after = in.subspan(1);
  if (tok.is(alt::p, 1) && !tok.arg(0).elements().empty())
    return std::make_pair(t::f(alt::v, {tok.arg(0).elements().front()}), after);
  if (tok.is(alt::v, 1) || tok.is(alt::i, 1) || tok.is(alt::r, 1) || tok.is(alt::fun, 2))
    return std::make_pair(tok, after);
  // A number word counts as its integer, so "two" gives i(2); another word is no factor, and the
  // expression fails here.
  if (tok.is(alt::t, 1))
    if (auto number = number_word(tok.arg(0).as_str())) return std::make_pair(t::f(alt::i, {t::i(*number)}), after);
  // The sign takes only the next factor, so -a * b groups as (-a) * b. Its single argument tells
  // it from a subtraction, which has two.
  if (tok.is(alt::minus, 0)) {
    Parsed inner = factor(after);
    if (!inner) return std::nullopt;
    return std::make_pair(op("-", {inner->first}), inner->second);
  }
  if (tok.is(alt::lpar, 0)) {
    Parsed inner = formula::s_exp(after);
    if (!inner) return std::nullopt;
    auto rest = expect(t::f(alt::rpar), inner->second);
    if (!rest) return std::nullopt;
    return std::make_pair(inner->first, *rest);
  }
  return std::nullopt;
}

Parsed logexp(Tokens in);

Parsed condition(Tokens in) {
  Depth level;
  if (in.empty()) return std::nullopt;
  // The negation covers one condition, not the chain: in "not A and B" only A is negated.
  if (in[0].is(alt::no, 0)) {
    Parsed inner = condition(in.subspan(1));
    if (!inner) return std::nullopt;
    return std::make_pair(op("n", {inner->first}), inner->second);
  }
  // Comparison is tried before the parenthesis because "(a + b) > c" also begins with one. For "(a
  // > b)" the arithmetic reading stops at ">" without its closing parenthesis and fails, and the
  // branch below reads it as a grouped condition.
  if (Parsed left = formula::s_exp(in); left && !left->second.empty())
    if (auto name = compare_op(left->second[0]))
      if (Parsed right = formula::s_exp(left->second.subspan(1)))
        return std::make_pair(op(*name, {left->first, right->first}), right->second);
  if (in[0].is(alt::lpar, 0)) {
    Parsed inner = logexp(in.subspan(1));
    if (!inner) return std::nullopt;
    auto rest = expect(t::f(alt::rpar), inner->second);
    if (!rest) return std::nullopt;
    return std::make_pair(inner->first, *rest);
  }
  if (Parsed stat = clause::s_stat2(in))
    if (auto generic = terms::to_generic::sent_list(stat->first)) return std::make_pair(*generic, stat->second);
  return std::nullopt;
}

std::optional<std::string_view> and_op(const Term& tok) {
  return is_word(tok, "and") ? std::optional<std::string_view>("a") : std::nullopt;
}
std::optional<std::string_view> or_op(const Term& tok) {
  return is_word(tok, "or") ? std::optional<std::string_view>("o") : std::nullopt;
}

Parsed conjunction(Tokens in) { return left_chain(in, condition, and_op); }
// "And" binds tighter: A or B and C becomes c("o", [A, c("a", [B, C])]).
Parsed logexp(Tokens in) { return left_chain(in, conjunction, or_op); }

}  // namespace

Parsed s_exp(Tokens in) {
  // A string is a whole expression by itself; an operator after it stays in the rest.
  if (!in.empty() && in[0].is(alt::s, 1)) return std::make_pair(in[0], in.subspan(1));
  return left_chain(in, product, sum_op);
}

Parsed s_logexp(Tokens in) {
  Parsed got = logexp(in);
  if (!got) return std::nullopt;
  // With one argument, le marks a logical expression; without arguments it is the "<=" token
  // compare_op looks for.
  return std::make_pair(t::f(alt::le, {got->first}), got->second);
}

std::optional<Tokens> expect(const Term& token, Tokens in) {
  if (in.empty() || in[0] != token) return std::nullopt;
  return in.subspan(1);
}

}  // namespace lumden::formula
