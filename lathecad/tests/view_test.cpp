// The lathe view: world to screen and back, the floored read-out, the tool
// sprite's modes, the straight and arc walks, the redraw of the drawing
// buffer and the arc centre.
#include <gtest/gtest.h>

#include <cmath>

#include "lathe_editor.h"

namespace lathe {
namespace {

using cad::ed;

class LatheView : public ::testing::Test {
 protected:
  void SetUp() override { test::started_lathe_editor(); }
  static int pixel(int x, int y) { return plat::point(x, y); }
  static void draw(i16 mode) { cad::draw_element(mode); }
  // A view of 10 pixels per world unit with the origin at (300, 200).
  static void fine_view() {
    ed.view.width = 64;
    ed.view.height = 48;
    ed.view.origin_x = 300;
    ed.view.origin_y = 200;
    plat::fill_box(48, 20, 639, 447, 0);
    draw(20);
  }
};

TEST_F(LatheView, StartViewPutsWorldPointsWhereTheLatheShowsThem) {
  EXPECT_EQ(ed.view.origin_x, 600);
  EXPECT_EQ(ed.view.origin_y, 40);
  EXPECT_EQ(ed.view.width, 1000);
  EXPECT_EQ(ed.view.height, 750);
  EXPECT_FLOAT_EQ(ed.view.grid_step, 20.0f);
  struct Case {
    float z, x;
    int sx, sy;
  };
  // X grows downward from the axis line.
  for (const Case c : {Case{-100, 30, 536, 59}, Case{0, 0, 600, 40}, Case{-500, 300, 280, 232},
                       Case{10, -10, 606, 34}}) {
    EXPECT_EQ(cad::view_screen_x(c.z), c.sx) << c.z;
    EXPECT_EQ(cad::view_screen_y(c.x), c.sy) << c.x;
  }
  EXPECT_FLOAT_EQ(cad::view_world_x(536), -100.0f);
  EXPECT_FLOAT_EQ(cad::view_world_y(41), 1.5625f);
  EXPECT_FLOAT_EQ(cad::view_world_y(39), -1.5625f);
}

TEST_F(LatheView, ReadOutIsCutTowardsMinusInfinity) {
  struct Case {
    int x, y;
    const char* z;
    const char* xr;
  };
  // One pixel is 1.5625 units: 1.562 (cut), not 1.563 (nearest).
  for (const Case c : {Case{600, 41, "Z    0.000", "X    1.562"},
                       Case{599, 39, "Z   -1.563", "X   -1.563"},
                       Case{601, 40, "Z    1.562", "X    0.000"}}) {
    plat::testing::mouse_move(c.x, c.y);
    cad::show_coordinates(0);
    const std::string row = plat::testing::row_text(30);
    EXPECT_EQ(row.substr(54, 10), c.z) << c.x << "," << c.y;
    EXPECT_EQ(row.substr(67, 10), c.xr) << c.x << "," << c.y;
  }
  // The mouse world point is kept as computed.
  EXPECT_FLOAT_EQ(cad::mouse.world_x, 1.5625f);
  // Mode 1 shows the current point as it is, with no third read-out.
  ed.el.x = -12.3456f;
  ed.el.y = 7;
  cad::show_coordinates(1);
  const std::string row = plat::testing::row_text(30);
  EXPECT_EQ(row.substr(54, 10), "Z  -12.346");
  EXPECT_EQ(row.substr(67, 10), "X    7.000");
  EXPECT_EQ(plat::testing::row_text(29).substr(67, 10), std::string(10, ' '));
}

TEST_F(LatheView, SpriteModesKeepThePreviousPoint) {
  fine_view();
  EXPECT_EQ(ed.sprite.x, 300);
  EXPECT_EQ(ed.sprite.y, 200);
  EXPECT_EQ(ed.sprite.prev_x, 0.0f);
  EXPECT_NE(pixel(300, 200), 0);  // the disc is shown
  // 24: the sprite moves to the current point.
  ed.el.x = 5;
  ed.el.y = 2;
  draw(24);
  EXPECT_EQ(ed.sprite.x, 350);
  EXPECT_EQ(ed.sprite.y, 220);
  EXPECT_EQ(pixel(300, 200), 0);  // taken off the old place
  EXPECT_NE(pixel(350, 220), 0);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, 5.0f);
  // 23 and 26 re-derive the previous point from the sprite, draw nothing.
  ed.sprite.prev_x = 99;
  draw(23);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, 5.0f);
  EXPECT_FLOAT_EQ(ed.sprite.prev_y, 2.0f);
  EXPECT_NE(pixel(350, 220), 0);
  // 27 takes the sprite off (an exclusive-or put), 28 shows it at the
  // previous point and makes the current point the previous one.
  draw(27);
  EXPECT_EQ(pixel(350, 220), 0);
  ed.el.x = -1;
  ed.el.y = -1;
  draw(28);
  EXPECT_NE(pixel(350, 220), 0);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, -1.0f);
  // A sprite put that would cross the screen edge is skipped.
  ed.el.x = -30;  // pixel 0
  ed.el.y = 0;
  draw(24);
  EXPECT_EQ(ed.sprite.x, 0);
  EXPECT_EQ(pixel(350, 220), 0);
}

