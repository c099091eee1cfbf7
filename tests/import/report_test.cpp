// The reports: the five kinds byte for byte against the golden files from
// one small database, the report run (file dialog, mark order, the counter,
// records no longer there, no marks), the layouts' rules one at a time, and
// the List separator command.
#include <string>
#include <vector>

#include "import/import.h"
#include "import/report.h"
#include "records/db_commands.h"
#include "records/db_files.h"
#include "records/export.h"
#include "records/walk.h"
#include "records/record_fixture.h"
#include "runtime/errors.h"
#include "runtime/text.h"

namespace lumden::testing {
namespace {

using import::ReportKind;

// Turns a UTF-8 literal into the cp1251 bytes that the records and the expected texts hold, so the
// Cyrillic literals in this source have to stay UTF-8.
std::string cyr(const char* utf8) { return text::utf8_to_cp1251(utf8); }

// A golden file that cannot be read gives a text of its own and not an empty string, so it can
// never match an empty report. It also differs from the "(no file)" of a missing report, so two
// missing files do not compare equal.
std::string golden(const std::string& name) {
  std::string bytes;
  if (!read_file(std::string(LUMDEN_SOURCE_DIR) + "/tests/import/golden/" + name, bytes)) return "(no golden file)";
  return bytes;
}

// The editor window a report is shown in: the texts shown, in order.
class ShownReports final : public import::ReportWindows {
 public:
  explicit ShownReports(std::vector<std::string>& shown) : shown_(shown) {}
  void show_text(const std::string& text) override { shown_.push_back(text); }

 private:
  std::vector<std::string>& shown_;
};

// Runs reports on a small database and looks at the written file, the user interface's events and
// the texts sent to an editor. A test builds its records first, queues the answers to the dialogs
// and then calls rep_gen(), which takes the answers while it runs.
class ReportTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    import::set_report_windows(&windows_);
  }
  // The windows object is a member of this fixture, so its pointer is taken back before the
  // fixture is destroyed; otherwise the report code would keep a pointer to a dead object.
  void TearDown() override {
    import::set_report_windows(nullptr);
    RecordTest::TearDown();
  }

  // Fills the form and lets add_rec() store what the form holds, so the form is overwritten by
  // each call. With an empty text no "obj" fact is set. A failed store fails the test and gives 0,
  // so the caller needs no check of its own.
  static Ref add_with_text(const std::string& type, const Fields& fields, const std::string& text) {
    form(type, fields);
    if (!text.empty()) rec_form().assertz(t::f("obj", {t::s(records::text_object(text))}));
    auto ref = records::add_rec();
    EXPECT_TRUE(ref);
    return ref.value_or(0);
  }

  // The database of the golden files: a Latin book with a list of authors,
  // a date and a text, a Cyrillic article without text, marked in the
  // other order than they were added.
  void golden_database() {
    // These facts are added to those already set, so a storage format chosen by the caller before
    // this call still counts when the record file is made.
    settings(
        "repfield(\"authors\")\nrepfield(\"title\")\nrepfield(\"source1\")\nrepfield(\"source2\")\n"
        "repfield(\"year\")\nrepfield(\"month\")\nrepfield(\"day\")\nrepfield(\"date\")\n"
        "repfield(\"keywords\")\nrepfield(\"organization\")\n"
        "repfld1(\"organization\",\"nofldname\")\nrepfld2(\"keywords\",\"fldsep\",\"; \")\n"
        "prop_type(\"authors\",\"list\")\n"
        "rep_rechead_val(\"*** Record \",\" ***\")\nrep_recsep_val(\"-----\")\n");
    // The record file stays open while the records are added and marked, and is closed at the end
    // so that the report run starts with it closed and opens it itself.
    records::OpenRecordFile f;
    Ref book = add_with_text("Book",
                             {{"authors", "Herbert; Anderson"},
                              {"title", "Dune"},
                              {"year", "1965"},
                              {"month", "3"},
                              {"day", "7"},
                              {"keywords", "sand"}},
                             "A desert planet.\nSpice.");
    Ref article = add_with_text("Article",
                                {{"authors", cyr("Лем")},
                                 {"title", cyr("Солярис")},
                                 {"source1", "Journal"},
                                 {"source2", "12(3)"},
                                 {"year", "1961"},
                                 {"organization", cyr("Акад")}},
                                "");
    // The article is marked first although it was added second. A report written in the order of
    // storage would begin with the book and differ from the golden files.
    ASSERT_TRUE(records::mark_record(article));
    ASSERT_TRUE(records::mark_record(book));
    f.close();
  }

