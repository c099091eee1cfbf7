// The record on the form as record terms and back: typed values, lists, the
// format-2 content, templates and the description text.
#include "record_fixture.h"
#include "records/convert.h"
#include "records/walk.h"
#include "runtime/text.h"

namespace lumden::testing {
namespace {

using records::str_val;
using records::val_str;

// Builds a string value. With SL and PR below it spells out the expected terms by hand, so the
// checks do not lean on the conversion under test.
Term S(const char* s) { return t::f("s", {t::s(s)}); }
// Builds a list value with the items in the order they are stored, which is the reverse of the
// text: SL({"b", "a"}) stands for "a; b".
Term SL(std::vector<const char*> items) {
  Terms ts;
  for (const char* i : items) ts.push_back(t::s(i));
  return t::f("sl", {t::l(ts)});
}
Term PR(const char* name, Term value, const char* type) { return t::f("pr", {t::s(name), value, t::s(type)}); }

// Only "authors" has a prop_type, and it matches the form's "Authors" whatever the case. That
// field is therefore split into a list, while both "title" fields fall back to "string". A name
// given twice stays two fields in form order, and names keep their spelling in the record.
TEST_F(RecordTest, TheFormBecomesAnRecordInFieldOrderAndStaysAsItWas) {
  settings("prop_type(\"authors\",\"list\")\n");
  const Fields fields = {{"Authors", "Strugatsky A.; Strugatsky B."}, {"title", "Roadside"}, {"title", "Picnic"}};
  form("Book", fields);
  Term rec = records::get_rec();
  EXPECT_EQ(rec, t::f("r", {t::s("Book"),
                            t::l({t::l({PR("Authors", SL({"Strugatsky B.", "Strugatsky A."}), "list"),
                                        PR("title", S("Roadside"), "string"), PR("title", S("Picnic"), "string")})}),
                            t::s(records::empty_object())}));
  // Building the record only reads the form: the values must still be there, in the same order and
  // with the text they were typed in.
  EXPECT_EQ(form_values(), fields);
  // Any format but 2 builds r; back on the form the texts are the same.
  settings("db_format(7)\n");
  EXPECT_TRUE(records::get_rec().is("r", 3));
  // The values are taken off first, so the match below can only come from what put_objs5 writes
  // back from rec.
  rec_form().clear("value");
  ASSERT_TRUE(records::put_objs5(rec.arg(1).elements()));
  EXPECT_EQ(form_values(), fields);
  // The normalised variant lower-cases names and values, the empty one empties.
  EXPECT_EQ(records::form_fields(records::FieldVariant::normalised).front(),
            PR("authors", SL({"strugatsky b.", "strugatsky a."}), "list"));
  // The empty variant lower-cases the names as well and keeps each type, so a list turns into an
  // empty list and not into an empty string. Both title fields remain.
  EXPECT_EQ(records::form_fields(records::FieldVariant::empty),
            (Terms{PR("authors", SL({}), "list"), PR("title", S(""), "string"), PR("title", S(""), "string")}));
}

TEST_F(RecordTest, AnEmptyFormIsARecordWithoutFields) {
  rec_form().clear_all();
  // An empty form still gives one object, with an empty field list, and not an empty list of
  // objects. The last argument is a string of length 1 holding a zero byte; it is built with a
  // count because a "\0" literal read as a C string would end at once and be empty.
  EXPECT_EQ(records::get_rec(), t::f("r", {t::s(""), t::l({t::l({})}), t::s(std::string(1, '\0'))}));
}

// The text written back is given apart from the input because the trip is not exact: blanks around
// items and a closing semicolon are lost on the way.
struct ListCase {
  const char* text;
  std::vector<const char*> items;  // last item first
  const char* back;                // the text written back
};

TEST(ListValues, SplitLastItemFirstAndJoinWithSemicolonBlank) {
  // These tests run without the fixture, so they reset the state themselves. A listsep together
  // with import mode left by another test would change where the list splits.
  reset_all_state();
  // Items are trimmed, and an empty one counts only between separators. "a;;b" splits into "a", ""
  // and "b", is stored as "b", "", "a", and is joined in reverse as "a; ; b". In "a; b;" nothing
  // follows the last semicolon, so there are two items, and blank text gives no items at all.
  const ListCase cases[] = {
      {"a; b; c", {"c", "b", "a"}, "a; b; c"},
      {"a;;b", {"b", "", "a"}, "a; ; b"},
      {"a; b;", {"b", "a"}, "a; b"},  // no empty last item
      {"  a  ;b  ", {"b", "a"}, "a; b"},
      {"   ", {}, ""},
      {"", {}, ""},
      {"one", {"one"}, "one"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    Term v = str_val("list", c.text);
    EXPECT_EQ(v, SL(c.items));
    EXPECT_EQ(val_str("list", v), std::optional<std::string>(c.back));
  }
  // The kind decides the split: under "string" a semicolon is plain text. In the other direction a
  // string value has a text under either kind, but a list value has none under "string", and an rf
  // value has none even under "list".
  EXPECT_EQ(str_val("string", "a; b"), S("a; b"));
  EXPECT_EQ(val_str("string", S("x")), std::optional<std::string>("x"));
  EXPECT_EQ(val_str("list", S("x")), std::optional<std::string>("x"));
  EXPECT_FALSE(val_str("string", SL({"x"})));
  EXPECT_FALSE(val_str("list", t::f("rf", {Term::ref(3)})));
}

TEST(ListValues, TheImportSplitsAtItsListSeparator) {
  reset_all_state();
  db_settings().add("listsep", {t::s("|")});
  // A listsep alone changes nothing. Outside import mode the text still splits at ";", so "a|b" is
  // a single item.
  EXPECT_EQ(str_val("list", "a|b"), SL({"a|b"}));
  app_state().add("w_mode", {t::s("import")});
  EXPECT_EQ(str_val("list", "a|b"), SL({"b", "a"}));
  db_settings().replace_all(t::f("listsep", {t::s("")}));
  EXPECT_EQ(str_val("list", "a;b"), SL({"b", "a"}));  // an empty separator splits at ";"
  // Takes the separator and the import mode away again, so that no later test splits its lists by
  // them.
  reset_all_state();
}

// Of the five fields in the first object, three have no text: the list under "string", the prr
// field and the rf value. Each gives one event and is passed over without stopping the rest, so
// "d" still arrives, although its kind "x" is neither string nor list. The second object is not
// looked at. An empty object list returns false and leaves the form alone.
TEST_F(RecordTest, FieldsWithoutATextFormBeepAndAreSkipped) {
  rec_form().clear_all();
  ASSERT_TRUE(records::put_objs5(
      {t::l({PR("a", S("1"), "string"), PR("b", SL({"x"}), "string"),
             t::f("prr", {Term::ref(2), S("2")}), PR("c", t::f("rf", {Term::ref(2)}), "string"), PR("d", S("4"), "x")}),
       t::l({PR("ignored", S("9"), "string")})}));
  EXPECT_EQ(form_values(), (Fields{{"a", "1"}, {"d", "4"}}));
  EXPECT_EQ(ui_.events().size(), 3u);
  EXPECT_FALSE(records::put_objs5({}));
  EXPECT_EQ(form_values(), (Fields{{"a", "1"}, {"d", "4"}}));
}

TEST_F(RecordTest, FormatTwoContentPairsNamesAndValuesByPosition) {
  records::OpenRecordFile f;
  Term names = t::l({t::f("prn", {t::s("a"), t::s("string")}), t::f("prn", {t::s("b"), t::s("string")}),
                     t::f("prn", {t::s("c"), t::s("string")})});
  // The names are stored once in the "templates" chain and a record carries only their reference.
  // An equal name list must give the same reference, or every record would add another copy.
  Ref ref = records::find_tml(names);
  EXPECT_EQ(records::find_tml(names), ref);  // found again, not added
  EXPECT_EQ(chain("templates", "prnams").size(), 1u);
  rec_form().clear_all();
  // Values go to names by position. Two values for three names fill "a" and "b", leave "c" off the
  // form and still count as success.
  EXPECT_TRUE(records::put_obj5a(t::f("obrf", {Term::ref(ref), t::l({S("1"), S("2")})})));
  EXPECT_EQ(form_values(), (Fields{{"a", "1"}, {"b", "2"}}));
  // With four values for three names the first three are placed and the fourth has no name, so the
  // result is false although the form has changed. False here does not mean that nothing was done.
  EXPECT_FALSE(records::put_obj5a(t::f("obrf", {Term::ref(ref), t::l({S("1"), S("2"), S("3"), S("4")})})));
  EXPECT_EQ(form_values(), (Fields{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
  // An ob content is turned down before it touches the form, so the three fields from the call
  // above are still there.
  EXPECT_FALSE(records::put_obj5a(t::f("ob", {t::l({})})));
  EXPECT_EQ(form_values().size(), 3u);
}

// A record read in place from its bytes gives what read_value puts on the
// form, or declines, and read_value is then the one that shows it: records of
// both alternatives under each format, lists and their joining, fields
// without a text form, several objects, names and values out of step.
TEST_F(RecordTest, AStoredRecordReadInPlaceGivesWhatReadValuePutsOnTheForm) {
  records::OpenRecordFile f;
  const Ref names = records::find_tml(t::l({t::f("prn", {t::s("Authors"), t::s("list")}),
                                           t::f("prn", {t::s("title"), t::s("string")}),
                                           t::f("prn", {t::s("tags"), t::s("string")})}));
  const std::string text = records::text_object("A text.\n");
  // Builds an r record: fields is its first object, and more holds further objects, needed only to
  // show that they are ignored.
  auto r = [&](Terms fields, Terms more = {}) {
    Terms objects = {t::l(std::move(fields))};
    for (Term& o : more) objects.push_back(o);
    return t::f("r", {t::s("Book"), t::l(objects), t::s(text)});
  };
  // Builds an r2 record whose names are given by reference. Its type name is made of bytes above
  // 0x7F, so the comparison of types covers those too.
  auto r2 = [&](Ref at, Terms values) {
    return t::f("r2", {t::s("\xCA\xED\xE8\xE3\xE0"), t::f("obrf", {Term::ref(at), t::l(std::move(values))}),
                       t::s(text)});
  };
  struct Case {
    const char* what;
    bool format2;
    Term rec;
    bool in_place;  // read in place, else left to read_value
  };
  // The declined cases are those where bytes and format do not fit, such as r2 without format 2 or
  // r with it, and those holding something with no plain text or no name, such as a fourth value
  // for three names. Fewer values than names is no reason to decline: the names left over are
  // dropped.
  const Case cases[] = {
      {"strings and a list", false,
       r({PR("Authors", SL({"Lem", "Asimov"}), "list"), PR("title", S("\xD1\xEE\xEB\xFF\xF0\xE8\xF1"), "string")}),
       true},
      {"a list with an empty last item and an empty list", false,
       r({PR("a", SL({"", "x", "y"}), "list"), PR("b", SL({}), "list"), PR("c", S(""), "string")}), true},
      {"a name twice", false, r({PR("t", S("1"), "string"), PR("t", S("2"), "string")}), true},
      {"no fields", false, r({}), true},
      {"only the first object counts", false, r({PR("a", S("1"), "string")}, {t::l({PR("b", S("2"), "string")})}),
       true},
      {"a list stored under another kind", false, r({PR("a", SL({"x"}), "string")}), false},
      {"a prr field", false, r({t::f("prr", {Term::ref(2), S("2")}), PR("a", S("1"), "string")}), false},
      {"an rf value", false, r({PR("a", t::f("rf", {Term::ref(2)}), "string")}), false},
      {"no object at all", false, t::f("r", {t::s("Book"), t::l({}), t::s(text)}), false},
      {"an r2 record under another format", false, r2(names, {S("x")}), false},
      {"names and values", true, r2(names, {SL({"b", "a"}), S("Solaris")}), true},
      {"fewer values than names", true, r2(names, {}), true},
      {"more values than names", true, r2(names, {SL({}), S("t"), S("u"), S("v")}), false},
      {"a name list that is not there", true, r2(12345, {S("x")}), false},
      {"an ob content", true, t::f("r2", {t::s("Book"), t::f("ob", {t::l({})}), t::s(text)}), false},
      {"an r record under format 2", true, r({PR("a", S("1"), "string")}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The format set for one case must not reach the next, since db_format(2) decides which
    // alternative may be read in place.
    db_settings().clear_all();
    if (c.format2) settings("db_format(2)\n");
    Ref ref = extdb::chain_insertz(DbSelector::bib, "general", records::rec_type(), c.rec);
    records::StoredFields stored;
    const bool in_place =
        records::read_stored(extdb::ref_bytes(DbSelector::bib, ref, records::rec_type()), c.format2, stored);
    EXPECT_EQ(in_place, c.in_place);
    // For a declined record only the refusal is checked. read_value is not run on it, which is
    // also why the check for no beeps after the loop can hold.
    if (!in_place) continue;
    // The loop never clears the form, so read_value must also remove what the case before put
    // there. "no fields" shows this: it follows a record with two values and must end with an
    // empty form.
    records::read_value(ref);
    Fields got;
    for (const auto& [name, value] : stored.fields) got.emplace_back(name, value);
    EXPECT_EQ(got, form_values());
    EXPECT_EQ(stored.type, records::get_type());
    EXPECT_EQ(stored.object, records::get_obj());
  }
  EXPECT_TRUE(ui_.events().empty());  // nothing read in place beeps
}

TEST_F(RecordTest, FormAccessorsGiveDefaults) {
  form("Book", {{"title", "Dune  \t"}});
  // Trailing blanks and tabs are cut from the value, and a field that is not on the form reads as
  // an empty string, not as an error.
  EXPECT_EQ(records::get_str_value("title"), "Dune");
  EXPECT_EQ(records::get_str_value("year"), "");
  // The object type is the record type in lower case unless an inftype_objtype setting maps it,
  // and that result is lower-cased too. With no type on the form it is "text".
  EXPECT_EQ(records::get_objtype(), "book");
  settings("inftype_objtype(\"Book\",\"Graphics\")\n");
  EXPECT_EQ(records::get_objtype(), "graphics");
  rec_form().clear_all();
  EXPECT_EQ(records::get_objtype(), "text");
  EXPECT_EQ(records::get_obj(), records::empty_object());
  EXPECT_EQ(records::object_text(records::text_object("some text")), std::optional<std::string>("some text"));
  form("Book", {{"a", "1"}, {"a", "2"}});
  // Keeps the form's present values as the old ones. When a name stands twice the later value is
  // the one found, here "2".
  records::update_oldvals();
  EXPECT_EQ(records::get_oldval("a"), std::optional<std::string>("2"));
}

TEST_F(RecordTest, TemplatesAreLowerCasedAndPutBack) {
  settings("prop_type(\"authors\",\"list\")\n");
  form("\xC4\xCD Book", {{"Title", "DUNE \xC0"}, {"authors", "A; B"}});
  // Lower-casing covers the type, the names and the values, and reaches letters beyond ASCII: byte
  // C4 becomes E4 and C0 becomes E0. An ASCII-only conversion would fail here.
  EXPECT_EQ(records::get_templ(),
            t::f("tmpl", {t::s("\xE4\xED book"),
                          t::l({t::l({PR("title", S("dune \xE0"), "string"), PR("authors", SL({"b", "a"}), "list")})})}));
  EXPECT_EQ(records::get_templ_empty(),
            t::f("tmpl", {t::s("\xE4\xED book"),
                          t::l({t::l({PR("title", S(""), "string"), PR("authors", SL({}), "list")})})}));
  rec_form().clear_all();
  EXPECT_EQ(records::get_templ(), t::f("tmpl", {t::s(""), t::l({t::l({})})}));

  // Without a stored template the form loses type and values, keeps mark and object.
  form("Book", {{"title", "x"}});
  rec_form().add("mark", {t::s("1")});
  rec_form().add("obj", {t::s(records::text_object("text"))});
  // The calls of get_templ above only return a term and store nothing, so there is no template to
  // restore.
  records::restore_templ();
  EXPECT_FALSE(rec_form().exists("type"));
  EXPECT_TRUE(form_values().empty());
  EXPECT_TRUE(rec_form().exists("mark"));
  EXPECT_TRUE(rec_form().exists("obj"));

  form("Book", {{"Title", "x"}});
  records::save_r_templ();
  form("Article", {{"year", "y"}});
  records::save_r_templ();
  // There is one r_template at a time: saving "Article" replaces "Book". It keeps the type in
  // lower case and the field names but not the values, so "year" comes back empty.
  ASSERT_EQ(templates().count("r_template"), 1u);
  rec_form().clear_all();
  records::restore_r_templ();
  EXPECT_EQ(records::get_type(), "article");
  EXPECT_EQ(form_values(), (Fields{{"year", ""}}));
}

struct DescrCase {
  const char* what;
  const char* text;
  Fields values;
};

// A field runs from "#" to the next "#", and its first colon ends the name. The value loses
// surrounding blanks and line breaks but keeps those inside, while the name is not trimmed.
TEST_F(RecordTest, TheDescriptionTextReadsBackIntoValues) {
  // In "#a: 1 #b c: 2" the second hash ends the value "1" even in mid-line, so a value cannot hold
  // a "#". A last hash without a colon gives no field, yet it still ends the value before it.
  const DescrCase cases[] = {
      {"written text", "#title: Dune\n#year: 1965\n", {{"title", "Dune"}, {"year", "1965"}}},
      {"empty", "", {}},
      {"no field", "just text", {}},
      {"empty value", "#a:\n#b:", {{"a", ""}, {"b", ""}}},
      {"multi-line value", "#note:  one\ntwo\n\n#x: 1", {{"note", "one\ntwo"}, {"x", "1"}}},
      {"hash in a value", "#a: 1 #b c: 2", {{"a", "1"}, {"b c", "2"}}},
      {"blank in a name", "# title: x", {{" title", "x"}}},
      {"text before the first field", "junk #a: 1", {{"a", "1"}}},
      {"last hash without colon", "#a: 1\n#rest", {{"a", "1"}}},
      {"colon in a value", "#time: 10:30", {{"time", "10:30"}}},
      {"carriage return stays", "#a: x\r\n", {{"a", "x\r"}}},
  };
  for (const DescrCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that a field left by the one before cannot pass for a parsed one.
    rec_form().clear_all();
    records::parse_descr(c.text);
    EXPECT_EQ(form_values(), c.values);
  }
  // Written and read back.
  form("Book", {{"title", " Dune "}, {"year", "1965"}});
  // values_txt writes the values as they stand and takes them off the form, so parse_descr starts
  // from an empty one. The round trip is not exact: " Dune " is written with its blanks and comes
  // back as "Dune".
  std::string text = records::values_txt("");
  EXPECT_EQ(text, "#title:  Dune \n#year: 1965\n");
  EXPECT_TRUE(form_values().empty());
  records::parse_descr(text);
  EXPECT_EQ(form_values(), (Fields{{"title", "Dune"}, {"year", "1965"}}));
}

}  // namespace
}  // namespace lumden::testing
