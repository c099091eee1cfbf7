// Our terms written as Prolog text, for the benchmarks that run the same
// work in SWI-Prolog: prolog() in Prolog's own form, prolog_generic() as the
// very generic terms our engine unifies.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/term.h"
#include "terms/shared_types.h"

namespace lumden::bench {

// A text quoted with q (' for an atom, " for a string).
inline void quoted(const std::string& s, char q, std::string& out) {
  out += q;
  for (char ch : s) {
    if (ch == q || ch == '\\') out += '\\';
    out += ch;
  }
  out += q;
}

// A variable of ours as a Prolog variable: "_" stays anonymous.
inline void variable(const std::string& name, std::string& out) { out += name == "_" ? std::string("_") : "V_" + name; }

// The same term in Prolog's own form: c(name, args) a compound of that
// name, a(x) an atom, v(X) a variable, numbers and strings as they are; the
// other alternatives keep their functor.
inline void prolog(const Term& t, std::string& out) {
  if (t.is_str()) return quoted(t.as_str(), '"', out);
  if (t.is_int()) {
    out += std::to_string(t.as_int());
    return;
  }
  if (t.is_real()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", t.as_real());
    out += buf;
    if (std::string(buf).find_first_of(".e") == std::string::npos) out += ".0";
    return;
  }
  if (t.is_list()) {
    out += "[";
    bool first = true;
    for (const Term& e : t.elements()) {
      if (!first) out += ",";
      first = false;
      prolog(e, out);
    }
    out += "]";
    return;
  }
  if (t.is(alt::v, 1) && t.arg(0).is_str()) return variable(t.arg(0).as_str(), out);
  if (t.is(alt::a, 1)) return quoted(t.arg(0).as_str(), '\'', out);
  if (t.is(alt::i, 1)) return prolog(t.arg(0), out);
  if (t.is(alt::s, 1)) return prolog(t.arg(0), out);
  bool c = t.is(alt::c, 2) && t.arg(0).is_str() && t.arg(1).is_list();
  quoted(c ? t.arg(0).as_str() : t.functor(), '\'', out);
  const Terms& args = c ? t.arg(1).elements() : t.args();
  if (args.empty()) return;
  out += "(";
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (k) out += ",";
    prolog(args[k], out);
  }
  out += ")";
}

inline std::string prolog(const Term& t) {
  std::string out;
  prolog(t, out);
  return out;
}

// How the generic form writes our texts: as Prolog strings, or as atoms, as
// a Prolog program holds its words (and indexes them).
enum class Texts { strings, atoms };

// The generic term as it is, c("f", [a("x"), ...]), with v(X) a variable:
// the very terms our engine unifies.
inline void prolog_generic(const Term& t, std::string& out, Texts texts = Texts::strings) {
  if (t.is(alt::v, 1) && t.arg(0).is_str()) return variable(t.arg(0).as_str(), out);
  if (texts == Texts::atoms && t.is_str()) return quoted(t.as_str(), '\'', out);
  if (!t.is_list() && !t.is_compound()) return prolog(t, out);
  if (t.is_list()) {
    out += "[";
    for (std::size_t k = 0; k < t.elements().size(); ++k) {
      if (k) out += ",";
      prolog_generic(t.elements()[k], out, texts);
    }
    out += "]";
    return;
  }
  quoted(t.functor(), '\'', out);
  if (t.args().empty()) return;
  out += "(";
  for (std::size_t k = 0; k < t.args().size(); ++k) {
    if (k) out += ",";
    prolog_generic(t.args()[k], out, texts);
  }
  out += ")";
}

inline std::string prolog_generic(const Term& t, Texts texts = Texts::strings) {
  std::string out;
  prolog_generic(t, out, texts);
  return out;
}

}  // namespace lumden::bench