  // Generate report of the kind into out.txt.
  bool report(ReportKind kind, const std::string& name = "out.txt") {
    // Only the file name is queued, so the file should not exist yet: an existing one brings a
    // second question, whether to replace it. Tests that write over a file queue both answers
    // themselves.
    ui_.answer(dir_ + name);
    return import::rep_gen(kind);
  }

  // A file that was never written gives "(no file)", so a test can tell it from a report that is
  // empty.
  std::string file(const std::string& name = "out.txt") const {
    std::string bytes;
    if (!read_file(dir_ + name, bytes)) return "(no file)";
    return bytes;
  }

  // Declared before windows_, which keeps a reference to it: members are built in this order and
  // destroyed in the reverse one, so the list outlives its user.
  std::vector<std::string> shown_;
  ShownReports windows_{shown_};
};

// ---- The five kinds, byte for byte -------------------------------------------------

struct Kind {
  ReportKind kind;
  const char* golden;
};

class ReportKindTest : public ReportTest, public ::testing::WithParamInterface<Kind> {};

// The export's references differ with the format: the other formats' chains
// take references too.
std::string without_refs(std::string text) {
  // The step of 10 is the length of "#record: ~", so the position stands on the reference itself.
  // "#record: ~57\r\n" becomes "#record: ~?\r\n", and the next search starts at the "?" and cannot
  // find the same place again. If no "\r" followed, replace() would cut the rest of the text down
  // to "?".
  for (std::size_t at = 0; (at = text.find("#record: ~", at)) != std::string::npos;) {
    at += 10;
    std::size_t end = text.find('\r', at);
    text.replace(at, end - at, "?");
  }
  return text;
}

// The records are written from their stored bytes: the same file from the
// same records in every storage format.
TEST_P(ReportKindTest, TheMarkedRecordsAreWrittenAsTheGoldenFileHoldsThem) {
  for (const char* format : {"", "db_format(2)\n", "db_format(3)\n"}) {
    SCOPED_TRACE(format);
    // Clearing comes first because settings() only adds: the format of the round before would
    // otherwise stay.
    db_settings().clear_all();
    settings(format);
    // The record file of the round before goes, so that the new one is made in this round's format
    // and holds only the two records. The report file goes as well, or the run would ask whether
    // to replace it.
    delete_file(records::get_db_name());
    delete_file(dir_ + "out.txt");
    golden_database();
    ASSERT_TRUE(report(GetParam().kind));
    // The first format is the empty string, the default the golden files were made for, and is
    // compared byte for byte. The other two are compared with the references masked on both sides.
    if (*format) {
      EXPECT_EQ(without_refs(file()), without_refs(golden(GetParam().golden)));
    } else {
      EXPECT_EQ(file(), golden(GetParam().golden));
    }
    EXPECT_FALSE(records::db_is_open());
    EXPECT_FALSE(io().is_open(Stream::outfil));
    EXPECT_EQ(io().write_device(), Stream::screen);
    // The mode is still "report" after the run has ended, so it does not tell whether a report is
    // under way; report_running() does.
    EXPECT_TRUE(app_state().exists(t::f("w_mode", {t::s("report")})));
    EXPECT_EQ(ui_.messages(), "");
    EXPECT_TRUE(shown_.empty());  // "Show in editor" is off
  }
}

