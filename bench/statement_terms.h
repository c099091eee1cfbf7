// The statements of the benchmarks over a large knowledge base, built as the
// analyser builds them: "subject verbs object." (or "who verbs object?"),
// the i-th with subject s(i mod 5000), verb v(i mod 1000) and object o(i),
// so every statement is its own and the words repeat as a text's do.
#pragma once

#include <string>
#include <utility>

#include "runtime/term.h"
#include "terms/shared_types.h"

namespace lumden::bench {

inline Term word(const std::string& w, Name part, int form) {
  return t::f(alt::w, {t::s(w), t::s(w), t::f(part, {t::l({t::i(form)})}), t::i(form)});
}
inline Term noun_phrase(const Term& noun) {
  return t::f(alt::n, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), t::f(alt::n, {t::f(alt::n), noun, t::f(alt::n)}), t::f(alt::n)})})});
}
// "Subject verbs object." (or "who verbs object?") as the analyser builds it.
inline Term sentence(const Term& subject, const std::string& v, const std::string& o, Term type) {
  Term vp = t::f(alt::vp, {word(v, alt::v, 5), t::f(alt::d, {noun_phrase(word(o, alt::n, 1))}), t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  Term pred = t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), vp, t::f(alt::n)})})})});
  return t::f(alt::s, {t::f(alt::s, {noun_phrase(subject)}), pred, std::move(type)});
}
inline std::string verb_of(int i) { return "v" + std::to_string(i % 1000); }
inline std::string object_of(int i) { return "o" + std::to_string(i); }
inline std::string subject_of(int i) { return "s" + std::to_string(i % 5000); }

// The i-th statement, and the question "who verbs object?" it answers.
inline Term said(int i) {
  return sentence(word(subject_of(i), alt::n, 1), verb_of(i), object_of(i), t::f(alt::s, {t::s("n")}));
}
inline Term question(int i) {
  return sentence(t::f(alt::v, {t::s("X")}), verb_of(i), object_of(i), t::f(alt::q, {t::s("s")}));
}

}  // namespace lumden::bench
