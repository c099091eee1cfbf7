/*
 * Takes sentence terms apart by testing a node's name and argument count and then reading
 * arguments by position. The enumerations are built by nesting: a sentence-level accessor walks
 * the subject or the verb elements, hands each to a phrase-level step, and that step walks its own
 * conjunction list. A callback's kStop comes back as true through all the nested walks, while
 * kNext lets them go on. Most testing forms wrap the delivering form and compare what it produces.
 * Nothing is stored between calls, so the accessors can be called in any order.
 */
#include "terms/accessors.h"

#include "terms/helpers.h"
#include "terms/sentence_types.h"

namespace lumden::terms {

namespace {

// Each element of a conjunction list ml(_, ll(_, element, rest) ...), front
// to back; the ends n and n1 (and anything else) end the walk.
bool each_element(const Term& ml, Parts yield) {
  // For ml(x, ll(y, A, ll(z, B, n))) the walk yields A, then B, then meets n, which is no ll/3,
  // and returns false. A list that is just n yields nothing. The link pointer refers into the
  // caller's term, which must stay alive during the walk.
  if (!ml.is(alt::ml, 2)) return false;
  for (const Term* link = &ml.arg(1); link->is(alt::ll, 3); link = &link->arg(2))
    if (yield(link->arg(1))) return kStop;
  return false;
}

// The elements of a plain noun phrase n(ml(...)); f and fn deliver nothing.
bool each_noun_element(const Term& nounp, Parts yield) {
  // The argument count tells the two uses of n apart: n/1 wraps a list of elements, while n/3 is a
  // single element (see get_noun_).
  if (!nounp.is(alt::n, 1)) return false;
  return each_element(nounp.arg(0), yield);
}

// The plain verb element vp/5, or the one inside fvp(name, vp/5); nullptr otherwise.
const Term* vp5_through_named(const Term& verbp1) {
  // Looks through one level of naming, so fvp inside fvp gives nullptr. The pointer refers into
  // verbp1 and is valid no longer than that term.
  if (verbp1.is(alt::vp, 5)) return &verbp1;
  if (verbp1.is(alt::fvp, 2) && verbp1.arg(1).is(alt::vp, 5)) return &verbp1.arg(1);
  return nullptr;
}

// An argument of a plain vp/5, or nothing.
std::optional<Term> vp5_arg(const Term& verbp1, std::size_t k) {
  // Positions in vp/5, counted from 0: verb, direct object, first modifier phrase, indirect
  // object, second modifier phrase. A named fvp gives nothing here, unlike in vp5_through_named.
  if (!verbp1.is(alt::vp, 5)) return std::nullopt;
  return verbp1.arg(k);
}

// The testing form of an enumeration: each delivered part equal to `given`.
template <class Enumerate>
bool each_equal(Enumerate enumerate, const Term& given, Matches each) {
  // Equal parts that occur twice call `each` twice, unless it answers kStop the first time. A
  // callback that just returns kStop therefore makes a plain existence test.
  return enumerate([&](const Term& part) { return part == given ? each() : kNext; });
}

// A missing part equals nothing, so the testing forms answer false for a term of the wrong shape.
bool equal_to(const std::optional<Term>& part, const Term& given) { return part && *part == given; }

}  // namespace

// ---- Subject, predicate and modifiers ---------------------------------

std::optional<Term> get_senttype(const Term& sent) {
  if (sent.is(alt::s, 3)) return sent.arg(2);
  // The emptiness test has to come before front(), which needs at least one element. Later clauses
  // are not consulted: b([s(..), s(..)]) gives the type of the first, and a first clause that is
  // itself a b(..) gives nothing.
  if (sent.is(alt::b, 1) && sent.arg(0).is_list() && !sent.arg(0).elements().empty()) {
    const Term& first = sent.arg(0).elements().front();
    if (first.is(alt::s, 3)) return first.arg(2);
  }
  return std::nullopt;
}
bool get_senttype(const Term& sent, const Term& senttype) { return equal_to(get_senttype(sent), senttype); }

std::optional<std::string> question_tag(const Term& sent) {
  auto type = get_senttype(sent);
  // The checks run from the outside in, because arg(0) and as_str() may be used only once the
  // shape and the string kind are known.
  if (!type || !type->is(alt::q, 1) || !type->arg(0).is_str()) return std::nullopt;
  return type->arg(0).as_str();
}

std::optional<Term> get_subjp(const Term& sent) {
  if (sent.is(alt::s, 3)) return sent.arg(0);
  return std::nullopt;
}
bool get_subjp(const Term& sent, const Term& subjp) { return equal_to(get_subjp(sent), subjp); }

std::optional<Term> get_predp(const Term& sent) {
  if (sent.is(alt::s, 3)) return sent.arg(1);
  return std::nullopt;
}
bool get_predp(const Term& sent, const Term& predp) { return equal_to(get_predp(sent), predp); }

// Here s has one argument and is the subject phrase; the sentence itself is s/3. In the named form
// fs(name, np) the noun phrase is the second argument.
bool get_subjnounp_(const Term& subjp, Parts yield) {
  if (subjp.is(alt::s, 1)) return each_noun_element(subjp.arg(0), yield);
  if (subjp.is(alt::fs, 2)) return each_noun_element(subjp.arg(1), yield);
  return false;
}
bool get_subjnounp_(const Term& subjp, const Term& nounp1, Matches each) {
  return each_equal([&](Parts y) { return get_subjnounp_(subjp, y); }, nounp1, each);
}

bool get_subjnounp(const Term& sent, Parts yield) {
  // The local optional keeps the subject alive while the walk holds references into it. A sentence
  // without a subject ends here with false.
  auto subjp = get_subjp(sent);
  return subjp && get_subjnounp_(*subjp, yield);
}
bool get_subjnounp(const Term& sent, const Term& nounp1, Matches each) {
  return each_equal([&](Parts y) { return get_subjnounp(sent, y); }, nounp1, each);
}

bool get_predp1_(const Term& predp, Parts yield) {
  // Both forms lead to vp/1, the wrapper around the list of verb elements; the elements themselves
  // are vp/5 or fvp/2. Any other predicate leaves verbp null and delivers nothing.
  const Term* verbp = predp.is(alt::p, 1) ? &predp.arg(0) : predp.is(alt::fp, 2) ? &predp.arg(1) : nullptr;
  if (!verbp || !verbp->is(alt::vp, 1)) return false;
  return each_element(verbp->arg(0), yield);
}
bool get_predp1_(const Term& predp, const Term& verbp1, Matches each) {
  return each_equal([&](Parts y) { return get_predp1_(predp, y); }, verbp1, each);
}

bool get_predp1(const Term& sent, Parts yield) {
  auto predp = get_predp(sent);
  return predp && get_predp1_(*predp, yield);
}
bool get_predp1(const Term& sent, const Term& verbp1, Matches each) {
  return each_equal([&](Parts y) { return get_predp1(sent, y); }, verbp1, each);
}

std::optional<Term> get_pred_(const Term& verbp1) {
  if (const Term* vp = vp5_through_named(verbp1)) return vp->arg(0);
  return std::nullopt;
}
bool get_pred_(const Term& verbp1, const Term& verb) { return equal_to(get_pred_(verbp1), verb); }

bool get_pred(const Term& sent, Parts yield) {
  // An element without a readable verb answers kNext, so the walk moves on to the next one instead
  // of ending.
  return get_predp1(sent, [&](const Term& e) {
    auto verb = get_pred_(e);
    return verb ? yield(*verb) : kNext;
  });
}
bool get_pred(const Term& sent, const Term& verb, Matches each) {
  return each_equal([&](Parts y) { return get_pred(sent, y); }, verb, each);
}

// The two similar names read different positions: get_advm_ takes argument 4, the second modifier
// phrase, and get_advmm_ takes argument 2, the first.
std::optional<Term> get_advm_(const Term& verbp1) { return vp5_arg(verbp1, 4); }
bool get_advm_(const Term& verbp1, const Term& adv_m) { return equal_to(get_advm_(verbp1), adv_m); }
std::optional<Term> get_advmm_(const Term& verbp1) { return vp5_arg(verbp1, 2); }
bool get_advmm_(const Term& verbp1, const Term& adv_m) { return equal_to(get_advmm_(verbp1), adv_m); }

bool get_advm(const Term& sent, Parts yield) {
  return get_predp1(sent, [&](const Term& e) {
    auto m = get_advm_(e);
    return m ? yield(*m) : kNext;
  });
}
bool get_advm(const Term& sent, const Term& adv_m, Matches each) {
  return each_equal([&](Parts y) { return get_advm(sent, y); }, adv_m, each);
}

bool get_advmm(const Term& sent, Parts yield) {
  return get_predp1(sent, [&](const Term& e) {
    auto m = get_advmm_(e);
    return m ? yield(*m) : kNext;
  });
}
bool get_advmm(const Term& sent, const Term& adv_m, Matches each) {
  return each_equal([&](Parts y) { return get_advmm(sent, y); }, adv_m, each);
}

bool get_advmnpl_p_(const Term& adv_m, PrepParts yield) {
  // a/1 is the whole modifier phrase and a/2 one modifier in it. For a(ml(x, ll(y, a(p("in",
  // n(L)), c), n))) the callback receives L and "in", where L is the ml list without its n
  // wrapper.
  if (!adv_m.is(alt::a, 1)) return false;
  return each_element(adv_m.arg(0), [&](const Term& m) {
    // a(p(preposition, n(nouns)), class)
    if (!m.is(alt::a, 2)) return kNext;
    const Term& content = m.arg(0);
    // The string and n/1 checks protect the reads in the next step; a modifier with other content
    // is skipped, not treated as the end of the list.
    if (!content.is(alt::p, 2) || !content.arg(0).is_str() || !content.arg(1).is(alt::n, 1)) return kNext;
    return yield(content.arg(1).arg(0), content.arg(0).as_str());
  });
}
bool get_advmnpl_p_(const Term& adv_m, const Term& nounps, std::string_view prep, Matches each) {
  return get_advmnpl_p_(adv_m, [&](const Term& l, const std::string& p) {
    // The short preposition is compared first, so the structural comparison of noun lists runs
    // only when the prepositions agree.
    return p == prep && l == nounps ? each() : kNext;
  });
}
bool get_advmnpl_p_(const Term& adv_m, const Term& nounps, Preps yield) {
  // Delivers the preposition of each phrase with this noun list, so a list used with "in" and
  // again with "on" yields both.
  return get_advmnpl_p_(adv_m, [&](const Term& l, const std::string& p) { return l == nounps ? yield(p) : kNext; });
}
bool get_advmnpl_p_(const Term& adv_m, std::string_view prep, Parts yield) {
  return get_advmnpl_p_(adv_m, [&](const Term& l, const std::string& p) { return p == prep ? yield(l) : kNext; });
}

bool get_advmnp_p_(const Term& nounps, std::string_view prep, PrepParts yield) {
  // The callback takes a std::string reference, so the view is copied once here and the copy
  // serves the whole walk.
  const std::string p(prep);
  return each_element(nounps, [&](const Term& e) { return yield(e, p); });
}
bool get_advmnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, std::string_view prep_again,
                   Matches each) {
  // Two different prepositions cannot match, so the list is not walked at all.
  if (prep != prep_again) return false;
  return each_equal([&](Parts y) { return each_element(nounps, y); }, nounp1, each);
}
bool get_advmnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, Preps yield) {
  const std::string p(prep);
  // The preposition is delivered once for each equal element, so a noun listed twice yields it
  // twice.
  return each_element(nounps, [&](const Term& e) { return e == nounp1 ? yield(p) : kNext; });
}

