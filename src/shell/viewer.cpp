#include "shell/viewer.h"

#include <cmath>
#include <cstdio>

#include "inference/answer_output.h"
#include "records/form.h"
#include "records/record_state.h"
#include "records/walk.h"
#include "runtime/errors.h"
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

PictureRects adj_rect_pict(int mode, double kx, double ky, const Rect& s, const Rect& c) {
  auto trunc = [](double v) { return static_cast<int>(std::trunc(v)); };
  if (mode == 1) {
    if (kx > ky) {
      int h = trunc(s.bottom * kx);
      int d = trunc(std::abs(h - c.bottom) * 0.5);
      return {{s.left, s.top + d, s.right, s.bottom}, {c.left, c.top, c.right, h}};
    }
    int w = trunc(s.right * ky);
    int d = trunc(std::abs(w - c.right) * 0.5);
    return {{s.left + d, s.top, s.right, s.bottom}, {c.left, c.top, w, c.bottom}};
  }
  if (kx > ky) {
    int w = trunc(s.right * ky);
    int d = trunc(std::abs(c.right - w) * 0.5);
    return {s, {c.left + d, c.top, c.right - d, c.bottom}};
  }
  int h = trunc(s.bottom * kx);
  int d = trunc(std::abs(c.bottom - h) * 0.5);
  return {s, {c.left, c.top + d, c.right, c.bottom - d}};
}

PictureWindows& picture_windows() {
  static auto* p = new PictureWindows;
  return *p;
}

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
  PictureWindows& pw = picture_windows();
  WinHandle w = object_window();
  if (!w) return false;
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
