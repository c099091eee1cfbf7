// Whole record sessions through the record dialogs' rules, with fake views:
// adding, searching, browsing, updating, deleting and marking, the entry
// template's file, what Cancel and the close box leave, and that no field
// value is lost when the description editor is closed.
#include <algorithm>
#include <cmath>

#include "inference/answer_output.h"
#include "records/key_list.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "shell/editor_menu.h"
#include "shell/record_dialogs.h"
#include "shell/settings.h"
#include "shell/viewer.h"
#include "shell_fixture.h"
#include "support/fake_record_dialogs.h"
#include "support/key_list_view.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

using Kind = RecordDialogKind;
using E = RecordEvent;

// Each test begins with the program started and books.dba chosen as its record file, and plays the
// user through menu commands and dialog events.
class RecordDialogs : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Registered before the program starts, so the dialogs opened later are made by the fake desk.
    set_record_dialog_views(&dialogs_);
    install_subsystems();
    ASSERT_TRUE(start_up());
    // The answer has to be queued before the command that asks for the file name.
    ui_.answer(path("books.dba"));
    ASSERT_TRUE(menu_command(menu_id::kOpenDatabase));
    ui_.forget();
  }
  void TearDown() override {
    // Open dialogs go first, while the program still runs and their views are registered. The
    // views are unregistered before dialogs_, a member of this fixture, is destroyed.
    close_record_dialogs();
    shut_down();
    set_record_dialog_views(nullptr);
    ShellTest::TearDown();
  }

  // Types into the open dialog of the kind and its description editor.
  void fill(Kind kind, const std::string& type, const std::string& description) {
    FakeRecordDialog* d = dialogs_.open(kind);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(d, nullptr);
    d->type = type;
    ASSERT_NE(inference::answer_window(), 0);
    desk().set_editor_text(inference::answer_window(), description);
  }
  // "<closed>" keeps a missing editor window apart from an open, empty one, which gives "".
  std::string description() { return inference::answer_window() ? desk().editor_text(inference::answer_window()) : "<closed>"; }

  // Adds the records through the Add dialog, one Add each, then OK.
  void add_books(const std::vector<std::string>& descriptions) {
    ASSERT_TRUE(menu_command(menu_id::kAddRecord));
    for (const std::string& text : descriptions) {
      fill(Kind::add, "Book", text);
      record_dialog_event(Kind::add, E::add);
    }
    // Each record was stored by its own add event, so leaving by cancel loses none and adds none.
    record_dialog_event(Kind::add, E::cancel);
  }

  // Each record of the file as "type: name=value, ..." in chain order.
  std::vector<std::string> records_in_file() {
    std::vector<std::string> out;
    // The record file is opened just for this walk and closed again below, so the helper suits the
    // points where a test looks at the stored result.
    records::OpenRecordFile file;
    extdb::chain_terms(DbSelector::bib, records::kGeneral, records::rec_type(), [&](const Term& rec, Ref) {
      std::string line = rec.arg(0).as_str() + ":";
      // A record's second argument is a list of lists of pr(name, s(value), type), hence two
      // loops. The line reads like "Book: title=Dune year=1965".
      for (const Term& objects : rec.arg(1).elements())
        for (const Term& pr : objects.elements())
          line += " " + pr.arg(0).as_str() + "=" + pr.arg(1).arg(0).as_str();
      out.push_back(line);
      return kNext;
    });
    file.close();
    return out;
  }

  // Search/Edit record with the example, OK pressed.
  void search(const std::string& description) {
    ASSERT_TRUE(menu_command(menu_id::kSearchRecord));
    // The empty type sets no condition, and with an empty description too every record matches.
    fill(Kind::templ, "", description);
    record_dialog_event(Kind::templ, E::ok);
  }

  FakeRecordDesk dialogs_;
};

