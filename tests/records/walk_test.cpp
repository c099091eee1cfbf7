// The record walk driven as the Template and Browse dialogs drive it: the
// search start, Down, Up, Home and End with deletions between them, the
// browser's update, delete and mark, and marking by example.
#include <string>
#include <vector>

#include "record_dialogs_stand_in.h"
#include "record_fixture.h"
#include "records/browse.h"
#include "records/convert.h"
#include "records/search.h"
#include "records/walk.h"
#include "support/fake_desktop.h"
#include "terms/work_mode.h"

namespace lumden::testing {
namespace {

using records::KeyCode;

class WalkTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    // The dialogs as the desktop opens them: the Template dialog opens the
    // record file, the Browse dialog shows the form.
    dialogs_.on_template = [this] {
      records::open_db();
      opened_.push_back("Template" + form_text());
      return true;
    };
    dialogs_.on_browse = [this] {
      opened_.push_back("Browse" + form_text());
      return true;
    };
    set_desktop(&desk_);
  }

  void TearDown() override {
    set_desktop(nullptr);
    RecordTest::TearDown();
  }

  static std::string form_text() {
    std::string text = ": " + records::get_type();
    for (const auto& [name, value] : form_values()) text += " | " + name + "=" + value;
    return text;
  }

  int beeps() const {
    int n = 0;
    for (const UiEvent& e : ui_.events()) n += e.kind == "beep";
    return n;
  }

  // Adds the records, one per title, of the type "Book", with the file open.
  std::vector<Ref> store(const std::vector<std::string>& titles) {
    records::OpenRecordFile file;
    std::vector<Ref> refs;
    for (const std::string& title : titles) refs.push_back(*add("Book", {{"title", title}}));
    file.close();
    return refs;
  }

  // The menu command, then the Template dialog's OK with the example typed in.
  bool by_example(const char* mode, const Fields& example) {
    opened_.clear();
    if (!records::start_by_example(mode)) return false;
    form("", example);
    return records::proc_templ();
  }

  // One button of the Browse dialog: the title it then shows, with a beep
  // when there was one.
  std::string step(const char* direction) {
    int before = beeps();
    EXPECT_TRUE(records::browse_step(direction)) << direction;
    return shown(before);
  }
  std::string react(const KeyCode& key) {
    int before = beeps();
    records::key_react(key);
    return shown(before);
  }
  std::string shown(int beeps_before) const {
    std::string title = records::get_val("title");
    if (title.empty()) title = "(empty)";
    if (beeps() > beeps_before) title += ", beep";
    return title;
  }

  lumden::testing::FakeDesktop desk_;
  std::vector<std::string> opened_;
  RecordDialogsStandIn dialogs_;
};

const std::vector<std::string> kTitles = {"Dune",       "War and Peace", "Peace",  "War Games",
                                          "Foundation", "Warlock",       "Emma"};

TEST_F(WalkTest, ASearchShowsTheFirstMatchAndBrowsesTheOthersInBothDirections) {
  store(kTitles);
  ASSERT_TRUE(by_example("search", {{"Title", "WAR*"}}));
  EXPECT_EQ(opened_, (std::vector<std::string>{"Template: ", "Browse: Book | title=War and Peace"}));
  EXPECT_TRUE(records::db_is_open());  // for the Browse dialog
  // The example is stored in small letters.
  EXPECT_EQ(term_text(templates().first("template")->arg(0)),
            "tmpl(\"\",[[pr(\"title\",s(\"war*\"),\"string\")]])");
  EXPECT_EQ(step("down"), "War Games");
  EXPECT_EQ(step("down"), "Warlock");
  EXPECT_EQ(step("down"), "Warlock, beep");  // past the last match: the last match again
  EXPECT_EQ(step("up"), "War Games");
  EXPECT_EQ(step("up"), "War and Peace");
  EXPECT_EQ(step("up"), "War and Peace, beep");
  // Home and End stand on the first and last record, matching or not.
  EXPECT_EQ(step("home"), "Dune");
  EXPECT_EQ(step("down"), "War and Peace");  // Dune is tested first, and fails
  EXPECT_EQ(step("end"), "Emma");
  EXPECT_EQ(step("down"), "Emma, beep");
  EXPECT_EQ(step("up"), "Warlock");
  EXPECT_EQ(records::get_oldval("title"), "Warlock");
  EXPECT_EQ(beeps(), 3);
}

