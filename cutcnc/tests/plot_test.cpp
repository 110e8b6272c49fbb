// The plot: the pixel of the counters at a scale and origin, the tool dot
// there, the path behind it, a dot at the edge of the plot skipped.
#include "fixture.h"

namespace {

using namespace cutcnc;
using cutcnc::test_support::ControllerTest;

class Plot : public ControllerTest {};

TEST_F(Plot, ThePixelOfTheCountersAtAScaleAndOrigin) {
  struct Case {
    std::int32_t cx, cy;
    float scale;
    std::int16_t origin_x, origin_y, x, y;
  };
  const Case cases[] = {
      {0, 0, 10, 10, 240, 10, 240},
      {1000, 500, 10, 10, 240, 11, 240},    // 0.5 px up rounds to even
      {1000, 1500, 10, 10, 240, 11, 238},   // 1.5 px up rounds to 2
      {10000, -10000, 4, 250, 125, 275, 150},
      {-2000, 3000, 20, 490, 240, 489, 238},
  };
  for (const Case& c : cases) {
    ctl.counters = {c.cx, c.cy};
    ctl.constants.plot_scale = c.scale;
    ctl.plot.origin_x = c.origin_x;
    ctl.plot.origin_y = c.origin_y;
    std::int16_t x, y;
    plot_pixel(x, y);
    EXPECT_EQ(x, c.x) << c.cx << "," << c.cy;
    EXPECT_EQ(y, c.y) << c.cx << "," << c.cy;
  }
}

// True when the tool dot stands at plot pixel (x, y): its pixel one right
// and two up shows the sprite's colour 12 over the plot's background 1.
bool dot_at(int x, int y) { return plat::point(10 + x + 1, 130 + y - 2) == (12 ^ 1); }
// The path's colour at plot pixel (x, y).
int at(int x, int y) { return plat::point(10 + x, 130 + y); }

TEST_F(Plot, TheDotFollowsTheCountersAndThePathStaysBehind) {
  ctl.constants.plot_scale = 1;  // 1 mm per pixel
  plot_tool_path(kPlotReset);
  EXPECT_TRUE(dot_at(10, 240));
  ctl.counters = {5000, 0};  // 50 mm right
  plot_tool_path(kPlotPath);
  EXPECT_TRUE(dot_at(60, 240));
  EXPECT_FALSE(dot_at(10, 240));
  EXPECT_EQ(at(35, 240), 12);  // the path behind it
  ctl.counters = {5000, 2000};
  plot_tool_path(kPlotCursor);  // moved without a line
  EXPECT_TRUE(dot_at(60, 220));
  EXPECT_FALSE(dot_at(60, 240));
  EXPECT_EQ(at(61, 231), 1);
  EXPECT_EQ(at(57, 240), 12);  // the path's end, the dot gone from it
}

TEST_F(Plot, ADotAtTheEdgeIsSkipped) {
  ctl.constants.plot_scale = 1;
  plot_tool_path(kPlotReset);
  ctl.counters = {-1000, 0};  // 10 px left of the origin: the dot would leave the plot
  plot_tool_path(kPlotPath);
  EXPECT_FALSE(dot_at(0, 240));
  ctl.counters = {0, 0};
  plot_tool_path(kPlotPath);
  EXPECT_TRUE(dot_at(10, 240));
}

TEST_F(Plot, NineOriginsAroundThePlot) {
  const std::int16_t origins[9][2] = {{10, 240}, {10, 125}, {10, 10}, {250, 10}, {490, 10},
                                      {490, 125}, {490, 240}, {250, 240}, {250, 125}};
  plot_tool_path(kPlotReset);
  for (int i = 1; i <= 9; ++i) {
    plot_tool_path(kPlotNextOrigin);
    EXPECT_EQ(ctl.plot.origin_x, origins[i % 9][0]);
    EXPECT_EQ(ctl.plot.origin_y, origins[i % 9][1]);
  }
}

}  // namespace