// The test name is the first five letters of the golden file's name. Five are needed: "with_" and
// "witho" differ, while four letters would give "with" twice, and GoogleTest refuses duplicate
// names.
INSTANTIATE_TEST_SUITE_P(Kinds, ReportKindTest,
                         ::testing::Values(Kind{ReportKind::export_ascii, "export_ascii.txt"}, Kind{ReportKind::with_text, "with_text.txt"},
                                           Kind{ReportKind::without_text, "without_text.txt"}, Kind{ReportKind::table, "table.txt"},
                                           Kind{ReportKind::references, "references.txt"}),
                         [](const auto& test) { return std::string(test.param.golden).substr(0, 5); });

// ---- The run -------------------------------------------------------------------------

TEST_F(ReportTest, TheFileDialogIsTitledReportAndACancelBeepsAndWritesNothing) {
  golden_database();
  ui_.answer("<cancel>");
  EXPECT_FALSE(import::rep_gen(ReportKind::with_text));
  // Exactly two events, so neither building the database nor the cancelled run may raise any
  // other.
  ASSERT_EQ(ui_.events().size(), 2u);
  EXPECT_EQ(ui_.events()[0].kind, "new");
  EXPECT_EQ(ui_.events()[0].title, "Report");
  EXPECT_EQ(ui_.events()[1].kind, "beep");
  EXPECT_FALSE(records::db_is_open());
  EXPECT_FALSE(app_state().exists("w_mode"));
}

TEST_F(ReportTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  golden_database();
  ASSERT_TRUE(write_file(dir_ + "out.txt", "keep me"));
  // The answers are taken in the order they are queued: first the file name for the dialog, then
  // the reply to the question whether to replace the file.
  ui_.answer(dir_ + "out.txt");
  ui_.answer("no");
  EXPECT_FALSE(import::rep_gen(ReportKind::references));
  EXPECT_EQ(file(), "keep me");
  ui_.answer(dir_ + "out.txt");
  ui_.answer("yes");
  EXPECT_TRUE(import::rep_gen(ReportKind::references));
  EXPECT_EQ(file(), golden("references.txt"));
  // A name without an extension gets ".txt".
  ui_.answer(dir_ + "refs");
  EXPECT_TRUE(import::rep_gen(ReportKind::references));
  EXPECT_EQ(file("refs.txt"), golden("references.txt"));
}

TEST_F(ReportTest, EveryRunNumbersFromOneAndWritesItsTableHeaderAgain) {
  golden_database();
  // A counter left from something earlier must not carry over. Only the second file of each pair
  // is compared, because it is the one that would show what the run before left behind: a missing
  // table header, or references that do not start at 1.
  app_state().replace_all(t::f("counter", {t::r(41.0)}));
  ASSERT_TRUE(report(ReportKind::table, "a.txt"));
  ASSERT_TRUE(report(ReportKind::table, "b.txt"));
  EXPECT_EQ(file("b.txt"), golden("table.txt"));
  ASSERT_TRUE(report(ReportKind::references, "c.txt"));
  ASSERT_TRUE(report(ReportKind::references, "d.txt"));
  EXPECT_EQ(file("d.txt"), golden("references.txt"));
}

TEST_F(ReportTest, WithShowInEditorTheWrittenFileIsShownInAPlainEditor) {
  golden_database();
  settings("rep_showined_flag\n");
  // Another kind of editor window is set beforehand, so the last check proves that the report
  // changes the flag and does not merely find it right.
  app_state().replace_all(t::f("edwin_flag", {t::s("rec")}));
  ASSERT_TRUE(report(ReportKind::without_text));
  ASSERT_EQ(shown_.size(), 1u);
  // The file's lines, joined by line feeds as an editor holds them.
  std::string lines = golden("without_text.txt");
  // Erases one character at the place found, the "\r", and keeps the "\n": "a\r\nb" becomes
  // "a\nb". Each pass removes one pair, so the loop ends.
  for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos;) lines.erase(at, 1);
  EXPECT_EQ(shown_[0], lines);
  EXPECT_TRUE(app_state().exists(t::f("edwin_flag", {t::s("editor")})));
}

