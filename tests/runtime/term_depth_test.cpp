// Deep terms: every walk stops at the depth limit with a run error, the
// reader refuses deeper text as bad text, and freeing any depth is safe.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/errors.h"
#include "runtime/factdb.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
#include "runtime/types.h"

using namespace lumden;

namespace {

// The static initialiser runs declare_types on the first call only, however many tests ask for the
// type, because declaring a type name twice throws.
TypeRef node_type() {
  static const bool done = [] {
    declare_types("td_node = td_leaf ; td_wrap(td_node) ; td_many(td_node*)");
    return true;
  }();
  (void)done;
  return TypeRef::parse("td_node");
}

// `levels` compounds one inside the other: td_wrap(td_wrap(...(td_leaf)...)).
Term wraps(int levels) {
  // The leaf counts as the first level: wraps(1) is td_leaf and wraps(3) is
  // td_wrap(td_wrap(td_leaf)). Building in a loop keeps the call stack flat even for a million
  // levels.
  Term t = t::f("td_leaf");
  for (int k = 1; k < levels; ++k) t = t::f("td_wrap", {t});
  return t;
}

std::string wraps_text(int levels) {
  std::string s;
  for (int k = 1; k < levels; ++k) s += "td_wrap(";
  s += "td_leaf";
  // One bracket for each td_wrap, so 3 levels end in two. levels must be at least 1, as -1 would
  // turn into a huge count.
  s.append(static_cast<std::size_t>(levels - 1), ')');
  return s;
}

// Compounds and lists alternating, `levels` in all: td_many([td_many([...])]).
Term manys(int levels) {
  // An odd count starts from the leaf, one level, and an even one from td_many([]), where the
  // empty list is the second level. Each step adds a compound and a list: 5 goes 1, 3, 5 and 4
  // goes 2, 4.
  Term t = levels % 2 ? t::f("td_leaf") : t::f("td_many", {t::l({})});
  for (int k = levels % 2 ? 1 : 2; k < levels; k += 2) t = t::f("td_many", {t::l({t})});
  return t;
}

// ADD_FAILURE does not throw, so a walk that returns normally is recorded and the caller goes on
// with the next one.
void expect_too_deep(const std::function<void()>& walk) {
  try {
    walk();
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kTermDepth);
  }
}

// Separate builds share no nodes, so a comparison cannot finish early on finding the same node on
// both sides.
struct Walk {
  const char* what;
  std::function<void(const Term&, const Term&)> run;  // on two equal, separately built terms
};

std::vector<Walk> walks() {
  TypeRef type = node_type();
  return {
      {"equality", [](const Term& a, const Term& b) { EXPECT_TRUE(a == b); }},
      {"order", [](const Term& a, const Term& b) { EXPECT_EQ(compare(a, b), 0); }},
      {"matching", [](const Term& a, const Term& b) { EXPECT_TRUE(matches(a, b)); }},
      {"type check", [type](const Term& a, const Term&) { EXPECT_TRUE(has_type(a, type)); }},
      {"typed order", [type](const Term& a, const Term& b) { EXPECT_EQ(compare(a, b, type), 0); }},
      {"term text",
       [](const Term& a, const Term&) {
         // Text already in the buffer shows whether a failed append leaves it as it was. The error
         // is thrown on after the check so that expect_too_deep can see its code.
         std::string out = "kept";
         try {
           append_term_text(out, a);
         } catch (const RunError&) {
           EXPECT_EQ(out, "kept");  // nothing half-written
           throw;
         }
       }},
      {"encoding", [type](const Term& a, const Term&) { (void)encode_term(a, type); }},
  };
}

}  // namespace

TEST(TermDepth, EveryWalkTakesTheLimitAndRefusesOneLevelMore) {
  struct Pair {
    Term a, b;
  };
  const Pair at_limit[] = {{wraps(kMaxTermDepth), wraps(kMaxTermDepth)}, {manys(kMaxTermDepth), manys(kMaxTermDepth)}};
  const Pair past[] = {{wraps(kMaxTermDepth + 1), wraps(kMaxTermDepth + 1)},
                       {manys(kMaxTermDepth + 1), manys(kMaxTermDepth + 1)},
                       {wraps(1000000), wraps(1000000)}};
  for (const Walk& w : walks()) {
    SCOPED_TRACE(w.what);
    for (const Pair& p : at_limit) w.run(p.a, p.b);
    for (const Pair& p : past) expect_too_deep([&] { w.run(p.a, p.b); });
  }
}