bool get_advmnp_p(const Term& sent, PrepParts yield) {
  // Three nested walks: modifier phrases, prepositional phrases, then nouns. Two nouns A and B
  // under one "in" arrive as (A, "in") and (B, "in").
  return get_advm(sent, [&](const Term& m) {
    return get_advmnpl_p_(m, [&](const Term& nouns, const std::string& prep) {
      return get_advmnp_p_(nouns, prep, yield);
    });
  });
}
bool get_advmnp_p(const Term& sent, const Term& nounp1, std::string_view prep, Matches each) {
  // The preposition is compared before its noun list is walked.
  return get_advm(sent, [&](const Term& m) {
    // The same prep is passed twice because the outer step has already selected on it; the inner
    // comparison then always succeeds.
    return get_advmnpl_p_(m, prep, [&](const Term& nouns) { return get_advmnp_p_(nouns, prep, nounp1, prep, each); });
  });
}
bool get_advmnp_p(const Term& sent, const Term& nounp1, Preps yield) {
  return get_advm(sent, [&](const Term& m) {
    return get_advmnpl_p_(m, [&](const Term& nouns, const std::string& prep) {
      return get_advmnp_p_(nouns, prep, nounp1, yield);
    });
  });
}

// ---- Objects and noun phrases -----------------------------------------