TEST_F(RecordDialogs, TwoAddsGiveTwoRecordsAndTheDialogCleansUp) {
  ASSERT_TRUE(menu_command(menu_id::kAddRecord));
  EXPECT_EQ(desk().main_state(), WinState::maximised);
  EXPECT_TRUE(records::db_is_open());
  fill(Kind::add, "Book", "#title: Dune\n#year: 1965\n");
  // True says that the dialog stays open for the next record; the ok below stores as well but
  // gives false, as it closes the dialog.
  EXPECT_TRUE(record_dialog_event(Kind::add, E::add));
  // The next record starts afresh: no entry template yet, so no fields.
  EXPECT_EQ(description(), "");
  EXPECT_EQ(dialogs_.open(Kind::add)->type, "Book");
  fill(Kind::add, "Book", "#title: Solaris\n");
  EXPECT_FALSE(record_dialog_event(Kind::add, E::ok));
  EXPECT_FALSE(record_dialog_open(Kind::add));
  // made() keeps dialogs that are already closed, while open() no longer finds them.
  EXPECT_TRUE(dialogs_.made().back()->closed);
  EXPECT_EQ(inference::answer_window(), 0);
  EXPECT_EQ(object_window(), 0);
  EXPECT_FALSE(records::db_is_open());
  EXPECT_EQ(desk().main_state(), WinState::normal);
  EXPECT_EQ(records_in_file(), (std::vector<std::string>{"Book: title=Dune year=1965", "Book: title=Solaris"}));
  // The Add dialog empties the log when it opens.
  EXPECT_EQ(read("ovra.log"), "");
}

TEST_F(RecordDialogs, TheCloseBoxOfTheAddDialogStoresNothing) {
  ASSERT_TRUE(menu_command(menu_id::kAddRecord));
  fill(Kind::add, "Book", "#title: Dune\n");
  // Unlike add and ok, this drops what was typed, and unlike cancel it writes no template file
  // either.
  record_dialog_event(Kind::add, E::close_request);
  EXPECT_TRUE(records_in_file().empty());
  EXPECT_EQ(read("books.tml"), "<missing>");
}

TEST_F(RecordDialogs, ARecordThatCannotBeStoredStaysInTheAddDialog) {
  ASSERT_TRUE(menu_command(menu_id::kAddRecord));
  fill(Kind::add, "Book", "#title: Dune\n");
  records::close_db();  // the record file is gone from under the dialog
  // The error has to come before anything is taken down, so the dialog keeps its type and text and
  // the user's entry is not lost.
  EXPECT_THROW(record_dialog_event(Kind::add, E::ok), RunError);
  ASSERT_TRUE(record_dialog_open(Kind::add));
  EXPECT_FALSE(dialogs_.open(Kind::add)->closed);
  EXPECT_EQ(description(), "#title: Dune\n");
  EXPECT_EQ(dialogs_.open(Kind::add)->type, "Book");
}

TEST_F(RecordDialogs, AFormSavedToAFileLoadsBackAsTheEntryTemplate) {
  ASSERT_TRUE(menu_command(menu_id::kAddRecord));
  fill(Kind::add, "Book", "#title: Dune\n#authors: Herbert\n");
  // The pop-up's choice is queued ahead, because the form event below asks for it at once.
  dialogs_.queue_form_item(kFormSave);
  ui_.answer(path("entry.tml"));
  EXPECT_TRUE(record_dialog_event(Kind::add, E::form));
  // Field names and their order are kept, the type is in small letters and the values are emptied:
  // "Dune" becomes s("").
  EXPECT_EQ(read("entry.tml"),
            "r_template(tmpl(\"book\",[[pr(\"title\",s(\"\"),\"string\"),pr(\"authors\",s(\"\"),\"string\")]]))\r\n");
  // The pop-up stands at a fifth across and a tenth down of the main window's area.
  auto task = screen_cfg().first(t::f(fact::rect, {t::s("task"), t::any(), t::any()}));
  ASSERT_TRUE(task);
  const Term& r = task->arg(2);
  EXPECT_EQ(dialogs_.open(Kind::add)->menu_at,
            std::make_pair(static_cast<int>(std::round(r.arg(2).as_int() / 5.0)),
                           static_cast<int>(std::round(r.arg(3).as_int() / 10.0))));

  // With the template gone from memory and another form typed in, the title and authors fields can
  // come only from the file.
  templates().clear(fact::r_template);
  fill(Kind::add, "Film", "#director: Lynch\n");
  dialogs_.queue_form_item(kFormLoad);
  ui_.answer(path("entry.tml"));
  EXPECT_TRUE(record_dialog_event(Kind::add, E::form));
  EXPECT_EQ(description(), "#title: \n#authors: \n");
  EXPECT_EQ(desk().editor_text(object_window()), "");
  // A cancelled file dialog changes nothing.
  dialogs_.queue_form_item(kFormLoad);
  ui_.answer("<cancel>");
  EXPECT_TRUE(record_dialog_event(Kind::add, E::form));
  EXPECT_EQ(description(), "#title: \n#authors: \n");
}