TEST_F(ReportTest, AMarkedRecordThatIsGoneIsLeftOutAndNoted) {
  golden_database();
  {
    records::OpenRecordFile f;
    Ref gone = add_with_text("Note", {{"title", "Gone"}}, "");
    ASSERT_TRUE(records::mark_record(gone));
    // The record goes without its marks (a file written elsewhere).
    extdb::term_delete(DbSelector::bib, records::kGeneral, gone);
    f.close();
  }
  ASSERT_TRUE(report(ReportKind::references));
  EXPECT_EQ(file(), golden("references.txt"));
  EXPECT_EQ(ui_.messages(),
            "\n1 marked record(s) no longer in the database: left out of the report.");
  // The export is tried as well, as it has a layout of its own; it too must leave out the missing
  // record and keep the other two as they are.
  ASSERT_TRUE(report(ReportKind::export_ascii, "export.txt"));
  EXPECT_EQ(file("export.txt"), golden("export_ascii.txt"));
}

// A record that the form would show otherwise than as stored (fields
// without a text form, which beep and are left out; a record of the other
// format, shown empty) is written as the form shows it, between records
// written straight from the file.
TEST_F(ReportTest, ARecordTheFormShowsOtherwiseIsWrittenAsTheFormShowsIt) {
  settings("repfield(\"authors\")\nrepfield(\"title\")\nprop_type(\"authors\",\"list\")\n");
  {
    records::OpenRecordFile f;
    Ref plain = add_with_text("Book", {{"authors", "Lem; Asimov"}, {"title", "Plain"}}, "");
    auto pr = [](const char* name, Term value, const char* kind) {
      return t::f("pr", {t::s(name), std::move(value), t::s(kind)});
    };
    // Built by hand and put straight into the chain, past the form and add_rec(). Its "prr" entry
    // and the authors value, a list where the kind says "string", have no text form; only the
    // title can be shown.
    Term odd = t::f("r", {t::s("Book"),
                          t::l({t::l({t::f("prr", {Term::ref(2), t::f("s", {t::s("x")})}),
                                      pr("authors", t::f("sl", {t::l({t::s("Lem")})}), "string"),
                                      pr("title", t::f("s", {t::s("Odd")}), "string")})}),
                          t::s(records::empty_object())});
    Ref odd_ref = extdb::chain_insertz(DbSelector::bib, records::kGeneral, records::rec_type(), odd);
    Term other = t::f("r2", {t::s("Book"), t::f("obrf", {Term::ref(2), t::l({})}), t::s(records::empty_object())});
    Ref other_ref = extdb::chain_insertz(DbSelector::bib, records::kGeneral, records::rec_type(), other);
    // The plain record is marked between the two special ones, so the run has to change from one
    // way of writing to the other and back.
    for (Ref r : {odd_ref, plain, other_ref}) ASSERT_TRUE(records::mark_record(r));
    f.close();
  }
  ASSERT_TRUE(report(ReportKind::without_text));
  // The first record has no separator before it. Each later one begins with the default separator,
  // an empty line, and the third has nothing after it because the form shows it empty.
  EXPECT_EQ(file(), "title: Odd\r\n\r\nauthors: Lem; Asimov\r\ntitle: Plain\r\n\r\n");
  int beeps = 0;
  for (const UiEvent& e : ui_.events()) beeps += e.kind == "beep";
  // One beep for each of the two fields of the odd record that are left out. The record of the
  // other format adds none.
  EXPECT_EQ(beeps, 2);
}

TEST_F(ReportTest, ABrowseDeleteMarkDoesNotEmptyTheReportAndTheFormComesBack) {
  golden_database();
  // The Browse dialog stands on a record it has just deleted, its form empty.
  app_state().add("del_flag");
  // Filled only after golden_database(), which uses the form for its own records. The report may
  // use the form too, but has to put these fields and this type back.
  form("Shown", {{"title", "on the form"}});
  ASSERT_TRUE(report(ReportKind::references));
  EXPECT_EQ(file(), golden("references.txt"));
  EXPECT_TRUE(app_state().exists("del_flag"));
  EXPECT_EQ(form_values(), (Fields{{"title", "on the form"}}));
  EXPECT_EQ(records::get_type(), "Shown");
}

