// Search by example: one table of (settings, template, record) with the
// match each rule gives, in the storage formats 1 and 2, and the record
// terms that never match.
#include <string>
#include <vector>

#include "record_fixture.h"
#include "records/convert.h"
#include "records/search.h"
#include "records/walk.h"
#include "runtime/term_codec.h"

namespace lumden::testing {
namespace {

// Checks template matching by two routes that have to agree: records::templ_m on a pair of terms,
// and records::RecordMatcher on the encoded bytes of the same record. A table row passes through
// the one dialog form twice, first for the template term and then for the record term, with the
// row's settings in force for both. Other tests build terms by hand, cut the encoded bytes short,
// and follow a match into the deleted state and a deleted record. The record file and the settings
// are shared state, so the order is settings, form, terms, match.
struct MatchCase {
  const char* what;
  // A value that is not empty ends in a newline, because matches() appends the format line
  // directly behind it.
  const char* settings;  // lines of the settings file
  std::string tmpl_type;
  Fields tmpl;  // as typed on the Template dialog
  std::string rec_type;
  // Order and repeats count: one row stores "title" twice and expects the second value to be
  // found.
  Fields rec;  // as stored from the Add dialog
  bool match;
};

constexpr const char* kNone = "";
constexpr const char* kYearRe = "comparison(\"year\",\"re\",\"interval\")\n";
// Compares the bounds as case-folded text, byte by byte: "b<d" takes "Cat", but not "da", which
// sorts after "d". The first "<" is the separator, so "a<c<" has the bounds "a" and "c<".
constexpr const char* kTitleText = "comparison(\"title\",\"txt\",\"interval\")\n";
// Splits both sides at ";". Each template item needs a partner among the record's items, wherever
// it stands, so "asimov; LEM" matches "Lem; Clarke; ASIMOV", and a template without items asks for
// nothing.
constexpr const char* kAuthorsList = "prop_type(\"authors\",\"list\")\n";

// Formats 1 and 3 store the same record terms.
const std::vector<MatchCase> kFormat1 = {
    // The record type.
    {"an empty type pattern matches any type", kNone, "", {}, "Book", {{"title", "Dune"}}, true},
    {"an empty record type only matches an empty pattern", kNone, "book", {}, "", {{"title", "Dune"}}, false},
    {"the type's case is folded", kNone, "BOOK", {}, "bOOk", {}, true},
    {"the type is a pattern too", kNone, "*ticle", {}, "Article", {}, true},
    // Empty patterns and "*".
    {"an empty pattern matches a record without the property", kNone, "", {{"year", ""}}, "Book",
     {{"title", "Dune"}}, true},
    {"\"*\" matches a value", kNone, "", {{"title", "*"}}, "Book", {{"title", "Dune"}}, true},
    {"\"*\" matches no empty value", kNone, "", {{"title", "*"}}, "Book", {{"title", ""}}, false},
    {"\"*\" matches no missing property", kNone, "", {{"title", "*"}}, "Book", {{"year", "1965"}}, false},
    {"\"**\" matches a value", kNone, "", {{"title", "**"}}, "Book", {{"title", "x"}}, true},
    // Wildcards at either end.
    {"no wildcard: equal apart from case", kNone, "", {{"title", "DUNE"}}, "Book", {{"title", "dUnE"}}, true},
    {"no wildcard: a longer value fails", kNone, "", {{"title", "dune"}}, "Book", {{"title", "Dunes"}}, false},
    {"trailing \"*\": the value begins with the rest", kNone, "", {{"title", "war*"}}, "Book",
     {{"title", "War and Peace"}}, true},
    {"trailing \"*\": elsewhere is not enough", kNone, "", {{"title", "war*"}}, "Book", {{"title", "Star War"}},
     false},
    {"leading \"*\": the value ends with the rest", kNone, "", {{"title", "*war"}}, "Book",
     {{"title", "Star War"}}, true},
    {"leading \"*\": the core twice still ends with it", kNone, "", {{"title", "*ab"}}, "Book", {{"title", "abab"}},
     true},
    {"leading \"*\": a value that does not end with it fails", kNone, "", {{"title", "*war"}}, "Book",
     {{"title", "War and Peace"}}, false},
    {"both ends: the value contains the rest", kNone, "", {{"title", "*and*"}}, "Book",
     {{"title", "War and Peace"}}, true},
    {"both ends: a value without it fails", kNone, "", {{"title", "*and*"}}, "Book", {{"title", "Dune"}}, false},
    {"both ends: the core found past a near miss", kNone, "", {{"title", "*vol. 2*"}}, "Book",
     {{"title", "Vol. 1, VOL. 2"}}, true},
    {"both ends: a core of letters and figures nowhere in the record", kNone, "", {{"title", "*vol. 3*"}}, "Book",
     {{"title", "Vol. 1, VOL. 2"}}, false},
    {"a value shorter than the core fails", kNone, "", {{"title", "*dunes"}}, "Book", {{"title", "dune"}}, false},
    {"an inner \"*\" is itself: no match", kNone, "", {{"title", "d*e"}}, "Book", {{"title", "dune"}}, false},
    {"an inner \"*\" is itself: match", kNone, "", {{"title", "d*e"}}, "Book", {{"title", "D*E"}}, true},
    {"\"***\": a further \"*\" is the core", kNone, "", {{"title", "***"}}, "Book", {{"title", "a*b"}}, true},
    {"\"***\": a value without \"*\" fails", kNone, "", {{"title", "***"}}, "Book", {{"title", "ab"}}, false},
    // Case folding of the cp1251 capitals only.
    {"Cyrillic capitals match small letters", kNone, "", {{"title", "\xC2\xCE\xC9\xCD\xC0"}}, "Book",
     {{"title", "\xE2\xEE\xE9\xED\xE0"}}, true},
    {"Cyrillic small letters match capitals", kNone, "", {{"title", "\xEC\xE8\xF0*"}}, "Book",
     {{"title", "\xCC\xC8\xD0 \xC8 \xC2\xCE\xC9\xCD\xC0"}}, true},
    {"0xA8 does not match 0xB8", kNone, "", {{"title", "\xA8"}}, "Book", {{"title", "\xB8"}}, false},
    {"0xB8 does not match 0xA8", kNone, "", {{"title", "\xB8"}}, "Book", {{"title", "\xA8"}}, false},
    {"a record's field name is compared in small letters", kNone, "", {{"title", "dune"}}, "Book",
     {{"TITLE", "Dune"}}, true},
    // Several properties, and a name twice.
    {"every property must hold", kNone, "", {{"title", "dune"}, {"year", "1965"}}, "Book",
     {{"title", "Dune"}, {"year", "1966"}}, false},
    {"all properties hold", kNone, "", {{"title", "dune"}, {"year", "1965"}}, "Book",
     {{"year", "1965"}, {"title", "Dune"}}, true},
    {"the second of two fields of one name", kNone, "", {{"title", "foundation"}}, "Book",
     {{"title", "Dune"}, {"title", "Foundation"}}, true},
    // Intervals of numbers.
    {"re 10<20: the low bound", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "10"}}, true},
    {"re 10<20: between", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "15.5"}}, true},
    {"re 10<20: the high bound", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "20"}}, true},
    {"re 10<20: above", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "21"}}, false},
    {"re 10<20: below", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "9.99"}}, false},
    {"re: blanks around the value", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", " 12 "}}, true},
    {"re: a value that is no number", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "twelve"}}, false},
    {"re: blanks around the bounds", kYearRe, "", {{"year", "10 < 20"}}, "Book", {{"year", "20"}}, true},
    {"re <20: no low bound", kYearRe, "", {{"year", "<20"}}, "Book", {{"year", "-5"}}, true},
    {"re <20: above", kYearRe, "", {{"year", "<20"}}, "Book", {{"year", "25"}}, false},
    {"re 10<: no high bound", kYearRe, "", {{"year", "10<"}}, "Book", {{"year", "1000"}}, true},
    {"re 10<: below", kYearRe, "", {{"year", "10<"}}, "Book", {{"year", "9"}}, false},
    {"re <: any number", kYearRe, "", {{"year", "<"}}, "Book", {{"year", "3"}}, true},
    {"re <: no text", kYearRe, "", {{"year", "<"}}, "Book", {{"year", "x"}}, false},
    {"re: an empty value never", kYearRe, "", {{"year", "<"}}, "Book", {{"year", ""}}, false},
    {"re: a bound that is no number", kYearRe, "", {{"year", "ten<20"}}, "Book", {{"year", "15"}}, false},
    {"re: wildcards are no wildcards", kYearRe, "", {{"year", "1*<2*"}}, "Book", {{"year", "15"}}, false},
    // Intervals of text.
    {"text b<d: b", kTitleText, "", {{"title", "b<d"}}, "Book", {{"title", "b"}}, true},
    {"text b<d: cat", kTitleText, "", {{"title", "b<d"}}, "Book", {{"title", "Cat"}}, true},
    {"text b<d: d", kTitleText, "", {{"title", "b<d"}}, "Book", {{"title", "d"}}, true},
    {"text b<d: a", kTitleText, "", {{"title", "b<d"}}, "Book", {{"title", "a"}}, false},
    {"text b<d: da is after d", kTitleText, "", {{"title", "b<d"}}, "Book", {{"title", "da"}}, false},
    {"text: bytes compare unsigned", kTitleText, "", {{"title", "z<"}}, "Book", {{"title", "\xE0"}}, true},
    {"text: a further \"<\" belongs to the high bound", kTitleText, "", {{"title", "a<c<"}}, "Book",
     {{"title", "c<"}}, true},
    {"without an interval setting \"<\" is itself: no match", kNone, "", {{"year", "10<20"}}, "Book",
     {{"year", "15"}}, false},
    {"without an interval setting \"<\" is itself: match", kNone, "", {{"year", "10<20"}}, "Book",
     {{"year", "10<20"}}, true},
    {"an interval setting of another field", kYearRe, "", {{"pages", "10<20"}}, "Book", {{"pages", "15"}}, false},
    {"an interval setting of a capitalised name is never used", "comparison(\"Year\",\"re\",\"interval\")\n", "",
     {{"Year", "10<20"}}, "Book", {{"Year", "15"}}, false},
    {"a comparison of another mode", "comparison(\"year\",\"re\",\"exact\")\n", "", {{"year", "10<20"}}, "Book",
     {{"year", "15"}}, false},
    // Lists.
    {"list: both items, any order and case", kAuthorsList, "", {{"authors", "asimov; LEM"}}, "Book",
     {{"authors", "Lem; Clarke; ASIMOV"}}, true},
    {"list: one item missing", kAuthorsList, "", {{"authors", "asimov; lem"}}, "Book", {{"authors", "Asimov"}},
     false},
    {"list: no items match anything", kAuthorsList, "", {{"authors", ""}}, "Book", {{"title", "Dune"}}, true},
    {"list: items are patterns", kAuthorsList, "", {{"authors", "stru*"}}, "Book",
     {{"authors", "Lem; Strugatsky"}}, true},
    // Kinds without rules of their own match as strings.
    {"a multiline property", "prop_type(\"notes\",\"multiline\")\n", "", {{"notes", "*long*"}}, "Book",
     {{"notes", "A long\nnote"}}, true},
    {"an empty multiline pattern", "prop_type(\"notes\",\"multiline\")\n", "", {{"notes", ""}}, "Book",
     {{"title", "Dune"}}, true},
    {"a bib source property", "prop_type(\"source\",\"bib source\")\n", "", {{"source", "journal*"}}, "Article",
     {{"source", "Journal of Tests"}}, true},
    {"a bib source that does not match", "prop_type(\"source\",\"bib source\")\n", "", {{"source", "nature*"}},
     "Article", {{"source", "Journal of Tests"}}, false},
};

