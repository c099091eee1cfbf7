#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "runtime/term_text.h"
#include "runtime/types.h"

using namespace lumden;

namespace {

// Small types of the test's own, declared once for the whole program.
void declare_test_types() {
  static const bool done = [] {
    declare_types(R"(
      tt_shape = tt_none ; tt_circle(real) ; tt_box(integer, integer) ; tt_named(string, tt_shape*) ;
                 tt_box(integer, integer, integer) ; tt_sym(symbol) ; tt_ch(char) ; tt_at(ref)
      tt_shapes = tt_shape*
    )");
    return true;
  }();
  (void)done;
}

TypeRef shape() {
  declare_test_types();
  return TypeRef::parse("tt_shape");
}

}  // namespace

TEST(Types, AlternativesAreNumberedInDeclarationOrder) {
  declare_test_types();
  const TypeDecl& d = type_decl("tt_shape");
  EXPECT_EQ(d.alt_number("tt_none", 0), 1);
  EXPECT_EQ(d.alt_number("tt_circle", 1), 2);
  EXPECT_EQ(d.alt_number("tt_box", 2), 3);
  EXPECT_EQ(d.alt_number("tt_box", 3), 5);  // same name, other arity
  EXPECT_EQ(d.alt_number("tt_box", 1), 0);
  EXPECT_EQ(d.alt(4).functor, "tt_named");
  EXPECT_THROW(declare_types("tt_shape = x"), std::invalid_argument);
  EXPECT_THROW(type_decl("tt_nothing"), std::out_of_range);
}

// The lookup by interned name must give what a walk over the declaration
// gives: the first alternative with the functor and the arity, for every
// alternative of every declared type (repeated functors, many alternatives).
TEST(Types, AlternativesFoundByNameAreTheFirstOfTheirFunctorAndArity) {
  declare_test_types();
  std::size_t checked = 0;
  for (const std::string& name : declared_type_names()) {
    const TypeDecl& d = type_decl(name);
    for (const AltDecl& a : d.alts)
      for (std::size_t arity = 0; arity <= a.args.size() + 1; ++arity) {
        int first = 0;
        for (std::size_t k = 0; k < d.alts.size() && !first; ++k)
          if (d.alts[k].functor == a.functor && d.alts[k].args.size() == arity) first = static_cast<int>(k + 1);
        ASSERT_EQ(d.alt_number(a.name, arity), first) << name << " " << a.functor << "/" << arity;
        ++checked;
      }
    EXPECT_EQ(d.alt_number(Name("tt_no_such_functor"), 0), 0) << name;
  }
  EXPECT_GT(checked, 0u);
  const TypeDecl& shape = type_decl("tt_shape");
  EXPECT_EQ(shape.alt_number(Name("tt_box"), 3), 5);
  EXPECT_EQ(shape.alt_number(Name("tt_box"), 2), 3);
  EXPECT_EQ(type_decl("tt_shapes").alt_number(Name("tt_none"), 0), 0);  // a list alias has no alternatives
}

TEST(Types, HasTypeChecksArgumentsAndLists) {
  TypeRef s = shape();
  EXPECT_TRUE(has_type(t::f("tt_circle", {t::r(1)}), s));
  EXPECT_FALSE(has_type(t::f("tt_circle", {t::i(1)}), s));  // an integer is no real
  EXPECT_TRUE(has_type(t::f("tt_named", {t::s("a"), t::l({t::f("tt_none")})}), s));
  EXPECT_FALSE(has_type(t::f("tt_named", {t::s("a"), t::l({t::i(3)})}), s));
  EXPECT_TRUE(has_type(t::l({t::f("tt_none")}), TypeRef::parse("tt_shapes")));
}

TEST(Types, TypedOrderFollowsAlternativeNumbers) {
  TypeRef s = shape();
  Term none = t::f("tt_none"), circle = t::f("tt_circle", {t::r(9)}), box = t::f("tt_box", {t::i(0), t::i(0)});
  EXPECT_LT(compare(none, circle, s), 0);
  EXPECT_LT(compare(circle, box, s), 0);
  EXPECT_GT(compare(none, circle), 0);  // untyped order goes by functor name
  EXPECT_LT(compare(t::f("tt_box", {t::i(1), t::i(2)}), t::f("tt_box", {t::i(1), t::i(3)}), s), 0);
}

