// The record and picture viewer: the fitting rule, a picture found in the
// work directory without changing the current one, the errors of a file
// that cannot be read or holds no picture, and the record shown with the
// form's values kept.
#include "inference/answer_output.h"
#include "records/record_state.h"
#include "runtime/errors.h"
#include "shell/viewer.h"
#include "shell_fixture.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

TEST(PictureFit, TheFittingRuleScalesByTheSmallerFactorAndFillingByTheLarger) {
  struct Case {
    int mode, width, height;
    Rect source, destination;
  };
  const Rect client{0, 0, 99, 99};
  const std::vector<Case> cases = {
      {0, 200, 100, {0, 0, 199, 99}, {0, 25, 99, 74}},     // fit, wide: centred down
      {1, 200, 100, {50, 0, 199, 99}, {0, 0, 199, 99}},    // fill, wide: the left columns left out
      {0, 100, 200, {0, 0, 99, 199}, {25, 0, 74, 99}},     // fit, tall: centred across
      {1, 100, 200, {0, 50, 99, 199}, {0, 0, 99, 199}},    // fill, tall: the top rows left out
      {2, 50, 50, {0, 0, 49, 49}, {0, 0, 99, 99}},         // equal proportions count as KX <= KY
      {-1, 200, 100, {0, 0, 199, 99}, {0, 25, 99, 74}},    // every mode but 1 fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": " + std::to_string(c.width) + "x" + std::to_string(c.height));
    double kx = (client.right + 1) * 1.0 / c.width, ky = (client.bottom + 1) * 1.0 / c.height;
    PictureRects r = adj_rect_pict(c.mode, kx, ky, Rect{0, 0, c.width - 1, c.height - 1}, client);
    EXPECT_EQ(r.source, c.source);
    EXPECT_EQ(r.destination, c.destination);
  }
}

// Pictures as the desktop would read and draw them: a file of "PIC" bytes is
// a picture of 200 x 100, the object window's client 100 x 100; every call
// recorded.
class RecordedPictures final : public PictureWindows {
 public:
  struct Drawn {
    WinHandle w;
    std::string disk;
    Rect source, destination;
  };
  std::optional<std::pair<int, int>> picture_size(const std::string& disk) override {
    sized.push_back(disk);
    std::ifstream in(disk, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), {}).rfind("PIC", 0) != 0) return std::nullopt;
    return std::make_pair(200, 100);
  }
  std::optional<Rect> client(WinHandle) override { return Rect{0, 0, 99, 99}; }
  bool draw(WinHandle w, const std::string& disk, const Rect& s, const Rect& d) override {
    drawn.push_back({w, disk, s, d});
    return true;
  }
  bool clear(WinHandle w) override {
    cleared.push_back(w);
    return true;
  }
  std::vector<std::string> sized;
  std::vector<Drawn> drawn;
  std::vector<WinHandle> cleared;
};

class Viewer : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::create_directories(dir_ / "work");
    app_state().replace_all(t::f(fact::work_dir, {t::s(path("work") + "/")}));
    set_picture_windows(&pictures_);
  }
  void TearDown() override {
    set_picture_windows(nullptr);
    ShellTest::TearDown();
  }
  RecordedPictures pictures_;
  std::vector<std::string>& sized_ = pictures_.sized;
  std::vector<RecordedPictures::Drawn>& drawn_ = pictures_.drawn;
  std::vector<WinHandle>& cleared_ = pictures_.cleared;
};

TEST_F(Viewer, APictureIsFoundInTheWorkDirectoryAndTheCurrentOneStays) {
  EXPECT_FALSE(show_picture("sea.bmp", 0));  // no object window
  WinHandle obj = win_objeditor_Create();
  write("work/sea.bmp", "PIC");
  const std::string here = current_dir();
  ASSERT_TRUE(show_picture("sea.bmp", 0));
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].w, obj);
  EXPECT_EQ(drawn_[0].disk, path("work") + "/sea.bmp");
  EXPECT_EQ(drawn_[0].destination, (Rect{0, 25, 99, 74}));
  EXPECT_EQ(current_dir(), here);
  // A full name is taken as it is; the empty name clears the window.
  ASSERT_TRUE(show_picture(path("work") + "/sea.bmp", 1));
  EXPECT_EQ(drawn_[1].source, (Rect{50, 0, 199, 99}));
  ASSERT_TRUE(show_picture("", 0));
  EXPECT_EQ(cleared_, std::vector<WinHandle>{obj});
}

TEST_F(Viewer, AFileThatCannotBeReadOrHoldsNoPictureIsReported) {
  win_objeditor_Create();
  const std::string here = current_dir();
  try {
    show_picture("missing.bmp", 0);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kPictureOpen);
  }
  write("work/notes.bmp", "just text");
  try {
    show_picture("notes.bmp", 0);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kNoPicture);
  }
  EXPECT_EQ(current_dir(), here);
  EXPECT_TRUE(drawn_.empty());
  // Without a work directory a relative name finds nothing.
  app_state().clear(fact::work_dir);
  EXPECT_FALSE(show_picture("sea.bmp", 0));
}

TEST_F(Viewer, ShowingTheRecordKeepsOnlyItsOwnValuesOnTheForm) {
  app_state().replace_all(t::f(fact::edwin_flag, {t::s("rec")}));
  install_subsystems();
  win_editor_Create("");
  records::put_oldval("year", "1965");  // a field of an earlier record
  rec_form().assertz(t::f(fact::type, {t::s("Book")}));
  rec_form().assertz(t::f(fact::value, {t::s("title"), t::s("Solaris")}));
  ASSERT_TRUE(show_datum());
  EXPECT_EQ(desk().editor_text(inference::answer_window()), "#title: Solaris\n");
  ASSERT_EQ(rec_form().count(fact::value), 1u);
  EXPECT_EQ(records::get_val("title"), "Solaris");
  EXPECT_NE(object_window(), 0);
}

}  // namespace
}  // namespace lumden::testing