TEST_F(LatheView, FeedMoveDragsTheSpriteOneUnitAtATime) {
  fine_view();
  ed.el.kind = 1;
  ed.el.x = 3.5f;
  ed.el.y = 0;
  draw(2);
  // Plotted at 0, 1, 2, 3 and 3.5 units: the trace is left where the sprite
  // was, and the sprite ends on the exact end.
  for (int sx : {300, 310, 320, 330}) EXPECT_EQ(pixel(sx, 200), 2) << sx;
  EXPECT_EQ(pixel(305, 200), 0);
  EXPECT_EQ(ed.sprite.x, 335);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, 3.5f);
}

TEST_F(LatheView, StraightMoveWithoutLengthDrawsNothing) {
  fine_view();
  plat::fill_box(48, 20, 639, 447, 0);
  ed.sprite.prev_x = 2;
  ed.sprite.prev_y = 1;
  ed.el.kind = 1;
  ed.el.x = 2;
  ed.el.y = 1;
  draw(9);
  EXPECT_EQ(pixel(320, 210), 0);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, 2.0f);
  // A sloped move walks along the longer difference, X here: one point per
  // whole unit of X.
  ed.sprite.prev_x = 0;
  ed.sprite.prev_y = 0;
  ed.el.x = 1;
  ed.el.y = 4;
  draw(9);
  for (int k = 0; k <= 4; ++k) EXPECT_EQ(pixel(plat::cint(300 + 2.5 * k), 200 + 10 * k), 9) << k;
}

TEST_F(LatheView, ArcWithEqualDifferencesWalksAlongX) {
  fine_view();
  plat::fill_box(48, 20, 639, 447, 0);
  ed.sprite.prev_x = 0;
  ed.sprite.prev_y = 0;
  ed.el.kind = 3;  // G3: centre (10, 0)
  ed.el.x = 10;
  ed.el.y = 10;
  ed.el.r = 10;
  draw(9);
  for (int x = 0; x <= 10; ++x) {
    const float z = 10.0f - std::sqrt(100.0f - static_cast<float>(x * x));
    EXPECT_EQ(pixel(plat::cint(300.0f + z * 10.0f), 200 + 10 * x), 9) << x;
  }
  // A radius below half the chord is raised to it.
  ed.sprite.prev_x = 0;
  ed.sprite.prev_y = 0;
  ed.el.kind = 2;
  ed.el.x = 6;
  ed.el.y = 0;
  ed.el.r = 1;
  draw(9);
  EXPECT_FLOAT_EQ(ed.el.r, 3.0f);
}

