// The phrases around a verb: subject, predicate, direct and indirect object.
#include "analyser/phrase_util.h"
#include "analyser/word_class.h"
#include "analyser/word_values.h"

namespace lumden {

using namespace phrase;

namespace {

Term named(const char* functor, const std::string& name, const Term& content) {
  return t::f(functor, {t::s(name), content});
}
Term bare(const std::string& name) { return t::f("f", {t::s(name)}); }

// A prepositional phrase is an indirect object only when its first noun
// gives no modifier class of time or place.
bool s_oneindirobj2(std::string_view prep, const Term& element) {
  if (element.is("n", 3)) {
    auto text = word_str(element.arg(1));
    return text && check_indirobj(prep, *text);
  }
  return element.is("cn", 1) || element.is("fn", 2) || element.is("f", 1);
}

bool s_oneindirobj1(std::string_view prep, const Term& np) {
  if (np.is("f", 1) || np.is("fn", 2)) return true;
  const Term& chain = np.arg(0).arg(1);
  return chain.is("ll", 3) && s_oneindirobj2(prep, chain.arg(1));
}

}  // namespace

namespace {

// Wraps each reading of a parser into the phrase of the caller.
bool wrapped(const char* functor, ElementParser parser, Tokens in, PhraseYield yield) {
  return parser(in, [&](const Term& t, Tokens rest) { return yield(t::f(functor, {t}), rest); });
}

}  // namespace

bool s_subjp(Tokens in, PhraseYield yield) {
  return phrase_or_empty(
      {"sp", true, [](Tokens t, PhraseYield y) { return s_nounp_s1(t, y); },
       [](const std::string& name, const Term& l) { return t::f("s", {named("fn", name, l)}); },
       [](const std::string& name) { return t::f("s", {bare(name)}); }},
      [](Tokens t, PhraseYield y) { return wrapped("s", [](Tokens t2, PhraseYield y2) { return s_nounp_s(t2, y2); }, t, y); }, in, yield);
}

bool s_predp(Tokens in, PhraseYield yield) {
  return phrase_or_empty(
      {"pp", false, [](Tokens t, PhraseYield y) { return s_verbp1(t, y); },
       [](const std::string& name, const Term& l) { return t::f("p", {named("fvp", name, l)}); },
       [](const std::string& name) { return t::f("p", {bare(name)}); }},
      [](Tokens t, PhraseYield y) { return wrapped("p", [](Tokens t2, PhraseYield y2) { return s_verbp(t2, y2); }, t, y); }, in, yield);
}

bool s_dirobj(int modal, Tokens in, PhraseYield yield) {
  if (first_is(in, "eol")) return yield(t::f("n1"), in.subspan(1));
  return phrase_or_empty(
      {"do", true, [](Tokens t, PhraseYield y) { return s_nounp1(0, t, y); },
       [](const std::string& name, const Term& l) { return t::f("d", {named("fn", name, l)}); },
       [](const std::string& name) { return t::f("d", {bare(name)}); }},
      [&](Tokens t, PhraseYield y) {
        return wrapped("d", [&](Tokens t2, PhraseYield y2) { return s_nounp(modal, t2, y2); }, t, y);
      },
      in, yield);
}

bool s_indirobj(Tokens in, PhraseYield yield) {
  return phrase_or_empty(
      {"io", true, [](Tokens t, PhraseYield y) { return s_indirobj1(t, y); },
       [](const std::string& name, const Term& l) { return named("fi", name, l); },
       [](const std::string& name) { return bare(name); }},
      [](Tokens t, PhraseYield y) { return wrapped("i", [](Tokens t2, PhraseYield y2) { return s_indirobj1(t2, y2); }, t, y); }, in, yield);
}

bool s_indirobj1(Tokens in, PhraseYield yield) {
  return parse_list(ListStyle{}, [](Tokens t, PhraseYield y) { return s_oneindirobj(t, y); }, in, yield);
}

bool s_oneindirobj(Tokens in, PhraseYield yield) {
  Depth level;
  if (first_is(in, "no"))
    return give(first_of([&](PhraseYield y) { return s_oneindirobj(in.subspan(1), y); }), [&](const Term& p, Tokens rest) {
      return yield(t::f("no", {t::s(""), p}), rest);
    });
  if (auto name = first_var(in, "io1"))
    return give(phrase_var(
                    in.subspan(1), true, [](Tokens t, PhraseYield y) { return s_oneindirobj(t, y); },
                    [&](const Term& p) { return named("fp", *name, p); }, bare(*name)),
                yield);
  if (in.empty() || !in[0].is("t", 1) || !is_prep(in[0].arg(0).as_str())) return false;
  const std::string& prep = in[0].arg(0).as_str();
  return s_nounp(0, in.subspan(1), [&](const Term& np, Tokens rest) {
    if (!s_oneindirobj1(prep, np)) return kNext;
    return yield(t::f("p", {t::s(prep), np}), rest);
  });
}

}  // namespace lumden