std::optional<Term> get_dirobj_(const Term& verbp1) {
  // Unlike the indirect object and the modifier phrases, the direct object is also read from a
  // named element fvp(name, vp/5).
  if (const Term* vp = vp5_through_named(verbp1)) return vp->arg(1);
  return std::nullopt;
}
bool get_dirobj_(const Term& verbp1, const Term& dirobj) { return equal_to(get_dirobj_(verbp1), dirobj); }

bool get_dirobj(const Term& sent, Parts yield) {
  return get_predp1(sent, [&](const Term& e) {
    auto d = get_dirobj_(e);
    return d ? yield(*d) : kNext;
  });
}
bool get_dirobj(const Term& sent, const Term& dirobj, Matches each) {
  return each_equal([&](Parts y) { return get_dirobj(sent, y); }, dirobj, each);
}

bool get_dirobjnounp_(const Term& dirobj, Parts yield) {
  // A direct object that is n, n1 or f(name) matches neither form and so contributes no elements.
  if (dirobj.is(alt::d, 1)) return each_noun_element(dirobj.arg(0), yield);
  if (dirobj.is(alt::fd, 2)) return each_noun_element(dirobj.arg(1), yield);
  return false;
}
bool get_dirobjnounp_(const Term& dirobj, const Term& nounp1, Matches each) {
  return each_equal([&](Parts y) { return get_dirobjnounp_(dirobj, y); }, nounp1, each);
}