TEST_F(WalkTest, AfterHomeEveryDirectionTestsTheFirstRecordFirst) {
  store({"War and Peace", "Dune", "Warlock"});
  ASSERT_TRUE(by_example("search", {{"title", "war*"}}));
  EXPECT_EQ(step("down"), "Warlock");
  for (const char* direction : {"down", "up", "end"}) {
    EXPECT_EQ(step("home"), "War and Peace");
    EXPECT_EQ(step(direction), "War and Peace") << direction;
  }
  // After End the next step goes on from the last record.
  EXPECT_EQ(step("end"), "Warlock");
  EXPECT_EQ(step("up"), "War and Peace");
}

TEST_F(WalkTest, ASearchWhoseOnlyMatchIsTheLastRecordWalksTheWholeChain) {
  store({"Dune", "Emma", "Peace", "Warlock"});
  ASSERT_TRUE(by_example("search", {{"title", "*lock"}}));
  EXPECT_EQ(opened_.back(), "Browse: Book | title=Warlock");
  EXPECT_EQ(beeps(), 0);
}

TEST_F(WalkTest, DownAfterADeleteShowsTheNextMatchAfterTheDeletedRecordAndUpTheOneBefore) {
  store(kTitles);
  ASSERT_TRUE(by_example("search", {{"title", "war*"}}));
  EXPECT_EQ(step("down"), "War Games");
  ui_.answer("yes");
  EXPECT_EQ(react(KeyCode::named(KeyCode::Kind::del)), "(empty)");
  EXPECT_EQ(ui_.events().back().title, "Delete current record ?");
  EXPECT_EQ(records::get_type(), "");
  EXPECT_EQ(rec_form().first("mark")->arg(0).as_str(), "0");
  // Update and delete right after a delete only beep.
  EXPECT_EQ(react(KeyCode::fkey(4)), "(empty), beep");
  EXPECT_EQ(react(KeyCode::named(KeyCode::Kind::del)), "(empty), beep");
  // "Foundation", right after the deleted record, does not match.
  EXPECT_EQ(step("down"), "Warlock");
  EXPECT_EQ(chain("general", "rec").size(), 6u);

  // Up after deleting a record shows the match before it.
  ui_.answer("yes");
  react(KeyCode::named(KeyCode::Kind::del));
  EXPECT_EQ(step("up"), "War and Peace");  // "Foundation" and "Peace" do not match
}

TEST_F(WalkTest, DeletingTheLastRecordThenDownBeepsAndNeverShowsTheDeletedRecord) {
  store(kTitles);
  ASSERT_TRUE(by_example("search", {{"title", "war*"}}));
  EXPECT_EQ(step("end"), "Emma");  // Emma is now the last accepted record
  ui_.answer("yes");
  react(KeyCode::named(KeyCode::Kind::del));
  EXPECT_EQ(step("down"), "(empty), beep");
  EXPECT_EQ(records::get_type(), "");
  // The walk goes on from the deleted record's neighbour.
  EXPECT_EQ(step("up"), "Warlock");
  EXPECT_EQ(step("down"), "Warlock, beep");
}

TEST_F(WalkTest, TheLastMatchDeletedThenDownFallsBackToNothingThatIsGone) {
  store({"War and Peace", "Dune", "Warlock"});
  ASSERT_TRUE(by_example("search", {{"title", "war*"}}));
  EXPECT_EQ(step("down"), "Warlock");
  ui_.answer("yes");
  react(KeyCode::named(KeyCode::Kind::del));
  // Warlock was the last of the chain and the last match: nothing to fall back to.
  EXPECT_EQ(step("down"), "(empty), beep");
  EXPECT_EQ(step("up"), "War and Peace");
}

TEST_F(WalkTest, AWalkPastADeletedLastMatchStaysOnARealRecordNotOnTheDeletedOne) {
  store(kTitles);
  ASSERT_TRUE(by_example("search", {{"title", "war*"}}));
  step("down");
  EXPECT_EQ(step("down"), "Warlock");
  ui_.answer("yes");
  react(KeyCode::named(KeyCode::Kind::del));
  // Emma, after the deleted Warlock, does not match, and the last match is
  // gone: the walk ends on Emma, where it stands, with a beep.
  EXPECT_EQ(step("down"), "Emma, beep");
  EXPECT_EQ(step("up"), "War Games");
}

