/*
 * Works depth first, one level of recursion for each item. find_comb reads the budget with
 * get_price and hands the item list to combine, which turns the first item into an offer pattern,
 * tries it on the stored clauses and calls itself with the remaining items and money. When the
 * items run out, the callback prints the texts and asks the user. The answer travels back through
 * the levels as kStop or kNext, so one "No" ends the search.
 */
#include "reactions/combine.h"

#include <cstdio>

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/live.h"
#include "inference/prove.h"
#include "inference/unify.h"
#include "kb/chains.h"
#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "terms/sentence_types.h"
#include "terms/word_values.h"
#include "writer/writer.h"

namespace lumden::reactions {
namespace {

Term one(const Term& element) { return t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), element, t::f(alt::n)})}); }

// Something sells the item for something.
Term offer_pattern(const Term& item) {
  const Term sell = t::f(alt::w, {t::s("sell"), t::s("sell"), t::f(alt::v, {t::l({t::i(258), t::i(260)})}), t::i(1)});
  // The price is left as a bare f("Nounp1") instead of a fixed phrase, so offers can match
  // whatever they cost; get_price reads the figure after the match.
  const Term prepp =
      t::f(alt::fp, {t::s("Prepp1"), t::f(alt::p, {t::s("for"), t::f(alt::n, {one(t::f(alt::f, {t::s("Nounp1")}))})})});
  const Term vp = t::f(alt::vp, {sell, t::f(alt::d, {t::f(alt::n, {one(item)})}), t::f(alt::n),
                                 t::f(alt::fi, {t::s("Indirobj"), one(prepp)}), t::f(alt::f, {t::s("Adv_m")})});
  return t::f(alt::s,
              {t::f(alt::f, {t::s("Subjp")}), t::f(alt::p, {t::f(alt::vp, {one(vp)})}), t::f(alt::s, {t::s("n")})});
}

// The number of a price phrase n(d(Words), dollar, n).
std::optional<double> price_of(const Term& np1) {
  // Only the first determiner word is read as the number: "10 dollars" gives 10. A phrase with a
  // filled third place, another noun or no determiner has no price.
  if (!np1.is(alt::n, 3) || !np1.arg(2).is(alt::n, 0)) return std::nullopt;
  if (!word_str(np1.arg(1), "dollar")) return std::nullopt;
  const Term& det = np1.arg(0);
  if (!det.is(alt::d, 1)) return std::nullopt;
  const Term& words = det.arg(0);
  if (!words.is(alt::ml, 2) || !words.arg(1).is(alt::ll, 3)) return std::nullopt;
  return is_num(words.arg(1).arg(1));
}

// The answers of the question after a combination: the chosen entry's
// position plus 1 ("No" is 2), 0 for a typed text that matches no entry.
constexpr int kYes = 1, kSave = 3;

std::string rest_text(double rest) {
  char figure[32];
  std::snprintf(figure, sizeof figure, "%g", rest);
  return figure;
}

}  // namespace

bool ync_act(int answer, const std::vector<std::string>& items, double rest) {
  switch (answer) {
    case kYes:
      return false;
    case kSave: {
      // write_comb and out go to the current device, so both reach the answer file only while this
      // redirection lives; it ends with the case's scope.
      WriteTo to(Stream::ansfil);
      write_comb(items);
      out("\n        Rest: " + rest_text(rest));
      out("\n******************");
      return false;
    }
    default:  // 2 "No", 0 no entry matched
      return true;
  }
}

bool yes_no_comb(const std::vector<std::string>& items, double rest) {
  auto choice = ui().select_from_list("Choose", {"Yes", "No", "Save"}, 0);
  return ync_act(choice ? choice->index + 1 : kYes, items, rest);
}

void write_comb(const std::vector<std::string>& items) {
  for (const std::string& item : items) out("\n" + item);
}

std::optional<double> get_price(const Term& sent) {
  std::optional<double> price;
  terms::get_indirobjnp_p(sent, [&](const Term& np1, const std::string& prep) {
    if (prep != "for") return kNext;
    // A "for" phrase without a dollar figure leaves this empty and the walk goes on, so "for
    // breakfast for 5 dollars" gives 5.
    price = price_of(np1);
    return price ? kStop : kNext;
  });
  return price;
}

// With bread at 2 and milk at 3 out of 10, the first level calls the second with 8, the second
// calls the third with 5, and there the empty list yields 5 with the milk text before the bread
// text.
bool combine(const Term& items, double budget, const std::vector<std::string>& acc,
             Yield<double, const std::vector<std::string>&> combination) {
  if (items.is(alt::n, 0)) return combination(budget, acc);
  if (!items.is(alt::ml, 2)) return false;
  const Term& list = items.arg(1);
  if (list.is(alt::n, 0)) return combination(budget, acc);
  if (!list.is(alt::ll, 3)) return false;  // an open end: no items to buy
  const Term rest_items = t::f(alt::ml, {items.arg(0), list.arg(2)});
  auto pattern = terms::to_generic::sent_list(offer_pattern(list.arg(1)));
  if (!pattern) return false;
  inference::Mark start = inference::mark();
  // The pattern's bindings must go on every way out, an early stop or an exception included, or
  // the caller's level would go on with them.
  struct Restore {
    inference::Mark m;
    ~Restore() { inference::undo(m); }
  } restore{start};
  const inference::Live offer = *inference::unify_term1(*pattern, inference::new_env());
  return kb::clause([&](const Term& head, const Term& body, Ref) {
    inference::Mark m = inference::mark();
    const inference::Live env = inference::new_env();
    bool stopped = false;
    if (inference::unify_term1(offer, head, env)) {
      stopped = inference::unify_body1(body, env, [&](const Term&) {
        // The price is read only after the body is proved, since a rule may fix it there and not
        // in its head.
        auto found = inference::unify_term1(offer, inference::new_env());
        auto found_sent = found ? terms::from_generic::sent_list(*found) : std::nullopt;
        const std::optional<double> price = found_sent ? get_price(*found_sent) : std::nullopt;
        if (!price.has_value()) return kNext;
        const double cost = price.value_or(0.0);
        auto head_sent = terms::from_generic::sent_list(head);
        auto text = head_sent ? write_sent(*head_sent) : std::nullopt;
        // Spending the budget exactly is allowed: a cost of 5 from 5 leaves 0.
        if (!text || cost > budget) return kNext;
        std::vector<std::string> more;
        more.reserve(acc.size() + 1);
        more.push_back(*text);
        more.insert(more.end(), acc.begin(), acc.end());
        return combine(rest_items, budget - cost, more, combination) ? kStop : kNext;
      });
    }
    // Undone whether or not the clause matched, so the next clause meets the offer with its price
    // open again.
    inference::undo(m);
    return stopped ? kStop : kNext;
  });
}

std::string find_comb(const Term& sent) {
  auto budget = get_price(sent);
  if (!budget) return "OK.";
  terms::get_dirobj(sent, [&](const Term& dirobj) {
    if (!dirobj.is(alt::d, 1) || !dirobj.arg(0).is(alt::n, 1)) return kNext;
    return combine(dirobj.arg(0).arg(0), *budget, {}, [&](double rest, const std::vector<std::string>& texts) {
      for (const std::string& text : texts) out("\n" + text);
      out("\n        Rest: " + rest_text(rest) + "\n******************");
      out("\n     Next combination?");
      return yes_no_comb(texts, rest) ? kStop : kNext;
    }) ? kStop : kNext;
  });
  return "OK.";
}

}  // namespace lumden::reactions