TEST_F(RecordDialogs, TheTemplateOkFindsTheFirstMatchAndBrowseWalksTheMatches) {
  // Solaris stands between the matches of "d*", so a walk that merely went to the next record
  // would show it.
  add_books({"#title: Dune\n", "#title: Solaris\n", "#title: Dhalgren\n", "#title: Do Androids Dream\n"});
  search("#title: d*\n");
  EXPECT_FALSE(record_dialog_open(Kind::templ));
  ASSERT_TRUE(record_dialog_open(Kind::browse));
  EXPECT_TRUE(records::db_is_open());
  // Case does not count: the small "d*" finds "Dune".
  EXPECT_EQ(description(), "#title: Dune\n");
  struct Step {
    E event;
    const char* shown;
  };
  // The walk starts at Dune. Down passes over Solaris, and end and home go to the last and first
  // match, not to the ends of the file.
  for (const Step& s : std::vector<Step>{{E::down, "#title: Dhalgren\n"},
                                         {E::down, "#title: Do Androids Dream\n"},
                                         {E::up, "#title: Dhalgren\n"},
                                         {E::end, "#title: Do Androids Dream\n"},
                                         {E::home, "#title: Dune\n"}}) {
    record_dialog_event(Kind::browse, s.event);
    EXPECT_EQ(description(), s.shown);
  }
  // Closing the Browse dialog brings the example back in the Template dialog.
  EXPECT_FALSE(record_dialog_event(Kind::browse, E::cancel));
  ASSERT_TRUE(record_dialog_open(Kind::templ));
  EXPECT_EQ(description(), "#title: d*\n");
  // The file stays open across the change of dialogs, as the Template dialog needs it for the next
  // search.
  EXPECT_TRUE(records::db_is_open());
}

TEST_F(RecordDialogs, UpdateAndDeleteChangeTheFile) {
  add_books({"#title: Dune\n#year: 1965\n", "#title: Solaris\n"});
  search("#title: dune\n");
  desk().set_editor_text(inference::answer_window(), "#title: Dune Messiah\n#year: 1969\n");
  EXPECT_TRUE(record_dialog_event(Kind::browse, E::update));
  EXPECT_EQ(description(), "#title: Dune Messiah\n#year: 1969\n");
  // The record is changed in its place: it still stands before Solaris in the chain.
  EXPECT_EQ(records_in_file(), (std::vector<std::string>{"Book: title=Dune Messiah year=1969", "Book: title=Solaris"}));
  // Deleting asks first, and this is the answer.
  ui_.answer("yes");
  record_dialog_event(Kind::browse, E::del);
  EXPECT_EQ(records_in_file(), (std::vector<std::string>{"Book: title=Solaris"}));
  // Solaris is left in the file but does not match the example, so no record is shown.
  EXPECT_EQ(description(), "");
  EXPECT_EQ(dialogs_.open(Kind::browse)->type, "");
}

TEST_F(RecordDialogs, NoValueIsLostWhileTheDescriptionEditorIsClosed) {
  add_books({"#title: Dune\n"});
  search("");
  desk().set_editor_text(inference::answer_window(), "#title: Dune Messiah\n");
  // The text event is a switch: with the windows open it closes both, after the form has taken
  // over the edited values.
  EXPECT_TRUE(record_dialog_event(Kind::browse, E::text));
  EXPECT_EQ(inference::answer_window(), 0);
  EXPECT_EQ(object_window(), 0);
  // No editor is open now, so the update must write the values held by the form.
  record_dialog_event(Kind::browse, E::update);
  EXPECT_EQ(records_in_file(), (std::vector<std::string>{"Book: title=Dune Messiah"}));
  // Text again shows the values the form holds.
  EXPECT_TRUE(record_dialog_event(Kind::browse, E::text));
  EXPECT_EQ(description(), "#title: Dune Messiah\n");
  record_dialog_event(Kind::browse, E::ok);

  // The same for a new record added with the windows closed, and for the
  // entry form made from it.
  record_dialog_event(Kind::templ, E::close_request);
  ASSERT_TRUE(menu_command(menu_id::kAddRecord));
  fill(Kind::add, "Book", "#title: Solaris\n");
  record_dialog_event(Kind::add, E::text);
  // Makes the entry template from the form while the editor is closed. The field name must survive
  // and its value be emptied.
  dialogs_.queue_form_item(kFormSet);
  record_dialog_event(Kind::add, E::form);
  EXPECT_EQ(term_text(templates().first(fact::r_template)->arg(0)),
            "tmpl(\"book\",[[pr(\"title\",s(\"\"),\"string\")]])");
  record_dialog_event(Kind::add, E::ok);
  EXPECT_EQ(records_in_file(), (std::vector<std::string>{"Book: title=Dune Messiah", "Book: title=Solaris"}));
}