TEST(TermText, WritesTheRunTimeSyntax) {
  struct Case {
    Term term;
    const char* text;
  } cases[] = {
      {t::i(-12), "-12"},
      {t::r(2.5), "2.5"},
      {t::r(1), "1.0"},
      {t::r(1e20), "1e+20"},
      {t::s("a\"b\\c\nd\re"), R"("a\"b\\c\nd\re")"},
      {t::s("\xC0\xE1"), "\"\xC0\xE1\""},  // cp1251 bytes as they are
      {Term::chr('\''), R"('\'')"},
      {Term::chr('x'), "'x'"},
      {Term::ref(0x1A), "~1A"},
      {t::l({}), "[]"},
      {t::l({t::i(1), t::s("x")}), "[1,\"x\"]"},
      {t::f("n"), "n"},
      {t::f("rct", {t::i(1), t::i(2), t::i(3), t::i(4)}), "rct(1,2,3,4)"},
  };
  for (const Case& c : cases) EXPECT_EQ(term_text(c.term), c.text);
}

TEST(TermText, TypedReadRoundTripsEveryAlternative) {
  TypeRef s = shape();
  Term samples[] = {
      t::f("tt_none"),
      t::f("tt_circle", {t::r(0.1)}),
      t::f("tt_box", {t::i(-2147483647 - 1), t::i(2147483647)}),
      t::f("tt_named", {t::s("\"quoted\" \\ \xFF"), t::l({t::f("tt_none"), t::f("tt_circle", {t::r(-3e-300)})})}),
      t::f("tt_box", {t::i(1), t::i(2), t::i(3)}),
      t::f("tt_sym", {t::s("sym")}),
      t::f("tt_ch", {Term::chr('\\')}),
      t::f("tt_at", {Term::ref(0xFFFFFFFFu)}),
  };
  for (const Term& x : samples) {
    std::string text = term_text(x);
    EXPECT_EQ(term_from_text(text, s), x) << text;
  }
}

TEST(TermText, TypedReadIsLenientWhereTheTypeDecides) {
  TypeRef s = shape();
  EXPECT_EQ(term_from_text(" tt_circle( 3 ) ", s), t::f("tt_circle", {t::r(3)}));      // integer text for a real
  EXPECT_EQ(term_from_text("tt_sym(plain)", s), t::f("tt_sym", {t::s("plain")}));        // a bare symbol
  EXPECT_EQ(term_from_text(R"(tt_sym("a\qb"))", s), t::f("tt_sym", {t::s("aqb")}));     // unknown escape
  EXPECT_EQ(term_from_text("tt_box(1, 2,3)", s), t::f("tt_box", {t::i(1), t::i(2), t::i(3)}));
}

TEST(TermText, ReportsWhatIsWrongAndWhere) {
  TypeRef s = shape();
  const char* bad[] = {"tt_circle(\"x\")", "tt_box(1)", "tt_unknown", "tt_named(\"a\",[tt_none", "tt_box(99999999999,1)",
                       "tt_none extra", "tt_ch('ab')"};
  for (const char* text : bad) EXPECT_THROW(term_from_text(text, s), TermSyntaxError) << text;
  try {
    term_from_text("tt_box(1,x)", s);
  } catch (const TermSyntaxError& e) {
    EXPECT_EQ(e.offset, 9u);
  }
}

TEST(TermText, ARealOutOfRangeIsAnErrorNotZero) {
  EXPECT_EQ(term_from_text("-2.5e3", "real"), t::r(-2500.0));
  EXPECT_EQ(term_from_text("+7", "real"), t::r(7.0));
  EXPECT_THROW(term_from_text("1e400", "real"), TermSyntaxError);
  EXPECT_THROW(read_term_untyped("-1e400"), TermSyntaxError);
}

TEST(TermText, UntypedRead) {
  EXPECT_EQ(read_term_untyped("f(1, 2.5, \"s\", [a, 'c'], ~2, _)"),
            t::f("f", {t::i(1), t::r(2.5), t::s("s"), t::l({t::f("a"), Term::chr('c')}), Term::ref(2), Term::any()}));
  EXPECT_EQ(read_term_untyped("3000000000"), t::r(3e9));  // too big for an integer
}

TEST(TermText, ReferenceText) {
  Ref r = 0;
  EXPECT_TRUE(parse_ref_text("~ABCDEF12", r));
  EXPECT_EQ(r, 0xABCDEF12u);
  EXPECT_EQ(ref_text(0), "~0");
  EXPECT_FALSE(parse_ref_text("~", r));
  EXPECT_FALSE(parse_ref_text("~12G", r));
  EXPECT_FALSE(parse_ref_text("~123456789", r));  // more than 32 bits
}

