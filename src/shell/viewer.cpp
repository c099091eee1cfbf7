#include "shell/viewer.h"

#include <cmath>
#include <cstdio>

#include "inference/answer_output.h"
#include "records/form.h"
#include "records/record_state.h"
#include "records/walk.h"
#include "runtime/errors.h"
#include "runtime/installed.h"
#include "runtime/paths.h"
#include "shell/record_dialogs.h"
#include "shell/windows.h"
#include "terms/shared_state.h"

namespace lumden {

bool browse(std::string_view kind, std::string_view direction) {
  if (kind != "datum") return false;
  auto stored = templates().first(fact::template_);
  if (!stored) return false;
  app_state().replace_all(t::f(fact::search_dir, {t::s(direction)}));
  std::optional<Ref> found = records::templ_s(stored->arg(0), direction);
  if (!found) return false;
  records::read_value(*found);
  return true;
}

bool show_datum() {
  // Only this record's values come back: no field of an earlier one.
  records::replace_oldvals();
  if (!inference::answer_window()) return false;
  destroy_txt();
  destroy_obj();
  create_obj(records::get_objtype());
  win_editor_Create("");
  records::restore_value();
  return true;
}

namespace {

int trunc_int(double v) { return static_cast<int>(std::trunc(v)); }

// Filling, the picture relatively taller than the window: scaled by KX,
// its top rows left out so that the rest starts at the window's top.
PictureRects adj_rect_pict4(double kx, const Rect& s, const Rect& c) {
  int h = trunc_int(s.bottom * kx);
  int d = trunc_int(std::abs(h - c.bottom) * 0.5);
  return {{s.left, s.top + d, s.right, s.bottom}, {c.left, c.top, c.right, h}};
}

// Filling, the picture relatively wider than the window: scaled by KY, its
// left columns left out.
PictureRects adj_rect_pict3(double ky, const Rect& s, const Rect& c) {
  int w = trunc_int(s.right * ky);
  int d = trunc_int(std::abs(w - c.right) * 0.5);
  return {{s.left + d, s.top, s.right, s.bottom}, {c.left, c.top, w, c.bottom}};
}

// Fitting, the picture relatively wider: scaled by KY, centred across with
// equal margins left and right.
PictureRects adj_rect_pict1(double ky, const Rect& s, const Rect& c) {
  int w = trunc_int(s.right * ky);
  int d = trunc_int(std::abs(c.right - w) * 0.5);
  return {s, {c.left + d, c.top, c.right - d, c.bottom}};
}

// Fitting, the picture relatively taller: scaled by KX, centred down with
// equal margins above and below.
PictureRects adj_rect_pict2(double kx, const Rect& s, const Rect& c) {
  int h = trunc_int(s.bottom * kx);
  int d = trunc_int(std::abs(c.bottom - h) * 0.5);
  return {s, {c.left, c.top + d, c.right, c.bottom - d}};
}

}  // namespace

PictureRects adj_rect_pict(int mode, double kx, double ky, const Rect& s, const Rect& c) {
  if (mode == 1) return kx > ky ? adj_rect_pict4(kx, s, c) : adj_rect_pict3(ky, s, c);
  return kx > ky ? adj_rect_pict1(ky, s, c) : adj_rect_pict2(kx, s, c);
}

namespace {

Installed<PictureWindows> installed_windows("picture windows");

}  // namespace

void set_picture_windows(PictureWindows* windows) { installed_windows.set(windows); }

std::optional<std::string> load_pic(const std::string& file) {
  std::string name = native_path(file);
  if (name.empty() || name.front() != '/') {
    auto work = app_state().first(fact::work_dir);
    if (!work) return std::nullopt;
    name = join_path(work->arg(0).as_str(), name);
  }
  std::FILE* f = open_file(name, "rb");
  if (!f) throw RunError(err::kPictureOpen, file);
  std::fclose(f);
  return name;
}

bool show_picture(const std::string& file, int mode) {
  WinHandle w = object_window();
  if (!w) return false;
  PictureWindows& pw = installed_windows.get();
  if (file.empty()) return pw.clear(w);
  std::optional<std::string> name = load_pic(file);
  if (!name) return false;
  const std::string disk = os_path(*name);
  auto size = pw.picture_size(disk);
  if (!size || size->first <= 0 || size->second <= 0) throw RunError(err::kNoPicture, file);
  std::optional<Rect> c = pw.client(w);
  if (!c) return false;
  const double kx = (c->right + 1) * 1.0 / size->first;
  const double ky = (c->bottom + 1) * 1.0 / size->second;
  PictureRects r = adj_rect_pict(mode, kx, ky, Rect{0, 0, size->first - 1, size->second - 1}, *c);
  return pw.draw(w, disk, r.source, r.destination);
}

}  // namespace lumden