// Format 2: the names once in chain "templates", the values by position.
const std::vector<MatchCase> kFormat2 = {
    {"a string", kNone, "book", {{"title", "dune"}}, "Book", {{"year", "1965"}, {"title", "Dune"}}, true},
    {"a string that differs", kNone, "", {{"title", "dune"}}, "Book", {{"title", "Emma"}}, false},
    {"the type", kNone, "article", {}, "Book", {{"title", "Dune"}}, false},
    {"the second of two fields of one name", kNone, "", {{"title", "emma"}}, "Book",
     {{"title", "Dune"}, {"title", "Emma"}}, true},
    {"no interval: \"<\" is itself", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "15"}}, false},
    {"no interval: a literal \"<\"", kYearRe, "", {{"year", "10<20"}}, "Book", {{"year", "10<20"}}, true},
    {"a list, as in the other formats", kAuthorsList, "", {{"authors", "lem"}}, "Book",
     {{"authors", "Asimov; Lem"}}, true},
    {"a list item missing", kAuthorsList, "", {{"authors", "clarke"}}, "Book", {{"authors", "Asimov; Lem"}}, false},
    {"an empty list", kAuthorsList, "", {{"authors", ""}, {"title", "dune"}}, "Book", {{"title", "Dune"}}, true},
};

class SearchTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    // Matching needs the open file as well as the terms: a format 2 record names its fields
    // through a reference to a stored name list.
    records::open_db();
  }

  // The template as the Template dialog's OK builds it, against the record
  // as the Add dialog stores it. The test prepared once for many records
  // gives the same answer from the stored bytes.
  bool matches(const MatchCase& c, const char* format) {
    // The rows share one set of settings. If the interval setting of an earlier row stayed,
    // "10<20" would match 15 in the row that expects "<" to stand for itself.
    db_settings().clear_all();
    // Set before the form is filled, so that the same settings hold while both terms are built and
    // while they are compared. An empty format adds no db_format line, which gives format 1.
    settings(std::string(c.settings) + format);
    form(c.tmpl_type, c.tmpl);
    // Taken before the next form() call, because the template and the record are typed into the
    // same form.
    Term tmpl = records::get_templ();
    form(c.rec_type, c.rec);
    Term rec = records::get_rec();
    const bool match = records::templ_m(tmpl, rec);
    // An EXPECT, so that a disagreement between the routes is reported and the caller still gets
    // the templ_m answer to compare with its table.
    EXPECT_EQ(records::RecordMatcher(tmpl).matches(stored(rec)), match) << c.what;
    return match;
  }

  // Encodes with the type that records in the chain "general" are read with, so the matcher sees
  // bytes laid out like a stored record's.
  static std::string stored(const Term& rec) { return encode_term(rec, records::rec_type()); }
};