TEST_F(WalkTest, TheDeletedRecordCannotBeMarkedOrUpdated) {
  store({"Dune", "Emma"});
  ASSERT_TRUE(by_example("search", {{"title", "dune"}}));
  ui_.answer("yes");
  react(KeyCode::named(KeyCode::Kind::del));
  EXPECT_EQ(react(KeyCode::ch(' ')), "(empty), beep");
  records::OpenRecordFile file;
  EXPECT_TRUE(keys("selection").empty());
  EXPECT_TRUE(keys("sorting").empty());
  // Not even once the deleted state has gone.
  app_state().clear("del_flag");
  EXPECT_EQ(react(KeyCode::fkey(4)), "(empty), beep");
  EXPECT_EQ(chain("general", "rec").size(), 1u);
}

TEST_F(WalkTest, NoToTheDeleteQuestionBeepsAndKeepsTheRecord) {
  store({"Dune", "Emma"});
  ASSERT_TRUE(by_example("search", {{"title", "dune"}}));
  ui_.answer("no");
  EXPECT_EQ(react(KeyCode::named(KeyCode::Kind::del)), "Dune, beep");
  EXPECT_EQ(chain("general", "rec").size(), 2u);
  EXPECT_FALSE(app_state().exists("del_flag"));
}

TEST_F(WalkTest, UpdateStoresTheFormIntoTheCurrentRecord) {
  std::vector<Ref> refs = store({"Dune", "Emma"});
  ASSERT_TRUE(by_example("search", {{"title", "emma"}}));
  form("Novel", {{"title", "Emma"}, {"year", "1815"}});  // as the Browse dialog reads it back
  EXPECT_EQ(react(KeyCode::fkey(4)), "Emma");
  Term stored = *records::live_record(refs[1]);
  EXPECT_EQ(stored.arg(0).as_str(), "Novel");
  EXPECT_EQ(term_text(stored.arg(1)), R"([[pr("title",s("Emma"),"string"),pr("year",s("1815"),"string")]])");
  EXPECT_EQ(records::get_oldval("year"), "1815");
}

TEST_F(WalkTest, TheOtherKeysDoNothingOrBeep) {
  store({"Dune"});
  ASSERT_TRUE(by_example("search", {{"title", "dune"}}));
  for (auto kind : {KeyCode::Kind::cr, KeyCode::Kind::up, KeyCode::Kind::down, KeyCode::Kind::esc})
    EXPECT_EQ(react(KeyCode::named(kind)), "Dune");
  EXPECT_EQ(react(KeyCode::fkey(5)), "Dune, beep");
  EXPECT_EQ(react(KeyCode::ch('x')), "Dune, beep");
  app_state().replace_all(t::f("w_mode", {t::s("report")}));
  EXPECT_EQ(react(KeyCode::named(KeyCode::Kind::cr)), "Dune, beep");  // Enter only reacts in a search
}

TEST_F(WalkTest, ASearchWithoutAMatchBeepsOnceAndReopensTheTemplateWithTheExample) {
  store({"Dune", "Emma"});
  ASSERT_TRUE(by_example("search", {{"title", "war*"}}));
  EXPECT_EQ(beeps(), 1);
  // The record file was closed, then opened again by the new Template dialog.
  EXPECT_EQ(opened_, (std::vector<std::string>{"Template: ", "Template:  | title=war*"}));
  EXPECT_TRUE(records::db_is_open());
  records::close_db();
  EXPECT_FALSE(records::db_is_open());
  EXPECT_FALSE(app_state().exists("end_flag"));
}

TEST_F(WalkTest, ASearchOfAnEmptyChainClosesTheFileAndRestoresTheMainWindow) {
  desk_.set_main_state(WinState::maximised);  // as Search/Edit record leaves it
  ASSERT_TRUE(by_example("search", {{"title", "war*"}}));
  EXPECT_EQ(opened_, (std::vector<std::string>{"Template: "}));
  EXPECT_EQ(desk_.main_state(), WinState::normal);
  EXPECT_FALSE(records::db_is_open());
}

