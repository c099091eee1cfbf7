// The import run: record boundaries, the record type, several files, the
// per-file error trap with its log lines, doubles, Break and the clean-up.
#include <filesystem>
#include <optional>
#include <regex>
#include <set>

#include "import_fixture.h"
#include "runtime/errors.h"
#include "support/failing_disk.h"
#include "support/scripted_ui.h"

namespace lumden::testing {
namespace {

class ImportRun : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    settings("imp_fldnst_val(\"#\")\nimp_vsl_flag\n");
  }
  void says_how_many_records_are_stored();
};

TEST_F(ImportRun, ATaggedExportWithCyrillicValuesAndTheThesaurus) {
  // The thesaurus maps names as written (lower-cased, Cyrillic too) to fields.
  write("f_syn.thr",
        "field_syn(\"ti\",\"title\")\n"
        "field_syn(\"\xe0\xe2\xf2\",\"authors\")\n"  // "авт"
        "field_syn(\"new\",\"record\")\n"
        "field_syn(\"ti\",\"never\")\n");
  write("books.txt",
        "file header, dropped\n"
        "#record:\n"
        "#TI: Dune\n"
        "#\xc0\xc2\xd2: \xc3\xe5\xf0\xe1\xe5\xf0\xf2\n"  // "#АВТ: Герберт"
        "#text:\n"
        "A desert planet.\n"
        "Spice.\n"
        "#NEW\n"
        "#ti:\n"
        "\xd1\xee\xeb\xff\xf0\xe8\xf1   \n");  // "Солярис" on the next line, trimmed
  EXPECT_EQ(import({"books.txt"}), 2);
  EXPECT_EQ(stored(), (Lines{"text | title=Dune | authors=\xc3\xe5\xf0\xe1\xe5\xf0\xf2 | text=A desert planet.\nSpice.\n",
                             "text | title=\xd1\xee\xeb\xff\xf0\xe8\xf1"}));
  EXPECT_EQ(log(), Lines{path("books.txt") + "(1): no field takes the line, and it is not stored: file header, dropped"});
  // The thesaurus holds facts only while the run is under way.
  EXPECT_EQ(field_syns().count("field_syn"), 0u);
  EXPECT_EQ(app_state().count("w_mode"), 0u);
  EXPECT_FALSE(records::db_is_open());
}

TEST_F(ImportRun, AFileWithoutBoundariesIsOneRecordOfTypeText) {
  rec_form().assertz(t::f("type", {t::s("Book")}));  // left on the form: not the record's type
  write("a.txt", "#title: One\n#text:\nline\n");
  write("b.txt", "#title: Two\n");
  EXPECT_EQ(import({"a.txt", "b.txt"}), 2);
  EXPECT_EQ(stored(), (Lines{"text | title=One | text=line\n", "text | title=Two"}));
}