TEST_F(RecordDialogs, TheMarkStaysWithTheRecord) {
  add_books({"#title: Dune\n", "#title: Solaris\n"});
  search("");
  // The check box ticks itself and the click marks the record.
  dialogs_.open(Kind::browse)->mark = true;
  EXPECT_TRUE(record_dialog_event(Kind::browse, E::mark_check));
  record_dialog_event(Kind::browse, E::down);
  EXPECT_FALSE(dialogs_.open(Kind::browse)->mark);
  // The mark event, unlike the check box, also has to set the tick in the view.
  EXPECT_TRUE(record_dialog_event(Kind::browse, E::mark));
  EXPECT_TRUE(dialogs_.open(Kind::browse)->mark);
  record_dialog_event(Kind::browse, E::ok);
  record_dialog_event(Kind::templ, E::cancel);

  // Both dialogs are closed by now. Marks still seen after this restart were kept with the file,
  // not just in memory.
  restart(ui_);
  ui_.answer(path("books.dba"));
  ASSERT_TRUE(menu_command(menu_id::kOpenDatabase));
  search("");
  ASSERT_TRUE(record_dialog_open(Kind::browse));
  EXPECT_TRUE(dialogs_.open(Kind::browse)->mark);
  record_dialog_event(Kind::browse, E::down);
  EXPECT_TRUE(dialogs_.open(Kind::browse)->mark);
  // Mark again removes it.
  record_dialog_event(Kind::browse, E::mark);
  EXPECT_FALSE(dialogs_.open(Kind::browse)->mark);
}

TEST_F(RecordDialogs, MarkSelectedAndExportRunFromTheTemplateDialog) {
  add_books({"#title: Dune\n", "#title: Solaris\n", "#title: Dhalgren\n"});
  ASSERT_TRUE(menu_command(menu_id::kMarkSelected));
  fill(Kind::templ, "", "#title: d*\n");
  // The same ok that opens the Browse dialog after a search here runs the marking, then ends the
  // session and closes the record file.
  EXPECT_FALSE(record_dialog_event(Kind::templ, E::ok));
  EXPECT_FALSE(record_dialog_open(Kind::templ));
  EXPECT_FALSE(record_dialog_open(Kind::browse));
  EXPECT_FALSE(records::db_is_open());

  ASSERT_TRUE(menu_command(menu_id::kExport));
  fill(Kind::templ, "", "#title: d*\n");
  ui_.answer(path("out.txt"));
  record_dialog_event(Kind::templ, E::ok);
  EXPECT_FALSE(records::db_is_open());
  const std::string exported = read("out.txt");
  // In the export a label and its value stand on lines of their own.
  EXPECT_NE(exported.find("#title:\r\nDune\r\n"), std::string::npos) << exported;
  EXPECT_NE(exported.find("#title:\r\nDhalgren\r\n"), std::string::npos) << exported;
  EXPECT_EQ(exported.find("Solaris"), std::string::npos) << exported;

  // The marks: the two matches, not the record between them.
  search("");
  std::vector<bool> marks;
  // Reads the mark before stepping, so the last down, which has no record to go to, does not
  // matter.
  for (int k = 0; k < 3; ++k) {
    marks.push_back(dialogs_.open(Kind::browse)->mark);
    record_dialog_event(Kind::browse, E::down);
  }
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
}

