// The record-database functions in the running program, over record files
// in the test's directory: opening (an empty file beeps and stays open),
// stepping through the records, reading fields by kind, marking, retyping,
// closing back to the default file, the graph's points, and what a sentence
// run for the peer may not do.
#include "functions/graph.h"
#include "functions/table.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "records/walk.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "shell_fixture.h"
#include "support/routed_run.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

Term ss(std::string_view s) { return t::f(alt::s, {t::s(s)}); }
Term si(int i) { return t::f(alt::i, {t::i(i)}); }
Term sr(double r) { return t::f(alt::r, {t::r(r)}); }

class RecordFunctions : public StartedProgram {
 protected:
  // The call's result as text, "fails", or "error N".
  std::string call(const std::string& name, Terms args) {
    try {
      inference::Live env = inference::new_env();
      auto list = inference::unify_terml1(t::l(std::move(args)), env);
      if (!list) return "(no live form)";
      auto r = functions::call_func(name, *list);
      if (!r) return "fails";
      auto stored = inference::unify_term1(*r, env);
      return stored ? term_text(*stored) : "(no stored form)";
    } catch (const RunError& e) {
      return "error " + std::to_string(e.code());
    }
  }
  int beeps() const {
    int n = 0;
    for (const UiEvent& e : ui_.events()) n += e.kind == "beep";
    return n;
  }
  // A record file with the records, each a type and its fields.
  void make_file(const std::string& name,
                 const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& recs) {
    records::put_db_name(path(name));
    records::open_db();
    for (const auto& [type, fields] : recs) {
      rec_form().clear_all();
      rec_form().assertz(t::f(fact::type, {t::s(type)}));
      for (const auto& [f, v] : fields) rec_form().assertz(t::f(fact::value, {t::s(f), t::s(v)}));
      ASSERT_TRUE(records::add_rec());
    }
    records::close_db();
    rec_form().clear_all();
    app_state().clear(fact::db_name);
  }
  std::string app_fact(const FactKind& kind) {
    auto f = app_state().first(kind);
    return f ? term_text(f->arg(0)) : "(none)";
  }
  void TearDown() override {
    while (records::db_is_open()) records::close_db();
    StartedProgram::TearDown();
  }
};

TEST_F(RecordFunctions, OpeningAnEmptyFileBeepsAndLeavesItOpen) {
  EXPECT_EQ(call("open_db", {ss(path("empty.dba"))}), "s(\"\")");
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(records::db_is_open());
  EXPECT_TRUE(file_exists(path("empty.dba")));
  EXPECT_EQ(app_fact(fact::work_dir), "\"" + dir_.string() + "\"");
  EXPECT_EQ(app_fact(fact::search_dir), "\"down\"");
  EXPECT_EQ(app_fact(fact::w_mode), "(none)");  // the step before it failed
  EXPECT_FALSE(rec_form().exists(fact::value));
  // There is nothing to step to.
  EXPECT_EQ(call("browse", {ss("data"), ss("down")}), "fails");
  // Closing: the default file of the program directory is the current one.
  EXPECT_EQ(call("close_db", {}), "s(\"\")");
  EXPECT_FALSE(records::db_is_open());
  EXPECT_EQ(records::get_db_name(), records::add_exe_path("ovra.dba"));
  // A bare name has no directory part.
  EXPECT_EQ(call("open_db", {ss("bare.dba")}), "s(\"\")");
  EXPECT_EQ(app_fact(fact::work_dir), "\"\"");
  EXPECT_EQ(call("close_db", {}), "s(\"\")");
  // A wrong argument list beeps too; a free name is an error.
  EXPECT_EQ(call("open_db", {si(1)}), "s(\"\")");
  EXPECT_EQ(call("open_db", {t::f(alt::v, {t::s("X")})}), "error 1040");
  EXPECT_EQ(call("open_db", {ss(std::string(256, 'a'))}), "error 1135");
}

