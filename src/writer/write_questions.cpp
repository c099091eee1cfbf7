// Questions: the yes/no question with its auxiliary in front of the
// subject, and the special questions with their question words.
#include <cctype>

#include "analyser/phrases.h"
#include "analyser/word_class.h"
#include "dictionary/morphology.h"
#include "terms/list_builders.h"
#include "terms/question_vars.h"
#include "terms/shared_state.h"
#include "terms/word_tests.h"
#include "terms/word_values.h"
#include "writer/write_util.h"
#include "writer/writer.h"

namespace lumden {

using namespace writer;

namespace {

// p(vp(ml(_, ll(_, vp(V, D, A1, I, A2), n)))): the one plain element.
const Term* one_verb(const Term& predp) {
  if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1)) return nullptr;
  const Term* chain = chain_of(predp.arg(0).arg(0));
  if (!chain || !chain->is(alt::ll, 3) || !chain->arg(2).is(alt::n, 0) || !chain->arg(1).is(alt::vp, 5)) return nullptr;
  return &chain->arg(1);
}

// The predicate of the element with one slot (0 verb, 1 direct object, 3
// indirect object) replaced, with or-flag 0 and the empty separator.
Term rebuilt(const Term& vp, std::size_t slot, const Term& value) {
  Terms parts = vp.args();
  parts[slot] = value;
  return t::f(alt::p, {t::f(alt::vp, {terms::single(t::f(alt::vp, std::move(parts)))})});
}

// A verb word in its base form: w(base, base, part, 1).
Term base_form(const Term& verb) { return t::f(alt::w, {verb.arg(1), verb.arg(1), verb.arg(2), t::i(1)}); }

// n(ml(_, ll(_, n(Det, N, R), n))): the determiner of the one noun element.
const Term* one_noun_determ(const Term& nounp) {
  if (!nounp.is(alt::n, 1)) return nullptr;
  const Term* chain = chain_of(nounp.arg(0));
  if (!chain || !chain->is(alt::ll, 3) || !chain->arg(2).is(alt::n, 0) || !chain->arg(1).is(alt::n, 3)) return nullptr;
  return &chain->arg(1).arg(0);
}

bool is_token_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Removes every write_q_flag when the special question is over, however it ends.
struct QFlag {
  QFlag() { dialogue_state().add(fact::write_q_flag); }
  ~QFlag() { dialogue_state().clear(fact::write_q_flag); }
  QFlag(const QFlag&) = delete;
  QFlag& operator=(const QFlag&) = delete;
};

// The question body without its "?": the yes/no question cut by one character.
bool q_body(const Term& subjp, const Term& predp, std::string& text) {
  if (!write_q_g(subjp, predp, text)) return false;
  text.pop_back();
  return true;
}

}  // namespace

bool write_q1(const Term& subjp, const Term& predp, std::string_view tag, std::string& text) {
  return write_subjp(subjp, text) && write_predp(predp, text) &&
         write_senttype(t::f(alt::q, {t::s(tag)}), text);
}

void w_q_do(const Term& verb, std::string& text) {
  if (is_be(verb)) text += " like";
}

bool write_q(const Term& subjp, const Term& predp, std::string_view tag, std::string& text) {
  if (tag == "g") return write_q_g(subjp, predp, text);
  QFlag flag;
  return write_q_spec(subjp, predp, tag, text);
}

bool write_q_g(const Term& subjp, const Term& predp, std::string& text) {
  Nest nest;
  // A passive: the first word of the passive predicate goes in front.
  if (auto passive = chk_pred_form_passive(1, subjp, predp)) {
    std::string pred;
    if (!write_predp(passive->predp, pred)) return false;
    std::size_t start = pred.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    std::size_t end = start + 1;
    if (is_token_char(pred[start]))
      while (end < pred.size() && is_token_char(pred[end])) ++end;
    text += ' ';
    text.append(pred, start, end - start);
    if (!write_subjp(passive->subjp, text)) return false;
    text.append(pred, end);
    text += '?';
    return true;
  }
  const Term* vp = one_verb(predp);
  if (!vp) return false;
  const Term& verb = vp->arg(0);
  const bool verb_word = verb.is(alt::w, 4) && verb.arg(3).is_int();
  // The future: " will" and the verb in its base form.
  if (verb_word && verb.arg(3).as_int() == 10) {
    std::string attempt = text + " will";
    if (write_q1(subjp, rebuilt(*vp, 0, base_form(verb)), "g", attempt)) return text = std::move(attempt), true;
  }
  // A modal in front; the flag keeps " tu" off its infinitive.
  if (auto x = word_str(verb); x && is_modal(*x) == 1) {
    std::string attempt = text;
    if (write_word(verb, attempt)) {
      dialogue_state().add(fact::modal_do_flag);
      if (write_q1(subjp, rebuilt(*vp, 0, t::f(alt::n1)), "g", attempt)) return text = std::move(attempt), true;
    }
  }
  // The form of "be" the sentence itself holds.
  if (auto be = is_be(verb)) {
    put(text, *be);
    return write_q1(subjp, rebuilt(*vp, 0, t::f(alt::n)), "g", text);
  }
  // Any other verb: the form of "do" of the verb's form number.
  if (!verb_word) return false;
  const int form = verb.arg(3).as_int();
  if (form < 1 || form > 5) return false;
  static const Term do_part = t::f(alt::v, {t::l({t::i(258), t::i(260)})});
  auto d = check_forms("do", do_part, form);
  if (!d) return false;
  put(text, *d);
  return write_q1(subjp, rebuilt(*vp, 0, base_form(verb)), "g", text);
}