TEST_F(RecordDialogs, CancelSavesTheTemplatesAndTheCloseBoxDoesNot) {
  ASSERT_TRUE(menu_command(menu_id::kSearchRecord));
  fill(Kind::templ, "Book", "#title: x\n");
  EXPECT_FALSE(record_dialog_event(Kind::templ, E::close_request));
  EXPECT_EQ(read("books.tml"), "<missing>");
  EXPECT_FALSE(records::db_is_open());
  EXPECT_EQ(desk().main_state(), WinState::normal);
  ASSERT_TRUE(menu_command(menu_id::kSearchRecord));
  EXPECT_FALSE(record_dialog_event(Kind::templ, E::cancel));
  // Only cancel writes the file. The "x" typed into the closed dialog has not survived: the saved
  // template has no type and no field.
  EXPECT_EQ(read("books.tml"), "template(tmpl(\"\",[[]]))\r\n");
  EXPECT_FALSE(records::db_is_open());
  EXPECT_EQ(inference::answer_window(), 0);
}

TEST_F(RecordDialogs, NothingMatchedBringsTheTemplateDialogBack) {
  add_books({"#title: Dune\n"});
  search("#title: solaris\n");
  // The Browse dialog opens only on a match. Otherwise the user gets the example back to change
  // it.
  EXPECT_FALSE(record_dialog_open(Kind::browse));
  ASSERT_TRUE(record_dialog_open(Kind::templ));
  EXPECT_EQ(description(), "#title: solaris\n");
  // One open of the record file, held by the new dialog.
  record_dialog_event(Kind::templ, E::close_request);
  EXPECT_FALSE(records::db_is_open());
}

TEST_F(RecordDialogs, TheDialogsTakeTheStripAlongTheBottomHalvesRoundedAway) {
  screen_cfg().retract_all(t::f(fact::rect, {t::s("screen"), t::any(), t::any()}));
  // A width of 1025 puts the edges on halves. The expected values agree with 2% and 98% of it,
  // 20.5 to 21 and 1004.5 to 1005, and with 77% and 95% of the height, 539 and 665.
  put_rect1("normal", "screen", desk().main_window(), Rect{0, 0, 1025, 700});
  ASSERT_TRUE(menu_command(menu_id::kSearchRecord));
  EXPECT_EQ(dialogs_.open(Kind::templ)->placed, (Rect{21, 539, 1005, 665}));
  record_dialog_event(Kind::templ, E::close_request);
  // Without a remembered rectangle the dialog stays where it opened.
  screen_cfg().retract_all(t::f(fact::rect, {t::s("screen"), t::any(), t::any()}));
  ASSERT_TRUE(menu_command(menu_id::kAddRecord));
  EXPECT_FALSE(dialogs_.open(Kind::add)->placed);
}

TEST_F(RecordDialogs, DictionaryPutsAChosenTypeIntoTheTypeField) {
  add_books({"#title: Dune\n"});
  ASSERT_TRUE(menu_command(menu_id::kSearchRecord));
  std::vector<std::string> listed;
  // Plays the user of the key list: notes the rows, puts the first into the edit field and accepts
  // with true.
  KeyListStandIn view([&](records::KeyList& l) {
    listed = l.rows();
    l.set_edit_text(l.rows()[0]);
    return true;
  });
  fill(Kind::templ, "", "#title: d*\n");
  EXPECT_TRUE(record_dialog_event(Kind::templ, E::dictionary));
  // The list has nine rows although the file holds a single record.
  ASSERT_EQ(listed.size(), 9u);
  EXPECT_EQ(listed[0], "Book");
  EXPECT_EQ(dialogs_.open(Kind::templ)->type, "Book");
  // The type is no field of the example.
  record_dialog_event(Kind::templ, E::ok);
  ASSERT_TRUE(record_dialog_open(Kind::browse));
  // The chosen type becomes the first argument of tmpl, in small letters. Had it been taken for a
  // field, a second pr would stand in the list.
  EXPECT_EQ(term_text(templates().first(fact::template_)->arg(0)),
            "tmpl(\"book\",[[pr(\"title\",s(\"d*\"),\"string\")]])");
  // Without a current field nothing opens.
  record_dialog_event(Kind::browse, E::other_focus);
  EXPECT_FALSE(record_dialog_event(Kind::browse, E::dictionary));
}