// A file in UTF-8 is read as cp1251, whether it begins with the byte-order
// mark or not; a character cp1251 lacks becomes "?" and the log says so, by
// its line. Any other file is read byte for byte.
TEST_F(ImportRun, AUtf8FileIsReadAsCp1251) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines records;
    Lines log;  // after the file's name
  };
  const std::string bom = "\xef\xbb\xbf";
  const std::string voina_utf8 = "\xd0\x92\xd0\xbe\xd0\xb9\xd0\xbd\xd0\xb0";  // "Война"
  const std::string voina = "\xc2\xee\xe9\xed\xe0";
  const std::string utf8_read = ": UTF-8 text, read as cp1251";
  const Case cases[] = {
      {"the mark and Cyrillic", bom + "#record\n#title: " + voina_utf8 + "\n#record\n#title: B\n",
       {"text | title=" + voina, "text | title=B"}, {utf8_read}},
      {"the mark before plain ASCII: the first record stays", bom + "#record\n#title: A\n#record\n#title: B\n",
       {"text | title=A", "text | title=B"}, {utf8_read}},
      {"no mark: the signs cp1251 has, and one it lacks",
       "#record\n#title: \xc2\xab\xd0\x81\xc2\xbb \xe2\x80\x94 x\n#record\n#title: G\xc3\xb6" "del\n",
       {"text | title=\xab\xa8\xbb \x97 x", "text | title=G?del"},
       {utf8_read, "(4): 1 character(s) that cp1251 has no letter for became \"?\""}},
      {"the mark before bytes that are no UTF-8", bom + "#title: a\xff" "b\n", {"text | title=a?b"},
       {utf8_read, "(1): 1 character(s) that cp1251 has no letter for became \"?\""}},
      {"cp1251 Cyrillic", "#record\n#title: " + voina + "\n", {"text | title=" + voina}, {}},
      {"cp1251 that starts like UTF-8 and breaks off", "#title: \xc0\xab\xc0\n", {"text | title=\xc0\xab\xc0"}, {}},
      {"ASCII", "#title: Dune\n", {"text | title=Dune"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("books.dba"));
    write("in.txt", c.bytes);
    import({"in.txt"});
    EXPECT_EQ(stored(), c.records);
    Lines expected;
    for (const std::string& l : c.log) expected.push_back(path("in.txt") + l);
    EXPECT_EQ(log(), expected);
  }
}

// The same for HTML: the page is converted before its tags are taken off,
// so the cut groups and tables, read raw, see cp1251 too.
TEST_F(ImportRun, AUtf8HtmlPageIsReadAsCp1251) {
  settings("inp_format(\"html\")\nheader(\"title\")\nheader(\"next\")\nheader_type(\"next\",\"recend\")\n"
           "header(\"text\")\nheader_type(\"text\",\"cut\")\nheader_cut(\"text\",1)\nimp_addtotxt(\"cut\")\n");
  write("in.htm", "\xef\xbb\xbf<P><B>\xd0\x94\xd1\x8e\xd0\xbd\xd0\xb0</B>\n"  // "Дюна"
                  "<I>\xd0\xa1\xd0\xbf\xd0\xb0\xd0\xb9\xd1\x81</I>\n");   // "Спайс", cut raw
  import({"in.htm"});
  EXPECT_EQ(stored(), (Lines{"text | title=\xc4\xfe\xed\xe0 | text=<I>\xd1\xef\xe0\xe9\xf1</I>\n"}));
}

TEST_F(ImportRun, ALastBoundaryLineStoresAnEmptyRecordForTextOnly) {
  write("a.txt", "#record\n#title: One\n#record\n");
  EXPECT_EQ(import({"a.txt"}), 2);
  EXPECT_EQ(stored(), (Lines{"text | title=One", "text"}));
}

TEST_F(ImportRun, AnEmptyFileAndAMissingFile) {
  write("empty.txt", "");
  EXPECT_EQ(import({"empty.txt", "missing.txt"}), 0);  // an empty file has no record
  EXPECT_EQ(log(), Lines{path("missing.txt") + ": the file cannot be read"});
  // The message window says a file was not read, and where to look.
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].text, "\nImport: 0 record(s) stored, 0 skipped as doubles, 0 line(s) not recognised; "
                                  "1 file(s) not read to the end. The log " +
                                      path("ovra.log") + " tells more.");
}

// Fields before the first record boundary are the file's header: not stored,
// and the log says so (a record's end taken for its start shows this way).
TEST_F(ImportRun, FieldsBeforeTheFirstBoundaryAreAHeaderTheLogNames) {
  write("a.txt", "#title: Stray\n#record\n#title: One\n");
  EXPECT_EQ(import({"a.txt"}), 1);
  EXPECT_EQ(stored(), Lines{"text | title=One"});
  EXPECT_EQ(log(), Lines{path("a.txt") + "(2): the fields and text read before the file's first record boundary are "
                                          "its header and are not stored"});
}

