// The graph window's data and drawing, without the window: the graph data
// text read into gr_count facts, the window's place, the scale, the axes
// with their ticks and labels, and the red line through the values, drawn
// as a list of primitives that the desktop paints (shell/gui/graph_window).
//
// The graph data text: one real per line, each line ended by a line feed
// ("5\n-2.5\n"); blanks around a number are allowed. Reading stops at the
// first line that is no number (an empty line, a tab, a carriage return)
// and at text after the last line feed; the values before stay.
//
// graph_state (terms/shared_state.h) holds, for the whole program:
//   gr_count(N, "", "1", Value)   one per value read, N from 1 in line order
//   scale(X0, KX, Y0, KY, H)      chart -> pixels, replaced by every drawing
//   step(Axis, S)                 "x" and "y": the tick spacing last drawn
//   pnts(X, Y)                    the pixel points of the line last drawn
//
// The chart: x from -0.2 * Xmax to 1.1 * Xmax, y from -0.1 * Ymax to
// 1.1 * Ymax (y upwards), where Xmax is the number of values and Ymax the
// largest of 0 and the values. Nothing is drawn unless both are above 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumden::functions {

// ---- The data ------------------------------------------------------------------

// Removes every gr_count fact and reads the text into new ones.
void put_graph(std::string_view text);
// The values of the text, in line order (the reading rule above).
std::vector<double> parse_graph(std::string_view text);
// The value of gr_count(N, ...); nullopt when there is none.
std::optional<double> graph_value(std::int64_t n);

// A real as the system writes it in graph data, labels and answers: at most
// ten significant digits, no trailing zeros, the exponent form ("1.5E+12")
// only for a decimal exponent of ten or more in size.
std::string std_real_text(double v);

// ---- Layout ----------------------------------------------------------------------

struct GraphRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const GraphRect&, const GraphRect&) = default;
};

// The tick step of an axis whose maximum is m (> 0): the mantissa of m in
// ten significant digits chooses 0.1, 0.5 or 1 times its power of ten.
double calc_ax_step(double m);

// What the window's place depends on.
struct GraphPlaceInput {
  int main_width = 0, main_height = 0;  // the main window's client size
  bool maximised = false;
  bool remember_windows = false;
  std::optional<GraphRect> commrect_graphics;  // remembered for the maximised layout
  std::optional<GraphRect> rect_graphics;      // remembered for the normal layout
  std::optional<GraphRect> rect_help;          // the help line's remembered rectangle
  std::optional<GraphRect> toolbar_outer;      // the tool bar's outer rectangle now
  // The client rectangle of a graph window with this outer rectangle.
  std::function<GraphRect(const GraphRect& outer)> client_of_outer;
};
// The client rectangle the graph window opens at; nullopt when the normal
// layout lacks the help line's or the tool bar's rectangle.
std::optional<GraphRect> calc_graph_rect(const GraphPlaceInput& in);

// ---- Drawing -----------------------------------------------------------------------

struct GraphPoint {
  int x = 0, y = 0;
  friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};
struct GraphLine {
  GraphPoint from, to;
};
// A y label: its baseline at anchor.y, its right end at anchor.x.
struct GraphLabel {
  std::string text;
  GraphPoint anchor;
};
struct GraphDrawing {
  std::vector<GraphLine> axes;    // black, width 1: the two axis lines, then the ticks
  std::vector<GraphLabel> labels;
  std::vector<GraphPoint> line;   // red (255, 0, 0), width 2, one point per value
  bool empty() const { return axes.empty() && line.empty(); }
};

// Draws the loaded values for a client area of the size (right and bottom
// as the window's client rectangle gives them); fills scale, step and pnts.
// Empty when nothing is to be drawn (no value, no value above 0, an empty
// client area). Points that would fall outside the integer range, and
// values that are not finite, are left out.
GraphDrawing draw_graph(int client_right, int client_bottom);

// ---- The value counter of the "graphics" object --------------------------------------

int get_obj_n();
int inc_obj_n();

}  // namespace lumden::functions