TEST_F(ReportTest, WithoutMarksOrWithoutASortingTreeTheFileIsEmptyForEveryKind) {
  settings("repfield(\"title\")\n");
  {
    records::OpenRecordFile f;
    add_with_text("Book", {{"title", "Dune"}}, "");
    f.close();
  }
  for (ReportKind kind : {ReportKind::export_ascii, ReportKind::with_text, ReportKind::without_text, ReportKind::table,
                          ReportKind::references}) {
    // The file holds something before the run, so an empty result proves that it was really
    // replaced; a run that wrote nothing would leave "old". The table gets no header either when
    // there is no record.
    ASSERT_TRUE(write_file(dir_ + "out.txt", "old"));
    ui_.answer(dir_ + "out.txt");
    ui_.answer("yes");
    ASSERT_TRUE(import::rep_gen(kind));
    EXPECT_EQ(file(), "") << static_cast<int>(kind);
  }
  // Generate database dictionaries drops "sorting": no beep, an empty file.
  records::mark_all_records();
  // The marks are set first, so that there is a sorting tree to drop. The events up to here are
  // then forgotten, and the loop below sees only those of the report.
  records::generate_dictionaries();
  ui_.forget();
  ASSERT_TRUE(report(ReportKind::table, "t.txt"));
  EXPECT_EQ(file("t.txt"), "");
  for (const UiEvent& e : ui_.events()) EXPECT_NE(e.kind, "beep");
}

TEST_F(ReportTest, AReportDuringAnImportOrAnotherReportOnlyBeeps) {
  golden_database();
  app_state().replace_all(t::f("w_mode", {t::s("import")}));
  // True although nothing is written: the result does not say that a file was made. A cancelled
  // dialog gives false, while a run turned away with a beep, or refused with an error message,
  // gives true.
  EXPECT_TRUE(import::rep_gen(ReportKind::with_text));
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "beep");
  EXPECT_EQ(file(), "(no file)");
}

// The port lets the window's events run during a long report: there the
// user chooses Import and another report.
class EventsDuringReportUi : public ScriptedUi {
 public:
  void process_events() override {
    ScriptedUi::process_events();
    if (!import::report_running() || done_) return;
    // Set before the two calls below, since they could let events run and come back here; the flag
    // keeps that from starting a second round.
    done_ = true;
    records_ = import::import_files({});
    again_ = import::rep_gen(ReportKind::with_text);
  }
  void progress(const std::string& title, std::int64_t, std::int64_t) override {
    // A call with an empty title is passed over, so the last real title is still there to be
    // checked after the run.
    if (!title.empty()) progress_ = title;
  }
  bool done_ = false, again_ = false;
  // Starts at -1, so that the 0 the refused import returns can be told from an import that was
  // never called.
  int records_ = -1;
  std::string progress_;
};

TEST_F(ReportTest, ALongReportShowsProgressAndAnImportOrReportChosenMeanwhileOnlyBeeps) {
  settings("repfield(\"title\")\n");
  {
    records::OpenRecordFile f;
    // Enough records for the run to let events through and to show its progress, which a report of
    // a few records need not do.
    for (int n = 0; n < 1000; ++n) add_with_text("Book", {{"title", "T" + std::to_string(n)}}, "");
    records::set_selection();
    f.close();
  }
  EventsDuringReportUi ui;
  ui.answer(dir_ + "out.txt");
  ASSERT_TRUE(import::rep_gen(ReportKind::without_text));
  ASSERT_TRUE(ui.done_);
  EXPECT_EQ(ui.progress_, "Writing the report: 1000 of 1000 records");
  EXPECT_EQ(ui.records_, 0);
  EXPECT_TRUE(ui.again_);
  int beeps = 0;
  for (const UiEvent& e : ui.events()) beeps += e.kind == "beep";
  // One beep from the import and one from the second report. The first report goes on unharmed and
  // writes all its records, from T0 to T999.
  EXPECT_EQ(beeps, 2);
  EXPECT_FALSE(exists("ovra.log"));  // the import did not start
  std::string text = file();
  EXPECT_EQ(text.substr(0, 11), "title: T0\r\n");
  EXPECT_NE(text.find("title: T999\r\n"), std::string::npos);
  EXPECT_FALSE(import::report_running());
}