TEST_F(RecordDialogs, CtrlF8InTheDescriptionEditorListsTheFieldsKeys) {
  // Set before the records are added, so that their titles are entered in the dictionary as they
  // are stored.
  db_settings().add(fact::has_dic, {t::s("title")});
  add_books({"#title: Dune\n", "#title: Solaris\n"});
  ASSERT_TRUE(menu_command(menu_id::kSearchRecord));
  fill(Kind::templ, "", "#title: \n");
  std::vector<std::string> listed;
  KeyListStandIn view([&](records::KeyList& l) {
    listed = l.rows();
    l.set_edit_text("Solaris");
    return true;
  });
  desk().set_caret(inference::answer_window(), 1);  // on the label's "#"
  EXPECT_EQ(editor_key(inference::answer_window(), EditorKey::f8, KeyModifiers{true, false, false}), EditorAnswer::handled);
  // Accepts either spelling, and other text around the key in its row.
  EXPECT_NE(std::find_if(listed.begin(), listed.end(),
                         [](const std::string& row) { return row.find("solaris") != std::string::npos ||
                                                             row.find("Solaris") != std::string::npos; }),
            listed.end())
      << listed.size();
  // The chosen key is handed over through the clipboard.
  EXPECT_EQ(desk().clipboard(), "Solaris");
}

TEST_F(RecordDialogs, BrowseDatumStepsTheFormThroughTheMatches) {
  add_books({"#title: Dune\n", "#title: Solaris\n", "#title: Dhalgren\n"});
  EXPECT_FALSE(browse("datum", "down"));  // no search template yet
  search("#title: d*\n");
  // The search template stays after the dialog is closed, and browse below works from it without
  // any dialog.
  record_dialog_event(Kind::browse, E::close_request);
  EXPECT_FALSE(browse("record", "down"));
  // From Dune, down passes over Solaris to Dhalgren, and up leads back. The form is filled each
  // time, so get_val reads the record just reached.
  ASSERT_TRUE(browse("datum", "down"));
  EXPECT_EQ(records::get_val("title"), "Dhalgren");
  EXPECT_EQ(app_state().first(fact::search_dir)->arg(0).as_str(), "down");
  ASSERT_TRUE(browse("datum", "up"));
  EXPECT_EQ(records::get_val("title"), "Dune");
}

TEST_F(RecordDialogs, OneRecordSessionAtATime) {
  add_books({"#title: Dune\n"});
  search("");
  ASSERT_TRUE(record_dialog_open(Kind::browse));
  // Compared after the refused commands: the same count proves that none of them made a dialog.
  const std::size_t made = dialogs_.made().size();
  for (int id : {menu_id::kAddRecord, menu_id::kSearchRecord, menu_id::kMarkSelected, menu_id::kExport}) {
    // Clears the events for each command, so that one event means a single beep and no other box.
    ui_.forget();
    EXPECT_FALSE(menu_command(id)) << id;
    EXPECT_EQ(ui_.events().size(), 1u) << id;
    EXPECT_EQ(ui_.events().front().kind, "beep") << id;
  }
  EXPECT_EQ(dialogs_.made().size(), made);
  // A refused command must not have changed the mode first, or the open dialog would go on under
  // the wrong one.
  EXPECT_EQ(app_state().first(fact::w_mode)->arg(0).as_str(), "search");
  EXPECT_EQ(description(), "#title: Dune\n");
}

TEST_F(RecordDialogs, TheFocusOfTheTypeFieldMakesTypeTheCurrentField) {
  ASSERT_TRUE(menu_command(menu_id::kSearchRecord));
  // True as soon as the dialog opens, before any focus event: the type field is the one it starts
  // on.
  EXPECT_TRUE(app_state().exists(t::f(fact::curr_field, {t::s("type")})));
  EXPECT_TRUE(record_dialog_event(Kind::templ, E::other_focus));
  EXPECT_FALSE(app_state().exists(fact::curr_field));
  EXPECT_TRUE(record_dialog_event(Kind::templ, E::type_focus));
  EXPECT_TRUE(app_state().exists(t::f(fact::curr_field, {t::s("type")})));
}

}  // namespace
}  // namespace lumden::testing
