// The predicate side: predicates, verb phrases and their elements with the
// verb, its negation and the particle " tu".
#include "terms/shared_state.h"
#include "terms/word_tests.h"
#include "terms/word_values.h"
#include "writer/write_util.h"
#include "writer/writer.h"

namespace lumden {

using namespace writer;

// An absent predicate n counts as written and adds nothing. Otherwise the term is unwrapped step
// by step, through write_verbp and write_verbpllist, down to write_verbp1 for each element.
bool write_predp(const Term& predp, std::string& text) {
  if (predp.is(alt::n, 0)) return true;
  if (predp.is(alt::p, 1)) return write_verbp(predp.arg(0), text);
  if (auto r = phrase_var(predp, alt::fp, text, [](const Term& c, std::string& t) { return write_verbp(c, t); }))
    return *r;
  return false;
}

bool write_verbp(const Term& verbp, std::string& text) {
  if (verbp.is(alt::vp, 1)) return write_verbpllist(verbp.arg(0), text);
  if (auto r = phrase_var(verbp, alt::fvp, text, [](const Term& c, std::string& t) { return write_verbpllist(c, t); }))
    return *r;
  return false;
}

// Elements start with clause 1 and modal 0, so a form 0 verb gets its " tu" and a negation takes
// the main-clause shape of write_donot.
bool write_verbpllist(const Term& verbps, std::string& text) {
  return write_plain_list(verbps, ChainEnd::closed, text,
                          [](const Term& e, std::string& t) { return write_verbp1(1, 0, e, t); });
}

void write_tu(int modal, const Term& verb, std::string& text) {
  // After a moved modal the infinitive no longer follows it in the term.
  if (dialogue_state().exists(fact::modal_do_flag)) return;
  // Only form number 0 takes the particle. The base form that write_q_g builds after " will" or a
  // form of "do" carries number 1 and so stays bare.
  if (modal == 0 && verb.is(alt::w, 4) && verb.arg(2).is(alt::v, 1) && verb.arg(3) == t::i(0)) text += " tu";
}

bool write_pred(const Term& verb, std::string& text) {
  // The retract stands second so that only a verb n uses up the fact. In place of a moved modal
  // write_q_g puts n1, which writes nothing here and leaves the fact for later write_tu calls.
  if (verb.is(alt::n, 0) && dialogue_state().retract(t::f(fact::modal_do_flag))) {
    text += " do";
    return true;
  }
  return write_word(verb, text);
}

// Together with write_donot1 this places the negation. In clause 1 a verb of class 1 gets " nt"
// behind it, and another verb gets the given word and " not" in front: "does" gives " does not".
// Outside clause 1 it is " not" alone.
void write_donot(int clause, int verb_class, std::string_view word, std::string& text) {
  if (clause == 1 && verb_class == 1) return;  // "nt" follows the verb
  if (clause == 1) {
    put(text, word);
    text += " not";
    return;
  }
  text += " not";
}

void write_donot1(int clause, int verb_class, std::string& text) {
  if (clause == 1 && verb_class == 1) text += " nt";
}

namespace {

// The element vp(verb, direct object, first modifiers, indirect object,
// second modifiers); `negation` is the word before "not" of a negated one.
bool write_element(int clause, int modal, const Term& vp, const std::string* negation, std::string& text) {
  const Term& verb = vp.arg(0);
  auto base = word_str1(verb);
  if (!base) return false;
  const int own_modal = is_modal(*base);
  // A 1 from either test, with 0 from the other, makes class 1, which decides between "nt" and
  // "not".
  const int verb_class = own_modal | is_have_be1(*base);
  if (negation) write_donot(clause, verb_class, *negation, text);
  // This has to run before write_pred, which may retract the fact that write_tu tests.
  write_tu(modal, verb, text);
  // The first modifiers are passed to write_advm twice, as "p" ahead of the verb and as "n" after
  // the direct object; the tag tells the two calls apart.
  if (!write_advm("p", vp.arg(2), text) || !write_pred(verb, text)) return false;
  if (negation) write_donot1(clause, verb_class, text);
  return write_dirobj(own_modal, vp.arg(1), text) && write_advm("n", vp.arg(2), text) &&
         write_indirobj(vp.arg(3), text) && write_advm("", vp.arg(4), text);
}

}  // namespace

bool write_verbp1(int clause, int modal, const Term& e, std::string& text) {
  Nest nest;
  if (e.is(alt::vp, 5)) return write_element(clause, modal, e, nullptr, text);
  if (e.is(alt::no, 2)) {
    if (!e.arg(1).is(alt::vp, 5)) return false;
    return write_element(clause, modal, e.arg(1), &e.arg(0).as_str(), text);
  }
  // The content of a named variable is written with the same clause and modal, as if it stood here
  // itself.
  if (auto r = phrase_var(e, alt::fvp, text,
                          [&](const Term& c, std::string& t) { return write_verbp1(clause, modal, c, t); }))
    return *r;
  return false;
}

}  // namespace lumden
