/*
 * Lets grammar tests be written as plain text on both sides. Blank-separated words become token
 * terms, a parser runs on them through a yield callback, and each reading it hands over is stored
 * as one short line together with the tokens left over. The table runner then compares those
 * lines, in order, with the expected ones.
 */
#include "phrase_fixture.h"

#include <cctype>
#include <sstream>

#include "runtime/errors.h"
#include "runtime/term_text.h"
#include "terms/sentence_types.h"

namespace lumden::antest {

Terms toks(const std::string& text) {
  static const std::vector<std::pair<std::string, std::string>> kMarks = {
      {",", "comma"}, {".", "fullstop"}, {"?", "questionmark"}, {"!", "exclmmark"}, {";", "semicolon"},
      {"(", "lpar"},  {")", "rpar"},     {"|", "eol"},          {"not", "no"},     {"nt", "nt"},
      {"+", "plus"},  {"-", "minus"},
  };
  Terms out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    bool done = false;
    // The marks are tried before the other forms, so "not" never becomes a plain word. They differ
    // from one another, so a word is not pushed twice.
    for (const auto& [mark, functor] : kMarks)
      if (w == mark) {
        out.push_back(t::f(functor));
        done = true;
      }
    if (done) continue;
    if (std::isdigit(static_cast<unsigned char>(w[0]))) {
      out.push_back(t::f(alt::i, {t::i(std::stoi(w))}));
    } else if (w.size() > 1 && w.front() == '\'' && w.back() == '\'') {
      out.push_back(t::f(alt::s, {t::s(w.substr(1, w.size() - 2))}));
    } else if (auto colon = w.find(':'); colon != std::string::npos) {
      // The two sides swap places: "to:X" gives f("X", "to").
      out.push_back(t::f(alt::f, {t::s(w.substr(colon + 1)), t::s(w.substr(0, colon))}));
    } else if (std::isupper(static_cast<unsigned char>(w[0]))) {
      std::string upper;
      for (char c : w) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out.push_back(t::f(alt::p, {t::l({t::s(upper)})}));
    } else {
      out.push_back(t::f(alt::t, {t::s(w)}));
    }
  }
  return out;
}

std::string brief(const Term& term) {
  if (term.is_str()) return "'" + term.as_str() + "'";
  if (term.is(alt::w, 4)) {
    const std::string& word = term.arg(0).as_str();
    if (term.arg(1).as_str() == word && term.arg(3).as_int() == 1) return word;
    return word + "[" + term.arg(1).as_str() + "," + std::to_string(term.arg(3).as_int()) + "]";
  }
  // Lists leave here too, so what stands inside one is printed by term_text with double quotes and
  // full w(...) terms, while the terms around it keep the short form.
  if (!term.is_compound() || term.arity() == 0) return term_text(term);
  std::string s = term.functor() + "(";
  for (std::size_t i = 0; i < term.arity(); ++i) s += (i ? "," : "") + brief(term.arg(i));
  return s + ")";
}

namespace {

std::string rest_text(Tokens rest) {
  std::string s;
  for (const Term& tok : rest) {
    if (!s.empty()) s += " ";
    s += tok.is(alt::t, 1) ? tok.arg(0).as_str() : brief(tok);
  }
  return s;
}

}  // namespace

std::vector<std::string> readings_of(const Parser& parser, const std::string& tokens, std::size_t limit) {
  const Terms list = toks(tokens);
  std::vector<std::string> out;
  try {
    parser(Tokens(list), [&](const Term& t, Tokens rest) {
      out.push_back(brief(t) + " ~ " + rest_text(rest));
      // The reading is stored before the count is tested, so a limit of 0 still records one.
      return out.size() >= limit ? kStop : kNext;
    });
  } catch (const RunError& e) {
    // Readings found before the error stay in front of it.
    out.push_back("error " + std::to_string(e.code()));
  }
  return out;
}

}  // namespace lumden::antest

namespace lumden::antest {

void check(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.tokens);
    // A complete case reads on past its own list so that a surplus reading shows; the others stop
    // at the length of theirs.
    const auto got = readings_of(c.parser, c.tokens, c.complete ? 1000 : c.readings.size());
    EXPECT_EQ(got, c.readings);
  }
}

}  // namespace lumden::antest