bool write_q_spec(const Term& subjp, const Term& predp, std::string_view tag, std::string& text) {
  Nest nest;
  if (tag == "sp" || tag == "sd" || tag == "sa") {
    auto sp = chk_pred_form_passive(0, subjp, predp);
    if (!sp) return false;
    if (tag == "sp") {
      if (!sp->subjp.is(alt::f, 1)) return false;
      auto name = varname_str(sp->subjp.arg(0).as_str());
      if (!name) return false;
      put(text, *name);
    } else if (tag == "sd") {
      text += " what";
    } else {
      // One noun, or-flag 0 and the empty separator, its determiner a variable.
      if (!sp->subjp.is(alt::s, 1)) return false;
      const Term& np = sp->subjp.arg(0);
      const Term* det = one_noun_determ(np);
      if (!det || np.arg(0).arg(0) != t::i(0) || np.arg(0).arg(1).arg(0).as_str() != "") return false;
      auto name = take_det_var(*det);
      if (!name) return false;
      text += " how ";
      text += *name;
    }
    return write_q1(sp->subjp, sp->predp, tag, text);
  }
  if (tag == "pp") {
    auto name = take_pp_var(predp);
    if (!name) return false;
    text += " what ";
    text += *name;
    if (!write_subjp(subjp, text)) return false;
    text += " do";
    return write_predp(predp, text) && write_senttype(t::f(alt::q, {t::s(tag)}), text);
  }
  if (tag == "amm" || tag == "amt" || tag == "amp") {
    text += tag == "amm" ? " how" : tag == "amt" ? " when" : " where";
    return write_q_g(subjp, predp, text);
  }
  const Term* vp = one_verb(predp);
  if (!vp) return false;
  const Term& dirobj = vp->arg(1);
  const Term& indirobj = vp->arg(3);
  if (tag == "do") {
    auto name = take_do_var(dirobj);
    if (!name) return false;
    put(text, *name);
    if (!q_body(subjp, predp, text)) return false;
    w_q_do(vp->arg(0), text);
    text += '?';
    return true;
  }
  if (tag == "dod") {
    text += " what";
    if (!write_dirobj(0, dirobj, text) || !q_body(subjp, rebuilt(*vp, 1, t::f(alt::n)), text)) return false;
    w_q_do(vp->arg(0), text);
    text += '?';
    return true;
  }
  if (tag == "doa") {
    const Term* det = dirobj.is(alt::d, 1) ? one_noun_determ(dirobj.arg(0)) : nullptr;
    auto name = det ? take_det_var(*det) : std::nullopt;
    if (!name) return false;
    text += " how ";
    text += *name;
    return write_dirobj(0, dirobj, text) && write_q_g(subjp, rebuilt(*vp, 1, t::f(alt::n)), text);
  }
  // The indirect-object questions: one prepositional phrase.
  const Term* chain =
      indirobj.is(alt::i, 1) || indirobj.is(alt::fi, 2) ? chain_of(indirobj.arg(indirobj.arity() - 1)) : nullptr;
  if (!chain || !chain->is(alt::ll, 3) || !chain->arg(2).is(alt::n, 0)) return false;
  const Term& phrase = chain->arg(1);
  const Term without = rebuilt(*vp, 3, t::f(alt::n));
  if (tag == "io") {
    if (!indirobj.is(alt::fi, 2) || !phrase.is(alt::fp, 2) || !phrase.arg(1).is(alt::p, 2)) return false;
    auto name = varname_str(indirobj.arg(0).as_str());
    if (!name) return false;
    put(text, phrase.arg(1).arg(0).as_str());
    put(text, *name);
    return write_q_g(subjp, without, text);
  }
  if (tag == "iod" || tag == "ioa") {
    if (!indirobj.is(alt::i, 1) || !phrase.is(alt::p, 2)) return false;
    const Term& np = phrase.arg(1);
    put(text, phrase.arg(0).as_str());
    if (tag == "iod") {
      text += " what";
    } else {
      const Term* det = one_noun_determ(np);
      auto name = det ? take_det_var(*det) : std::nullopt;
      if (!name) return false;
      text += " how ";
      text += *name;
    }
    return write_nounp(0, np, text) && write_q_g(subjp, without, text);
  }
  return false;
}

}  // namespace lumden