bool get_dirobjnounp(const Term& sent, Parts yield) {
  // The object step receives the same yield, so a kStop on a noun element also ends the walk over
  // the remaining verb elements.
  return get_dirobj(sent, [&](const Term& d) { return get_dirobjnounp_(d, yield); });
}
bool get_dirobjnounp(const Term& sent, const Term& nounp1, Matches each) {
  return each_equal([&](Parts y) { return get_dirobjnounp(sent, y); }, nounp1, each);
}

std::optional<Term> get_noun_(const Term& nounp1) {
  // The noun is the middle argument of n/3, and fn(name, n/3) is opened by one level. A vp/5
  // standing among noun elements gives its verb, but fvp is not opened here.
  if (nounp1.is(alt::n, 3)) return nounp1.arg(1);
  if (nounp1.is(alt::fn, 2) && nounp1.arg(1).is(alt::n, 3)) return nounp1.arg(1).arg(1);
  if (nounp1.is(alt::vp, 5)) return nounp1.arg(0);
  return std::nullopt;
}
bool get_noun_(const Term& nounp1, const Term& noun) { return equal_to(get_noun_(nounp1), noun); }

bool get_dirobjnoun(const Term& sent, Parts yield) {
  // Elements without a noun, such as negated ones, are passed over, so later elements are still
  // reached.
  return get_dirobjnounp(sent, [&](const Term& e) {
    auto noun = get_noun_(e);
    return noun ? yield(*noun) : kNext;
  });
}
bool get_dirobjnoun(const Term& sent, const Term& noun, Matches each) {
  return each_equal([&](Parts y) { return get_dirobjnoun(sent, y); }, noun, each);
}