TEST(Term, EqualityOrderAndPatterns) {
  Term a = t::f("w", {t::s("dog"), t::l({t::i(1)})});
  EXPECT_EQ(a, t::f("w", {t::s("dog"), t::l({t::i(1)})}));
  EXPECT_NE(a, t::f("w", {t::s("dog"), t::l({t::i(2)})}));
  EXPECT_NE(t::i(1), t::r(1));
  EXPECT_LT(t::s("a"), t::s("\xC0"));  // unsigned byte order
  EXPECT_TRUE(matches(t::f("w", {t::any(), t::l({t::any()})}), a));
  EXPECT_FALSE(matches(t::f("w", {t::any()}), a));
  EXPECT_THROW((void)t::i(1).as_str(), std::logic_error);
}

// The nodes of freed terms are made again into new ones: the terms still
// held keep their values, and every new term is its own, through more
// rounds than the nodes kept aside.
TEST(Term, NodesOfFreedTermsServeNewTermsAndLeaveTheHeldOnesAlone) {
  auto make = [](int i) { return t::f("w", {t::s("word" + std::to_string(i)), t::l({t::i(i), t::s("x")})}); };
  std::vector<Term> held;
  for (int round = 0; round < 3; ++round) {
    std::vector<Term> passing;
    for (int i = 0; i < 10000; ++i) (i % 2 ? passing : held).push_back(make(round * 10000 + i));
    passing.clear();
    for (int i = 0; i < 10000; ++i) passing.push_back(make(-i));
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(passing[static_cast<std::size_t>(i)], make(-i));
  }
  for (std::size_t k = 0; k < held.size(); ++k) {
    const int i = static_cast<int>(k / 5000 * 10000 + k % 5000 * 2);
    ASSERT_EQ(held[k], make(i)) << k;
  }
}

// A term given a part of itself, or a term that only its old value held:
// the new value is taken before the old one is let go, which would free it.
TEST(Term, ATermAssignedAPartOfItselfKeepsThePart) {
  Term x = t::f("a", {t::f("b", {t::s("inner"), t::l({t::i(1)})}), t::s("other")});
  x = x.arg(0);
  EXPECT_EQ(x, t::f("b", {t::s("inner"), t::l({t::i(1)})}));
  x = x.arg(1);
  EXPECT_EQ(x, t::l({t::i(1)}));
  x = x.elements()[0];
  EXPECT_EQ(x, t::i(1));

  Term y = t::l({t::s("kept")});
  Term z = y;
  y = std::move(z);
  Term& same = y;
  y = same;  // assignment to itself, through a reference the compilers do not warn of
  EXPECT_EQ(y, t::l({t::s("kept")}));
}

// The element buffers of every length, made by a list of that many terms and
// by a vector grown one term at a time, while every other one is held: a
// buffer given out twice, or one too short for its length, shows as a held
// term that changed.
TEST(Term, ElementBuffersOfFreedTermsServeNewOnesOfEveryLength) {
  auto make = [](int n, int seed) {
    Terms grown;
    for (int k = 0; k < n; ++k) grown.push_back(t::s("e" + std::to_string(seed + k)));
    Terms sized(grown.begin(), grown.end());
    return t::f("w", {t::l(std::move(sized)), t::l(std::move(grown))});
  };
  std::vector<Term> held;
  for (int round = 0; round < 3; ++round) {
    std::vector<Term> passing;
    for (int i = 0; i < 2000; ++i) (i % 2 ? passing : held).push_back(make(1 + i % 12, round * 2000 + i));
    passing.clear();
    for (int i = 0; i < 2000; ++i) passing.push_back(make(1 + i % 12, -i));
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(passing[static_cast<std::size_t>(i)], make(1 + i % 12, -i));
  }
  for (std::size_t k = 0; k < held.size(); ++k) {
    const int i = static_cast<int>(k % 1000 * 2);
    ASSERT_EQ(held[k], make(1 + i % 12, static_cast<int>(k / 1000 * 2000) + i)) << k;
  }
}

TEST(Term, CompoundsOrderByFunctorThenArityThenArguments) {
  EXPECT_LT(t::f("a", {t::i(9), t::i(9)}), t::f("b", {t::i(1)}));
  EXPECT_LT(t::f("w", {t::i(2)}), t::f("w", {t::i(1), t::i(2)}));  // fewer arguments first
  EXPECT_LT(t::f("w", {t::i(1), t::i(2)}), t::f("w", {t::i(1), t::i(3)}));
  EXPECT_LT(t::l({t::i(1), t::i(2)}), t::l({t::i(2)}));  // lists element by element
}

