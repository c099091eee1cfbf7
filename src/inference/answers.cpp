/*
 * Answers questions by running through their proofs and writing a line of text for those that
 * yield one. query_kb picks the way by the question's tag, and proc_unif then calls back once per
 * proof while env holds that proof's bindings, so a callback has to read env before it returns.
 * Lines leave through write_stream, which relies on the AnswerStream that query_kb has opened
 * around the work. Terms tried out on live bindings are rolled back with mark and undo. Verb
 * agreement and the listing of known statements stand beside this path and open no answer stream.
 */
#include "inference/answers.h"

#include <algorithm>
#include <vector>

#include "dictionary/morphology.h"
#include "inference/answer_output.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "inference/question.h"
#include "inference/unify.h"
#include "kb/chains.h"
#include "runtime/output.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "terms/number_words.h"
#include "terms/question_vars.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::inference {

namespace {


// The folded value of one calc_amount run: the amount facts (one per value
// for an operation none of the five) and, for "mean", the count.
struct Amounts {
  // Holds a single element for the five known operations, since they fold into amount[0]; any
  // other operation adds an element per value.
  std::vector<double> amount;
  std::optional<double> num_a;

  // The first value for "amount", "min" and "max" falls through to the last branch and starts the
  // fold. "num" ignores the value and counts calls. "mean" keeps only the sum and the count here:
  // 2, 4 and 6 leave amount[0] at 12 and num_a at 3, and calc_amount divides them to 4.
  void add(const std::string& op, double value) {
    const bool have = !amount.empty();
    if (op == "amount" && have) amount[0] += value;
    else if (op == "min" && have) amount[0] = std::min(amount[0], value);
    else if (op == "max" && have) amount[0] = std::max(amount[0], value);
    else if (op == "num" && have) amount[0] += 1.0;
    else if (op == "num") amount.push_back(1.0);
    else if (op == "mean" && have && num_a) amount[0] += value, *num_a += 1.0;
    else if (op == "mean" && !have) num_a = 1.0, amount.push_back(value);
    else amount.push_back(value);
  }
};

// The determiner's words reduced to its numbers; nothing for a list joined
// by "or". A number word kept as a word (statements stored before number
// words were read as numbers: "two" an adjective) counts as its number.
std::optional<std::vector<Term>> numbers(const Term& words) {
  // Nothing and an empty list mean different things to the caller: nothing drops the binding,
  // while an empty list, from a determiner without numbers, makes value_of count 1.
  if (!words.is(alt::ml, 2) || !words.arg(0).is_int()) return std::nullopt;
  if (words.arg(0).as_int() == 1) return std::nullopt;  // the reduction of an "or" list has no end
  std::vector<Term> out;
  // Each ll node holds a separator, an element and the rest of the list. Words that are no number
  // are passed over without ending the walk.
  for (const Term* l = &words.arg(1); l->is(alt::ll, 3); l = &l->arg(2)) {
    const Term& w = l->arg(1);
    if (w.is(alt::i, 1) || w.is(alt::r, 1) || w.is(alt::e, 1)) out.push_back(w);
    else if (w.is(alt::w, 4) && w.arg(1).is_str())
      if (auto number = number_word(w.arg(1).as_str())) out.push_back(t::f(alt::i, {t::i(*number)}));
  }
  return out;
}

// Adds up the numbers of one determiner, so i(2) and r(0.5) give 2.5. One element that cannot be
// evaluated voids the whole sum, and check_num then adds nothing for that binding.
std::optional<double> value_of(const std::vector<Term>& nums, Live env) {
  if (nums.empty()) return 1.0;
  double sum = 0.0;
  for (const Term& w : nums) {
    if (w.is(alt::i, 1) && w.arg(0).is_int()) sum += w.arg(0).as_int();
    else if (w.is(alt::r, 1) && w.arg(0).is_real()) sum += w.arg(0).as_real();
    else if (w.is(alt::e, 1)) {
      // The formula is built in env so that its variables take the values of the current proof
      // before it is evaluated.
      auto live = unify_term1(w.arg(0), env);
      auto v = live ? eval_real(*live) : std::nullopt;
      if (!v) return std::nullopt;
      sum += *v;
    } else {
      return std::nullopt;
    }
  }
  return sum;
}

// Called once per proof. "num" needs no binding and adds one count; the other operations look
// through the bindings of env and add a value for each one named var that yields a number.
void check_num(Amounts& a, const std::string& op, const std::string& var, Live env) {
  if (op != "num") {
    emember2(env, [&](Live b) {
      Live v = deref(b);
      if (!is_struct(v, Alt::be)) return kNext;
      Live name = deref(slot(v, 0));
      if (cell(name).tag != Tag::str || str_of(cell(name)) != var) return kNext;
      Mark m = mark();
      auto stored = unify_term1(slot(v, 1), env);
      auto det = stored ? terms::from_generic::determ_list(*stored) : std::nullopt;
      std::optional<double> value;
      if (det && det->is(alt::d, 1))
        if (auto nums = numbers(det->arg(0))) value = value_of(*nums, env);
      // The value is a plain double by now, so undoing the trial bindings cannot change it, and
      // the walk over env goes on from the state it had before.
      undo(m);
      if (value) a.add(op, *value);
      return kNext;
    });
  }
  if (op == "num") a.add("num", 0.0);
}

bool write_sent_line(const Term& sent) {
  auto text = write_sent(sent);
  return text && write_stream(*text + "\n");
}

bool write_amount(const std::string& op, const std::string& var, const Term& sent, Live answer_env,
                  const Amounts& a) {
  if (op == "num") {
    // No proof means no count at all rather than 0, and calc_amount then writes the empty line.
    if (a.amount.empty()) return false;
    const Term ll_end = t::f(alt::n);
    // The count is wrapped as the determiner of a noun whose text is empty, in a sentence without
    // a predicate, so that write_sent can handle it. Three proofs put r(3.0) here.
    const Term det = t::f(alt::d, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), t::f(alt::r, {t::r(a.amount[0])}), ll_end})})});
    const Term noun = t::f(alt::w, {t::s(""), t::s(""), t::f(alt::n, {t::l({})}), t::i(1)});
    const Term np1 = t::f(alt::n, {det, noun, t::f(alt::n)});
    const Term subj = t::f(alt::s, {t::f(alt::n, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), np1, ll_end})})})});
    return write_sent_line(t::f(alt::s, {subj, t::f(alt::n), t::f(alt::s, {t::s("n")})}));
  }
  auto first = terms::first_sent(sent);
  if (!first || !first->is(alt::s, 3)) return false;
  // The question's type is exchanged for s("n"), which turns the sentence into a statement;
  // subject and predicate stay as they were.
  auto stored = terms::to_generic::sent_list(t::f(alt::s, {first->arg(0), first->arg(1), t::f(alt::s, {t::s("n")})}));
  if (!stored) return false;
  const std::string& name = *own_string(var);
  // Returns at the first line written, so a later value is tried only when the earlier ones gave
  // none.
  for (double value : a.amount) {
    // The number stands as a one-word determiner, the form the sentence
    // conversion takes in a determiner's place; a variable that stands
    // for one word of a determiner ("calculate #mean(@X); John has @X
    // apples.") takes the number itself.
    const Term word = t::f(alt::r, {t::r(value)});
    const Term as_determiner = t::f(alt::c, {t::s("d"), t::l({t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), word, t::f(alt::n)})})})});
    for (const Term* number : {&as_determiner, &word}) {
      Mark m = mark();
      std::optional<Term> answer;
      auto det = unify_term1(*number, new_env());
      // The order matters: the number is bound to the variable in answer_env first, then the
      // sentence is built in that same environment and picks the number up. The undo below frees
      // the variable again for the second form of the number.
      if (det && emember1(binding(name, *det), answer_env))
        if (auto live = unify_term1(*stored, answer_env))
          if (auto back = unify_term1(*live, new_env())) answer = terms::from_generic::sent_list(*back);
      undo(m);
      if (answer && write_sent_line(*answer)) return true;
    }
  }
  return false;
}

}  // namespace