bool get_subjnoun(const Term& sent, Parts yield) {
  return get_subjnounp(sent, [&](const Term& e) {
    auto noun = get_noun_(e);
    return noun ? yield(*noun) : kNext;
  });
}
bool get_subjnoun(const Term& sent, const Term& noun, Matches each) {
  // Compares inside get_noun_ instead of going through each_equal; the matches and their order are
  // the same.
  return get_subjnounp(sent, [&](const Term& e) { return get_noun_(e, noun) ? each() : kNext; });
}

std::optional<Term> get_indirobj_(const Term& verbp1) { return vp5_arg(verbp1, 3); }
bool get_indirobj_(const Term& verbp1, const Term& indirobj) { return equal_to(get_indirobj_(verbp1), indirobj); }

bool get_indirobj(const Term& sent, Parts yield) {
  return get_predp1(sent, [&](const Term& e) {
    auto i = get_indirobj_(e);
    return i ? yield(*i) : kNext;
  });
}
bool get_indirobj(const Term& sent, const Term& indirobj, Matches each) {
  return each_equal([&](Parts y) { return get_indirobj(sent, y); }, indirobj, each);
}

bool get_indirobjnpl_p_(const Term& indirobj, PrepParts yield) {
  // The elements here are p/2 phrases themselves, without the a/2 wrapper that get_advmnpl_p_ has
  // to open. The callback still gets the same pair of noun list and preposition, which lets both
  // families share the noun walk.
  if (!indirobj.is(alt::i, 1)) return false;
  return each_element(indirobj.arg(0), [&](const Term& pp) {
    // p(preposition, n(nouns))
    if (!pp.is(alt::p, 2) || !pp.arg(0).is_str() || !pp.arg(1).is(alt::n, 1)) return kNext;
    return yield(pp.arg(1).arg(0), pp.arg(0).as_str());
  });
}
bool get_indirobjnpl_p_(const Term& indirobj, const Term& nounps, std::string_view prep, Matches each) {
  return get_indirobjnpl_p_(indirobj, [&](const Term& l, const std::string& p) {
    return p == prep && l == nounps ? each() : kNext;
  });
}
bool get_indirobjnpl_p_(const Term& indirobj, const Term& nounps, Preps yield) {
  return get_indirobjnpl_p_(indirobj,
                            [&](const Term& l, const std::string& p) { return l == nounps ? yield(p) : kNext; });
}
bool get_indirobjnpl_p_(const Term& indirobj, std::string_view prep, Parts yield) {
  return get_indirobjnpl_p_(indirobj,
                            [&](const Term& l, const std::string& p) { return p == prep ? yield(l) : kNext; });
}

bool get_indirobjnp_p_(const Term& nounps, std::string_view prep, PrepParts yield) {
  // A noun list has the same form under an indirect object as under a modifier, so the three forms
  // of this step forward to the modifier family.
  return get_advmnp_p_(nounps, prep, yield);
}
bool get_indirobjnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, std::string_view prep_again,
                       Matches each) {
  return get_advmnp_p_(nounps, prep, nounp1, prep_again, each);
}
bool get_indirobjnp_p_(const Term& nounps, std::string_view prep, const Term& nounp1, Preps yield) {
  return get_advmnp_p_(nounps, prep, nounp1, yield);
}

