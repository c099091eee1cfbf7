// Record links: Ctrl+F7 on a field's tag in the description editor shows
// the first record of a second record file stored with the field's value,
// by the link settings, and nothing at all when no link leads to one.
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/extdb.h"
#include "shell/editor_menu.h"
#include "shell/links.h"
#include "shell_fixture.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

class RecordLinks : public StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    // The second file: indexed, with a dictionary of the names in small letters.
    make_file("authors.dba", "db_format(3)\nhas_dic(\"name\")\ndic_case(\"name\",\"lower\")\n",
              {{"author", {{"name", "Herbert"}, {"born", "1920"}}},
               {"author", {{"name", "Austen"}, {"born", "1775"}}},
               {"author", {{"name", "Herbert"}, {"born", "1999"}}}});
    // A file in the plain format: its keys lead to no index entry.
    make_file("plain.dba", "has_dic(\"name\")\n", {{"author", {{"name", "Herbert"}}}});
    records::put_db_name(path("books.dba"));
    settings("link(\"author\",\"" + path("authors.dba") + "\",\"name\",\"low\")\n");
    // The description editor of a record of the first file.
    desc_ = desk().open_editor(EditorKind::answer, "Description", "#title: Dune\n#author: HERBERT\n", std::nullopt);
    app_state().replace_all(t::f(fact::txt_flag, {t::i(desc_)}));
    ui_.forget();
  }

  static void settings(const std::string& lines) {
    db_settings().clear_all();
    ASSERT_TRUE(db_settings().consult_text(lines, "test").problems.empty());
  }
  void make_file(const std::string& name, const std::string& cfg, const std::vector<std::pair<std::string, Fields>>& recs) {
    settings(cfg);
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
  }
  // The note boxes shown, "title | text" each.
  std::vector<std::string> notes() const {
    std::vector<std::string> out;
    for (const UiEvent& e : ui_.events())
      if (e.kind == "note" || e.kind == "error") out.push_back(e.kind + ": " + e.title + " | " + e.text);
    return out;
  }

  WinHandle desc_ = 0;
};

TEST_F(RecordLinks, CtrlF7OnAFieldTagShowsTheFirstLinkedRecord) {
  desk().set_caret(desc_, 15);  // on "#author"
  EXPECT_EQ(editor_key(desc_, EditorKey::f7, {.ctrl = true}), EditorAnswer::handled);
  EXPECT_EQ(notes(), (std::vector<std::string>{"note: Note | #name: Herbert\n#born: 1920\n"}));
  EXPECT_FALSE(rec_form().exists(fact::value));
  EXPECT_FALSE(extdb::is_open(DbSelector::bib1));
  // The editor's text is not touched.
  EXPECT_EQ(desk().editor_text(desc_), "#title: Dune\n#author: HERBERT\n");
}

TEST_F(RecordLinks, NoLinkLeadsToARecordAndNothingIsShown) {
  struct Case {
    const char* what;
    std::string settings;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"a field without a link", "link(\"author\",\"" + path("authors.dba") + "\",\"name\",\"low\")\n", "title"},
      {"a missing file", "link(\"author\",\"" + path("none.dba") + "\",\"name\",\"low\")\n", "author"},
      {"no tree of that name", "link(\"author\",\"" + path("authors.dba") + "\",\"born\",\"low\")\n", "author"},
      {"the value as typed is no key", "link(\"author\",\"" + path("authors.dba") + "\",\"name\",\"as\")\n", "author"},
      {"a file of the plain format", "link(\"author\",\"" + path("plain.dba") + "\",\"name\",\"as\")\n", "author"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.forget();
    settings(c.settings);
    show_link(c.field);
    EXPECT_TRUE(notes().empty());
    EXPECT_FALSE(extdb::is_open(DbSelector::bib1));
  }
  // A later link is tried when an earlier one leads nowhere.
  ui_.forget();
  settings("link(\"author\",\"" + path("plain.dba") + "\",\"name\",\"as\")\nlink(\"author\",\"" + path("authors.dba") +
           "\",\"name\",\"low\")\n");
  show_link("author");
  EXPECT_EQ(notes().size(), 1u);
  EXPECT_FALSE(extdb::is_open(DbSelector::bib1));
}

TEST_F(RecordLinks, AFileThatIsNoRecordDatabaseIsReported) {
  write("junk.dba", "not a database at all");
  settings("link(\"author\",\"" + path("junk.dba") + "\",\"name\",\"low\")\n");
  show_link("author");
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0].rfind("error: Error | ", 0), 0u) << notes()[0];
  EXPECT_FALSE(extdb::is_open(DbSelector::bib1));
}

}  // namespace
}  // namespace lumden::testing