// Every bad file ends with one log line naming the file and the line; the
// records before it stay and the next file is imported.
TEST_F(ImportRun, AnErrorEndsItsFileOnlyAndIsLogged) {
  settings("conversion(\"year\",\"date\")\nconv_date_par(4,1,4,3,9,1,1,\"%s-%s-%s\")\n");
  write("bad_date.txt", "#record\n#title: A\n#record\n#title: B\n#year: 1999\n#record\n#title: C\n");
  std::string binary = "#record\n#title: D\n#record\n#title: E";
  binary += '\0';
  binary += "x\n#record\n#title: F\n";
  write("binary.txt", binary);
  write("long.txt", "#record\n#title: G\n#record\n#title: " + std::string(import::kMaxLine, 'x') + "\n");
  write("good.txt", "#title: H\n");
  EXPECT_EQ(import({"bad_date.txt", "binary.txt", "long.txt", "good.txt"}), 4);
  EXPECT_EQ(stored(), (Lines{"text | title=A", "text | title=D", "text | title=G", "text | title=H"}));
  EXPECT_EQ(log(), (Lines{
                       path("bad_date.txt") +
                           "(5): run error 1601 (date piece at 3 of length 9 in \"1999\"); the rest of the file is "
                           "not imported",
                       path("binary.txt") +
                           "(4): the line holds binary bytes (the file is no text file); the rest of the file is not "
                           "imported",
                       path("long.txt") +
                           "(4): the line is longer than 1048576 bytes; the rest of the file is not imported",
                   }));
  EXPECT_EQ(app_state().count("w_mode"), 0u);
  EXPECT_FALSE(io().is_open(Stream::logfil));
}

TEST_F(ImportRun, DoublesAreSkippedAddedOrEndTheFile) {
  settings("has_dic(\"title\")\nident(\"title\")\nimp_chk_double_flag\nimp_out_log_flag\n");
  write("a.txt", "#record\n#title: Dune\n#record\n#title: Dune\n#record\n#title: Dune\n#record\n#title: Emma\n");
  write("b.txt", "#title: Solaris\n");
  ui_.answer("Skip");
  ui_.answer("Break");
  EXPECT_EQ(import({"a.txt", "b.txt"}), 2);
  EXPECT_EQ(stored(), (Lines{"text | title=Dune", "text | title=Solaris"}));
  EXPECT_EQ(log(), (Lines{"This title already exists: Dune", "Skip.", "This title already exists: Dune", "Break.",
                          path("a.txt") + "(7): Break; the rest of the file is not imported"}));
}

TEST_F(ImportRun, NonStopSkipsEveryDoubleWithoutAQuestion) {
  settings("has_dic(\"title\")\nident(\"title\")\nimp_chk_double_flag\nimp_out_log_flag\nimp_nonstop_flag\n");
  write("a.txt", "#record\n#title: Dune\n#record\n#title: Dune\n");
  EXPECT_EQ(import({"a.txt"}), 1);
  EXPECT_EQ(log(), (Lines{"This title already exists: Dune", "Skip."}));
  // No question; the message window says what was skipped.
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "message");
  EXPECT_EQ(ui_.events()[0].text,
            "\nImport: 1 record(s) stored, 1 skipped as doubles, 0 line(s) not recognised. The log " + path("ovra.log") +
                " tells more.");
}

// Break asked for while the import lets events run ends the run after the
// record just stored; everything stored so far stays.
class BreakingUi : public ScriptedUi {
 public:
  explicit BreakingUi(int at) : at_(at) {}
  void process_events() override {
    ScriptedUi::process_events();
    if (++calls_ == at_) dialogue_state().add("break_flag");
  }

 private:
  int at_, calls_ = 0;
};

TEST_F(ImportRun, BreakEndsTheRunAfterTheCurrentRecord) {
  std::string many;
  for (int i = 1; i <= 450; ++i) many += "#record\n#title: T" + std::to_string(i) + "\n";
  write("many.txt", many);
  write("next.txt", "#title: never\n");
  dialogue_state().add("break_flag");  // left from an earlier dialogue: does not count
  BreakingUi breaking(3);  // before the run, before the file, after 200 records
  EXPECT_EQ(import({"many.txt", "next.txt"}), 200);
  EXPECT_EQ(stored().size(), 200u);
  EXPECT_EQ(log(), Lines{path("many.txt") + "(401): stopped by Break; the records read so far are kept"});
  EXPECT_FALSE(dialogue_state().exists("break_flag"));
  EXPECT_EQ(app_state().count("w_mode"), 0u);
}