TEST_F(ReportTest, TheRecordFileInUseIsNeverOverwrittenByAReport) {
  golden_database();
  std::string before;
  ASSERT_TRUE(read_file(dir_ + "books.dba", before));
  // The "./" spells the same file in another way, so comparing the two names as plain text would
  // not notice that it is the record file.
  ui_.answer(dir_ + "./books.dba");  // refused before any question whether to replace it
  EXPECT_TRUE(import::rep_gen(ReportKind::with_text));
  ASSERT_EQ(ui_.events().size(), 2u) << ui_.transcript();
  EXPECT_EQ(ui_.events().front().kind, "new");
  EXPECT_EQ(ui_.events().back().kind, "error");
  EXPECT_EQ(ui_.events().back().text, "The report cannot be written over the record database in use.");
  EXPECT_EQ(file("books.dba"), before);
  ASSERT_TRUE(report(ReportKind::references));
  EXPECT_EQ(file(), golden("references.txt"));
}

TEST_F(ReportTest, AFileThatCannotBeCreatedIsARunErrorAndLeavesNothingOpen) {
  golden_database();
  ui_.answer(dir_ + "no/such/dir/out.txt");
  // The error leaves rep_gen() as an exception, so the checks below show that the way out also
  // closes the files and sets the output back to the screen. If the run still counted as under
  // way, every later report would only beep.
  EXPECT_THROW(import::rep_gen(ReportKind::with_text), RunError);
  EXPECT_FALSE(records::db_is_open());
  EXPECT_FALSE(io().is_open(Stream::outfil));
  EXPECT_EQ(io().write_device(), Stream::screen);
  EXPECT_FALSE(import::report_running());
}

// ---- The layouts' rules, one record on the form, written to the screen -------------

// Without a run the first record is no first record: a record with or
// without text begins with the record separator, by default an empty line.
class LayoutTest : public RecordTest {
 protected:
  // Sets up by hand what a run would provide, the mode and the counter, then writes the header and
  // one record. With no report file open the output goes to the screen, where the scripted
  // interface collects it. The messages are cleared last, so that only the layout's own output is
  // returned.
  std::string write(ReportKind kind, const Fields& fields, double counter = 1.0) {
    app_state().replace_all(t::f("w_mode", {t::s("report")}));
    app_state().replace_all(t::f("counter", {t::r(counter)}));
    form("Book", fields);
    ui_.clear_messages();
    import::write_header(kind);
    import::rep_rec(kind);
    return ui_.messages();
  }
};

TEST_F(LayoutTest, WithoutSettingsTheFieldsAreLeftOutAndNoHeadingIsWritten) {
  EXPECT_EQ(write(ReportKind::without_text, {{"title", "Dune"}}), "\r\n");
  // The title is no report field and is left out. What remains is the separator line, the "Text:"
  // caption and an empty line for the text that is not there.
  EXPECT_EQ(write(ReportKind::with_text, {{"title", "Dune"}}), "\r\nText:\r\n\r\n");
}

TEST_F(LayoutTest, TheDefaultNameSeparatorAndAnEmptyValueWhichIsWrittenToo) {
  settings("repfield(\"title\")\nrepfield(\"year\")\n");
  EXPECT_EQ(write(ReportKind::without_text, {{"title", "Dune"}, {"year", ""}}), "\r\ntitle: Dune\r\nyear: \r\n");
}

TEST_F(LayoutTest, AFieldSeparatorPutsTwoFieldsOnOneLine) {
  settings("repfield(\"title\")\nrepfield(\"year\")\nrepfld2(\"title\",\"fldsep\",\", \")\n"
           "rep_fldnamsep_val(\"=\")\n");
  // The separator set for the title stands in place of the line end after it: "title=Dune" is
  // followed by ", " and then "year=1965", which ends its line as usual.
  EXPECT_EQ(write(ReportKind::without_text, {{"title", "Dune"}, {"year", "1965"}}), "\r\ntitle=Dune, year=1965\r\n");
}