std::string full_short() { return dialogue_state().exists(t::f(fact::flag, {t::i(1), t::i(1)})) ? "short" : "full"; }

// A binding whose value does not convert to a sentence part is passed over, and the walk stops at
// the first that does. The undo comes before the conversion because the copied value no longer
// depends on the live bindings.
std::optional<Term> form_sentterm(Live env) {
  std::optional<Term> part;
  emember2(env, [&](Live b) {
    Live v = deref(b);
    if (!is_struct(v, Alt::be)) return kNext;
    Mark m = mark();
    auto stored = unify_term1(slot(v, 1), new_env());
    undo(m);
    if (!stored) return kNext;
    part = terms::from_generic::term_list(*stored);
    return part ? kStop : kNext;
  });
  return part;
}

// A form other than "short" or "full" gives nothing, the same result as an answer that has no
// text.
std::optional<std::string> form_reply(const Term& answer, Live env, const std::string& form) {
  if (form == "short") {
    auto part = form_sentterm(env);
    if (!part) return std::nullopt;
    return write_sentterm(*part);
  }
  if (form == "full") return write_sent(answer);
  return std::nullopt;
}

bool form_ans(const Term& question) {
  bool answered = false;
  const std::string form = full_short();
  Live env = new_env();
  // The callback returns kNext after every proof, so one answer does not end the search. A proof
  // without text is skipped and does not count as answered.
  proc_unif(question, env, [&](const Term& answer) {
    auto text = form_reply(answer, env, form);
    if (text && write_stream(*text + "\n")) answered = true;
    return kNext;
  });
  if (answered) return true;
  return write_stream("\n");
}