// A settings dialog used while the run lets events run: the records read
// after it follow the new settings.
class SettingUi : public ScriptedUi {
 public:
  void process_events() override {
    ScriptedUi::process_events();
    if (++calls_ == 3) db_settings().add(fact::skipfield, {t::s("year")});
  }

 private:
  int calls_ = 0;
};

TEST_F(ImportRun, SettingsChangedWhileEventsRunCountFromTheNextLine) {
  std::string many;
  for (int i = 1; i <= 250; ++i) many += "#record\n#title: T" + std::to_string(i) + "\n#year: 1999\n";
  write("many.txt", many);
  SettingUi setting;  // before the run, before the file, after 200 records
  EXPECT_EQ(import({"many.txt"}), 250);
  const Lines records = stored();
  ASSERT_EQ(records.size(), 250u);
  EXPECT_EQ(records[199], "text | title=T200 | year=1999");
  EXPECT_EQ(records[200], "text | title=T201");
}

// Import chosen again while a run lets events run between its files.
class ReenteringUi : public ScriptedUi {
 public:
  explicit ReenteringUi(std::string file) : file_(std::move(file)) {}
  void process_events() override {
    ScriptedUi::process_events();
    if (!inner_ && app_state().exists(t::f("w_mode", {t::s("import")}))) inner_ = import::import_files({file_}) + 1;
  }
  int inner_ = 0;

 private:
  std::string file_;
};

// A full disk ends the run with the error of its own, at the store that
// failed, never from a clean-up; the scratch file goes, and the record file
// is left as it was last stored and opens again.
TEST_F(ImportRun, AFullDiskEndsTheRunWithItsErrorAndLeavesTheFileWhole) {
  struct Case {
    const char* what;
    bool file_exists;
  };
  for (const Case& c : {Case{"onto a record file that exists", true}, Case{"onto a new record file", false}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("books.dba"));
    if (c.file_exists) {
      records::OpenRecordFile file;
      file.close();
    }
    write("a.txt", "#record\n#title: One\n#record\n#title: Two\n");
    lumden::testing::limit_writes("books.dba", 0);
    try {
      import({"a.txt"});
      ADD_FAILURE() << "the import did not fail";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), err::kDiskFull) << e.what();
    }
    lumden::testing::limit_writes("books.dba", std::nullopt);
    EXPECT_FALSE(records::db_is_open());
    EXPECT_FALSE(file_exists(path("temp.dba")));
    if (c.file_exists) {
      EXPECT_TRUE(file_exists(path("books.dba")));
    }
    EXPECT_EQ(app_state().count("w_mode"), 0u);
    // With room again the same import stores its records.
    EXPECT_EQ(import({"a.txt"}), 2);
    EXPECT_EQ(stored(), (Lines{"text | title=One", "text | title=Two"}));
  }
}

