// Building the conjunction lists of the sentence terms: ml(or-flag, chain),
// the chain ll(separator, element, rest) ending in n.
//
//   single(e)                     ml(0, ll("", e, n)): one element, nothing joined
//   ml(1, ll("", a, ll("or", b, nil())))   "a or b"
#pragma once

#include <string_view>
#include <utility>

#include "runtime/term.h"
#include "terms/sentence_types.h"

namespace lumden::terms {

inline Term nil() { return t::f(alt::n); }
inline Term ml(int flag, Term chain) { return t::f(alt::ml, {t::i(flag), std::move(chain)}); }
inline Term ll(std::string_view sep, Term elem, Term rest) {
  return t::f(alt::ll, {t::s(sep), std::move(elem), std::move(rest)});
}
// One element with the empty separator and no more: ml(0, ll("", e, n)).
inline Term single(Term elem) { return ml(0, ll("", std::move(elem), nil())); }

}  // namespace lumden::terms