TEST_F(WalkTest, TheStartPutsTheStoredTemplateOnTheFormAndFailsWhenTheTemplateDialogDoesNot) {
  templates().replace_all(t::f("template", {term_from_text("tmpl(\"book\",[[pr(\"title\",s(\"dune\"),\"string\")]])", "tmpl")}));
  form("Article", {{"year", "1999"}});
  rec_form().add("mark", {t::s("1")});
  ASSERT_TRUE(records::start_by_example("mark"));
  EXPECT_EQ(opened_, (std::vector<std::string>{"Template: book | title=dune"}));
  EXPECT_FALSE(rec_form().exists("mark"));
  EXPECT_TRUE(chk_mode("mark"));
  EXPECT_TRUE(app_state().exists(t::f("edwin_flag", {t::s("rec")})));
  EXPECT_TRUE(app_state().exists("template_flag"));
  records::close_db();

  dialogs_.on_template = [] { return false; };  // it could not be opened
  EXPECT_FALSE(records::start_by_example("export"));
}

TEST_F(WalkTest, ALongWalkLetsTheWindowHandleItsEvents) {
  {
    records::OpenRecordFile file;
    for (int i = 0; i < 2500; ++i) add("Book", {{"title", "Title " + std::to_string(i)}});
    file.close();
  }
  ASSERT_TRUE(by_example("search", {{"title", "title 2499"}}));
  EXPECT_EQ(opened_.back(), "Browse: Book | title=Title 2499");
  EXPECT_GE(ui_.process_events_calls(), 2);
}

// Every thousandth step of a walk lets the window handle its events: the
// record of that step is tested first (a match there lets nothing wait),
// and the walk goes on with the record after it. (The first step of a
// search tests the first two records.)
TEST_F(WalkTest, TheRecordsWhereTheWalkLetsTheWindowHandleItsEventsAreTestedOnce) {
  {
    records::OpenRecordFile file;
    for (int i = 0; i < 2100; ++i)
      add("Book", {{"title", i == 1000 || i == 2001 || i == 2099 ? "Wanted " + std::to_string(i) : "Title"}});
    file.close();
  }
  ASSERT_TRUE(by_example("search", {{"title", "wanted*"}}));
  EXPECT_EQ(opened_.back(), "Browse: Book | title=Wanted 1000");
  EXPECT_EQ(ui_.process_events_calls(), 0);
  EXPECT_EQ(step("down"), "Wanted 2001");  // the thousandth step, to 2000, let the window handle its events
  EXPECT_EQ(ui_.process_events_calls(), 1);
  EXPECT_EQ(step("down"), "Wanted 2099");
  EXPECT_EQ(step("down"), "Wanted 2099, beep");
}

// ---- Marking ----------------------------------------------------------------

TEST_F(WalkTest, MarkingByHandNumbersTwoThreeFourAndUnmarkingFreesANumber) {
  std::vector<Ref> refs = store({"Dune", "Emma", "Peace", "Warlock"});
  ASSERT_TRUE(by_example("search", {{"title", "*"}}));
  auto toggle = [&] {
    records::key_react(KeyCode::ch(' '));
    return rec_form().first("mark")->arg(0).as_str();
  };
  EXPECT_EQ(toggle(), "1");
  step("down");
  EXPECT_EQ(toggle(), "1");
  step("down");
  EXPECT_EQ(toggle(), "1");
  EXPECT_EQ(keys("sorting"), (Keys{{"         2", refs[0]}, {"         3", refs[1]}, {"         4", refs[2]}}));
  // Unmarking the second leaves 2 and 4; the next mark gets 5.
  step("up");
  EXPECT_EQ(toggle(), "0");
  EXPECT_EQ(keys("sorting"), (Keys{{"         2", refs[0]}, {"         4", refs[2]}}));
  EXPECT_EQ(chain("ordnums", "integer").size(), 2u);
  step("down");
  step("down");
  EXPECT_EQ(toggle(), "1");
  EXPECT_EQ(keys("sorting").back(), (std::pair<std::string, Ref>{"         5", refs[3]}));
  // Unmarking the highest instead makes the next mark get its number again.
  EXPECT_EQ(toggle(), "0");
  EXPECT_EQ(toggle(), "1");
  EXPECT_EQ(keys("sorting").back(), (std::pair<std::string, Ref>{"         5", refs[3]}));
  // The marks are read back with the record.
  step("home");
  EXPECT_EQ(rec_form().first("mark")->arg(0).as_str(), "1");
  step("down");
  EXPECT_EQ(step("down"), "Emma");
  EXPECT_EQ(rec_form().first("mark")->arg(0).as_str(), "0");
}

