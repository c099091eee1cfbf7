#include "reactions/questions.h"

#include "inference/answer_output.h"
#include "inference/answers.h"
#include "reactions/reaction.h"
#include "scripts/telling.h"
#include "terms/accessors.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

namespace {

// Clears the answer window for a short reply. Without a window there is
// nothing to clear, and the reply is given all the same: a question is
// answered once, never proved again by a later case or left unanswered.
void clear_for_reply() { inference::clear_txt(); }

// The first element E of a conjunction list ml(_, ll(_, E, Rest)).
const Term* first_element(const Term& ml) {
  if (!ml.is(alt::ml, 2) || !ml.arg(1).is(alt::ll, 3)) return nullptr;
  return &ml.arg(1).arg(1);
}

// The one element of a list of one, ml(_, ll(_, E, n)).
const Term* only_element(const Term& ml) {
  if (!ml.is(alt::ml, 2) || !ml.arg(1).is(alt::ll, 3) || !ml.arg(1).arg(2).is(alt::n, 0)) return nullptr;
  return &ml.arg(1).arg(1);
}

bool base_is(const Term& word, const char* base) {
  return word.is(alt::w, 4) && word.arg(1).is_str() && word.arg(1).as_str() == base;
}

// The listing of what is known about X, shown in the answer window (the
// answer file is the current output while it is written, the screen again
// after, also when the listing ends in an error).
void know_about_listing(const Term& x) {
  {
    inference::AnswerStream stream;
    inference::know_about(x);
  }
  const std::string text = inference::stream_str();
  inference::clear_txt2();
  inference::add_txt1(text);
}

}  // namespace

std::optional<Term> know_about_subject(const Term& sent) {
  if (!sent.is(alt::s, 3)) return std::nullopt;
  const Term& type = sent.arg(2);
  if (!type.is(alt::q, 1) || !type.arg(0).is_str() || type.arg(0).as_str() != "do") return std::nullopt;
  // The subject "you".
  const Term& subj = sent.arg(0);
  if (!subj.is(alt::s, 1) || !subj.arg(0).is(alt::n, 1)) return std::nullopt;
  const Term* you = only_element(subj.arg(0).arg(0));
  if (!you || !you->is(alt::n, 3) || !base_is(you->arg(1), "you")) return std::nullopt;
  // The one verb "know".
  const Term& pred = sent.arg(1);
  if (!pred.is(alt::p, 1) || !pred.arg(0).is(alt::vp, 1)) return std::nullopt;
  const Term* vp = only_element(pred.arg(0).arg(0));
  if (!vp || !vp->is(alt::vp, 5) || !base_is(vp->arg(0), "know")) return std::nullopt;
  // The one prepositional phrase "about" NounPhrase.
  const Term& indir = vp->arg(3);
  if (!indir.is(alt::i, 1)) return std::nullopt;
  const Term* pp = only_element(indir.arg(0));
  if (!pp || !pp->is(alt::p, 2) || !pp->arg(0).is_str() || pp->arg(0).as_str() != "about") return std::nullopt;
  const Term& np = pp->arg(1);
  if (!np.is(alt::n, 1)) return std::nullopt;
  const Term* x = first_element(np.arg(0));
  if (!x) return std::nullopt;
  return *x;
}

bool question_case(DialogueRun& run, const Term& sent) {
  // Every case needs a question; the know-about shape (a question
  // s(_, _, q("do")) itself) is one too.
  auto tag = terms::question_tag(sent);
  if (!tag) return false;
  // A yes/no question, proved once.
  if (*tag == "g") {
    const bool yes = inference::query_kb(sent);
    clear_for_reply();
    write_reply(yes ? " Yes." : " No.");
    inference::chk_write_inet(yes ? "#msg(\"Yes\")" : "#msg(\"No\")");
    return true;
  }
  // What is known about X.
  if (auto x = know_about_subject(sent)) {
    know_about_listing(*x);
    return true;
  }
  // Answered by the knowledge base into the answer output; while a
  // chain is told the answer starts on a line of its own.
  if (dialogue_state().exists(fact::tell_flag)) scripts::tell_sent3(run, "\n");
  if (inference::query_kb(sent)) return true;
  // Answering failed.
  clear_for_reply();
  write_reply(" I don't know.");
  return true;
}

}  // namespace lumden::reactions
