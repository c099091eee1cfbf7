// Export by example: the save dialog, the file byte for byte, the entries of
// the export format in the modes "export" and "report", and the starts that
// cannot run.
#include <string>
#include <vector>

#include "record_dialogs_stand_in.h"
#include "record_fixture.h"
#include "records/export.h"
#include "records/walk.h"
#include "runtime/errors.h"

namespace lumden::testing {
namespace {

// The scripted port, also keeping what the save dialog was given.
class SaveDialogUi : public ScriptedUi {
 public:
  // Keeps the two arguments for the test to read afterwards, then hands the call on to the
  // scripted port, so that the queued answer and the recorded event work as they do without this
  // class.
  std::string save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                      const std::string& start, const RefusedName& refused) override {
    filters_ = filters;
    start_ = start;
    return ScriptedUi::save_file_name_refusing(title, filters, start, refused);
  }
  std::vector<FileFilter> filters_;
  std::string start_;
};

// An export runs in three steps here: start_by_example opens the template dialog, the test fills
// the form as that dialog would, and proc_templ asks for the file name and writes the records.
class ExportTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    // Takes the place of the template dialog: it opens the record file and reports success, so the
    // form can be filled after start_by_example returns. on_browse stays empty, and calling an
    // empty std::function throws, so a browse dialog opened by mistake fails the test.
    dialogs_.on_template = [] {
      records::open_db();
      return true;
    };
  }
  void TearDown() override {
    RecordTest::TearDown();
  }

  // Adds a record with a text object (none for "").
  static void add_with_text(const std::string& type, const Fields& fields, const std::string& text) {
    // form() clears the whole table, so the text object has to be added after it. A failed
    // ASSERT_TRUE leaves this helper, not the test that called it.
    form(type, fields);
    if (!text.empty()) rec_form().assertz(t::f("obj", {t::s(records::text_object(text))}));
    ASSERT_TRUE(records::add_rec());
  }

  // Export by example to the answered file name.
  bool export_by_example(const Fields& example, const std::string& answer) {
    // The order matters: the form is filled after the start, and the answer is queued before
    // proc_templ, which opens the save dialog. The result is false when either the start or
    // proc_templ refuses.
    if (!records::start_by_example("export")) return false;
    form("", example);
    ui_.answer(answer);
    return records::proc_templ();
  }

  // A missing file gives "(no file)" and an empty one gives "", so the tests can tell an export
  // that made no file from one that wrote nothing.
  std::string file(const std::string& name) const {
    std::string bytes;
    if (!read_file(dir_ + name, bytes)) return "(no file)";
    return bytes;
  }

  RecordDialogsStandIn dialogs_;
};

