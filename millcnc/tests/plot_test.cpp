// The three-view tool-path plot: areas, grid, axis mark and origins, the
// mapping of the counters to each view, path colours, drill marks, the
// cursors at the viewport edge and the read-outs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "case_name.h"
#include "millcnc/cnc_screen.h"
#include "plot_fixture.h"

using namespace millcnc;
using millcnc::test_support::case_number;
using millcnc::test_support::cells;

namespace {

int pixel(int x, int y) { return millcnc::test_support::plot_pixel(x, y); }

class Plot : public millcnc::test_support::PlotTest {
 protected:
  static void at_mm(float x, float y, float z, std::int16_t mode) {
    ctl.counters = {counts_x(x), counts_y(y), counts_z(z)};
    plot_tool_path(mode);
  }
};

// Taking every dot away, drawing and putting every dot back at each step
// (the plot's rule written out plainly), for comparison.
void plot_all_dots(std::int16_t mode) {
  plat::set_viewport(kPlotX1, kPlotY1, kPlotX2, kPlotY2);
  std::int16_t x[3], y[3];
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    view_point(i, x[i], y[i]);
    moved = moved || x[i] != ctl.views[i].cursor_x || y[i] != ctl.views[i].cursor_y;
  }
  if (moved || mode == kPlotDrill) {
    const auto toggle = [] {
      for (const PlotView& v : ctl.views)
        cnc::put_sprite(v.cursor_x - 2, v.cursor_y - 2, ctl.tool_dot);
    };
    toggle();
    const int colour = ctl.feed.current == ctl.constants.fmax ? kRapidColour : kFeedColour;
    for (int i = 0; i < 3; ++i) {
      PlotView& v = ctl.views[i];
      v.cursor_x = x[i];
      v.cursor_y = y[i];
      if (mode == kPlotPath) plat::line(v.last_x, v.last_y, v.cursor_x, v.cursor_y, colour);
      v.last_x = v.cursor_x;
      v.last_y = v.cursor_y;
    }
    if (mode == kPlotDrill)
      plat::circle(ctl.views[kViewXY].cursor_x, ctl.views[kViewXY].cursor_y, 2, 12);
    toggle();
  }
  plat::reset_viewport();
}

// The dots moved only where their view changes give the same picture as
// moving all three at every step: along paths that cross into the other
// views, run off the viewport, change colour under a dot standing still,
// and with drill marks.
TEST_F(Plot, DotsMovedOnlyWhereTheirViewChangesDrawTheSame) {
  struct Step { float x, y, z; std::int16_t mode; bool rapid; };
  const Step steps[] = {
      {0, 0, 0, kPlotPath, false},     {5, 0, 0, kPlotPath, false},
      {5, 5, 0, kPlotPath, true},      {5, 5, -3, kPlotPath, false},
      {5, 5, -3, kPlotPath, true},     {5, 5, -3, kPlotDrill, false},
      {5, 5, -20, kPlotPath, false},   {5, 5, -20, kPlotDrill, false},
      {0.1f, 0.1f, -20, kPlotPath, false}, {-30, 12, -12, kPlotPath, true},
      {-29.9f, 12, -12, kPlotPath, false}, {-29.9f, 12.1f, -12.1f, kPlotCursors, false},
      {25, 40, 2, kPlotPath, false},   {25, -30, 2, kPlotPath, false},
      {-10, -30, 30, kPlotPath, true}, {300, 300, 300, kPlotPath, false},
      {0, 0, 0, kPlotPath, false},     {0, 0, 0, kPlotDrill, true},
      {0.2f, 0, 0.2f, kPlotPath, true}, {-29, -8, -9, kPlotCursors, false},
      {-29, -8, -9, kPlotPath, true},
  };
  const auto run = [&](bool plainly) {
    plat::screen_mode();
    reset_state();
    init_controller();
    ctl.constants.grid_step = 1;
    plot_tool_path(kPlotFirst);
    for (const Step& s : steps) {
      ctl.counters = {counts_x(s.x), counts_y(s.y), counts_z(s.z)};
      ctl.feed.current = s.rapid ? ctl.constants.fmax : std::int16_t(ctl.constants.fmax - 1);
      if (plainly)
        plot_all_dots(s.mode);
      else
        plot_views(s.mode);
    }
    return std::vector<std::uint8_t>(plat::framebuffer(),
                                     plat::framebuffer() + plat::kScreenW * plat::kScreenH);
  };
  const auto plain = run(true);
  EXPECT_TRUE(run(false) == plain);
}

