// The record and picture viewer of the built-in functions: the form stepped
// to the next match of the search template, the form's record shown in the
// record windows, and a picture file drawn into the object window, scaled
// to fit it or to fill it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/desktop.h"

namespace lumden {

// browse("datum", direction): search_dir := the direction, then the next
// record matching the stored search template ("down", "up", "home", "end")
// onto the form. False for another kind, without a template, or when the
// walk gives no record.
bool browse(std::string_view kind, std::string_view direction);

// show("datum"): the form's record in a new description editor and object
// window, on the place of the open ones; the form keeps its values (the old
// values are made the form's values alone, then put back). False without a
// description editor.
bool show_datum();

// The fitting rule. Mode 1 fills the client rectangle (the picture scaled by
// the larger factor, cut by the window); every other mode fits the whole
// picture (scaled by the smaller factor, centred). Rectangles are inclusive:
// (0, 0, W - 1, H - 1) for W × H pixels.
struct PictureRects {
  Rect source, destination;
  friend bool operator==(const PictureRects&, const PictureRects&) = default;
};
PictureRects adj_rect_pict(int mode, double kx, double ky, const Rect& picture, const Rect& client);

// What the viewer asks of the desktop, which alone can read and draw
// pictures. The Qt desktop installs it when it starts
// (shell/gui/pictures_qt.h), a test its stand-in.
class PictureWindows {
 public:
  virtual ~PictureWindows() = default;
  // The picture's width and height; nullopt when the file holds no picture.
  virtual std::optional<std::pair<int, int>> picture_size(const std::string& disk_path) = 0;
  // The window's client rectangle (0, 0, W - 1, H - 1) filled white, the
  // picture's source part drawn stretched into the destination, the title "Picture".
  virtual bool draw(WinHandle w, const std::string& disk_path, const Rect& source, const Rect& destination) = 0;
  // The window's client area white; false for no such window.
  virtual bool clear(WinHandle w) = 0;
  // The window's client rectangle as (0, 0, W - 1, H - 1).
  virtual std::optional<Rect> client(WinHandle w) = 0;
};
void set_picture_windows(PictureWindows* windows);

// show("picture", file, mode): draws the picture into the object window, or
// clears the window for an empty name. A name without a directory is found
// in the work directory; the current directory is never changed. False
// without an object window or a work directory; a file that cannot be read is
// RunError(err::kPictureOpen), one that holds no picture RunError(err::kNoPicture).
bool show_picture(const std::string& file, int mode);

// The program name of a picture file: a relative name is taken in the work
// directory. nullopt without a work directory; RunError(err::kPictureOpen)
// when the file cannot be read.
std::optional<std::string> load_pic(const std::string& file);

}  // namespace lumden