TEST_F(LayoutTest, TheHeadingCounterIsPlainDigits) {
  settings("repfield(\"title\")\nrep_rechead_val(\"\",\"\")\nrep_recsep_val(\"-----\")\n");
  // Both parts of the heading are empty, so the counter stands alone, and no line end follows it:
  // "12" runs straight into "title: Dune".
  EXPECT_EQ(write(ReportKind::without_text, {{"title", "Dune"}}, 12.0), "-----\r\n12title: Dune\r\n");
  EXPECT_EQ(write(ReportKind::without_text, {{"title", "Dune"}}, 100000.0), "-----\r\n100000title: Dune\r\n");
  // Printing with "%g" keeps six digits and would give "1e+06" here. Whole numbers have to come
  // out in full, and a fraction such as 2.5 keeps its decimals.
  EXPECT_EQ(import::counter_text(1000000.0), "1000000");
  EXPECT_EQ(import::counter_text(999999999.0), "999999999");
  EXPECT_EQ(import::counter_text(2.5), "2.5");
}

struct TableCase {
  const char* name;
  const char* settings;
  Fields fields;
  // The header line and the row together, since write() produces both; a row begins with a tab.
  const char* expected;
};

class TableTest : public LayoutTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TableTest, HeaderAndRow) {
  settings(GetParam().settings);
  EXPECT_EQ(write(ReportKind::table, GetParam().fields), GetParam().expected);
}

