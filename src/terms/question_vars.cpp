/*
 * Reads the name out of a question's placeholder, which is the first argument both of f(name) and
 * of the two-argument named form, so one reader serves predicates, objects and determiners. For a
 * whole sentence, take_det_var1 picks the part to search by the question kind and the passive
 * test, then walks its noun elements until a determiner yields a name.
 */
#include "terms/question_vars.h"

#include "runtime/function_ref.h"
#include "runtime/text.h"
#include "terms/accessors.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"

namespace lumden {

namespace {

// The name of f(name) or of the named form `with_content`(name, ...).
std::optional<std::string> var_name(const Term& phrase, Name with_content) {
  if (phrase.is(alt::f, 1) || phrase.is(with_content, 2)) return phrase.arg(0).as_str();
  return std::nullopt;
}

std::optional<std::string> lowered(std::optional<std::string> name) {
  return name ? varname_str(*name) : std::nullopt;
}

// The determiner placeholder of the first noun element that has one.
std::optional<std::string> det_var_in(FunctionRef<bool(terms::Parts)> elements) {
  // The walk passes over elements other than n(determiner, words, clause) and over nouns whose
  // determiner has no name; found stays empty when it runs out.
  std::optional<std::string> found;
  elements([&](const Term& e) {
    if (!e.is(alt::n, 3)) return kNext;
    found = take_det_var2(e.arg(0));
    return found ? kStop : kNext;
  });
  return found;
}

}  // namespace

std::optional<std::string> varname_str(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string s(name);
  s[0] = text::to_lower(s[0]);
  return s;
}

std::optional<std::string> take_pp_var(const Term& predp) { return lowered(var_name(predp, alt::fp)); }
std::optional<std::string> take_do_var(const Term& dirobj) { return lowered(var_name(dirobj, alt::fd)); }
std::optional<std::string> take_det_var(const Term& determ) { return lowered(var_name(determ, alt::fd)); }
std::optional<std::string> take_det_var2(const Term& determ) { return var_name(determ, alt::fd); }

std::optional<std::string> take_det_var1(std::string_view kind, const Term& sent) {
  auto subject = [&](terms::Parts y) { return terms::get_subjnounp(sent, y); };
  auto object = [&](terms::Parts y) { return terms::get_dirobjnounp(sent, y); };
  // The two lambdas have different types, so one branch is converted to FunctionRef to give the
  // conditional a common type.
  if (kind == "sa") return det_var_in(chk_p_v(sent) ? FunctionRef<bool(terms::Parts)>(object) : subject);
  if (kind == "doa") return det_var_in(chk_p_v(sent) ? FunctionRef<bool(terms::Parts)>(subject) : object);
  if (kind == "ioa")
    return det_var_in([&](terms::Parts y) {
      return terms::get_indirobjnp_p(sent, [&](const Term& e, const std::string&) { return y(e); });
    });
  return std::nullopt;
}

bool chk_p_v(const Term& sent) {
  // Stopping at once keeps the first verb only; a sentence without a verb counts as not passive.
  std::optional<Term> first;
  terms::get_pred(sent, [&](const Term& verb) {
    first = verb;
    return kStop;
  });
  return first && chk_pred_form1(*first);
}

}  // namespace lumden