// A record file that fails under the run (full, or an I/O error) ends the
// run with its error, and the error says how many records of the run are
// stored: whatever write fails, that count is what the file holds after.
void ImportRun::says_how_many_records_are_stored() {
  struct Case {
    lumden::testing::WriteFault fault;
    int code;
  };
  write("a.txt", "#record\n#title: One\n#record\n#title: Two\n");
  write("b.txt", "#record\n#title: Three\n#record\n#title: Four\n");
  for (const Case& c : {Case{lumden::testing::WriteFault::disk_full, err::kDiskFull}, Case{lumden::testing::WriteFault::io_error, err::kDbIo}}) {
    SCOPED_TRACE(c.code);
    std::set<std::size_t> counts;  // the counts said, over every place of the failure
    for (std::uint64_t limit = 0;; limit += 1024) {
      SCOPED_TRACE(limit);
      std::filesystem::remove(path("books.dba"));
      {
        records::OpenRecordFile file;
        file.close();
      }
      lumden::testing::limit_writes("books.dba", limit, c.fault);
      std::optional<RunError> failure;
      try {
        import({"a.txt", "b.txt"});
      } catch (const RunError& e) {
        failure = e;
      }
      lumden::testing::limit_writes("books.dba", std::nullopt);
      if (!failure) break;
      EXPECT_EQ(failure->code(), c.code) << failure->what();
      EXPECT_FALSE(records::db_is_open());
      std::smatch said;
      const std::string detail = failure->detail();
      ASSERT_TRUE(std::regex_search(
          detail, said, std::regex("the import stopped: (\\d+) records of this run are stored, those read after them are not$")))
          << detail;
      const std::size_t count = std::stoul(said[1]);
      EXPECT_EQ(stored().size(), count);
      counts.insert(count);
    }
    // The failures came before the first file's records were stored and
    // after, while the second file was read.
    EXPECT_TRUE(counts.count(0)) << counts.size();
    EXPECT_TRUE(counts.count(2)) << counts.size();
    EXPECT_EQ(stored().size(), 4u);
  }
}

TEST_F(ImportRun, AFailingRecordFileSaysHowManyRecordsAreStored) { says_how_many_records_are_stored(); }

// The same in the indexed format, whose index writes wait in memory until
// the file is flushed.
TEST_F(ImportRun, AFailingRecordFileOfTheIndexedFormatSaysHowManyRecordsAreStored) {
  settings("db_format(3)\nhas_dic(\"title\")\n");
  says_how_many_records_are_stored();
}

TEST_F(ImportRun, ASecondRunInsideARunOnlyBeeps) {
  write("a.txt", "#title: A\n");
  write("b.txt", "#title: B\n");
  ReenteringUi reentering(path("b.txt"));
  EXPECT_EQ(import({"a.txt"}), 1);
  EXPECT_EQ(reentering.inner_, 1);  // the inner run stored nothing
  EXPECT_EQ(reentering.events().front().kind, "beep");
  EXPECT_EQ(stored(), Lines{"text | title=A"});
  EXPECT_EQ(app_state().count("w_mode"), 0u);
}

TEST_F(ImportRun, TheLogIsEmptiedAlsoWhenNoFileIsChosen) {
  write("ovra.log", "old\r\n");
  ui_.answer("<cancel>");
  import::import_command();
  EXPECT_EQ(read("ovra.log"), "");
  EXPECT_TRUE(exists("books.dba"));
  EXPECT_EQ(ui_.events().front().kind, "open_many");
}

TEST_F(ImportRun, TheFileDialogListsTheFilesOfTheInputFormatFirst) {
  // Text files, and with HTML input the files ending in ".htm" or ".html" before them.
  for (const char* patterns : {" | *.txt *.*", " | *.htm *.html *.txt *.*"}) {
    ui_.forget();
    ui_.answer("<cancel>");
    import::import_command();
    ASSERT_FALSE(ui_.events().empty());
    EXPECT_EQ(ui_.events().front().detail, patterns);
    settings("inp_format(\"html\")\n");
  }
}

TEST_F(ImportRun, TheChosenThesaurusCountsFromTheNextRun) {
  write("my.thr", "field_syn(\"t\",\"title\")\n");
  EXPECT_EQ(import::get_pnthr_name(), path("f_syn.thr"));
  ui_.answer("<cancel>");
  import::choose_thesaurus();
  EXPECT_EQ(import::get_pnthr_name(), path("f_syn.thr"));
  ui_.answer(path("my.thr"));
  import::choose_thesaurus();
  EXPECT_EQ(ui_.events().back().title, path("f_syn.thr"));
  write("a.txt", "#t: Dune\n");
  import({"a.txt"});
  EXPECT_EQ(stored(), Lines{"text | title=Dune"});
}