TEST_F(Plot, FirstDrawing) {
  struct Probe { int x, y, colour; const char* what; };
  const Probe probes[] = {
      {125, 105, 1, "XY area"},        {125, 5, 1, "XZ area"},
      {5, 105, 1, "ZY area"},          {125, 95, 0, "between XZ and XY"},
      {115, 95, 0, "left of XZ"},      {130, 105, 11, "vertical grid line"},
      {125, 100, 11, "horizontal grid line"}, {5, 100, 11, "ZY grid line"},
      {27, 48, 14, "axis mark, right"}, {15, 38, 14, "axis mark, up"},
      {25, 38, 14, "axis mark, diagonal"},
      {300, 172, 6, "XY origin cross"}, {306, 180, 6, "XY origin cross"},
      {300, 18, 6, "XZ origin cross"},  {10, 188, 6, "ZY origin cross"},
      {300, 180, 6 ^ 14, "XY cursor dot over the cross"},
  };
  for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.what;
  EXPECT_EQ(cells(10, 2, 2), "+Z");
  EXPECT_EQ(cells(11, 8, 2), "+X");
  EXPECT_EQ(cells(10, 7, 2), "+Y");
  const std::int16_t origins[3][2] = {{300, 180}, {300, 10}, {10, 180}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ctl.views[i].cursor_x, origins[i][0]);
    EXPECT_EQ(ctl.views[i].cursor_y, origins[i][1]);
    EXPECT_EQ(ctl.views[i].origin_x, origins[i][0]);
    EXPECT_EQ(ctl.views[i].origin_y, origins[i][1]);
  }
}

struct Mapping {
  float grid;
  std::int32_t x, y, z;  // counts
  std::int16_t xy[2], xz[2], zy[2];
};

// "grid2_X75_Yminus75_Z25": the grid step and the counters.
std::string mapping_name(const Mapping& m) {
  return "grid" + case_number(m.grid) + "_X" + case_number(m.x) + "_Y" + case_number(m.y) +
         "_Z" + case_number(m.z);
}
void PrintTo(const Mapping& m, std::ostream* os) { *os << mapping_name(m); }

class Views : public Plot, public ::testing::WithParamInterface<Mapping> {};

TEST_P(Views, CursorsFollowTheCounters) {
  const Mapping& m = GetParam();
  ctl.constants.grid_step = m.grid;
  ctl.counters = {m.x, m.y, m.z};
  plot_tool_path(kPlotCursors);
  const std::int16_t* expected[3] = {m.xy, m.xz, m.zy};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ctl.views[i].cursor_x, expected[i][0]) << "view " << i;
    EXPECT_EQ(ctl.views[i].cursor_y, expected[i][1]) << "view " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, Views,
    ::testing::Values(
        // Grid 50: X = 100 mm is 20 pixels right of the origin.
        Mapping{50, 25000, 0, 0, {320, 180}, {320, 10}, {10, 180}},
        // Grid 10 (1 pixel per mm): +Y up, +Z up in XZ and to the left in ZY.
        Mapping{10, 2500, 5000, -7500, {310, 160}, {310, 40}, {40, 160}},
        Mapping{5, -1875, 625, 0, {285, 175}, {285, 10}, {10, 175}},
        // Grid 2 (50 counts per pixel): halves go to the even pixel.
        Mapping{2, 25, 25, -75, {300, 180}, {300, 12}, {12, 180}},
        Mapping{2, 75, -75, 25, {302, 182}, {302, 10}, {10, 182}}),
    [](const auto& info) { return mapping_name(info.param); });

TEST_F(Plot, PathColoursAndModes) {
  ctl.constants.grid_step = 10;
  struct Case { std::int16_t feed; std::int16_t mode; int colour; };
  const Case cases[] = {{100, kPlotPath, kFeedColour},
                        {4000, kPlotPath, kRapidColour},
                        {100, kPlotCursors, 1}};  // a cursor move draws nothing
  for (const Case& c : cases) {
    plot_tool_path(kPlotClear);
    ctl.feed.current = c.feed;
    at_mm(0, -5, 0, kPlotCursors);
    at_mm(50, -5, 0, c.mode);
    EXPECT_EQ(pixel(325, 185), c.colour) << c.mode << " at F" << c.feed;
    EXPECT_EQ(pixel(325, 10), c.colour == 1 ? 11 : c.colour) << "XZ view, on a grid line";
  }
}