TEST(TermDepth, TheLimitRoundTripsThroughTextAndCodec) {
  TypeRef type = node_type();
  for (const Term& x : {wraps(kMaxTermDepth), manys(kMaxTermDepth)}) {
    EXPECT_EQ(term_from_text(term_text(x), type), x);
    EXPECT_EQ(read_term_untyped(term_text(x)), x);
    EXPECT_EQ(decode_term(encode_term(x, type), type), x);
  }
}

TEST(TermDepth, DeeperTextIsASyntaxErrorNotACrash) {
  TypeRef type = node_type();
  struct Case {
    const char* what;
    std::function<Term()> read;
  } cases[] = {
      {"one level past the limit, typed", [&] { return term_from_text(wraps_text(kMaxTermDepth + 1), type); }},
      {"one level past the limit, untyped", [&] { return read_term_untyped(wraps_text(kMaxTermDepth + 1)); }},
      {"30,000 compounds", [&] { return term_from_text(wraps_text(30000), type); }},
      {"50,000 brackets", [] { return read_term_untyped(std::string(50000, '[')); }},
      {"50,000 closed brackets", [] { return read_term_untyped(std::string(50000, '[') + std::string(50000, ']')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.read();
      ADD_FAILURE() << "read";
    } catch (const TermSyntaxError& e) {
      // The message matters because unclosed brackets are bad text in any case: only this wording
      // shows that the depth limit stopped the reader before the end of the text.
      EXPECT_NE(std::string(e.what()).find("term nested too deeply"), std::string::npos) << e.what();
    }
  }
}

TEST(TermDepth, AFactFileWithADeepLineReportsItAndLoadsTheRest) {
  node_type();
  FactDb db("td_semantics", "is(td_node, td_node); means(string, string)");
  // The fact is one level, so its arguments may nest one less than the limit.
  std::string at_limit = "is(" + wraps_text(kMaxTermDepth - 1) + ",td_leaf)";
  std::string brackets = "is(";
  // Each round opens a compound and a list, so the line reaches 50,000 levels without closing one.
  for (int k = 0; k < 25000; ++k) brackets += "td_many([";
  ConsultResult r = db.consult_text("is(" + wraps_text(30000) + ",td_leaf)\n" +   //
                                        brackets + "\n" +                             //
                                        "is(" + wraps_text(kMaxTermDepth) + ",td_leaf)\n" +  //
                                        "means(\"big\",\"large\")\n" +                //
                                        at_limit + "\n",
                                    "sem.kbo");
  EXPECT_EQ(r.loaded, 2);
  ASSERT_EQ(r.problems.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r.problems[static_cast<std::size_t>(k)].line, k + 1);
    EXPECT_NE(r.problems[static_cast<std::size_t>(k)].what.find("term nested too deeply"), std::string::npos);
  }
  EXPECT_EQ(db.save_text({"is"}), at_limit + "\n");
}

TEST(TermDepth, DeepAndLongTermsAreFreedWithoutRecursion) {
  constexpr int kMillion = 1000000;
  {
    Term chain = t::l({});  // a list a million long, built link by link
    for (int k = 0; k < kMillion; ++k) chain = t::l({t::i(k), chain});
  }
  {
    Term nested = wraps(kMillion);
    Terms many(3, nested);  // shared, freed by the last owner
  }
  // A deep term that shares its inner part with a live one: freeing the
  // outer part must leave the inner part whole.
  constexpr int kDeep = 100000;
  Term inner = wraps(kDeep);
  {
    Term outer = inner;
    // The new levels sit on top of inner's nodes, so freeing outer has to stop where inner still
    // owns them.
    for (int k = 0; k < kDeep; ++k) outer = t::f("td_wrap", {outer});
  }
  int levels = 1;
  // Levels are counted by hand, since equality refuses a term this deep. The pointer steps down
  // without copying terms, and the leaf, with arity 0, ends the loop.
  for (const Term* p = &inner; p->arity(); p = &p->arg(0)) ++levels;
  EXPECT_EQ(levels, kDeep);
}