// Runs the whole table once per format. The failure text ends with the format line, so a message
// with nothing after the row's name comes from format 1.
TEST_F(SearchTest, EachRuleOfTheMatchInFormatsOneAndThree) {
  for (const char* format : {"", "db_format(3)\n"})
    for (const MatchCase& c : kFormat1) EXPECT_EQ(matches(c, format), c.match) << c.what << " " << format;
}

// Interval settings have no effect in format 2: under kYearRe the pattern "10<20" rejects 15 here
// and takes the literal text "10<20", the reverse of the first table. Lists still match item by
// item.
TEST_F(SearchTest, EachRuleOfTheMatchInFormatTwo) {
  for (const MatchCase& c : kFormat2) {
    EXPECT_EQ(matches(c, "db_format(2)\n"), c.match) << c.what;
    // The form still holds the record that matches() typed last, so building it again shows that
    // the row really ran on a format 2 term. Without this check a row could pass in another
    // format.
    EXPECT_TRUE(records::get_rec().is("r2", 3)) << c.what;
  }
}

// Changes one part at a time in hand-made terms. The two rows that expect a match show that the
// building blocks can match, so a miss in the others comes from the changed part.
TEST_F(SearchTest, TermsOfAnotherShapeNeverMatch) {
  // One property list with an empty "title" pattern. It asks for nothing, so a template made of it
  // can fail on the shape of the terms alone.
  Term props = t::l({t::f("pr", {t::s("title"), t::f("s", {t::s("")}), t::s("string")})});
  Term any = t::f("tmpl", {t::s(""), t::l({props})});
  // The pattern is in small letters, while the records below spell "Title", "Dune" and "DUNE" with
  // capitals, so the one match depends on folding the record's side.
  Term dune = t::f("pr", {t::s("title"), t::f("s", {t::s("dune")}), t::s("string")});
  Term title_dune = t::f("tmpl", {t::s(""), t::l({t::l({dune})})});
  // The inner empty list matters: this is one property list without fields, whereas t::l({}) in
  // its place would be no property list at all.
  Term rec = t::f("r", {t::s("Book"), t::l({t::l({})}), t::s("")});
  // Keeps the name and the kind "string" fixed and varies the value term, so the rows differ in
  // whether the value is a text, a list or a reference.
  auto stored_title = [](Term value) {
    return t::f("pr", {t::s("Title"), std::move(value), t::s("string")});
  };
  struct Case {
    const char* what;
    Term tmpl;
    Term rec;
    bool match;
  };
  // A foreign field is passed over and does not end the search: with a prr field and an rf value
  // in front, the later "DUNE" still matches. A wrong number of property lists, or a format 2 name
  // list that cannot be found, makes the whole match fail.
  const Case cases[] = {
      {"an empty pattern, a record without fields", any, rec, true},
      // A template or a record with other than one property list.
      {"a template of two property lists", t::f("tmpl", {t::s(""), t::l({props, props})}), rec, false},
      {"a template of none", t::f("tmpl", {t::s(""), t::l({})}), rec, false},
      {"a template property that is no pr", t::f("tmpl", {t::s(""), t::l({t::l({t::f("prr", {Term::ref(2),
                                                                  t::f("s", {t::s("")})})})})}),
       rec, false},
      {"a record of no property list", any, t::f("r", {t::s("Book"), t::l({}), t::s("")}), false},
      {"a record of two", any, t::f("r", {t::s("Book"), t::l({t::l({}), t::l({})}), t::s("")}), false},
      // Fields the readers pass over.
      {"a prr field is no partner", title_dune,
       t::f("r", {t::s("Book"), t::l({t::l({t::f("prr", {Term::ref(5), t::f("s", {t::s("Dune")})})})}), t::s("")}),
       false},
      {"an rf value is no partner", title_dune,
       t::f("r", {t::s("Book"), t::l({t::l({stored_title(t::f("rf", {Term::ref(7)}))})}), t::s("")}), false},
      {"a partner after those", title_dune,
       t::f("r", {t::s("Book"),
                  t::l({t::l({t::f("prr", {Term::ref(5), t::f("s", {t::s("Dune")})}),
                              stored_title(t::f("rf", {Term::ref(7)})), stored_title(t::f("s", {t::s("DUNE")}))})}),
                  t::s("")}),
       true},
      {"a list value against a text pattern", title_dune,
       t::f("r", {t::s("Book"), t::l({t::l({stored_title(t::f("sl", {t::l({t::s("dune")})}))})}), t::s("")}), false},
      // A format 2 record whose content is no obrf, or whose name list is not there.
      {"an ob content", any, t::f("r2", {t::s("Book"), t::f("ob", {t::l({})}), t::s("")}), false},
      {"no name list", any, t::f("r2", {t::s("Book"), t::f("obrf", {Term::ref(999), t::l({})}), t::s("")}), false},
  };
  for (const Case& c : cases) {
    // Each route is compared with the table on its own, so a failure shows which of the two gave
    // the wrong answer.
    EXPECT_EQ(records::templ_m(c.tmpl, c.rec), c.match) << c.what;
    EXPECT_EQ(records::RecordMatcher(c.tmpl).matches(stored(c.rec)), c.match) << c.what;
  }
}