TEST_F(ImportRun, AnUnreadableThesaurusLineIsLoggedAndTheRestLoads) {
  write("f_syn.thr", "field_syn(\"t\",\"title\")\nfield_syn(oops\nfield_syn(\"a\",\"authors\")\n");
  write("a.txt", "#t: Dune\n#a: Herbert\n");
  import({"a.txt"});
  EXPECT_EQ(stored(), Lines{"text | title=Dune | authors=Herbert"});
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].rfind(path("f_syn.thr") + "(2): ", 0), 0u) << log()[0];
}

TEST_F(ImportRun, TheExportDirectionFindsNoSynonymAfterARun) {
  write("f_syn.thr", "field_syn(\"ti\",\"title\")\n");
  write("a.txt", "#ti: Dune\n");
  import({"a.txt"});
  EXPECT_EQ(import::get_field_syn_export("title"), "title");
  field_syns().add("field_syn", {t::s("ti"), t::s("title")});
  EXPECT_EQ(import::get_field_syn_export("title"), "ti");
  EXPECT_EQ(import::get_field_syn("ti"), "title");
  EXPECT_EQ(import::get_field_syn("Ti"), "Ti");
}

}  // namespace
}  // namespace lumden::testing

namespace lumden::testing {
namespace {

// The sample that the manual offers for a first import.
TEST_F(ImportTest, TheShippedSampleImportsThreeRecords) {
  const std::string sample = std::string(LUMDEN_SOURCE_DIR) + "/tests/import/sample/";
  ASSERT_TRUE(db_settings().consult(sample + "sample.cfg").ok());
  EXPECT_EQ(import::import_files({sample + "sample.txt"}), 3);
  EXPECT_EQ(stored(), (Lines{"text | title=Dune | authors=Herbert | year=1965-08-01 | text=A desert planet, its spice "
                             "and its people.\n",
                             "text | title=Solaris | authors=Lem | year=1961-06-15",
                             "text | title=The Dispossessed | authors=Le Guin | year=1974-05-01 | text=Two worlds, "
                             "one of them without property.\n"}));
  // The file's header, two lines before the first record, is not stored.
  EXPECT_EQ(log().size(), 2u);
}

// The settings the manual gives for a tagged bibliography, on such a file in
// UTF-8: the authors under one name line or each under its own, titles with
// colons, records without a key (never doubles) and one with a key met before.
TEST_F(ImportTest, TheShippedBibliographySettingsImportATaggedBibliography) {
  ASSERT_TRUE(db_settings().consult(std::string(LUMDEN_SOURCE_DIR) + "/data/bibliography.cfg").ok());
  write("bib.txt",
        "\xef\xbb\xbf#record\n#key:\nsolo1977\n#authors:\nSolo, H.\nOrgana, L.\n#title:\nStructuralism: a reader\n"
        "#source:\nJournal|12(3)\n#year:\n1977\n"
        "#record\n#authors:\nG\xc3\xb6" "del, K.\n#authors:\n\xd0\x95\xd1\x80\xd1\x88\xd0\xbe\xd0\xb2, \xd0\x90.\n"  // "Ершов, А."
        "#title:\nSets: an introduction\n"
        "#record\n#title:\nTales\n"
        "#record\n#key:\nsolo1977\n#title:\nAgain\n");
  EXPECT_EQ(import({"bib.txt"}), 3);
  EXPECT_EQ(stored(), (Lines{"text | key=solo1977 | authors=Solo, H.; Organa, L. | title=Structuralism: a reader | "
                             "source1=Journal | source2=12(3) | year=1977",
                             "text | authors=G?del, K.; \xc5\xf0\xf8\xee\xe2, \xc0. | title=Sets: an introduction",
                             "text | title=Tales"}));
  EXPECT_EQ(ui_.events().back().text,
            "\nImport: 3 record(s) stored, 1 skipped as doubles, 0 line(s) not recognised, 1 character(s) that cp1251 "
            "lacks became \"?\". The log " + path("ovra.log") + " tells more.");
}

}  // namespace
}  // namespace lumden::testing
