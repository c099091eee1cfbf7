/*
 * Turns graph text into numbered facts and those facts into a drawing of points, lines and labels.
 * put_graph loads the values into graph_state; draw_graph reads them back, fits a Scale to their
 * count and maximum, and passes each point through it. The scale, tick steps and pixel points of a
 * drawing are stored as facts beside the values. The window placement and the object counter stand
 * apart from this path.
 */
#include "functions/graph.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <algorithm>
#include <cstring>

#include "runtime/term.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden::functions {

namespace {

// A real to an integer: the nearest, halves away from zero.
std::optional<int> round_int(double v) {
  // NaN would pass the range test below, since its comparisons are false, and converting it to int
  // is undefined.
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::round(v);
  if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(r);
}

int round_or_zero(double v) { return round_int(v).value_or(0); }

// One line of the data: a real with blanks (character 32 only) around it.
std::optional<double> line_value(std::string_view line) {
  // Tabs, carriage returns and words such as "nan" are refused here; whether the remaining
  // characters form a number is left to str_to_real.
  for (char c : line)
    if (c != ' ' && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E' && (c < '0' || c > '9')) return std::nullopt;
  return text::str_to_real(line);
}

// Maps chart coordinates to pixels: kx and ky are chart units per pixel, x0 and y0 the chart
// values at the left and bottom edges. ky is negative, so larger y values lie higher.
struct Scale {
  double x0, kx, y0, ky;
  int h;
  std::optional<GraphPoint> map(double x, double y) const {
    auto px = round_int((x - x0) / kx);
    auto py = round_int(h + (y - y0) / ky);
    if (!px || !py) return std::nullopt;
    return GraphPoint{*px, *py};
  }
};

std::string trim_zeros(std::string s) {
  // Without a point the zeros are part of the whole number: "100" stays, while "2.500" becomes
  // "2.5" and "2.000" becomes "2".
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

std::vector<double> parse_graph(std::string_view text) {
  std::vector<double> values;
  std::size_t p = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', p);
    if (lf == std::string_view::npos) break;
    auto v = line_value(text.substr(p, lf - p));
    if (!v) break;
    values.push_back(*v);
    p = lf + 1;
  }
  return values;
}

void put_graph(std::string_view text) {
  FactDb& g = graph_state();
  // Cleared before reading, so a text whose first line is no number leaves no values at all.
  g.clear(fact::gr_count);
  int n = 1;
  for (double v : parse_graph(text)) g.assertz(t::f(fact::gr_count, {t::i(n++), t::s(""), t::s("1"), t::r(v)}));
}

std::optional<double> graph_value(std::int64_t n) {
  // Tested before the cast, which would otherwise turn a large n into another value's number.
  if (n < 1 || n > std::numeric_limits<int>::max()) return std::nullopt;
  auto f = graph_state().first(t::f(fact::gr_count, {t::i(static_cast<int>(n)), t::any(), t::any(), t::any()}));
  if (!f) return std::nullopt;
  return f->arg(3).as_real();
}

std::string std_real_text(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-Inf" : "Inf");
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9E", v);  // ten significant digits, rounded
  const char* e = std::strchr(buf, 'E');
  // Taken after rounding to ten digits, so 9999999999.9 has the exponent 10 and is written
  // "1E+10".
  const int exponent = std::atoi(e + 1);
  if (std::abs(exponent) >= 10) {
    std::string mantissa = trim_zeros(std::string(buf, static_cast<std::size_t>(e - buf)));
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + ex;
  }
  // The decimals fill up ten significant digits: 1234.5 has exponent 3, gets six decimals,
  // "1234.500000", and is trimmed to "1234.5".
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 9 - exponent), v);
  return trim_zeros(buf);
}

double calc_ax_step(double m) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9E", m);
  const std::string text = buf;
  const std::size_t e = text.find('E');
  const double mantissa = std::strtod(text.substr(0, e).c_str(), nullptr);
  const double power = std::strtod(("1" + text.substr(e)).c_str(), nullptr);
  // For example 250 has mantissa 2.5 and power 100, so the step is 10; 40 gives 0.5 * 10 = 5, and
  // 7 gives 1.
  const double s = mantissa < 3 ? 0.1 : mantissa < 5 ? 0.5 : 1.0;
  return s * power;
}

