/*
 * Takes parsed sentences apart with the accessors and checks which parts come out, in which order.
 * Sentences are put together as text by small string builders, parsed against a declared type and
 * walked with a callback that answers kNext to go on or kStop to end; a walk returns true when it
 * was stopped and false when it ran out. Many accessors have a delivering form, a testing form
 * that is given the part to look for, and sometimes a mixed form that is given one half of a pair.
 * Names ending in an underscore start from a part already in hand instead of a whole sentence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/term_text.h"
#include "terms/accessors.h"
#include "terms/sentence_types.h"

using namespace lumden;
using namespace lumden::terms;

namespace {

using Texts = std::vector<std::string>;

// Reads a whole sentence. The types are declared on each call, before the text is parsed, so no
// test depends on another having run first. The text may leave strings bare: q(g) is read as
// q("g").
Term sent(const std::string& text) {
  declare_sentence_types();
  return term_from_text(text, "sent");
}

// The same for a part of a sentence. The type has to be given because texts such as n and f(X) are
// values of several types, for example of subjp and dirobj.
Term typed(const std::string& text, const char* type) {
  declare_sentence_types();
  return term_from_text(text, type);
}

// Sentence parts, written by the base of their word.
std::string w(const std::string& base) { return "w(\"" + base + "\",\"" + base + "\",n([1]),1)"; }
// Differs from w() in the third argument alone, so a verb word and a noun word with the same base
// are still unequal terms.
std::string verb(const std::string& base) { return "w(\"" + base + "\",\"" + base + "\",v([1]),1)"; }
// A noun element with n for its determiner and its attribute, which leaves the word in the middle
// as its content.
std::string noun(const std::string& base) { return "n(n," + w(base) + ",n)"; }
// A conjunction list of the given elements, closed by n.
std::string list(const std::vector<std::string>& elements, const std::string& end = "n") {
  // Built from the back, because each ll encloses the rest of the list: {A, B} gives
  // ml(0,ll("",A,ll("",B,n))). No elements give ml(0,n), the empty list.
  std::string s = end;
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) s = "ll(\"\"," + *it + "," + s + ")";
  return "ml(0," + s + ")";
}
// Wraps each base as a noun element before listing it; the result is a nounps value, one level
// below the noun phrase that np() makes.
std::string nouns(const std::vector<std::string>& bases) {
  std::vector<std::string> els;
  for (const auto& b : bases) els.push_back(noun(b));
  return list(els);
}
std::string np(const std::vector<std::string>& bases) { return "n(" + nouns(bases) + ")"; }
// cls is the last argument of a(..). The noun walks find the phrase whatever it says: "p" and
// "unknown" are both delivered in ModifierPhrases.
std::string prep_mod(const std::string& prep, const std::vector<std::string>& bases, const std::string& cls = "p") {
  return "a(p(" + prep + "," + np(bases) + ")," + cls + ")";
}
// The verb elements share one list inside one vp(..), so two of them make one predicate with two
// elements, not two sentences.
std::string statement(const std::string& subj, const std::vector<std::string>& verb_elements) {
  return "s(" + subj + ",p(vp(" + list(verb_elements) + ")),s(n))";
}

// A name for a delivered part: the base of a word or of a noun element's
// word, the text of anything else.
std::string label(const Term& t) {
  // Arguments count from 0, so arg(1) is the second one, the base.
  if (t.is(alt::w, 4)) return t.arg(1).as_str();
  // This also labels a vp element, for which get_noun_ gives the verb word. An element whose word
  // is not w/4, such as a function call, falls through to its full text.
  if (auto n = get_noun_(t); n && n->is(alt::w, 4)) return n->arg(1).as_str();
  return term_text(t);
}

// Runs a delivering walk to its end and returns the labels in order of delivery. The callback
// answers kNext throughout, so a result of true would be a stop that nobody asked for.
template <class Enumerate>
Texts all(Enumerate enumerate) {
  Texts out;
  EXPECT_FALSE(enumerate([&](const Term& t) {
    out.push_back(label(t));
    return kNext;
  }));
  return out;
}

// The same for walks that deliver a preposition with the part: park under "in" is recorded as
// "in:park".
template <class Enumerate>
Texts all_with_prep(Enumerate enumerate) {
  Texts out;
  EXPECT_FALSE(enumerate([&](const Term& t, const std::string& prep) {
    out.push_back(prep + ":" + label(t));
    return kNext;
  }));
  return out;
}

// Counts the successes of a testing form. It calls back without arguments once per match and looks
// further after kNext, so equal elements count separately: looking for a in a, b, a gives 2.
template <class Test>
int matches(Test test) {
  int n = 0;
  test([&] {
    ++n;
    return kNext;
  });
  return n;
}

// A statement with a subject of two nouns and a predicate of four verb
// elements: a plain one with a direct object, modifiers before and after its
// indirect object; a named one; a negated one; a phrase variable.
const std::string kFull = statement(
    np({"john", "mary"}).insert(0, "s(") + ")",
    {"vp(" + verb("give") + ",d(" + np({"book"}) + ")," + "a(" + list({prep_mod("on", {"monday"}, "t")}) + ")," +
         "i(" + list({"p(to," + np({"tom"}) + ")"}) + ")," + "a(" + list({prep_mod("in", {"park", "garden"})}) + "))",
     "fvp(F,vp(" + verb("read") + ",d(" + np({"paper"}) + "),n,i(" + list({"p(at," + np({"home"}) + ")"}) + "),a(" +
         list({prep_mod("by", {"lamp"}, "m")}) + ")))",
     "no(not,vp(" + verb("sleep") + ",d(" + np({"bed"}) + "),n,n,n))", "f(X)"});

}  // namespace

// Runs the walks over kFull, whose named and negated elements hold parts that must stay out of the
// results: "home" and "lamp" in the named one, "sleep" and "bed" in the negated one.
TEST(Accessors, WalkAStatementDepthFirst) {
  Term s = sent(kFull);
  EXPECT_EQ(term_text(*get_senttype(s)), R"~(s("n"))~");
  EXPECT_EQ(all([&](Parts y) { return get_subjnounp(s, y); }), (Texts{"john", "mary"}));
  EXPECT_EQ(all([&](Parts y) { return get_subjnoun(s, y); }), (Texts{"john", "mary"}));
  // Here the elements themselves are delivered, so the named, the negated and the variable one
  // count as well as the plain one.
  EXPECT_EQ(all([&](Parts y) { return get_predp1(s, y); }).size(), 4u);
  // The named element is looked through for its verb and direct object only.
  EXPECT_EQ(all([&](Parts y) { return get_pred(s, y); }), (Texts{"give", "read"}));
  // "bed" is missing because a negated element is not opened.
  EXPECT_EQ(all([&](Parts y) { return get_dirobjnounp(s, y); }), (Texts{"book", "paper"}));
  EXPECT_EQ(all([&](Parts y) { return get_dirobjnoun(s, y); }), (Texts{"book", "paper"}));
  EXPECT_EQ(all([&](Parts y) { return get_dirobj(s, y); }).size(), 2u);
  // From the plain element alone. The named one has an indirect object too, "at home", but is not
  // opened for it; the two modifier counts below are 1 for the same reason.
  EXPECT_EQ(all([&](Parts y) { return get_indirobj(s, y); }).size(), 1u);
  EXPECT_EQ(all([&](Parts y) { return get_advmm(s, y); }).size(), 1u);
  EXPECT_EQ(all([&](Parts y) { return get_advm(s, y); }).size(), 1u);
  // Only the second modifier phrase of the plain element is searched.
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_advmnp_p(s, y); }), (Texts{"in:park", "in:garden"}));
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_indirobjnp_p(s, y); }), (Texts{"to:tom"}));
  // Subject first, then for each verb element the direct object, the indirect object and the
  // second modifier phrase. "monday" is missing since it stands in the first modifier phrase, and
  // "paper" comes last because the named element follows the plain one.
  EXPECT_EQ(all([&](Parts y) { return get_nounp(s, y); }),
            (Texts{"john", "mary", "book", "tom", "park", "garden", "paper"}));
}

// A stop has to pass up through each level of nested walk. If one level lost it, the levels above
// would go on and deliver more than k parts.
TEST(Accessors, StoppingEndsEveryNestedWalk) {
  Term s = sent(kFull);
  const Texts expected = {"john", "mary", "book", "tom", "park", "garden", "paper"};
  // Stops once at each of the seven nouns, so the stop falls in the subject (k = 1, 2), the direct
  // object (3), the indirect object (4), the modifier (5, 6) and the named element (7).
  for (std::size_t k = 1; k <= expected.size(); ++k) {
    Texts got;
    bool stopped = get_nounp(s, [&](const Term& t) {
      got.push_back(label(t));
      return got.size() == k ? kStop : kNext;
    });
    // Holds for k = 7 too: stopping at the last noun is reported as a stop, although nothing was
    // left to deliver.
    EXPECT_TRUE(stopped);
    EXPECT_EQ(got, Texts(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(k)));
  }
  std::size_t calls = 0;
  EXPECT_TRUE(get_advmnp_p(s, [&](const Term&, const std::string&) { return ++calls, kStop; }));
  // "in:garden" would follow "in:park", so a lost stop would make this 2.
  EXPECT_EQ(calls, 1u);
}

// Shows which kinds of sentence have a type, a subject, a first sentence and a question tag.
TEST(Accessors, SentenceKinds) {
  const std::string first = "s(n,n,q(g))";
  // FAIL in a column stands for an accessor that gives no value.
  struct Row {
    std::string sentence;
    std::string senttype;  // or FAIL
    bool has_subjp;
    std::string first_sent;  // or FAIL
    std::string question_tag;  // or FAIL
  };
  // A b([..]) sentence is judged by its first member: with the question first its type is q("g"),
  // with l(..) first there is none, although a question follows. Its subject and predicate are not
  // reached either way. A c(..) sentence is not opened at all, even with a question inside. An
  // s(..) sentence is its own first sentence.
  const Row rows[] = {
      {first, R"~(q("g"))~", true, first, "g"},
      {"s(n,n,s(n))", R"~(s("n"))~", true, "s(n,n,s(n))", "FAIL"},
      {"b([" + first + ",l(i(1))])", R"~(q("g"))~", false, first, "g"},
      {"b([l(i(1))," + first + "])", "FAIL", false, "l(i(1))", "FAIL"},
      {"b([])", "FAIL", false, "FAIL", "FAIL"},
      {"c(" + first + ",[])", "FAIL", false, "FAIL", "FAIL"},
      {"l(i(1))", "FAIL", false, "FAIL", "FAIL"},
      {"comm1(write,[])", "FAIL", false, "FAIL", "FAIL"},
      {"fun(f,[])", "FAIL", false, "FAIL", "FAIL"},
      {"n", "FAIL", false, "FAIL", "FAIL"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sentence);
    Term s = sent(r.sentence);
    auto st = get_senttype(s);
    EXPECT_EQ(st ? term_text(*st) : "FAIL", r.senttype);
    EXPECT_EQ(get_subjp(s).has_value(), r.has_subjp);
    // The same column serves both: in these rows a sentence has a predicate place exactly when it
    // has a subject place, even if both hold n.
    EXPECT_EQ(get_predp(s).has_value(), r.has_subjp);
    auto fs = first_sent(s);
    // The expected text is parsed and printed again, because the rows leave strings bare and
    // term_text quotes them.
    EXPECT_EQ(fs ? term_text(*fs) : "FAIL", r.first_sent == "FAIL" ? "FAIL" : term_text(sent(r.first_sent)));
    EXPECT_EQ(question_tag(s).value_or("FAIL"), r.question_tag);
  }
  // The testing form looks into b([..]) too and compares the whole type, so q(sp) does not match
  // q(g).
  Term q = sent("b([" + first + "])");
  EXPECT_TRUE(get_senttype(q, typed("q(g)", "senttype")));
  EXPECT_FALSE(get_senttype(q, typed("q(sp)", "senttype")));
}

TEST(Accessors, SubjectForms) {
  struct Row {
    std::string subject;
    Texts elements;
  };
  // A named subject fs(Who,..) is looked through like a plain one, but a named noun phrase
  // fn(N,..) inside it is not. Variables, n and the empty list give no elements. The last row
  // closes its list with n1 and yields the same elements as with n.
  const Row rows[] = {
      {"s(" + np({"a", "b"}) + ")", {"a", "b"}},
      {"fs(Who," + np({"a", "b"}) + ")", {"a", "b"}},
      {"s(fn(N," + nouns({"a", "b"}) + "))", {}},
      {"s(f(N))", {}},
      {"f(Who)", {}},
      {"n", {}},
      {"s(n(ml(0,n)))", {}},
      {"s(n(" + list({noun("a"), noun("b")}, "n1") + "))", {"a", "b"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.subject);
    Term s = sent("s(" + r.subject + ",n,s(n))");
    EXPECT_EQ(all([&](Parts y) { return get_subjnounp(s, y); }), r.elements);
    // Starting from the subject alone must give what starting from the sentence gives.
    EXPECT_EQ(all([&](Parts y) { return get_subjnounp_(typed(r.subject, "subjp"), y); }), r.elements);
  }
  // The testing form succeeds once for each equal element.
  Term twice = sent("s(s(" + np({"a", "b", "a"}) + "),n,s(n))");
  Term a = typed(noun("a"), "nounp1");
  EXPECT_EQ(matches([&](Matches m) { return get_subjnounp(twice, a, m); }), 2);
  EXPECT_EQ(matches([&](Matches m) { return get_subjnounp(twice, typed(noun("c"), "nounp1"), m); }), 0);
  // With kStop the first of the two equal elements ends the walk, and the stop is reported.
  EXPECT_TRUE(get_subjnounp(twice, a, [] { return kStop; }));
  // get_subjnoun compares the word inside the element, so the part to look for is a words1 value
  // here and a nounp1 value above.
  EXPECT_EQ(matches([&](Matches m) { return get_subjnoun(twice, typed(w("b"), "words1"), m); }), 1);
}

// Covers the verb word of single elements first, then of whole predicates.
TEST(Accessors, VerbElements) {
  const std::string vp = "vp(" + verb("go") + ",n,n,n,n)";
  struct Row {
    std::string element;
    std::string verb;  // of get_pred_, or FAIL
  };
  // One name around the element is looked through, a second one is not; a negated element and a
  // variable have no verb to give.
  const Row rows[] = {
      {vp, "go"},
      {"fvp(V," + vp + ")", "go"},
      {"fvp(V,fvp(W," + vp + "))", "FAIL"},
      {"no(not," + vp + ")", "FAIL"},
      {"f(X)", "FAIL"},
  };
  for (const Row& r : rows) {
    auto v = get_pred_(typed(r.element, "verbp1"));
    EXPECT_EQ(v ? label(*v) : "FAIL", r.verb) << r.element;
  }
  EXPECT_TRUE(get_pred_(typed(vp, "verbp1"), typed(verb("go"), "words1")));
  // The whole word term is compared, so a different base is enough to fail.
  EXPECT_FALSE(get_pred_(typed(vp, "verbp1"), typed(verb("went"), "words1")));

  // Predicates with no verb word to give.
  for (const std::string& pred : {"p(vp(" + list({"no(not," + vp + ")", "f(X)"}) + "))", std::string("f(P)"),
                                  std::string("p(f(V))"), "p(fvp(V," + list({vp}) + "))", std::string("n")}) {
    // Beside predicates without a usable verb, the list has p(fvp(V,..)): a named verb phrase is
    // not looked through, unlike the named predicate fp(P,..) further down.
    Term s = sent("s(n," + pred + ",s(n))");
    // The callback stops at once, so a single delivery would turn the result to true.
    EXPECT_FALSE(get_pred(s, [](const Term&) { return kStop; })) << pred;
  }
  // A named predicate is looked through.
  Term named = sent("s(n,fp(P,vp(" + list({vp, vp}) + ")),s(n))");
  // Equal elements are delivered twice; the walk does not drop duplicates.
  EXPECT_EQ(all([&](Parts y) { return get_pred(named, y); }), (Texts{"go", "go"}));
  EXPECT_EQ(matches([&](Matches m) { return get_pred(named, typed(verb("go"), "words1"), m); }), 2);
}

TEST(Accessors, ModifierPhrases) {
  // get_advmm reads the third argument of vp/5, get_advm the fifth, also when it is n.
  Term first_only = sent(statement("n", {"vp(" + verb("go") + ",n,f(M1),n,n)"}));
  // The third argument is f(M1) and the fifth is n, so the two accessors can be told apart by what
  // they deliver.
  EXPECT_EQ(all([&](Parts y) { return get_advmm(first_only, y); }), (Texts{R"~(f("M1"))~"}));
  EXPECT_EQ(all([&](Parts y) { return get_advm(first_only, y); }), (Texts{"n"}));
  // A named element gives neither modifier phrase, not even an n.
  EXPECT_FALSE(get_advm_(typed("fvp(V,vp(" + verb("go") + ",n,n,n,n))", "verbp1")));
  EXPECT_FALSE(get_advmm_(typed("fvp(V,vp(" + verb("go") + ",n,n,n,n))", "verbp1")));

  // A prepositional modifier in the first phrase is not found; in the second it is.
  Term in_first = sent(statement("n", {"vp(" + verb("go") + ",n,a(" + list({prep_mod("in", {"park"})}) + "),n,n)"}));
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_advmnp_p(in_first, y); }), Texts{});

  // Elements that are no prepositional modifier with a plain noun phrase are
  // skipped, an empty noun list gives nothing, and the walk goes on.
  const std::string m2 = "a(" +
                         list({"f(X)", "no(not," + prep_mod("under", {"x"}) + ")", "a(a(" + w("fast") + "),m)",
                               "a(p(in,f(N)),p)", "a(p(in,fn(N," + nouns({"y"}) + ")),p)", "a(p(on,n(ml(0,n))),t)",
                               prep_mod("at", {"home", "work"}), "fa(A,p(by," + np({"z"}) + "),p)",
                               prep_mod("near", {"lake"}, "unknown")}) +
                         ")";
  Term s = sent(statement("n", {"vp(" + verb("go") + ",n,n,n," + m2 + ")", "vp(" + verb("run") + ",n,n,n," +
                                                                             "a(" + list({prep_mod("to", {"shop"})}) +
                                                                             "))"}));
  // Of the nine elements of m2 only "at" and "near" give nouns: the others are a variable, a
  // negation, an adverb, a named modifier, or have a variable, a named or an empty noun phrase.
  // The second verb element then adds "to:shop".
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_advmnp_p(s, y); }),
            (Texts{"at:home", "at:work", "near:lake", "to:shop"}));
  Term am = typed(m2, "adv_m");
  // The empty noun list is delivered; it is its walk that gives nothing.
  Texts lists;
  // This accessor stops one level higher, at the noun list as a whole, and hands it over with its
  // preposition.
  get_advmnpl_p_(am, [&](const Term&, const std::string& p) { return lists.push_back(p), kNext; });
  EXPECT_EQ(lists, (Texts{"on", "at", "near"}));
  // A named modifier phrase is not looked through, even with a proper "at" modifier inside.
  for (const std::string& other : {std::string("n"), std::string("f(M)"), "fa(M," + list({prep_mod("at", {"home"})}) + ")"})
    EXPECT_FALSE(get_advmnpl_p_(typed(other, "adv_m"), [](const Term&, const std::string&) { return kStop; }));

  // Testing and mixed forms.
  Term home = typed(noun("home"), "nounp1");
  EXPECT_EQ(matches([&](Matches m) { return get_advmnp_p(s, home, "at", m); }), 1);
  // Both halves have to match in the same delivery: home and "near" both occur in s, but not
  // together.
  EXPECT_EQ(matches([&](Matches m) { return get_advmnp_p(s, home, "near", m); }), 0);
  EXPECT_EQ(matches([&](Matches m) { return get_advmnp_p(s, home, "At", m); }), 0);  // case counts
  Texts preps;
  // Mixed form: the noun is given and the preposition is delivered.
  get_advmnp_p(s, home, [&](const std::string& p) { return preps.push_back(p), kNext; });
  EXPECT_EQ(preps, Texts{"at"});
  Term at_list = typed(nouns({"home", "work"}), "nounps");
  EXPECT_EQ(matches([&](Matches m) { return get_advmnpl_p_(am, at_list, "at", m); }), 1);
  preps.clear();
  get_advmnpl_p_(am, at_list, [&](const std::string& p) { return preps.push_back(p), kNext; });
  EXPECT_EQ(preps, Texts{"at"});
  // With the preposition given, the list is delivered. label() finds no noun in a list and falls
  // back to its text, so the expected value is printed from a parsed list as well.
  EXPECT_EQ(all([&](Parts y) { return get_advmnpl_p_(am, "near", y); }), (Texts{term_text(typed(nouns({"lake"}), "nounps"))}));
  // Works on a bare list, which carries no preposition; the caller supplies one and it is passed
  // on with each noun. The list was taken from "at", yet "by" comes out.
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_advmnp_p_(at_list, "by", y); }), (Texts{"by:home", "by:work"}));
  EXPECT_EQ(matches([&](Matches m) { return get_advmnp_p_(at_list, "by", home, "by", m); }), 1);
  EXPECT_EQ(matches([&](Matches m) { return get_advmnp_p_(at_list, "by", home, "to", m); }), 0);
  preps.clear();
  get_advmnp_p_(at_list, "by", home, [&](const std::string& p) { return preps.push_back(p), kNext; });
  EXPECT_EQ(preps, Texts{"by"});
}

// Compares the direct object as a whole with the noun elements found in it.
TEST(Accessors, DirectObjects) {
  struct Row {
    std::string dirobj;
    Texts elements;
  };
  // As with subjects, the named form fd(What,..) is looked through, while a variable or named noun
  // phrase inside d(..) gives no elements.
  const Row rows[] = {
      {"d(" + np({"a", "b"}) + ")", {"a", "b"}},
      {"fd(What," + np({"a", "b"}) + ")", {"a", "b"}},
      {"d(f(N))", {}},
      {"d(fn(N," + nouns({"a"}) + "))", {}},
      {"n", {}},
      {"n1", {}},
      {"f(What)", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dirobj);
    // The direct object itself is delivered whatever its form.
    Term s = sent(statement("n", {"vp(" + verb("see") + "," + r.dirobj + ",n,n,n)"}));
    // Even n counts as a delivered direct object. label() is applied to both sides so that they
    // are printed alike.
    EXPECT_EQ(all([&](Parts y) { return get_dirobj(s, y); }), Texts{label(typed(r.dirobj, "dirobj"))});
    EXPECT_EQ(all([&](Parts y) { return get_dirobjnounp(s, y); }), r.elements);
    EXPECT_EQ(all([&](Parts y) { return get_dirobjnoun(s, y); }), r.elements);
  }
  Term two = sent(statement("n", {"vp(" + verb("see") + ",d(" + np({"a"}) + "),n,n,n)",
                                  "vp(" + verb("hear") + ",d(" + np({"b"}) + "),n,n,n)"}));
  EXPECT_EQ(all([&](Parts y) { return get_dirobjnoun(two, y); }), (Texts{"a", "b"}));
  // The three testing forms compare at different depths: the whole direct object, a noun element
  // and a word.
  EXPECT_EQ(matches([&](Matches m) { return get_dirobj(two, typed("d(" + np({"b"}) + ")", "dirobj"), m); }), 1);
  EXPECT_EQ(matches([&](Matches m) { return get_dirobjnounp(two, typed(noun("a"), "nounp1"), m); }), 1);
  EXPECT_EQ(matches([&](Matches m) { return get_dirobjnoun(two, typed(w("b"), "words1"), m); }), 1);

  // A named element: its direct object only.
  Term named = typed("fvp(V,vp(" + verb("see") + ",d(" + np({"a"}) + "),n,i(" + list({"p(to," + np({"b"}) + ")"}) +
                         "),a(" + list({prep_mod("in", {"c"})}) + ")))",
                     "verbp1");
  EXPECT_TRUE(get_dirobj_(named).has_value());
  EXPECT_FALSE(get_indirobj_(named).has_value());
  EXPECT_EQ(all([&](Parts y) { return get_predpnounp_(named, y); }), Texts{"a"});
  // Takes the vp out of its name. The same element then also gives the nouns of its indirect
  // object and its modifier, in that order after the direct object.
  Term plain = named.arg(1);
  EXPECT_EQ(all([&](Parts y) { return get_predpnounp_(plain, y); }), (Texts{"a", "b", "c"}));
  EXPECT_EQ(matches([&](Matches m) { return get_predpnounp_(plain, typed(noun("c"), "nounp1"), m); }), 1);
  for (const char* other : {"f(X)", "no(not,vp(n,n,n,n,n))"})
    EXPECT_FALSE(get_predpnounp_(typed(other, "verbp1"), [](const Term&) { return kStop; })) << other;
}

TEST(Accessors, NounOfAnElement) {
  const std::string vp = "vp(" + verb("run") + ",n,n,n,n)";
  struct Row {
    std::string element;
    std::string noun;  // or FAIL
  };
  // Also here one name is looked through and two are not. A vp in a noun's place gives its verb
  // word, while a clause, a variable and a negation give nothing.
  const Row rows[] = {
      {noun("cat"), "cat"},
      {"fn(N," + noun("cat") + ")", "cat"},
      {"fn(N,fn(M," + noun("cat") + "))", "FAIL"},
      {vp, "run"},
      {"cn(sc(that,n,n))", "FAIL"},
      {"f(X)", "FAIL"},
      {"no(not," + noun("cat") + ")", "FAIL"},
  };
  for (const Row& r : rows) {
    auto n = get_noun_(typed(r.element, "nounp1"));
    EXPECT_EQ(n ? label(*n) : "FAIL", r.noun) << r.element;
  }
  EXPECT_TRUE(get_noun_(typed(noun("cat"), "nounp1"), typed(w("cat"), "words1")));
  // Elements without a noun are skipped by the noun walks.
  Term s = sent("s(s(n(" + list({"f(X)", noun("a"), "cn(sc(that,n,n))", vp}) + ")),n,s(n))");
  // The walk goes on past the variable and the clause and still reaches the verb element at the
  // end.
  EXPECT_EQ(all([&](Parts y) { return get_subjnoun(s, y); }), (Texts{"a", "run"}));
}

TEST(Accessors, IndirectObjects) {
  // Preposition P over A, a phrase variable, then Q over B.
  const std::string io =
      "i(" + list({"p(p," + np({"a1", "a2"}) + ")", "f(Y)", "fp(F,p(r," + np({"x"}) + "))", "p(s,f(N))",
                   "no(not,p(t," + np({"y"}) + "))", "p(q," + np({"b1"}) + ")"}) +
      ")";
  Term s = sent(statement("n", {"vp(" + verb("send") + ",n,n," + io + ",n)"}));
  // The variable, the named phrase, the variable noun phrase and the negation in between are
  // skipped without ending the walk.
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_indirobjnp_p(s, y); }), (Texts{"p:a1", "p:a2", "q:b1"}));
  EXPECT_EQ(matches([&](Matches m) { return get_indirobjnp_p(s, typed(noun("b1"), "nounp1"), "q", m); }), 1);
  // a1 is in the indirect object, but under "p", not under "q".
  EXPECT_EQ(matches([&](Matches m) { return get_indirobjnp_p(s, typed(noun("a1"), "nounp1"), "q", m); }), 0);
  EXPECT_EQ(matches([&](Matches m) { return get_indirobj(s, typed(io, "indirobj"), m); }), 1);

  Term ind = typed(io, "indirobj");
  Term a_list = typed(nouns({"a1", "a2"}), "nounps");
  // Compares a whole noun list with its preposition; a single noun of the list would not do.
  EXPECT_EQ(matches([&](Matches m) { return get_indirobjnpl_p_(ind, a_list, "p", m); }), 1);
  EXPECT_EQ(matches([&](Matches m) { return get_indirobjnpl_p_(ind, a_list, "q", m); }), 0);
  Texts preps;
  get_indirobjnpl_p_(ind, a_list, [&](const std::string& p) { return preps.push_back(p), kNext; });
  EXPECT_EQ(preps, Texts{"p"});
  EXPECT_EQ(all([&](Parts y) { return get_indirobjnpl_p_(ind, "q", y); }), (Texts{term_text(typed(nouns({"b1"}), "nounps"))}));
  // The list form again takes its preposition from the caller and repeats it for each noun.
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_indirobjnp_p_(a_list, "p", y); }), (Texts{"p:a1", "p:a2"}));
  EXPECT_EQ(matches([&](Matches m) { return get_indirobjnp_p_(a_list, "p", typed(noun("a2"), "nounp1"), "p", m); }), 1);
  preps.clear();
  get_indirobjnp_p_(a_list, "p", typed(noun("a2"), "nounp1"), [&](const std::string& p) { return preps.push_back(p), kNext; });
  EXPECT_EQ(preps, Texts{"p"});

  // The named indirect object is not looked through.
  Term named = sent(statement("n", {"vp(" + verb("send") + ",n,n,fi(I," + io.substr(2, io.size() - 3) + "),n)"}));
  // The name was put on by cutting "i(" and the last ")" off io and wrapping the remaining list in
  // fi(I,..). It hides the nouns, but the indirect object itself is still delivered, as the next
  // check shows.
  EXPECT_EQ(all_with_prep([&](PrepParts y) { return get_indirobjnp_p(named, y); }), Texts{});
  EXPECT_EQ(all([&](Parts y) { return get_indirobj(named, y); }).size(), 1u);
}

// A call fits when it has exactly one argument and that is a variable.
TEST(Accessors, CalcFunTakesTheFirstFittingCall) {
  // Builds a statement whose direct object lists the given calls, each as the word of a noun
  // element.
  auto obj = [](const std::vector<std::string>& calls) {
    std::vector<std::string> els;
    for (const auto& c : calls) els.push_back("n(n," + c + ",n)");
    return sent(statement("n", {"vp(" + verb("calculate") + ",d(n(" + list(els) + ")),n,n,n)"}));
  };
  // Skipped in turn are a call with two variables, one without arguments, one with a number, and
  // the plain word "total". fun(total,[v(T)]) is the first that fits, and count after it is not
  // taken.
  auto found = get_calc_fun(obj({"fun(sum,[v(X),v(Y)])", "fun(avg,[])", "fun(max,[i(1)])", w("total"),
                                 "fun(total,[v(T)])", "fun(count,[v(C)])"}));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->fun, "total");
  EXPECT_EQ(found->var, "T");
  EXPECT_FALSE(get_calc_fun(obj({"fun(sum,[v(X),v(Y)])", "fun(max,[s(x)])"})));
  // The call is looked for in the direct object of a statement; a sentence that is itself a call
  // gives nothing.
  EXPECT_FALSE(get_calc_fun(sent("fun(total,[v(T)])")));
}