TEST_F(RecordFunctions, TheRecordsAreSteppedReadMarkedAndRetyped) {
  make_file("books.dba", {{"book", {{"title", "Dune"}, {"year", "1998"}, {"price", "12.5 "}}},
                          {"book", {{"title", "Emma"}, {"year", "18x"}}}});
  ui_.forget();
  EXPECT_EQ(call("open_db", {ss(path("books.dba"))}), "s(\"\")");
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(app_fact(fact::w_mode), "\"ovra\"");
  EXPECT_FALSE(rec_form().exists(fact::value));  // the first record is current, not on the form
  EXPECT_EQ(call("browse", {t::f(alt::v, {t::s("K")}), ss("down")}), "s(\"\")");
  struct Case {
    const char* field;
    const char* kind;
    const char* result;
  };
  const std::vector<Case> first = {{"year", "int", "i(1998)"}, {"year", "re", "r(1998.0)"},
                                   {"year", "str", "s(\"1998\")"}, {"year", "list", "s(\"1998\")"},
                                   {"price", "re", "r(12.5)"},    {"price", "int", "fails"},
                                   {"title", "int", "fails"},     {"none", "int", "fails"},
                                   {"none", "str", "s(\"\")"},    {"year", "date", "fails"}};
  for (const Case& c : first) EXPECT_EQ(call("property", {ss(c.field), ss(c.kind)}), c.result) << c.field << " " << c.kind;
  // Marking twice marks once; unmarking an unmarked record changes nothing.
  EXPECT_EQ(call("mark", {}), "s(\"\")");
  EXPECT_TRUE(rec_form().exists(t::f(fact::mark, {t::s("1")})));
  EXPECT_EQ(call("mark", {}), "s(\"\")");
  EXPECT_TRUE(rec_form().exists(t::f(fact::mark, {t::s("1")})));
  EXPECT_EQ(call("unmark", {}), "s(\"\")");
  EXPECT_TRUE(rec_form().exists(t::f(fact::mark, {t::s("0")})));
  EXPECT_EQ(call("unmark", {}), "s(\"\")");
  EXPECT_EQ(beeps(), 0);
  // A new type, stored.
  Ref current = *records::get_current_ref();
  EXPECT_EQ(call("change_type", {ss("novel")}), "s(\"\")");
  EXPECT_EQ(extdb::ref_term(DbSelector::bib, current, records::rec_type()).arg(0), t::s("novel"));
  EXPECT_EQ(records::get_prevtype(), "book");
  // The second record, then the end.
  EXPECT_EQ(call("browse", {ss("data"), ss("down")}), "s(\"\")");
  EXPECT_EQ(call("property", {ss("title"), ss("str")}), "s(\"Emma\")");
  EXPECT_EQ(call("property", {ss("year"), ss("int")}), "fails");
  EXPECT_EQ(call("browse", {ss("data"), ss("down")}), "fails");
  EXPECT_EQ(call("browse", {ss("record"), ss("down")}), "fails");
  // No record windows are open to show the record or a picture in.
  EXPECT_EQ(call("show", {ss("data")}), "fails");
  EXPECT_EQ(call("show", {ss("picture"), ss("cat.bmp"), si(1)}), "fails");
  EXPECT_EQ(call("close_db", {}), "s(\"\")");
  EXPECT_FALSE(records::db_is_open());
}

TEST_F(RecordFunctions, ARecordDialogsOpeningIsNotClosedUnderIt) {
  make_file("books.dba", {{"book", {{"title", "Dune"}}}});
  records::put_db_name(path("books.dba"));
  records::open_db();  // as a record dialog holds it
  EXPECT_EQ(call("open_db", {ss("")}), "s(\"\")");
  EXPECT_EQ(call("close_db", {}), "s(\"\")");
  EXPECT_TRUE(records::db_is_open());
  records::close_db();
  // Opening twice from sentences holds the file once.
  EXPECT_EQ(call("open_db", {ss(path("books.dba"))}), "s(\"\")");
  EXPECT_EQ(call("open_db", {ss("")}), "s(\"\")");
  EXPECT_EQ(call("close_db", {}), "s(\"\")");
  EXPECT_FALSE(records::db_is_open());
}

TEST_F(RecordFunctions, APeerRunOpensNoNamedFileAndChangesNoRecord) {
  make_file("books.dba", {{"book", {{"title", "Dune"}}}});
  lumden::testing::RoutedRun peers("inet");
  ui_.forget();
  ui_.clear_messages();
  EXPECT_EQ(call("open_db", {ss(path("books.dba"))}), "s(\"\")");
  EXPECT_EQ(beeps(), 1);
  EXPECT_FALSE(records::db_is_open());
  EXPECT_NE(ui_.messages().find("Not for the peer"), std::string::npos);
  EXPECT_EQ(call("mark", {}), "fails");
  EXPECT_EQ(call("change_type", {ss("x")}), "fails");
  EXPECT_EQ(call("show", {ss("picture"), ss("a.bmp")}), "fails");
  // With remote control allowed the peer may.
  screen_cfg().add(fact::remote_ctl_flag);
  EXPECT_EQ(call("open_db", {ss(path("books.dba"))}), "s(\"\")");
  EXPECT_TRUE(records::db_is_open());
  EXPECT_EQ(call("close_db", {}), "s(\"\")");
}

TEST_F(RecordFunctions, BinReadsThePointsOfTheGraphData) {
  functions::put_graph("10\n20\n30\n40\n");
  const std::vector<std::pair<Term, std::string>> cases = {
      {si(3), "r(30.0)"},   {sr(3.7), "r(40.0)"}, {sr(3.2), "r(30.0)"},      {si(9), "r(0.0)"},
      {sr(-1.0), "r(0.0)"}, {si(0), "r(0.0)"},    {sr(5.0e9), "error 1031"}, {t::f(alt::v, {t::s("N")}), "error 1040"}};
  for (const auto& [point, result] : cases) EXPECT_EQ(call("bin", {point}), result) << term_text(point);
}

TEST_F(RecordFunctions, AskGivesTheEnteredTextAndFailsOnCancel) {
  ui_.answer("Herbert");
  EXPECT_EQ(call("ask", {ss("Author"), ss("Who wrote it?"), ss("")}), "s(\"Herbert\")");
  ui_.answer(std::string(600, 'x'));
  EXPECT_EQ(call("ask", {ss("Author"), ss("Who?"), ss("")}), "s(\"" + std::string(499, 'x') + "\")");
  ui_.answer("<cancel>");
  EXPECT_EQ(call("ask", {ss("Author"), ss("Who?"), ss("F")}), "fails");
}

}  // namespace
}  // namespace lumden::testing
