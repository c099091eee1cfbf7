// The graph data read into gr_count facts, the axis step, the window's
// place, and the drawing's axes, ticks, labels and points.
#include <gtest/gtest.h>

#include <cmath>

#include "functions/graph.h"
#include "support/fresh_state.h"
#include "terms/shared_state.h"

namespace lumden::functions {
namespace {

using testing::FreshState;

class Graph : public FreshState {};

TEST_F(Graph, TheDataTextIsReadUpToItsFirstLineThatIsNoNumber) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {"three lines", "1\n2\n3\n", {1, 2, 3}},
      {"reals and signs", "-2.5\n1e3\n+0.25\n", {-2.5, 1000, 0.25}},
      {"blanks around", " 7 \n", {7}},
      {"carriage returns", "1\r\n2\r\n", {}},
      {"no line feed after the last", "1\n2", {1}},
      {"an empty line ends it", "1\n\n3\n", {1}},
      {"a tab ends it", "1\n\t2\n", {1}},
      {"a word ends it", "4\nfive\n6\n", {4}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parse_graph(c.text), c.values);
  }
}

TEST_F(Graph, LoadingReplacesTheValuesNumberedFromOne) {
  put_graph("1\n2\n3\n");
  put_graph("1\n");
  const auto facts = graph_state().all(fact::gr_count);
  ASSERT_EQ(facts.size(), 1u);
  EXPECT_EQ(facts[0], t::f(fact::gr_count, {t::i(1), t::s(""), t::s("1"), t::r(1.0)}));
  put_graph("4\n5\n6\n");
  EXPECT_EQ(graph_value(3), 6.0);
  EXPECT_EQ(graph_value(4), std::nullopt);
  EXPECT_EQ(graph_value(0), std::nullopt);
}

TEST_F(Graph, TheAxisStepFollowsTheWrittenMantissa) {
  const std::vector<std::pair<double, double>> cases = {
      {25, 1}, {40, 5}, {100, 10}, {7, 1}, {3, 0.5}, {0.05, 0.01}, {2.99999999999, 0.5}, {2.9, 0.1}, {5e9, 1e9}};
  for (auto [m, s] : cases) {
    SCOPED_TRACE(m);
    EXPECT_DOUBLE_EQ(calc_ax_step(m), s);
  }
}

TEST_F(Graph, RealsAreWrittenWithTenDigitsAndExponentsFromTen) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},          {5, "5"},           {2.5, "2.5"},          {0.1 + 0.2, "0.3"},
      {-1.25, "-1.25"},  {1e9, "1000000000"}, {1.5e10, "1.5E+10"},   {1e-5, "0.00001"},
      {2.5e-12, "2.5E-12"}, {1.0 / 3, "0.3333333333"}, {123456789012.0, "1.23456789E+11"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(std_real_text(v), text) << v;
}

// Chart coordinates for a client area of 130 x 120 and the values 1, 2, 3:
// X0 = -0.6, KX = 0.03, Y0 = -0.3, KY = -0.03.
TEST_F(Graph, TheDrawingMapsTheValuesAndLabelsTheYTicks) {
  put_graph("1\n2\n3\n");
  GraphDrawing d = draw_graph(130, 120);
  EXPECT_EQ(d.line, (std::vector<GraphPoint>{{20, 77}, {53, 43}, {87, 10}}));
  std::vector<std::string> labels;
  for (const auto& l : d.labels) labels.push_back(l.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "0.5", "1", "1.5", "2", "2.5", "3"}));
  // The label of 3 ends at the tick's end (0.06, 3): x 22, y 10.
  EXPECT_EQ(d.labels.back().anchor, (GraphPoint{22, 10}));
  // Each axis, then its seven ticks (step 0.5 up to 3).
  ASSERT_EQ(d.axes.size(), 2u + 7u + 7u);
  EXPECT_EQ(d.axes[0].from, (GraphPoint{20, 110}));  // the origin
  EXPECT_EQ(d.axes[0].to, (GraphPoint{120, 110}));   // (3, 0)
  EXPECT_EQ(d.axes[1].to, (GraphPoint{20, 108}));    // the first x tick, 0.02 * 3 high
  EXPECT_EQ(d.axes[8].to, (GraphPoint{20, 10}));     // the y axis to (0, 3)
  // The facts of the drawing.
  EXPECT_EQ(graph_state().all(fact::pnts).size(), 3u);
  EXPECT_EQ(graph_state().all(fact::step).size(), 2u);
  auto scale = graph_state().first(fact::scale);
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->arg(4).as_int(), 120);
  EXPECT_NEAR(scale->arg(1).as_real(), 0.03, 1e-12);
}

TEST_F(Graph, OneValueGivesElevenXTicksAndOnePoint) {
  put_graph("5\n");
  GraphDrawing d = draw_graph(200, 100);
  EXPECT_EQ(d.axes.size(), 2u + 11u + 6u);
  ASSERT_EQ(d.labels.size(), 6u);
  EXPECT_EQ(d.labels[5].text, "5");
  EXPECT_EQ(d.line.size(), 1u);
}

TEST_F(Graph, NothingIsDrawnWithoutAValueAboveZeroOrWithoutRoom) {
  put_graph("-1\n-2\n");
  EXPECT_TRUE(draw_graph(100, 100).empty());
  put_graph("");
  EXPECT_TRUE(draw_graph(100, 100).empty());
  put_graph("1\n");
  EXPECT_TRUE(draw_graph(0, 100).empty());
  // A value below the visible area still has its point, below the bottom.
  put_graph("2\n-4\n");
  GraphDrawing d = draw_graph(100, 100);
  ASSERT_EQ(d.line.size(), 2u);
  EXPECT_GT(d.line[1].y, 100);
}

TEST_F(Graph, TheWindowsPlaceComesFromTheRememberedOrTheComputedRectangle) {
  GraphPlaceInput in;
  in.main_width = 1000;
  in.main_height = 690;
  in.client_of_outer = [](const GraphRect& o) { return GraphRect{o.left + 4, o.top + 24, o.right - 4, o.bottom - 4}; };
  // Normal layout without the bars' rectangles: no place.
  EXPECT_EQ(calc_graph_rect(in), std::nullopt);
  in.rect_help = GraphRect{0, 650, 1000, 670};
  in.toolbar_outer = GraphRect{0, 0, 1000, 30};
  EXPECT_EQ(calc_graph_rect(in), (GraphRect{14, 29, 486, 631}));  // outer (10, 5, 490, 690-20-30-5)
  in.rect_graphics = GraphRect{1, 2, 3, 4};
  EXPECT_EQ(calc_graph_rect(in), (GraphRect{14, 29, 486, 631}));  // not remembered unless Remember windows
  in.remember_windows = true;
  EXPECT_EQ(calc_graph_rect(in), (GraphRect{1, 2, 3, 4}));
  in.maximised = true;
  EXPECT_EQ(calc_graph_rect(in), (GraphRect{10, 35, 490, 390}));  // 690 - 690/2.3 = 390
  in.commrect_graphics = GraphRect{5, 6, 7, 8};
  EXPECT_EQ(calc_graph_rect(in), (GraphRect{5, 6, 7, 8}));
}

TEST_F(Graph, TheValueCounterStartsAtZero) {
  EXPECT_EQ(get_obj_n(), 0);
  EXPECT_EQ(inc_obj_n(), 1);
  EXPECT_EQ(inc_obj_n(), 2);
  EXPECT_EQ(get_obj_n(), 2);
}

}  // namespace
}  // namespace lumden::functions