bool get_indirobjnp_p(const Term& sent, PrepParts yield) {
  // Follows the same three levels as get_advmnp_p, starting from the indirect objects; a named
  // fi(name, list) drops out at the second level.
  return get_indirobj(sent, [&](const Term& i) {
    return get_indirobjnpl_p_(i, [&](const Term& nouns, const std::string& prep) {
      return get_indirobjnp_p_(nouns, prep, yield);
    });
  });
}
bool get_indirobjnp_p(const Term& sent, const Term& nounp1, std::string_view prep, Matches each) {
  // The preposition is compared before its noun list is walked.
  return get_indirobj(sent, [&](const Term& i) {
    return get_indirobjnpl_p_(i, prep,
                              [&](const Term& nouns) { return get_indirobjnp_p_(nouns, prep, nounp1, prep, each); });
  });
}

bool get_predpnounp_(const Term& verbp1, Parts yield) {
  // The direct object (also of a named element), then the indirect object and
  // the second modifier phrase of a plain element.
  if (auto d = get_dirobj_(verbp1))
    if (get_dirobjnounp_(*d, yield)) return kStop;
  // These two adapters fit a plain Parts callback to the preposition walks: `nouns` opens a noun
  // list, and `element` drops the preposition and passes on the element alone.
  auto element = [&](const Term& e, const std::string&) { return yield(e); };
  auto nouns = [&](const Term& l, const std::string& prep) { return get_advmnp_p_(l, prep, element); };
  // Each source is searched only if the one before did not stop. For fvp(name, vp/5) both this
  // optional and the modifier's are empty, so such an element delivers its direct object's nouns
  // alone.
  if (auto i = get_indirobj_(verbp1))
    if (get_indirobjnpl_p_(*i, nouns)) return kStop;
  if (auto m = get_advm_(verbp1))
    if (get_advmnpl_p_(*m, nouns)) return kStop;
  return false;
}
bool get_predpnounp_(const Term& verbp1, const Term& nounp1, Matches each) {
  return each_equal([&](Parts y) { return get_predpnounp_(verbp1, y); }, nounp1, each);
}

bool get_nounp(const Term& sent, Parts yield) {
  // Subject elements come first, and a stop there leaves the predicate unvisited. An element that
  // occurs in both subject and object is delivered twice.
  if (get_subjnounp(sent, yield)) return kStop;
  return get_predp1(sent, [&](const Term& e) { return get_predpnounp_(e, yield); });
}
bool get_nounp(const Term& sent, const Term& nounp1, Matches each) {
  return each_equal([&](Parts y) { return get_nounp(sent, y); }, nounp1, each);
}

std::optional<CalcFun> get_calc_fun(const Term& sent) {
  std::optional<CalcFun> found;
  // The returned flag is not needed, since `found` is set exactly when the walk is stopped. Nouns
  // of another shape are skipped, so a later fitting noun still counts.
  get_dirobjnoun(sent, [&](const Term& noun) {
    // fun(name, [v(variable)])
    if (!noun.is(alt::fun, 2) || !noun.arg(0).is_str() || !noun.arg(1).is_list()) return kNext;
    const Terms& args = noun.arg(1).elements();
    // Exactly one variable is accepted: fun("f", [v("x")]) gives {"f", "x"}, while a list of two
    // variables or none is passed over. The size test must precede args[0].
    if (args.size() != 1 || !args[0].is(alt::v, 1) || !args[0].arg(0).is_str()) return kNext;
    found = CalcFun{noun.arg(0).as_str(), args[0].arg(0).as_str()};
    return kStop;
  });
  return found;
}

std::optional<Term> first_sent(const Term& sent) {
  if (sent.is(alt::s, 3)) return sent;
  // As in get_senttype, the list must be known to be non-empty before front(). The clause goes
  // through cla_sent rather than being returned as it stands, and that call decides the result.
  if (sent.is(alt::b, 1) && sent.arg(0).is_list() && !sent.arg(0).elements().empty())
    return cla_sent(sent.arg(0).elements().front());
  return std::nullopt;
}

}  // namespace lumden::terms