std::optional<GraphRect> calc_graph_rect(const GraphPlaceInput& in) {
  // Held as doubles so the divisions keep their fractions: a width of 1050 gives 10.5, rounded to
  // 11.
  const double w = in.main_width, h = in.main_height;
  if (in.maximised) {
    if (in.remember_windows && in.commrect_graphics) return *in.commrect_graphics;
    return GraphRect{round_or_zero(w / 100), round_or_zero(h / 20), round_or_zero(w / 2 - w / 100),
                     round_or_zero(h - h / 2.3)};
  }
  // A remembered rectangle is already a client rectangle and returns as it is; only the computed
  // outer one goes through client_of_outer.
  if (in.remember_windows && in.rect_graphics) return *in.rect_graphics;
  if (!in.rect_help || !in.toolbar_outer || !in.client_of_outer) return std::nullopt;
  const int help_height = in.rect_help->bottom - in.rect_help->top;
  const GraphRect outer{round_or_zero(w / 100), 5, round_or_zero(w / 2 - w / 100),
                        in.main_height - help_height - in.toolbar_outer->bottom - 5};
  return in.client_of_outer(outer);
}

GraphDrawing draw_graph(int client_right, int client_bottom) {
  GraphDrawing d;
  FactDb& g = graph_state();
  // The series "1" and its maxima.
  std::vector<double> values;
  for (const Term& f : g.all(t::f(fact::gr_count, {t::any(), t::any(), t::s("1"), t::any()})))
    values.push_back(f.arg(3).as_real());
  // This return and the one below leave the scale, step and pnts facts of an earlier drawing in
  // place.
  if (values.empty()) return d;
  const double xmax = static_cast<double>(values.size());
  double ymax = 0.0;
  // An infinite value must not become the maximum, or the whole scale would be infinite.
  for (double v : values)
    if (std::isfinite(v) && v > ymax) ymax = v;
  if (!(xmax > 0 && ymax > 0) || client_right <= 0 || client_bottom <= 0) return d;
  const double dx = 0.1 * xmax, dy = 0.1 * ymax;
  // Ten values with maximum 50 in a 260 by 120 client give kx = 13 / 260 = 0.05 and ky = -60 / 120
  // = -0.5. The origin then falls at pixel (40, 110) and the maximum at y = 10.
  const Scale sc{-2 * dx, (xmax + 3 * dx) / client_right, -dy, -(ymax + 2 * dy) / client_bottom, client_bottom};
  g.replace_all(t::f(fact::scale, {t::r(sc.x0), t::r(sc.kx), t::r(sc.y0), t::r(sc.ky), t::i(sc.h)}));

  auto line = [&](double x1, double y1, double x2, double y2) {
    auto a = sc.map(x1, y1), b = sc.map(x2, y2);
    if (a && b) d.axes.push_back({*a, *b});
  };
  // The x axis and its ticks.
  const double sx = calc_ax_step(xmax);
  g.retract_all(t::f(fact::step, {t::s("x"), t::any()}));
  g.assertz(t::f(fact::step, {t::s("x"), t::r(sx)}));
  line(0, 0, xmax, 0);
  // Ticks on the x axis rise along y, so their length is a share of ymax; those on the y axis use
  // xmax.
  const double tx = 0.02 * ymax;
  for (double v = 0; v <= xmax; v += sx) line(v, 0, v, tx);
  // The y axis, its ticks and their labels.
  const double sy = calc_ax_step(ymax);
  g.retract_all(t::f(fact::step, {t::s("y"), t::any()}));
  g.assertz(t::f(fact::step, {t::s("y"), t::r(sy)}));
  line(0, 0, 0, ymax);
  const double ty = 0.02 * xmax;
  for (double v = 0; v <= ymax; v += sy) {
    line(0, v, ty, v);
    if (auto at = sc.map(ty, v)) d.labels.push_back({std_real_text(v), *at});
  }
  // The line through the values.
  g.clear(fact::pnts);
  // Value number k + 1 stands at x = k, so the first lies on the y axis. A skipped value keeps its
  // place, and the line joins its neighbours.
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!std::isfinite(values[k])) continue;
    auto p = sc.map(static_cast<double>(k), values[k]);
    if (!p) continue;
    g.assertz(t::f(fact::pnts, {t::i(p->x), t::i(p->y)}));
    d.line.push_back(*p);
  }
  return d;
}

int get_obj_n() {
  auto f = app_state().first(fact::obj_n);
  return f ? f->arg(0).as_int() : 0;
}

// Without a stored fact the count is 0, so the first call returns 1.
int inc_obj_n() {
  const int n = get_obj_n() + 1;
  app_state().replace_all(t::f(fact::obj_n, {t::i(n)}));
  return n;
}

}  // namespace lumden::functions