bool q_amount(const std::string& tag) { return tag == "sa" || tag == "doa" || tag == "ioa"; }

// A tag outside the table gives nothing, which lets query_kb go on to the amount and ordinary
// questions.
std::optional<std::string> amtype_str(const std::string& tag) {
  static const std::pair<const char*, const char*> table[] = {{"amm", "m"}, {"amt", "t"}, {"amp", "p"}, {"amd", "d"}};
  for (const auto& [q, cls] : table)
    if (tag == q) return std::string(cls);
  return std::nullopt;
}

bool is_place_dir(const std::string& cls) { return cls == "p" || cls == "d"; }

// Place and direction stand in for each other, so a "p" question accepts a "d" modifier and the
// other way round; "m" and "t" match only themselves.
bool unify_amtype(const std::string& a, const std::string& b) { return a == b || (is_place_dir(a) && is_place_dir(b)); }

// With class "p" and modifiers of the classes m, p, t and d, the result holds the second and the
// fourth. When none fits, the result is still a list, ml(0, n), and the caller has to test for
// that empty end.
std::optional<Term> sep_am_type(const std::string& cls, const Term& adv_ms) {
  if (!adv_ms.is(alt::ml, 2) || !adv_ms.arg(0).is_int()) return std::nullopt;
  // The class of a modifier a(content, class), also under one negation.
  auto of_class = [&](const Term& e) {
    // For a negated modifier the class sits one level down, in the second argument of no.
    const Term& a = e.is(alt::no, 2) ? e.arg(1) : e;
    return a.is(alt::a, 2) && a.arg(1).is_str() && unify_amtype(cls, a.arg(1).as_str());
  };
  std::vector<const Term*> kept;
  const Term* l = &adv_ms.arg(1);
  for (ListWalk w; l->is(alt::ll, 3); l = &l->arg(2)) {
    w.step();
    if (of_class(l->arg(1))) kept.push_back(l);
  }
  // Only the empty end of a list not joined by "or" ends the reduction.
  if (!l->is(alt::n, 0) || adv_ms.arg(0).as_int() != 0) return std::nullopt;
  Term list = t::f(alt::n);
  // Lists are built from the end, so going backwards through the kept nodes preserves their
  // original order.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) list = t::f(alt::ll, {(*it)->arg(0), (*it)->arg(1), list});
  return t::f(alt::ml, {adv_ms.arg(0), list});
}