TEST(TermText, InfinitiesAndNaNReadBack) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    const char* text;
  } cases[] = {{inf, "1.0Inf"}, {-inf, "-1.0Inf"}, {nan, "1.5NaN"}, {-nan, "1.5NaN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(term_text(t::r(c.value)), c.text);
    EXPECT_EQ(term_from_text(c.text, "real"), t::r(c.value));
    EXPECT_EQ(read_term_untyped(c.text), t::r(c.value));  // a number, not the name of a compound
  }
  Term mixed = t::f("tt_circle", {t::r(-inf)});
  EXPECT_EQ(term_from_text(term_text(mixed), shape()), mixed);
  EXPECT_EQ(read_term_untyped("[1.0Inf, +1.0Inf]"), t::l({t::r(inf), t::r(inf)}));
  EXPECT_EQ(read_term_untyped("inf"), t::f("inf"));  // names stay names
  EXPECT_THROW(term_from_text("1.0Infinity", "real"), TermSyntaxError);
  EXPECT_THROW(term_from_text("1.0Inf", "integer"), TermSyntaxError);
}

TEST(Term, NaNIsOneValueAndOrdersAfterEveryReal) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(t::r(nan), t::r(nan));
  EXPECT_EQ(t::r(nan), t::r(-nan));
  EXPECT_NE(t::r(nan), t::r(inf));
  EXPECT_EQ(compare(t::r(nan), t::r(-nan)), 0);
  EXPECT_GT(compare(t::r(nan), t::r(inf)), 0);
  EXPECT_LT(compare(t::r(-inf), t::r(nan)), 0);
  Terms reals = {t::r(nan), t::r(1), t::r(inf), t::r(-nan), t::r(-inf), t::r(0)};
  std::sort(reals.begin(), reals.end());
  EXPECT_EQ(t::l(reals), t::l({t::r(-inf), t::r(0), t::r(1), t::r(inf), t::r(nan), t::r(nan)}));
}

TEST(Term, NamesAreInternedAndOrderedByTheirText) {
  Name late("tn_zeta");  // interned before the name it orders after
  Name early("tn_alpha");
  EXPECT_EQ(Name(std::string("tn_") + "zeta"), late);
  EXPECT_NE(late, early);
  EXPECT_EQ(late.text(), "tn_zeta");
  EXPECT_GT(compare_names(late, early), 0);
  EXPECT_GT(compare_names(Name("\xC0"), Name("z")), 0);  // unsigned bytes
  EXPECT_GT(compare(t::f(late), t::f(early)), 0);
  EXPECT_GT(compare(t::f("tn_zeta", {t::i(1)}), t::f("tn_alpha", {t::i(1), t::i(2)})), 0);

  Term x = t::f("tn_zeta", {t::i(1)});
  EXPECT_EQ(x.name(), late);
  EXPECT_EQ(x.functor(), "tn_zeta");
  EXPECT_TRUE(x.is(late, 1));
  EXPECT_TRUE(x.is("tn_zeta"));
  EXPECT_FALSE(x.is(early));
  EXPECT_EQ(x, t::f(late, {t::i(1)}));
  EXPECT_TRUE(t::f("tn_alpha").args().empty());
  EXPECT_TRUE(t::l({}).elements().empty());
  EXPECT_THROW((void)t::i(1).name(), std::logic_error);
}

namespace {
// Declared as the program declares its alternatives; "tn_late" is first met
// as a constant, "tn_first" as a text.
LUMDEN_FIXED_NAME(tn_late)
LUMDEN_FIXED_NAME(tn_first)
LUMDEN_FIXED_NAME(template_)
}  // namespace

TEST(Term, AFixedNameIsTheNameOfItsText) {
  const Term by_text = t::f("tn_first", {t::i(1)});
  EXPECT_EQ(t::f(tn_first, {t::i(1)}), by_text);  // the text was interned first
  EXPECT_TRUE(by_text.is(tn_first, 1));
  EXPECT_EQ(by_text.name(), tn_first);
  const Term by_constant = t::f(tn_late);
  EXPECT_EQ(by_constant, t::f("tn_late"));  // the constant was interned first
  EXPECT_EQ(by_constant.functor(), "tn_late");
  EXPECT_FALSE(by_constant.is(tn_first));
  EXPECT_EQ(Name(tn_late).text(), "tn_late");
  // A trailing underscore lets a keyword be a name; it is not part of it.
  static_assert(template_.text() == "template");
  EXPECT_TRUE(t::f("template").is(template_, 0));
}