TEST_F(LatheView, RedrawShowsPointsLinesAndCirclesInTheLatheView) {
  // A point at (Z -100, X 30), a horizontal line at X 75, a vertical one at
  // Z -200, a sloped one through (Z -300, X 0) with slope 0.5, a circle
  // and a segment record (kind 5) that the turning drawing does not draw.
  const float records[] = {0, 0, -100, 30, 0,   1, 0, 0,    75, 0,  1, 1, -200, 0, 0,
                           1, 2, -300, 0, 0.5f, 2, 0, -400, 150, 50, 5, -500, 100, -450, 100};
  for (float v : records) ed.drawing.v[static_cast<std::size_t>(++ed.drawing.used)] = v;
  cad::reset_program_and_redraw(2);
  EXPECT_EQ(pixel(536 + 2, 59), 11);    // ring of radius 2
  EXPECT_EQ(pixel(630, 40 + 48), 1);    // X 75 is 48 pixels below the axis
  EXPECT_EQ(pixel(631, 88), 0);         // ... and ends at 630
  EXPECT_EQ(pixel(472, 300), 1);        // Z -200
  // Sloped: X = INT((j + 300) * 0.5) at whole units j, e.g. j = -297 gives
  // X = INT(1.5) = 1 (the nearest whole unit would be 2).
  EXPECT_EQ(pixel(plat::cint(600 - 297 * 0.64f), plat::cint(40 + 1 * 0.64f)), 1);
  EXPECT_EQ(pixel(344 + 32, 136), 1);   // circle: centre (344, 136), radius 32
  EXPECT_EQ(pixel(290, 104), 0);        // no segment
  EXPECT_EQ(pixel(100, 40), 13);        // the axes
  EXPECT_EQ(pixel(600, 30), 13);
}

TEST(LatheArcCenter, BothCodesBothDirections) {
  struct Case {
    float zs, xs, ze, xe, r;
    i16 dir;
    float zc, xc;
  };
  const Case cases[] = {
      {0, 0, 10, 10, 10, 2, 10, 0},  {0, 0, 10, 10, 10, 3, 0, 10},
      {10, 10, 0, 0, 10, 2, 0, 10},  {10, 10, 0, 0, 10, 3, 10, 0},
      {0, 5, 10, 5, 13, 3, 5, 17},   {0, 5, 10, 5, 13, 2, 5, -7},
      {10, 5, 0, 5, 13, 3, 5, -7},   {10, 5, 0, 5, 13, 2, 5, 17},
      {4, 0, 4, 10, 13, 3, -8, 5},   {4, 0, 4, 10, 13, 2, 16, 5},
      {3, 3, 3, 3, 5, 2, 3, 3},      {0, 0, 10, 10, 10, 7, 0, 0},
  };
  for (const Case& c : cases) {
    float zs = c.zs, xs = c.xs, ze = c.ze, xe = c.xe, r = c.r;
    i16 dir = c.dir;
    cad::arc_center(zs, xs, ze, xe, r, dir);
    EXPECT_NEAR(zs, c.zc, 1e-4) << c.zs << "," << c.xs << " -> " << c.ze << "," << c.xe << " " << c.dir;
    EXPECT_NEAR(xs, c.xc, 1e-4) << c.zs << "," << c.xs << " -> " << c.ze << "," << c.xe << " " << c.dir;
  }
  float zs = 0, xs = 0, ze = 0, xe = 0, r = 0;
  i16 dir = 3;
  // The radius is raised to half the chord in the caller's variable.
  zs = 0, xs = 0, ze = 6, xe = 8, r = 1;
  cad::arc_center(zs, xs, ze, xe, r, dir);
  EXPECT_FLOAT_EQ(r, 5.0f);
  EXPECT_NEAR(zs, 3, 1e-4);
  EXPECT_NEAR(xs, 4, 1e-4);
}

}  // namespace
}  // namespace lathe
