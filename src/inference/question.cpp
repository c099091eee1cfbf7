#include "inference/question.h"

#include <optional>

#include "inference/env.h"
#include "inference/prove.h"
#include "terms/convert.h"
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

}  // namespace

bool proc_unif(const Term& question, Live env, Yield<const Term&> answer) {
  auto goal = question_goal(question);
  if (!goal) return false;
  return unify_body1(*goal, env, [&](const Term& proved) {
    auto sent = terms::from_generic::sent_list(proved);
    return sent ? answer(*sent) : kNext;
  });
}

bool prove_yes_no(const Term& question) {
  return proc_unif(question, new_env(), [](const Term&) { return kStop; });
}

}  // namespace lumden::inference