bool check_am_type(const std::string& cls, Live env) {
  return emember2(env, [&](Live b) {
    Live v = deref(b);
    if (!is_struct(v, Alt::be)) return kNext;
    Live name = deref(slot(v, 0));
    if (cell(name).tag != Tag::str || str_of(cell(name)) != "Advm") return kNext;
    Mark m = mark();
    auto stored = unify_term1(slot(v, 1), new_env());
    undo(m);
    auto phrase = stored ? terms::from_generic::adv_m_list(*stored) : std::nullopt;
    if (!phrase || !phrase->is(alt::a, 1)) return kNext;
    auto reduced = sep_am_type(cls, phrase->arg(0));
    // An empty reduced list means this binding has no modifier of the class, so the next "Advm"
    // binding gets its turn.
    if (!reduced || reduced->arg(1).is(alt::n, 0)) return kNext;
    return kStop;
  });
}

void form_ans_am(const Term& question, const std::string& cls) {
  bool answered = false;
  const std::string form = full_short();
  Live env = new_env();
  proc_unif(question, env, [&](const Term& answer) {
    // The class test runs before any text is made. It only admits or rejects the proof; the answer
    // itself is not cut down to the matching modifiers.
    if (!check_am_type(cls, env)) return kNext;
    auto text = form_reply(answer, env, form);
    if (text && write_stream(*text + "\n")) answered = true;
    return kNext;
  });
  if (!answered) write_stream("\n");
}

void calc_amount(const std::string& op, const std::string& var, const Term& sent, Live answer_env) {
  Amounts a;
  Live env = new_env();
  proc_unif(sent, env, [&](const Term&) {
    check_num(a, op, var, env);
    return kNext;
  });
  // The division has to wait until all proofs are in, since add keeps a running sum.
  if (op == "mean" && !a.amount.empty() && a.num_a) a.amount[0] /= *a.num_a;
  if (!write_amount(op, var, sent, answer_env, a)) write_stream("\n");
}

bool query_kb(const Term& question) {
  auto tag = terms::question_tag(question);
  // A yes/no question returns before any AnswerStream exists, so the answer file is not touched.
  if (tag && *tag == "g") return prove_yes_no(question);
  if (auto cls = tag ? amtype_str(*tag) : std::nullopt) {
    AnswerStream stream;
    form_ans_am(question, *cls);
    return true;
  }
  if (tag && q_amount(*tag)) {
    // The variable is looked up before the stream opens, so a question without one fails with the
    // earlier answer file intact.
    auto var = take_det_var1(*tag, question);
    if (!var) return false;
    AnswerStream stream;
    // The new environment keeps the variable free of the proofs' bindings, so the folded value can
    // be bound to it.
    calc_amount("amount", *var, question, new_env());
    return true;
  }
  AnswerStream stream;
  form_ans(question);
  return true;
}

// The noun's number in its last argument is tested for plural first, then the word "i", then
// singular or a proper name p. For a proper name and the verb "like" with code 1, check_forms is
// asked for form 5 and the result carries code 5. A subject that fits no case, or a missing form,
// gives nothing.
std::optional<Term> agree_verb(const Term& subject, const Term& verb) {
  if (!verb.is(alt::w, 4) || !verb.arg(1).is_str()) return std::nullopt;
  const Term& base = verb.arg(1);
  const Term& part = verb.arg(2);
  if (subject.is(alt::w, 4) && subject.arg(3).is_int() && subject.arg(3).as_int() == 2) return verb;
  if (subject.is(alt::w, 4) && subject.arg(1).is_str() && subject.arg(1).as_str() == "i")
    return t::f(alt::w, {base, base, part, t::i(1)});
  const bool singular = subject.is(alt::w, 4) && subject.arg(3).is_int() && subject.arg(3).as_int() == 1;
  if ((singular || subject.is(alt::p, 1)) && verb.arg(3).is_int() && verb.arg(3).as_int() == 1) {
    auto third = check_forms(base.as_str(), part, 5);
    if (!third) return std::nullopt;
    return t::f(alt::w, {t::s(*third), base, part, t::i(5)});
  }
  return std::nullopt;
}

