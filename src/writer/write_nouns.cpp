// The noun side: subjects, noun phrases and their elements, determiners,
// relative clauses and subordinate clauses.
#include "terms/sentence_types.h"
#include "terms/word_values.h"
#include "writer/write_util.h"
#include "writer/writer.h"

namespace lumden {

using namespace writer;

bool write_subjp(const Term& subjp, std::string& text) {
  if (subjp.is(alt::n, 0)) return true;
  if (subjp.is(alt::s, 1)) return write_nounp(0, subjp.arg(0), text);
  if (auto r = phrase_var(subjp, alt::fs, text, [](const Term& c, std::string& t) { return write_nounp(0, c, t); }))
    return *r;
  return false;
}

bool write_nounp(int modal, const Term& nounp, std::string& text) {
  if (nounp.is(alt::n, 1)) return write_nounpllist(modal, nounp.arg(0), text);
  if (auto r = phrase_var(nounp, alt::fn, text,
                          [&](const Term& c, std::string& t) { return write_nounpllist(modal, c, t); }))
    return *r;
  return false;
}

bool write_nounpllist(int modal, const Term& nounps, std::string& text) {
  return write_plain_list(nounps, ChainEnd::open, text,
                           [modal](const Term& e, std::string& t) { return write_nounp1(modal, e, t); });
}

namespace {

// n(determiner, noun, relative clause), the noun's text taken first.
bool noun_element(const Term& e, std::string& text) {
  auto noun = wform_str(e.arg(1));
  if (!noun) return false;
  if (!write_determ(e.arg(0), text)) return false;
  put(text, *noun);
  return write_relcl(e.arg(2), text);
}

}  // namespace

bool write_nounp1(int modal, const Term& e, std::string& text) {
  Nest nest;
  if (e.is(alt::n, 3)) {
    // A script variable alone stands for its value; its attribute is not shown.
    if (e.arg(0).is(alt::n, 0) && e.arg(1).is(alt::v, 1)) {
      auto value = wform_str(e.arg(1));
      if (!value) return false;
      put(text, *value);
      return true;
    }
    return noun_element(e, text);
  }
  if (e.is(alt::no, 2)) {
    const Term& inner = e.arg(1);
    if (inner.is(alt::n, 3)) {
      // The article after "not", when there was one ("not a teacher", "not black").
      text += " not";
      if (!e.arg(0).as_str().empty()) text += " " + e.arg(0).as_str();
      return noun_element(inner, text);
    }
    if (inner.is(alt::vp, 5)) return write_verbp1(0, modal, e, text);
    return false;
  }
  if (e.is(alt::cn, 1)) return write_subcla1(e.arg(0), text);
  if (e.is(alt::vp, 5)) return write_verbp1(0, modal, e, text);
  if (auto r = phrase_var(e, alt::fn, text, [&](const Term& c, std::string& t) { return write_nounp1(modal, c, t); }))
    return *r;
  return false;
}

namespace {

// A possessive, a demonstrative or a number: a determiner that adjectives
// follow without a comma ("my old car", "2 big dogs").
bool leads_adjectives(const Term& word) {
  if (word.is(alt::i, 1)) return true;
  if (!word.is(alt::w, 4) || !word.arg(2).is(alt::pro, 1) || !word.arg(2).arg(0).is_str()) return false;
  const std::string& kind = word.arg(2).arg(0).as_str();
  return kind == "pos" || kind == "demo";
}

}  // namespace

// The determiner words: adjectives side by side joined by commas ("small,
// black cat"), but none after the possessive, demonstrative or number
// they follow.
bool write_determ(const Term& determ, std::string& text) {
  if (determ.is(alt::n, 0)) return true;
  if (determ.is(alt::d, 1)) {
    const Term* chain = chain_of(determ.arg(0));
    return chain && write_chain(
                        *chain, ChainEnd::closed, text, [](const Term& e, std::string& t) { return write_word(e, t); },
                        [](const Term& e, const Term& rest, const std::string& sep, std::string& t) {
                          if (!(sep.empty() && leads_adjectives(e))) plain_sep(rest, sep, t);
                        });
  }
  if (auto r = phrase_var(determ, alt::fd, text, [](const Term& c, std::string& t) { return write_wordllist(c, t); }))
    return *r;
  return false;
}

bool write_relcl(const Term& relcl, std::string& text) {
  if (relcl.is(alt::n, 0)) return true;
  if (relcl.is(alt::r, 2)) {
    put(text, relcl.arg(0).as_str());
    return write_verbp1(1, 0, relcl.arg(1), text);
  }
  if (relcl.is(alt::cd, 1)) return write_subcla(relcl.arg(0), text);
  if (relcl.is(alt::p, 2)) return write_prepp1(relcl, text);
  return false;
}

bool write_subcla(const Term& subcla, std::string& text) {
  if (!subcla.is(alt::sc, 1)) return false;
  return write_subclallist(subcla.arg(0), text);
}

bool write_subclallist(const Term& subclas, std::string& text) {
  return write_plain_list(subclas, ChainEnd::open, text,
                          [](const Term& e, std::string& t) { return write_subcla1(e, t); });
}

bool write_subcla1(const Term& sc, std::string& text) {
  Nest nest;
  if (sc.is(alt::sc, 3)) {
    put(text, sc.arg(0).as_str());
    return write_subjp(sc.arg(1), text) && write_predp(sc.arg(2), text);
  }
  if (sc.is(alt::sc1, 3)) {
    // In parentheses the subject follows "(" without its blank.
    put(text, sc.arg(0).as_str());
    text += " (";
    std::string subject;
    if (!write_subjp(sc.arg(1), subject)) return false;
    if (!subject.empty()) text.append(subject, 1);
    if (!write_predp(sc.arg(2), text)) return false;
    text += ')';
    return true;
  }
  return false;
}

}  // namespace lumden