TEST_F(ExportTest, ThreeMatchingRecordsAreWrittenByteForByteInChainOrder) {
  settings("prop_type(\"authors\",\"list\")\nprop_type(\"source\",\"bib source\")\n");
  {
    records::OpenRecordFile f;
    add_with_text("Book", {{"authors", "Herbert; Anderson"}, {"title", "Dune"}, {"year", ""}},
                  "A desert planet.\nSpice.");
    add_with_text("Article", {{"title", "Foundation"}, {"source1", "Journal of Tests"}, {"source2", "vol. 3"}}, "");
    add_with_text("Note", {{"year", "1999"}}, "Not exported.");
    add_with_text("Book", {{"title", "War and\nPeace"}}, "Ends with a line feed\n");
    f.close();
  }
  ASSERT_TRUE(export_by_example({{"title", "*"}}, dir_ + "out.txt"));
  // The example asks for a title, so the Note is passed over and leaves the gap before ~5. The
  // empty year of the first record gets no tag, line feeds become CR LF, and the text that already
  // ends with a line feed gets no second one.
  EXPECT_EQ(file("out.txt"),
            "#record: ~2\r\n#authors:\r\nHerbert; Anderson\r\n#title:\r\nDune\r\n#text:\r\nA desert planet.\r\nSpice.\r\n\r\n"
            "#record: ~3\r\n#title:\r\nFoundation\r\n#source:\r\nJournal of Tests|vol. 3\r\n\r\n#text:\r\n\r\n"
            "#record: ~5\r\n#title:\r\nWar and\r\nPeace\r\n#text:\r\nEnds with a line feed\r\n\r\n");
  // A finished export must give back all it took: the record file and the output file are closed,
  // and later writes go to the screen again.
  EXPECT_FALSE(records::db_is_open());
  EXPECT_FALSE(io().is_open(Stream::outfil));
  EXPECT_EQ(io().write_device(), Stream::screen);
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(ExportTest, TheSaveDialogOffersExportTxtWithAMatchingFilter) {
  // The answer is queued and the events are read on this port instead of ui_, which is why the
  // steps of export_by_example are written out below.
  SaveDialogUi ui;
  {
    records::OpenRecordFile f;
    add_with_text("Book", {{"title", "Dune"}}, "");
    f.close();
  }
  ASSERT_TRUE(records::start_by_example("export"));
  form("", {});
  ui.answer(dir_ + "out.txt");
  ASSERT_TRUE(records::proc_templ());
  ASSERT_EQ(ui.events().size(), 1u);
  EXPECT_EQ(ui.events()[0].kind, "save");
  EXPECT_EQ(ui.events()[0].title, "Export");
  ASSERT_EQ(ui.filters_.size(), 1u);
  EXPECT_EQ(ui.filters_[0].label, "*.txt");
  EXPECT_EQ(ui.filters_[0].pattern, "*.txt");
  EXPECT_EQ(file_name(ui.start_), "export.txt");
  EXPECT_EQ(file("out.txt"), "#record: ~2\r\n#title:\r\nDune\r\n#text:\r\n\r\n");
}

TEST_F(ExportTest, AnExportWithoutAMatchLeavesAnEmptyFile) {
  {
    records::OpenRecordFile f;
    add_with_text("Book", {{"title", "Dune"}}, "");
    f.close();
  }
  // The chain holds a record, so the export runs and succeeds although "war*" does not match
  // "Dune". An empty chain gives false instead.
  ASSERT_TRUE(export_by_example({{"title", "war*"}}, dir_ + "out.txt"));
  EXPECT_EQ(file("out.txt"), "");
  EXPECT_FALSE(records::db_is_open());
}

TEST_F(ExportTest, ACancelledDialogOrAnEmptyChainDoesNotStartAndClosesTheRecordFile) {
  EXPECT_FALSE(export_by_example({}, "<cancel>"));
  EXPECT_FALSE(records::db_is_open());
  EXPECT_EQ(file("export.txt"), "(no file)");
  // An empty chain: the file is made, empty, and closed again.
  EXPECT_FALSE(export_by_example({}, dir_ + "out.txt"));
  EXPECT_FALSE(records::db_is_open());
  EXPECT_FALSE(io().is_open(Stream::outfil));
  EXPECT_EQ(file("out.txt"), "");
}

TEST_F(ExportTest, AnExportFileThatCannotBeOpenedIsARunErrorAndClosesTheRecordFile) {
  {
    records::OpenRecordFile f;
    add_with_text("Book", {{"title", "Dune"}}, "");
    f.close();
  }
  ASSERT_TRUE(records::start_by_example("export"));
  form("", {});
  ui_.answer(dir_ + "no/such/dir/out.txt");
  EXPECT_THROW(records::proc_templ(), RunError);
  EXPECT_FALSE(records::db_is_open());
  // The exception must not leave the write device on a file that was not opened, or later output
  // would miss the screen.
  EXPECT_EQ(io().write_device(), Stream::screen);
}

// ---- Entries -----------------------------------------------------------------
//
// Written to the screen here, so that the message window shows them.

class EntryTest : public RecordTest {
 protected:
  // The entry is built from the form alone, with no record file open; 0x1A just supplies the "~1A"
  // of the heading. Clearing the messages right before the call leaves this one entry in the
  // result.
  std::string block(const std::string& mode, const Fields& fields, const std::string& text) {
    app_state().replace_all(t::f("w_mode", {t::s(mode)}));
    form("Book", fields);
    if (!text.empty()) rec_form().assertz(t::f("obj", {t::s(records::text_object(text))}));
    ui_.clear_messages();
    records::export_rec(0x1A);
    return ui_.messages();
  }
};

TEST_F(EntryTest, ARecordWithoutValuesOrTextIsThreeLines) {
  EXPECT_EQ(block("export", {{"title", ""}}, ""), "#record: ~1A\r\n#text:\r\n\r\n");
}

TEST_F(EntryTest, NothingIsWrittenAtTheEndOfTheWalk) {
  app_state().add("end_flag");
  EXPECT_EQ(block("export", {{"title", "Dune"}}, "Text"), "");
}

TEST_F(EntryTest, TheSourceHalvesWithTheBibSourceSetting) {
  settings("prop_type(\"source\",\"bib source\")\n");
  // Unlike ordinary fields, empty halves are written. source1 gives the tag line and its value
  // without a line end; source2 adds the line end and an empty line.
  EXPECT_EQ(block("export", {{"source1", ""}, {"source2", ""}}, ""),
            "#record: ~1A\r\n#source:\r\n\r\n\r\n#text:\r\n\r\n");
  // source1 alone leaves the line open: the next tag follows on it.
  EXPECT_EQ(block("export", {{"source1", "J. Tests"}, {"title", "Dune"}}, ""),
            "#record: ~1A\r\n#source:\r\nJ. Tests#title:\r\nDune\r\n#text:\r\n\r\n");
  // Without the setting they are ordinary fields.
  db_settings().clear_all();
  EXPECT_EQ(block("export", {{"source1", "J. Tests"}, {"source2", ""}}, ""),
            "#record: ~1A\r\n#source1:\r\nJ. Tests\r\n#text:\r\n\r\n");
}

TEST_F(EntryTest, AReportWritesItsFieldsInSettingsOrderWithTheirOptions) {
  settings(
      "repfield(\"title\")\nrepfield(\"authors\")\nrepfield(\"keywords\")\n"
      "repfld1(\"authors\",\"nofldname\")\nrepfld2(\"authors\",\"fldsep\",\"; \")\n"
      "repfld1(\"keywords\",\"nofldname\")\nrepfld2(\"keywords\",\"fldsep\",\"; \")\n");
  // The output follows the repfield lines, not the form, and year is left out for want of one.
  // "nofldname" drops the tag, and "fldsep" puts "; " after each value in place of the line end,
  // so "#text:" follows on the same line.
  EXPECT_EQ(block("report",
                  {{"keywords", "sand"}, {"authors", "Herbert"}, {"year", "1965"}, {"keywords", "spice"},
                   {"title", "Dune"}},
                  "Text"),
            "#record: ~1A\r\n#title:\r\nDune\r\nHerbert; sand; spice; #text:\r\nText\r\n\r\n");
}

TEST_F(EntryTest, TheTextIsAsStoredInTheSearchModeAndEndsWithALineFeedElsewhere) {
  app_state().replace_all(t::f("w_mode", {t::s("search")}));
  rec_form().replace_all(t::f("obj", {t::s(records::text_object("Text"))}));
  EXPECT_EQ(records::get_txt(), "Text");
  app_state().replace_all(t::f("w_mode", {t::s("export")}));
  EXPECT_EQ(records::get_txt(), "Text\n");
  rec_form().replace_all(t::f("obj", {t::s(records::text_object("Text\n"))}));
  EXPECT_EQ(records::get_txt(), "Text\n");
  // An object with an empty text and no object at all both give "", without the line feed that
  // other texts get in this mode.
  rec_form().replace_all(t::f("obj", {t::s(records::empty_object())}));
  EXPECT_EQ(records::get_txt(), "");
  rec_form().clear("obj");
  EXPECT_EQ(records::get_txt(), "");
}

}  // namespace
}  // namespace lumden::testing