// Uses a template that asks for nothing, so each rejection is due to the bytes and not to a
// pattern.
TEST_F(SearchTest, BytesThatHoldNoRecordMatchNothing) {
  form("", {});
  // Built before the form is filled with the record, which would otherwise become part of the
  // template.
  records::RecordMatcher any(records::get_templ());
  form("Book", {{"title", "Dune"}, {"year", "1965"}});
  const std::string bytes = stored(records::get_rec());
  // Has to hold before the loop means anything: if the complete bytes were rejected too, the
  // shorter ones would prove nothing.
  ASSERT_TRUE(any.matches(bytes));
  // Tries each proper prefix, from no bytes up to one byte short. As the template has no
  // conditions, a matcher that answered as soon as its conditions were met would accept a cut
  // record, so it has to read the record to its end.
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(any.matches(bytes.substr(0, n))) << n;
  // Adding a char makes the string one byte longer even though the char is zero. The record has to
  // use up its bytes exactly, with nothing left over.
  EXPECT_FALSE(any.matches(bytes + '\0'));
  // A complete encoding of another type must be refused as well, not just damaged bytes.
  EXPECT_FALSE(any.matches(encode_term(t::s("Dune"), TypeRef::parse("string"))));
}

// A match has a side effect: templ_m removes "del_flag" from the application state. Code that
// merely wants to compare terms has to allow for that.
TEST_F(SearchTest, AMatchEndsTheDeletedStateAndAMissIsNoChange) {
  form("Book", {{"title", "Dune"}});
  Term rec = records::get_rec();
  form("", {{"title", "emma"}});
  Term miss = records::get_templ();
  form("", {{"title", "dune"}});
  Term hit = records::get_templ();
  // Raised after all three terms are built, so that between here and the checks only templ_m has
  // run.
  app_state().add("del_flag");
  // The miss is tried first. After a hit the flag would be gone, and its absence would say nothing
  // about what a miss does.
  EXPECT_FALSE(records::templ_m(miss, rec));
  EXPECT_TRUE(app_state().exists("del_flag"));
  EXPECT_TRUE(records::templ_m(hit, rec));
  EXPECT_FALSE(app_state().exists("del_flag"));
}

// The template matches any record, so a false answer from templ_rm can only mean that the
// reference leads to no record.
TEST_F(SearchTest, TheStoredRecordIsReadByItsReferenceAndAGoneOneMatchesNothing) {
  std::optional<Ref> dune = add("Book", {{"title", "Dune"}});
  ASSERT_TRUE(dune);
  form("", {});
  Term any = records::get_templ();
  EXPECT_TRUE(records::templ_rm(any, *dune));
  records::delete_rec(*dune);
  // The caller's copy of the reference outlives the record, so a stale reference has to give a
  // plain miss.
  EXPECT_FALSE(records::templ_rm(any, *dune));
  EXPECT_FALSE(records::templ_rm(any, 12345));
}

}  // namespace
}  // namespace lumden::testing
