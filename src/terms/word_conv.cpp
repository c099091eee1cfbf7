// Words, formulas, the conjunction lists and their links, and tokens.
#include <utility>
#include <vector>

#include "terms/conv_util.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/sentence_types.h"

namespace lumden::terms {

using namespace conv;

namespace {

// The word alternatives whose generic form is the same term.
bool same_in_both(const Term& w) {
  return w.is(alt::w, 4) || w.is(alt::i, 1) || w.is(alt::r, 1) || w.is(alt::s, 1) || w.is(alt::p, 1) || w.is(alt::e, 1);
}

// The end of a link chain: n, or n1 when the end may be open.
std::optional<Term> chain_end(const Term& last, ChainEnd end) {
  if (last.is(alt::n, 0)) return t::f(alt::n);
  if (end == ChainEnd::open && last.is(alt::n1, 0)) return t::f(alt::n1);
  return std::nullopt;
}

// One link chain ll(separator, element, rest) ... ending in n, or in n1 when
// the end may be open: the typed and the generic chains have the same shape, so this
// serves both directions with the element converter of that direction.
std::optional<Term> convert_links(const Term& links, Conv element, ChainEnd end) {
  // Most chains are one link long: that one is built at once.
  if (links.is(alt::ll, 3) && !links.arg(2).is(alt::ll, 3)) {
    if (!links.arg(0).is_str()) return std::nullopt;
    auto e = element(links.arg(1));
    if (!e) return std::nullopt;
    auto last = chain_end(links.arg(2), end);
    if (!last) return std::nullopt;
    return t::f(alt::ll, {links.arg(0), std::move(*e), std::move(*last)});
  }
  // Separator and converted element of each link; a chain is mostly one or
  // two links long, and those need no vector.
  constexpr std::size_t kNear = 4;
  std::pair<Term, Term> near[kNear];
  std::vector<std::pair<Term, Term>> far;
  std::size_t n = 0;
  const Term* cur = &links;
  while (cur->is(alt::ll, 3)) {
    if (!cur->arg(0).is_str()) return std::nullopt;
    auto e = element(cur->arg(1));
    if (!e) return std::nullopt;
    std::pair<Term, Term>& done = n < kNear ? near[n] : far.emplace_back();
    done.first = cur->arg(0);
    done.second = std::move(*e);
    ++n;
    cur = &cur->arg(2);
  }
  auto last = chain_end(*cur, end);
  if (!last) return std::nullopt;
  Term chain = std::move(*last);
  for (std::size_t i = n; i-- > 0;) {
    const auto& [separator, e] = i < kNear ? near[i] : far[i - kNear];
    chain = t::f(alt::ll, {separator, e, chain});
  }
  return chain;
}

// A conjunction list ml(or-flag, links); the flag is copied unchanged.
std::optional<Term> convert_list(const Term& ml, Conv links) {
  if (!ml.is(alt::ml, 2) || !ml.arg(0).is_int()) return std::nullopt;
  auto chain = links(ml.arg(1));
  if (!chain) return std::nullopt;
  return t::f(alt::ml, {ml.arg(0), std::move(*chain)});
}

// The number, string and variable tokens have the same shape as their generic terms.
std::optional<Term> same_token(const Term& x) {
  if ((x.is(alt::s, 1) && x.arg(0).is_str()) || (x.is(alt::r, 1) && x.arg(0).is_real()) ||
      (x.is(alt::i, 1) && x.arg(0).is_int()) || (x.is(alt::v, 1) && x.arg(0).is_str()))
    return x;
  return std::nullopt;
}

std::optional<Term> convert_tokens(const Term& list) {
  if (!list.is_list()) return std::nullopt;
  Terms out;
  out.reserve(list.elements().size());
  for (const Term& x : list.elements())
    if (!add(out, same_token, x)) return std::nullopt;
  return t::l(std::move(out));
}

}  // namespace

namespace to_generic {

std::optional<Term> word_list(const Term& w) {
  if (w.is(alt::n, 0)) return ga<"n">();
  if (auto v = var_to(w)) return v;
  if (auto name = word_var(w)) return gv(*name);
  if (same_in_both(w)) return w;
  if (w.is(alt::no, 2) && w.arg(0).is_str()) {
    auto inner = word_list(w.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {w.arg(0), std::move(*inner)});
  }
  return std::nullopt;  // n1, fun and pred words have no generic form
}

std::optional<Term> logexp_list(const Term& x) {
  if (x.is(alt::n, 0)) return ga<"n">();
  if (x.is(alt::le, 1)) return x;
  return std::nullopt;
}

std::optional<Term> nounpl_list1(const Term& x) { return convert_links(x, nounp1_list, ChainEnd::open); }
std::optional<Term> subclal_list1(const Term& x) { return convert_links(x, subcla1_list, ChainEnd::open); }
std::optional<Term> preppl_list1(const Term& x) { return convert_links(x, prepp_list, ChainEnd::closed); }
std::optional<Term> verbpl_list1(const Term& x) { return convert_links(x, verbp1_list, ChainEnd::closed); }
std::optional<Term> adv_ml_list1(const Term& x) { return convert_links(x, adv_m1_list, ChainEnd::closed); }
std::optional<Term> wordl_list1(const Term& x) { return convert_links(x, word_list, ChainEnd::closed); }

std::optional<Term> nounpl_list(const Term& x) { return convert_list(x, nounpl_list1); }
std::optional<Term> subclal_list(const Term& x) { return convert_list(x, subclal_list1); }
std::optional<Term> preppl_list(const Term& x) { return convert_list(x, preppl_list1); }
std::optional<Term> verbpl_list(const Term& x) { return convert_list(x, verbpl_list1); }
std::optional<Term> adv_ml_list(const Term& x) { return convert_list(x, adv_ml_list1); }
std::optional<Term> wordl_list(const Term& x) { return convert_list(x, wordl_list1); }

std::optional<Term> tok_term(const Term& tok) { return same_token(tok); }
std::optional<Term> tokl_terml(const Term& toks) { return convert_tokens(toks); }

}  // namespace to_generic

namespace from_generic {

std::optional<Term> word_list(const Term& g) {
  if (is_atom(g, "n")) return t::f(alt::n);
  if (auto f = var_from(g)) return f;
  if (same_in_both(g)) return g;
  if (g.is(alt::no, 2) && g.arg(0).is_str()) {
    auto inner = word_list(g.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {g.arg(0), std::move(*inner)});
  }
  return std::nullopt;
}

std::optional<Term> logexp_list(const Term& g) {
  if (is_atom(g, "n")) return t::f(alt::n);
  if (g.is(alt::le, 1)) return g;
  return std::nullopt;
}

std::optional<Term> nounpl_list1(const Term& g) { return convert_links(g, nounp1_list, ChainEnd::open); }
std::optional<Term> subclal_list1(const Term& g) { return convert_links(g, subcla1_list, ChainEnd::open); }
std::optional<Term> preppl_list1(const Term& g) { return convert_links(g, prepp_list, ChainEnd::closed); }
std::optional<Term> verbpl_list1(const Term& g) { return convert_links(g, verbp1_list, ChainEnd::closed); }
std::optional<Term> adv_ml_list1(const Term& g) { return convert_links(g, adv_m1_list, ChainEnd::closed); }
std::optional<Term> wordl_list1(const Term& g) { return convert_links(g, word_list, ChainEnd::closed); }

std::optional<Term> nounpl_list(const Term& g) { return convert_list(g, nounpl_list1); }
std::optional<Term> subclal_list(const Term& g) { return convert_list(g, subclal_list1); }
std::optional<Term> preppl_list(const Term& g) { return convert_list(g, preppl_list1); }
std::optional<Term> verbpl_list(const Term& g) { return convert_list(g, verbpl_list1); }
std::optional<Term> adv_ml_list(const Term& g) { return convert_list(g, adv_ml_list1); }
std::optional<Term> wordl_list(const Term& g) { return convert_list(g, wordl_list1); }

std::optional<Term> tok_term(const Term& g) { return same_token(g); }
std::optional<Term> tokl_terml(const Term& g) { return convert_tokens(g); }

}  // namespace from_generic

}  // namespace lumden::terms
