// Objects and modifiers: the direct object, the indirect object with its
// prepositional phrases, and the modifier phrases by position class.
#include "terms/sentence_types.h"
#include "terms/word_values.h"
#include "writer/write_util.h"
#include "writer/writer.h"

namespace lumden {

using namespace writer;

// The modal value is only passed down, through the noun phrase to any verb phrase inside it. An
// engaged phrase_var result is final, whether true or false; only an empty one lets the next form
// be tried.
bool write_dirobj(int modal, const Term& o, std::string& text) {
  if (o.is(alt::n, 0)) return true;
  if (o.is(alt::d, 1)) return write_nounp(modal, o.arg(0), text);
  if (auto r = phrase_var(o, alt::fd, text, [&](const Term& c, std::string& t) { return write_nounp(modal, c, t); }))
    return *r;
  if (o.is(alt::n1, 0)) return open_end(text);
  return false;
}

// An absent object n counts as success and adds no text; an unknown form is a failure.
bool write_indirobj(const Term& i, std::string& text) {
  if (i.is(alt::n, 0)) return true;
  if (i.is(alt::i, 1)) return write_prepp(i.arg(0), text);
  if (auto r = phrase_var(i, alt::fi, text, [](const Term& c, std::string& t) { return write_prepp(c, t); }))
    return *r;
  return false;
}

bool write_prepp(const Term& prepp, std::string& text) {
  return write_plain_list(prepp, ChainEnd::closed, text,
                          [](const Term& e, std::string& t) { return write_prepp1(e, t); });
}

namespace {

// p(preposition, n(list)) after its lead text; any other noun phrase fails.
bool prep_phrase(const Term& p, const char* lead, std::string& text) {
  // The shape is tested before text is touched. A failure in the noun list comes later, when the
  // lead and the preposition have already been appended.
  if (!p.is(alt::p, 2) || !p.arg(1).is(alt::n, 1)) return false;
  text += lead;
  text += p.arg(0).as_str();
  return write_nounpllist(0, p.arg(1).arg(0), text);
}

}  // namespace

bool write_prepp1(const Term& p, std::string& text) {
  Nest nest;
  if (p.is(alt::p, 2)) return prep_phrase(p, " ", text);
  // The negated phrase must itself be p(preposition, n(list)): no(_, p("in", n(list))) writes "
  // not in" and then the list. A variable or a second no inside it fails.
  if (p.is(alt::no, 2)) return prep_phrase(p.arg(1), " not ", text);
  if (auto r = phrase_var(p, alt::fp, text, [](const Term& c, std::string& t) { return write_prepp1(c, t); }))
    return *r;
  return false;
}

// The class cls selects which modifiers are written and is handed unchanged to every element and
// separator of the list.
bool write_advm(std::string_view cls, const Term& a, std::string& text) {
  if (a.is(alt::n, 0)) return true;
  if (a.is(alt::a, 1)) return write_advmllist(cls, a.arg(0), text);
  if (auto r = phrase_var(a, alt::fa, text, [&](const Term& c, std::string& t) { return write_advmllist(cls, c, t); }))
    return *r;
  return false;
}

namespace {

// The two adverb kinds differ in the inner term: a(ap(word), _) stands before the verb, a(a(word),
// _) does not. The class decides which of them a pass writes.
bool is_pre_adverb(const Term& m) { return m.is(alt::a, 2) && m.arg(0).is(alt::ap, 1); }
bool is_plain_adverb(const Term& m) { return m.is(alt::a, 2) && m.arg(0).is(alt::a, 1); }

// The separator after a modifier, left out beside a modifier that this
// pass writes as nothing.
void advm_comma(std::string_view cls, const Term& elem, const Term& rest, const std::string& sep, std::string& text) {
  // While q_flag holds, write_advm1 treats this element as a(f(...), _) and writes nothing for it,
  // so a comma would stand alone.
  if (elem.is(alt::fa, 3) && elem.arg(1).is(alt::f, 1) && q_flag()) return;
  // The rest is ll(separator, element, rest), so arg(1) is the next modifier. Class "p" writes no
  // plain adverb, so no comma may lead up to it.
  if (cls == "p" && rest.is(alt::ll, 3) && is_plain_adverb(rest.arg(1))) return;
  if (cls == "n" && is_pre_adverb(elem)) return;
  plain_sep(rest, sep, text);
}

// The text of an adverb word, with its lead.
bool adverb(const Term& word, const char* lead, std::string& text) {
  // The text is fetched before the lead is appended, so a word without text leaves no stray blank
  // or "not" behind.
  auto w = wform_str(word);
  if (!w) return false;
  text += lead;
  text += *w;
  return true;
}

}  // namespace

bool write_advmllist(std::string_view cls, const Term& list, std::string& text) {
  const Term* chain = chain_of(list);
  if (!chain) return false;
  // The separator callback gets the same class as the element writer, because it has to know which
  // elements came out empty.
  return write_chain(
      *chain, ChainEnd::closed, text, [cls](const Term& e, std::string& t) { return write_advm1(cls, e, t); },
      [cls](const Term& e, const Term& rest, const std::string& sep, std::string& t) { advm_comma(cls, e, rest, sep, t); });
}

// Class "p" writes only adverbs before the verb, the empty class writes them along with the other
// modifiers, and any other class leaves them out. For a list of one ap adverb and one plain
// adverb, "p" gives the first, "n" the second and "" both.
bool write_advm1(std::string_view cls, const Term& m, std::string& text) {
  Nest nest;
  if (cls == "p") {
    // Only the adverbs before the verb; an adverb without text writes nothing.
    if (is_pre_adverb(m)) adverb(m.arg(0).arg(0), " ", text);
    else if (m.is(alt::no, 2) && is_pre_adverb(m.arg(1))) adverb(m.arg(1).arg(0).arg(0), " not ", text);
    return true;
  }
  if (is_pre_adverb(m)) {
    if (cls.empty()) adverb(m.arg(0).arg(0), " ", text);
    return true;
  }
  if (m.is(alt::a, 2)) {
    const Term& x = m.arg(0);
    if (x.is(alt::p, 2)) return prep_phrase(x, " ", text);
    if (x.is(alt::vp, 5)) return write_verbp1(0, 0, x, text);
    if (x.is(alt::a, 1)) return adverb(x.arg(0), " ", text);
    if (x.is(alt::ca, 1)) return write_subcla1(x.arg(0), text);
    // An f in the content place has no text: it passes silently while q_flag holds and fails
    // otherwise.
    if (x.is(alt::f, 1)) return q_flag();
    return false;  // v(name) and anything else
  }
  if (m.is(alt::fa, 3)) {
    // Under q_flag, fa(name, x, y) is rebuilt as a(x, y) and written by its content; without the
    // flag only the name is put.
    if (q_flag()) return write_advm1(cls, t::f(alt::a, {m.arg(1), m.arg(2)}), text);
    put(text, m.arg(0).as_str());
    return true;
  }
  if (m.is(alt::f, 1)) return bare_var(m, text), true;
  if (m.is(alt::no, 2)) {
    // Tested before " not" is appended, so that the negation is not left without its adverb; class
    // "p" has its own branch for this form.
    if (is_pre_adverb(m.arg(1))) return true;
    text += " not";
    return write_advm1(cls, m.arg(1), text);
  }
  return false;
}

}  // namespace lumden