TEST_F(Plot, ClearKeepsOriginsAndCursors) {
  ctl.constants.grid_step = 10;
  ctl.feed.current = 100;
  at_mm(0, -5, 0, kPlotCursors);
  at_mm(55, -5, 0, kPlotPath);
  plot_tool_path(kPlotClear);
  EXPECT_EQ(pixel(325, 185), 1);  // the path is gone
  EXPECT_EQ(pixel(300, 172), 6);  // the origin cross is back
  EXPECT_EQ(ctl.views[kViewXY].cursor_x, 355);
  EXPECT_EQ(pixel(355, 185), 1 ^ 14);  // the dot, where it was
  // The path goes on from where the cursor stands.
  at_mm(55, -25, 0, kPlotPath);
  EXPECT_EQ(pixel(355, 195), kFeedColour);
  EXPECT_EQ(pixel(325, 185), 1);
}

TEST_F(Plot, DrillMarkAndReadoutsOnly) {
  ctl.constants.grid_step = 10;
  at_mm(-45, -45, 0, kPlotCursors);
  plot_tool_path(kPlotDrill);
  at_mm(-45, 45, 0, kPlotReadouts);  // only the read-outs change
  EXPECT_EQ(ctl.views[kViewXY].cursor_y, 225);
  EXPECT_EQ(cells(7, 25, 9), "Y  45.000");
  at_mm(0, 0, 0, kPlotCursors);
  EXPECT_EQ(pixel(257, 225), 12);  // the mark stays when the dot moves on
  EXPECT_EQ(pixel(255, 227), 12);
  EXPECT_EQ(pixel(255, 225), 1);   // and the dot is gone from there
}

TEST_F(Plot, ReadoutsShowTheCounters) {
  ctl.counters = {3125, -812, -251};
  plot_tool_path(kPlotReadouts);
  EXPECT_EQ(cells(7, 2, 9), "X  12.500");
  EXPECT_EQ(cells(7, 25, 9), "Y  -3.248");
  EXPECT_EQ(cells(7, 50, 9), "Z  -1.004");
}

TEST_F(Plot, ReadoutsComeBackAfterTheScreenIsCleared) {
  ctl.counters = {3125, 0, 0};
  plot_tool_path(kPlotReadouts);
  plat::clear_screen();
  plot_tool_path(kPlotReadouts);
  EXPECT_EQ(cells(7, 2, 9), "X  12.500");
  EXPECT_EQ(cells(7, 25, 9), "Y   0.000");
  // Wider than the picture: marked as the picture formatting marks it.
  ctl.counters = {-2500000, 2500000 - 1, 0};
  plot_tool_path(kPlotReadouts);
  EXPECT_EQ(cells(7, 2, 12), "X" + plat::format_picture("####.###", -10000.0));
  EXPECT_EQ(cells(7, 2, 12), "X%-10000.000");
  EXPECT_EQ(cells(7, 25, 9), "Y" + plat::format_picture("####.###", 9999.996));
  ctl.constants.counts_per_mm_z = 300;  // another scale: the picture itself
  ctl.counters.z = 1;
  plot_tool_path(kPlotReadouts);
  EXPECT_EQ(cells(7, 50, 9), "Z   0.003");
}

TEST_F(Plot, CursorAtTheViewportEdgeIsNotDrawn) {
  ctl.constants.grid_step = 10;
  const int before = pixel(509, 180);
  at_mm(209, 0, 0, kPlotCursors);  // XY cursor at x 509: the dot would reach 511
  EXPECT_EQ(ctl.views[kViewXY].cursor_x, 509);
  EXPECT_EQ(pixel(509, 180), before);
  at_mm(0, 0, 0, kPlotCursors);
  EXPECT_EQ(pixel(509, 180), before);  // nothing left behind
  EXPECT_EQ(pixel(300, 180), 6 ^ 14);  // the dot is back at the origin
  // Far outside every view: nothing breaks, the path is clipped.
  ctl.counters = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0};
  plot_tool_path(kPlotPath);
  EXPECT_EQ(ctl.views[kViewXY].cursor_x, 32767);
  EXPECT_EQ(ctl.views[kViewXY].cursor_y, 32767);
}

}  // namespace