// Header and row are built apart and need not match column by column. The header has "year",
// "month" and "day", but the row holds one column "1999  3  7", the year in four places and month
// and day in three each, and only when "date" is a report field as well. With year alone as a
// report field, the value is missing from the row.
INSTANTIATE_TEST_SUITE_P(
    Table, TableTest,
    ::testing::Values(
        TableCase{"KeywordsComeFirstInTheHeaderAndNeverInARow",
                  "repfield(\"keywords\")\nrepfield(\"title\")\n",
                  {{"title", "Dune"}, {"keywords", "sand"}},
                  "\"Keywords\"\t\"title\"\r\n\t\"Dune\"\r\n"},
        TableCase{"AuthorsHaveAHeaderColumnButNoRowColumn",
                  "repfield(\"authors\")\nrepfield(\"title\")\n",
                  {{"authors", "Herbert"}, {"title", "Dune"}},
                  "\"authors\"\t\"title\"\r\n\t\"Dune\"\r\n"},
        TableCase{"YearMonthAndDayShareOneColumnWithDate",
                  "repfield(\"year\")\nrepfield(\"month\")\nrepfield(\"day\")\nrepfield(\"date\")\n",
                  {{"year", "1999"}, {"month", "3"}, {"day", "7"}},
                  "\"year\"\t\"month\"\t\"day\"\r\n\t1999  3  7\r\n"},
        TableCase{"WithoutDateTheDatePartsAreLeftOut",
                  "repfield(\"year\")\nrepfield(\"title\")\n",
                  {{"year", "1999"}, {"title", "Dune"}},
                  "\"year\"\t\"title\"\r\n\t\"Dune\"\r\n"},
        TableCase{"AQuoteInsideAValueIsNotEscaped", "repfield(\"title\")\n", {{"title", "The \"Spice\""}},
                  "\"title\"\r\n\t\"The \"Spice\"\"\r\n"},
        TableCase{"HeaderTitlesFromTheTitleTable",
                  "repfield(\"address\")\nrepfield(\"organization\")\n",
                  {{"organization", "Acad"}, {"address", "Moscow"}},
                  "\"Organization\"\t\"Address\"\r\n\t\"Moscow\"\t\"Acad\"\r\n"},
        TableCase{"ARecordWithoutReportFieldsGivesNoHeaderButAStillTabbedRow",
                  "repfield(\"title\")\n",
                  {{"year", "1999"}},
                  "\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LayoutTest, TheTableHeaderIsWrittenOncePerRun) {
  settings("repfield(\"title\")\n");
  EXPECT_EQ(write(ReportKind::table, {{"title", "A"}}), "\"title\"\r\n\t\"A\"\r\n");
  // No new run starts between the two calls, so the header counts as written and only the row
  // comes. A run of rep_gen() starts afresh and writes it again.
  EXPECT_EQ(write(ReportKind::table, {{"title", "B"}}), "\t\"B\"\r\n");
}

TEST_F(LayoutTest, AReferenceWithoutTitleEndsWithoutALineEnd) {
  settings("repfield(\"authors\")\nrepfield(\"title\")\nrepfield(\"source1\")\nrepfield(\"source2\")\n");
  // Writing stops at the first missing part. The number, the authors and the two blanks are out by
  // then, while the sources and the line end, which come after the title, are not.
  EXPECT_EQ(write(ReportKind::references, {{"authors", "Lem"}, {"source1", "J"}, {"source2", "2"}}, 3.0), "3. Lem  ");
  // A second value of an earlier field is tried when a later one is missing.
  EXPECT_EQ(write(ReportKind::references, {{"authors", "A"}, {"title", "T"}, {"source1", "S"}, {"title", "U"}, {"source2", "2"}}),
            "1. A  T //S 2\r\n");
  // A field that is no report field counts as missing.
  db_settings().clear_all();
  // The settings had to be cleared first, or the title would still be a report field from above.
  // Now the record has a title, yet the line breaks off as if it had none.
  settings("repfield(\"authors\")\n");
  EXPECT_EQ(write(ReportKind::references, {{"authors", "A"}, {"title", "T"}}), "1. A  ");
}

TEST_F(LayoutTest, TheCaptionedTextInCp1251) {
  settings("repfield(\"type\")\nrepfield(\"title\")\nrepfield(\"year\")\nrepfield(\"month\")\n"
           "repfield(\"address\")\nrepfield(\"other\")\n");
  app_state().replace_all(t::f("w_mode", {t::s("report")}));
  form("Book", {{"type", "Book"}, {"title", "Dune"}, {"year", "65"}, {"month", "3"}, {"address", "X"},
                {"other", "not shown"}});
  // The type follows its caption on the same line, the title stands on the next one, and the
  // address comes right after the colon. The date is padded: "65" fills four places and "3" three,
  // giving "  65  3". The field "other" is a report field but has no caption, so it is left out.
  const std::string expected = "\n" + cyr("Тип информации: ") + "Book\n" + cyr("Заглавие:") + "\nDune\n" +
                               cyr("Дата: ") + "  65  3\n" + cyr("Адрес:") + "X";
  EXPECT_EQ(import::fields_text(), expected);
}

// ---- List separator ---------------------------------------------------------------------

TEST_F(ReportTest, ListSeparatorShowsTheStoredOneAndSavesTheAnswer) {
  settings("listsep(\",\")\nrepfield(\"title\")\n");
  ui_.answer("//");
  ASSERT_TRUE(import::list_separator_command());
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "ask");
  EXPECT_EQ(ui_.events()[0].title, "");
  EXPECT_EQ(ui_.events()[0].text, "List separator: [,]");
  // The old fact is removed and the new one added at the end: "listsep" was set before "repfield"
  // but is saved after it. The answer also goes to the settings file at once, with no separate
  // save.
  EXPECT_EQ(file("books.cfg"), "repfield(\"title\")\r\nlistsep(\"//\")\r\n");
  // Cancel changes nothing.
  ui_.answer("<cancel>");
  EXPECT_FALSE(import::list_separator_command());
  EXPECT_EQ(file("books.cfg"), "repfield(\"title\")\r\nlistsep(\"//\")\r\n");
  // Without a stored one the prompt offers ";"; an empty answer is stored too.
  db_settings().clear_all();
  // An empty answer is not a cancel: it returns true and is saved as an empty separator, while a
  // cancel returns false and leaves the file as it was.
  ui_.answer("");
  ASSERT_TRUE(import::list_separator_command());
  EXPECT_EQ(ui_.events().back().text, "List separator: [;]");
  EXPECT_EQ(file("books.cfg"), "listsep(\"\")\r\n");
}

}  // namespace
}  // namespace lumden::testing