// Each test on the way down to the first verb hands the sentence back unchanged when the shape
// differs, so callers can pass in any term.
Term agree_pred(const Term& sent) {
  if (!sent.is(alt::s, 3)) return sent;
  const Term& predp = sent.arg(1);
  if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1)) return sent;
  const Term& ml = predp.arg(0).arg(0);
  if (!ml.is(alt::ml, 2) || !ml.arg(1).is(alt::ll, 3)) return sent;
  const Term& ll = ml.arg(1);
  const Term& vp1 = ll.arg(1);
  if (!vp1.is(alt::vp, 5) || !vp1.arg(0).is(alt::w, 4)) return sent;
  const Term& w = vp1.arg(0);
  // The form code is set to 1 because agree_verb makes a third person form only from a verb with
  // that code; the word's own text is kept.
  const Term verb1 = t::f(alt::w, {w.arg(0), w.arg(1), w.arg(2), t::i(1)});
  std::optional<Term> agreed;
  // A subject may hold several noun phrases; the first whose noun yields an agreeing verb decides.
  terms::get_subjnounp_(sent.arg(0), [&](const Term& np1) {
    auto noun = terms::get_noun_(np1);
    if (noun) agreed = agree_verb(*noun, verb1);
    return agreed ? kStop : kNext;
  });
  if (!agreed) return sent;
  // Terms are rebuilt from the verb outwards, with the remaining verb phrases in ll.arg(2) carried
  // over untouched.
  const Term new_vp1 = t::f(alt::vp, {*agreed, vp1.arg(1), vp1.arg(2), vp1.arg(3), vp1.arg(4)});
  const Term new_ml = t::f(alt::ml, {ml.arg(0), t::f(alt::ll, {ll.arg(0), new_vp1, ll.arg(2)})});
  return t::f(alt::s, {sent.arg(0), t::f(alt::p, {t::f(alt::vp, {new_ml})}), sent.arg(2)});
}

bool rule_statem(const Term& body) { return body.is(alt::a, 1) && body.arg(0).is_str() && body.arg(0).as_str() == "true"; }

bool check_nounp(const Term& sent, const Term& np1) {
  auto g = terms::to_generic::nounp1_list(np1);
  if (!g) return false;
  Mark m = mark();
  Live env = new_env();
  // The phrase looked for is built once and compared with each element in the same environment.
  auto l = unify_term1(*g, env);
  if (!l) return false;
  bool found = terms::get_nounp(sent, [&](const Term& e) {
    auto ge = terms::to_generic::nounp1_list(e);
    Mark inner = mark();
    if (ge && unify_term1(*l, *ge, env)) return kStop;
    // A failed match may have bound some variables already; undoing them gives the next element a
    // fresh start.
    undo(inner);
    return kNext;
  });
  undo(m);
  return found;
}

// Goes through the stored clauses and passes over those that do not convert to a sentence, have
// another sentence type, do not mention the phrase or are rules. Text goes through out rather than
// write_stream, so the answer window is left alone.
void know_about(const Term& np1) {
  kb::clause([&](const Term& head, const Term& body, Ref) {
    auto sent = terms::from_generic::sent_list(head);
    if (!sent) return kNext;
    auto type = terms::get_senttype(*sent);
    if (!type || !type->is(alt::s, 1)) return kNext;
    if (!check_nounp(*sent, np1) || !rule_statem(body)) return kNext;
    if (auto text = write_sent(*sent)) out(*text + "\n");
    return kNext;
  });
}

}  // namespace lumden::inference