TEST_F(WalkTest, AFormShowingAMarkTheRecordLacksMarksItAnew) {
  std::vector<Ref> refs = store({"Dune"});
  ASSERT_TRUE(by_example("search", {{"title", "dune"}}));
  rec_form().replace_all(t::f("mark", {t::s("1")}));
  records::key_react(KeyCode::ch(' '));
  EXPECT_EQ(rec_form().first("mark")->arg(0).as_str(), "1");
  EXPECT_EQ(keys("sorting"), (Keys{{"         2", refs[0]}}));
}

TEST_F(WalkTest, DeletingAMarkedRecordRemovesItsMarks) {
  store({"Dune", "Emma"});
  ASSERT_TRUE(by_example("search", {{"title", "*"}}));
  records::key_react(KeyCode::ch(' '));
  ui_.answer("yes");
  records::key_react(KeyCode::named(KeyCode::Kind::del));
  EXPECT_TRUE(keys("selection").empty());
  EXPECT_TRUE(keys("sorting").empty());
  EXPECT_TRUE(chain("ordnums", "integer").empty());
}

TEST_F(WalkTest, MarkingByExampleMarksEveryMatchInChainOrderAndAgainGivesFurtherNumbers) {
  std::vector<Ref> refs = store(kTitles);
  {
    // Emma marked by hand first: number 2, with its "ordnums" term.
    records::OpenRecordFile file;
    ASSERT_TRUE(records::mark_record(refs[6]));
    file.close();
  }
  ASSERT_TRUE(by_example("mark", {{"title", "*war*"}}));
  EXPECT_FALSE(records::db_is_open());
  EXPECT_EQ(beeps(), 0);
  {
    records::OpenRecordFile file;
    Ref emma_ordnum = extdb::chain_first(DbSelector::bib, "ordnums").value();
    EXPECT_EQ(keys("selection"), (Keys{{records::ref_key(refs[1]), 1},
                                       {records::ref_key(refs[3]), 1},
                                       {records::ref_key(refs[5]), 1},
                                       {records::ref_key(refs[6]), emma_ordnum}}));
    EXPECT_EQ(keys("sorting"), (Keys{{"         2", refs[6]},
                                     {"         3", refs[1]},
                                     {"         4", refs[3]},
                                     {"         5", refs[5]}}));
    file.close();
  }
  // The same example again: "selection" stays, "sorting" gets further numbers.
  ASSERT_TRUE(by_example("mark", {{"title", "*war*"}}));
  records::OpenRecordFile file;
  EXPECT_EQ(keys("selection").size(), 4u);
  EXPECT_EQ(keys("sorting").size(), 7u);
  EXPECT_EQ(keys("sorting").back(), (std::pair<std::string, Ref>{"         8", refs[5]}));
}

