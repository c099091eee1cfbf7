#include "inference/question.h"

#include <optional>
#include <utility>

#include "inference/env.h"
#include "inference/prove.h"
#include "runtime/kept_by_list.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "terms/shared_types.h"

namespace lumden::inference {

namespace {

Term as_statement(const Term& clause) {
  return t::f(alt::s, {clause.arg(0), clause.arg(1), t::f(alt::s, {t::s("n")})});
}

// The goal a question is proved as.
std::optional<Term> question_goal(const Term& q) {
  if (q.is(alt::b, 1) && q.arg(0).is_list() && !q.arg(0).elements().empty() && q.arg(0).elements()[0].is(alt::s, 3)) {
    Terms clauses = q.arg(0).elements();
    clauses[0] = as_statement(clauses[0]);
    return terms::to_generic::body_list(t::l(std::move(clauses)));
  }
  if (q.is(alt::s, 3)) return terms::to_generic::sent_list(as_statement(q));
  return std::nullopt;
}

// The phrases of the answers' sentences converted lately, each known by
// the identity of its generic term, with the converter that made it: the
// word index's statements share their parts (a subject, a predicate met in
// many statements is one term), and converting a phrase costs more than
// finding it.
class AnswerPhrases {
 public:
  std::optional<Term> of(terms::from_generic::PartConv conv, const Term& part) {
    if (!part.is_compound() || part.args().empty()) return conv(part);
    if (const Made* m = made_.find(part); m && m->conv == conv) return m->phrase;
    Made made{conv, conv(part)};
    const std::size_t weight = made.phrase ? count_nodes(*made.phrase, made_.max_nodes()) : 0;
    return made_.keep(part, std::move(made), weight).phrase;
  }
  void clear() { made_.clear(); }

 private:
  struct Made {
    terms::from_generic::PartConv conv;
    std::optional<Term> phrase;
  };
  KeptByList<Made, 16384, std::size_t{1} << 20> made_;
};

// The sentences of the answers proved lately. The exit of a statement
// gives its head's arguments as they are stored, so the answers of a
// question asked again are the same terms, and making a sentence of a
// parsed statement's head costs more than proving it. An answer is known by
// its argument list and its name.
class AnswerSentences {
 public:
  std::optional<Term> of(const Term& proved) {
    if (!proved.is_compound() || proved.arity() != 2 || !proved.arg(0).is_str() || !proved.arg(1).is_list())
      return terms::from_generic::sent_list(proved);
    const Term& args = proved.arg(1);
    if (const Made* m = made_.find(args); m && m->name.as_str() == proved.arg(0).as_str()) return m->sent;
    Made made{proved.arg(0), terms::from_generic::sent_list(proved, [&](terms::from_generic::PartConv conv, const Term& part) {
                return phrases_.of(conv, part);
              })};
    const std::size_t weight = 2 + (made.sent ? count_nodes(*made.sent, made_.max_nodes()) : 0);
    return made_.keep(args, std::move(made), weight).sent;
  }
  void clear() {
    made_.clear();
    phrases_.clear();
  }

 private:
  struct Made {
    Term name;
    std::optional<Term> sent;
  };
  KeptByList<Made, 16384, std::size_t{1} << 21> made_;
  AnswerPhrases phrases_;
};

AnswerSentences& answer_sentences() { return kept_until_reset<AnswerSentences>(); }

}  // namespace

bool proc_unif(const Term& question, Live env, Yield<const Term&> answer) {
  auto goal = question_goal(question);
  if (!goal) return false;
  return unify_body1(*goal, env, [&](const Term& proved) {
    auto sent = answer_sentences().of(proved);
    return sent ? answer(*sent) : kNext;
  });
}

bool prove_yes_no(const Term& question) {
  return proc_unif(question, new_env(), [](const Term&) { return kStop; });
}

}  // namespace lumden::inference