// A long walk reads many records in one pass; it finds exactly what testing
// the records one by one finds, in chain order, in every storage format:
// with the groups of format 3 between the records, with records deleted and
// made longer, and with records that stand before older ones in the chain.
TEST_F(WalkTest, AMarkingSearchOverManyRecordsFindsWhatEachRecordsOwnTestFinds) {
  const Fields examples[] = {{{"title", "war*"}}, {{"title", "*9"}, {"authors", "lem"}}, {{"year", "1960<1970"}}};
  for (const char* format : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("format ") + format);
    db_settings().clear_all();
    settings(std::string("db_format(") + format + ")\nhas_dic(\"title\")\nhas_dic(\"authors\")\n" +
             "prop_type(\"authors\",\"list\")\ncomparison(\"year\",\"re\",\"interval\")\n");
    records::new_db();
    std::vector<Ref> refs;
    for (int i = 0; i < 1300; ++i) {
      const std::string n = std::to_string(i);
      refs.push_back(*add(i % 4 ? "Book" : "Article", {{"title", (i % 3 ? "War " : "Peace ") + n},
                                                      {"authors", i % 5 ? "Lem; Asimov" : "Clarke"},
                                                      {"year", std::to_string(1950 + i % 30)}}));
    }
    for (std::size_t i = 0; i < refs.size(); i += 37) records::delete_rec(refs[i]);
    for (std::size_t i = 3; i < refs.size(); i += 53) {
      if (i % 37 == 0) continue;  // deleted
      form("Book", {{"title", "War, a much longer title than before " + std::to_string(i)}, {"year", "1965"}});
      records::update_rec(refs[i]);
    }
    for (int i = 0; i < 5; ++i) {
      form("Book", {{"title", "War at the front " + std::to_string(i)}, {"authors", "Lem"}});
      extdb::chain_inserta(DbSelector::bib, "general", records::rec_type(), records::get_rec());
    }
    records::close_db();
    for (const Fields& example : examples) {
      // Each record tested on its own, in chain order.
      std::vector<Ref> expected;
      {
        records::OpenRecordFile file;
        form("", example);
        Term tmpl = records::get_templ();
        extdb::chain_terms(DbSelector::bib, "general", records::rec_type(), [&](const Term& rec, Ref ref) {
          if (records::templ_m(tmpl, rec)) expected.push_back(ref);
          return kNext;
        });
        records::clear_sel();
        file.close();
      }
      ASSERT_TRUE(by_example("mark", example));
      std::vector<Ref> marked;
      {
        records::OpenRecordFile file;
        for (const auto& [key, ref] : keys("sorting")) marked.push_back(ref);
        file.close();
      }
      EXPECT_EQ(marked, expected) << example.front().second;
      // Format 2 knows no intervals: there the year's pattern is its own text.
      if (std::string(format) != "2" || example.front().first != "year") {
        EXPECT_FALSE(expected.empty());
      }
    }
  }
}

TEST_F(WalkTest, UnmarkingARecordMarkedByExampleRemovesEachOfItsNumbersAndNoOtherMark) {
  std::vector<Ref> refs = store({"Dune", "Warlock"});
  ASSERT_TRUE(by_example("mark", {{"title", "*"}}));
  ASSERT_TRUE(by_example("mark", {{"title", "war*"}}));  // Warlock gets a second number
  ASSERT_TRUE(by_example("search", {{"title", "warlock"}}));
  EXPECT_EQ(rec_form().first("mark")->arg(0).as_str(), "1");
  records::key_react(KeyCode::ch(' '));
  EXPECT_EQ(rec_form().first("mark")->arg(0).as_str(), "0");
  EXPECT_EQ(keys("selection"), (Keys{{records::ref_key(refs[0]), 1}}));
  EXPECT_EQ(keys("sorting"), (Keys{{"         2", refs[0]}}));
  EXPECT_TRUE(chain("ordnums", "integer").empty());
}

TEST_F(WalkTest, AMarkingSearchWithoutAMatchMarksNothingAndAnEmptyChainDoesNotStart) {
  store({"Dune"});
  ASSERT_TRUE(by_example("mark", {{"title", "war*"}}));
  EXPECT_EQ(beeps(), 0);  // a mark ends silently
  {
    records::OpenRecordFile file;
    EXPECT_TRUE(keys("selection").empty());
    EXPECT_TRUE(keys("sorting").empty());
    records::delete_rec(*extdb::chain_first(DbSelector::bib, "general"));
    file.close();
  }
  EXPECT_FALSE(by_example("mark", {{"title", "*"}}));
  EXPECT_FALSE(records::db_is_open());  // closed although the mark could not start
}

TEST_F(WalkTest, AMarkingSearchWithoutASortingTreeBeepsAndMarksNothing) {
  store({"Dune", "Emma"});
  {
    records::OpenRecordFile file;
    records::gen_dics();
    file.close();
  }
  ASSERT_TRUE(by_example("mark", {{"title", "*"}}));
  EXPECT_EQ(beeps(), 1);
  records::OpenRecordFile file;
  EXPECT_TRUE(keys("selection").empty());
}

}  // namespace
}  // namespace lumden::testing
