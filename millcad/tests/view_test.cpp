// View transform, tool marker, moves and the redraw of the drawing buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace cad {
namespace {

class View : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::init_headless("millcad");
    plat::screen_mode();
    ed = EditorState{};
  }
  // The view with one world unit per `pixels_per_unit` pixels across.
  static void set_width(i16 w) {
    ed.view.width = w;
    ed.view.height = plat::cint(w * 480.0f / 640.0f);
    ed.view.width_copy = w;
  }
  static void set_drawing(std::initializer_list<float> values) {
    ed.drawing = DrawingBuffer{};
    for (float v : values) ed.drawing.v[static_cast<std::size_t>(++ed.drawing.used)] = v;
  }
  static int pixel(int x, int y) { return plat::point(x, y); }
  static void draw(i16 mode) { draw_element(mode); }
};

TEST_F(View, WorldToScreenAndBack) {
  struct Case {
    i16 width;
    float x, y;
    int sx, sy;
  };
  const Case cases[] = {
      {1000, 0, 0, 320, 240},      {1000, 100, 75, 384, 192},
      {1000, -500, -375, 0, 480},  {640, 12.5f, -3, 332, 243},
      {640, 0.5f, 0.5f, 320, 240},  // halves go to the even pixel
      {640, 1.5f, -1.5f, 322, 242},
  };
  for (const Case& c : cases) {
    set_width(c.width);
    EXPECT_EQ(view_screen_x(c.x), c.sx) << c.width << " " << c.x;
    EXPECT_EQ(view_screen_y(c.y), c.sy) << c.width << " " << c.y;
  }
  set_width(1000);
  EXPECT_FLOAT_EQ(view_world_x(384), 100.0f);
  EXPECT_FLOAT_EQ(view_world_y(192), 75.0f);
  EXPECT_EQ(view_screen_r(50), 32);
  // Far outside the 16-bit range the pixel saturates instead of wrapping.
  EXPECT_EQ(view_screen_x(1e9f), 32767);
  EXPECT_EQ(view_screen_y(1e9f), -32768);
}

TEST_F(View, MarkerRadiusFromTheCutterDiameter) {
  struct Case {
    float diameter;
    i16 width;
    i16 r23, r28;
  };
  const Case cases[] = {
      {10, 1000, 3, 3},   // 2.88 pixels
      {20, 640, 9, 9},    // 9 pixels exactly
      {0.5f, 1000, 1, 0},  // below one pixel: mode 23 raises it to 1
      {0, 1000, 1, 0},
  };
  for (const Case& c : cases) {
    set_width(c.width);
    ed.num.cutter_diameter = c.diameter;
    draw(23);
    EXPECT_EQ(ed.sprite.r, c.r23) << c.diameter;
    draw(28);
    EXPECT_EQ(ed.sprite.r, c.r28) << c.diameter;
  }
}

TEST_F(View, MarkerShowsAndHidesByExclusiveOr) {
  ed.num.cutter_diameter = 10;  // radius 3 at width 1000
  draw(28);                      // at the previous point, world (0, 0)
  EXPECT_EQ(pixel(320, 240), 15);
  EXPECT_EQ(pixel(323, 240), 15);
  ed.el.x = 100;
  ed.el.y = 75;
  draw(24);
  EXPECT_EQ(pixel(320, 240), 0);
  EXPECT_EQ(pixel(384, 192), 15);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, 100.0f);
  draw(26);
  EXPECT_FLOAT_EQ(ed.el.x, 100.0f);
  EXPECT_FLOAT_EQ(ed.el.y, 75.0f);
}

TEST_F(View, FeedMoveLeavesAOnePixelTrace) {
  set_width(64);  // 10 pixels per world unit: one pixel per 0.1 step
  ed.num.cutter_diameter = 0;
  draw(28);  // marker of radius 0 at (0, 0)
  ed.el.kind = 1;
  ed.el.x = 10;
  ed.el.y = 0;
  draw(2);
  for (int x = 320; x < 420; ++x) EXPECT_EQ(pixel(x, 240), 2) << x;
  EXPECT_EQ(pixel(420, 240), 15);  // the marker at the end
  EXPECT_EQ(pixel(419, 239), 0);   // a line, not a band
  EXPECT_FLOAT_EQ(ed.sprite.x, 420.0f);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, 10.0f);
}

TEST_F(View, FeedMoveWithOffsetWidthDrawsTheCutter) {
  set_width(64);
  ed.num.cutter_diameter = 1;  // radius 5 pixels
  ed.offset.width = 1;
  draw(28);
  ed.el.kind = 1;
  ed.el.x = 0;
  ed.el.y = 5;
  draw(2);
  // The trail of circles (radius CINT(4.5) = 4): a band either side of the
  // path.
  EXPECT_EQ(ed.sprite.r, 4);
  EXPECT_EQ(pixel(316, 200), 2);
  EXPECT_EQ(pixel(324, 200), 2);
  EXPECT_EQ(pixel(320, 200), 2);
}

TEST_F(View, MoveToTheSamePointDrawsNothing) {
  ed.sprite.prev_x = 12.5f;
  ed.sprite.prev_y = -3;
  ed.el.kind = 1;
  ed.el.x = 12.5f;
  ed.el.y = -3;
  draw(1);
  for (int y = 0; y < plat::kScreenH; ++y)
    for (int x = 0; x < plat::kScreenW; ++x) ASSERT_EQ(pixel(x, y), 0);
  EXPECT_FLOAT_EQ(ed.sprite.prev_x, 12.5f);
  EXPECT_FLOAT_EQ(ed.sprite.prev_y, -3.0f);
}

TEST_F(View, ArcMovePassesThroughItsMidpoint) {
  set_width(640);
  ed.sprite.prev_x = 0;
  ed.sprite.prev_y = 0;
  ed.view.grid_step = 1000;
  ed.el.kind = 3;  // counter-clockwise half circle about (50, 0): below
  ed.el.x = 100;
  ed.el.y = 0;
  ed.el.r = 50;
  draw(4);
  EXPECT_EQ(pixel(370, 290), 4);  // (50, -50)
  EXPECT_EQ(pixel(370, 190), 0);  // the other half is not drawn
  ed.sprite.prev_x = 0;
  ed.el.kind = 2;                  // clockwise: the upper half
  draw(5);
  EXPECT_EQ(pixel(370, 190), 5);
}

TEST_F(View, SlopedLineRoundsHalvesToEven) {
  set_width(640);
  set_drawing({1, 0, 0, 0, 320, 1, 1, 0, 0, 240, 1, 2, 0, 0, 0.5f});
  ed.colors.drawing = 1;
  redraw_drawing(2);
  // world y = CINT(CINT(x * 0.5)): 0, 0, 1, 2, 2, 2, 3, 4, 4, 4
  const int expected[] = {0, 0, 1, 2, 2, 2, 3, 4, 4, 4};
  for (int x = 1; x < 10; ++x)
    EXPECT_EQ(pixel(320 + x, 240 - expected[x]), 1) << "world x " << x;
}

TEST_F(View, RedrawTakesTheOriginFromTheAxisRecordsAndDrawsEveryKind) {
  set_width(640);
  set_drawing({1, 0, 0, 0, 300, 1, 1, 0, 0, 250,   // axes, origin (300, 250)
               0, 0, 10, 10, 0,                     // point
               1, 0, 20, 20, 0,                     // horizontal line y 20
               1, 1, -30, -30, 0,                   // vertical line x -30
               2, 0, 100, 0, 10,                    // circle
               5, 50, -50, 80, -50,                 // segment
               6, 0, 0, 1.5707963f, 0,              // arc angles 0 .. pi/2
               7, 0, -100, -100, 20});              // arc
  redraw_drawing(2);
  EXPECT_EQ(ed.view.origin_x, 300);
  EXPECT_EQ(ed.view.origin_y, 250);
  EXPECT_EQ(pixel(400, 250), 13);  // x axis
  EXPECT_EQ(pixel(300, 100), 13);  // y axis
  EXPECT_EQ(pixel(312, 240), 11);  // point ring of radius 2 about (310, 240)
  EXPECT_EQ(pixel(500, 230), 1);   // horizontal line
  EXPECT_EQ(pixel(270, 400), 1);   // vertical line
  EXPECT_EQ(pixel(410, 250), 1);   // circle rim (400 + 10, 250)
  EXPECT_EQ(pixel(365, 300), 1);   // segment (350..380, 300)
  EXPECT_EQ(pixel(220, 350), 1);   // arc start (-80, -100)
  EXPECT_EQ(pixel(200, 330), 1);   // arc end (-100, -80)
  EXPECT_NE(pixel(180, 350), 1);   // the rest of the circle is not drawn
  EXPECT_EQ(pixel(48, 100), 2);    // frame
  EXPECT_EQ(pixel(639, 100), 7);
}

TEST_F(View, RedrawInModeTwoPutsTheMarkerAtThePreviousPoint) {
  ed.num.cutter_diameter = 10;
  set_drawing({1, 0, 0, 0, 320, 1, 1, 0, 0, 240, 0, 0, 0, 0, 0});
  redraw_drawing(2);
  // Zoom in about the screen centre: the origin moves, the previous point
  // (0, 0) stays the origin, and the marker follows it.
  set_width(500);
  ed.view.origin_x = 100;
  ed.drawing.v[5] = 100;
  redraw_drawing(2);
  EXPECT_EQ(pixel(100, 240), 15);
  EXPECT_FLOAT_EQ(ed.sprite.x, 100.0f);
  EXPECT_FLOAT_EQ(ed.el.x, 0.0f);
}

TEST_F(View, GridDotsFromTheOriginOutwards) {
  ed.view.grid_step = 10;  // 6.4 pixels at width 1000
  draw_grid();
  EXPECT_EQ(pixel(320, 240), 15);
  EXPECT_EQ(pixel(384, 195), 15);   // (100, 70)
  EXPECT_EQ(pixel(256, 285), 15);   // (-100, -70)
  EXPECT_EQ(pixel(326, 240), 15);   // (10, 0): 6.4 pixels on
  EXPECT_EQ(pixel(323, 240), 0);    // between dots
  EXPECT_EQ(pixel(51, 438), 15);    // (-420, -310), inside the lower left bound
  // A step of 0 draws no dots (and does not hang).
  plat::screen_mode();
  ed.view.grid_step = 0;
  draw_grid();
  EXPECT_EQ(pixel(320, 240), 0);
  EXPECT_EQ(pixel(48, 100), 2);
}

// Faults while drawing never end the editor: points off the screen and out
// of range are clipped, the marker at the edge is neither captured nor put,
// and it comes back whole where it fits again.
TEST_F(View, DrawingFaultsAreClippedOrSkipped) {
  ed.num.cutter_diameter = 10;
  draw(28);
  ed.el.x = -500;  // screen x 0: the marker square crosses the edge
  ed.el.y = 0;
  draw(24);
  draw(23);  // rebuilt at the edge: nothing to capture
  EXPECT_EQ(pixel(0, 240), 0);
  ed.el.x = 0;
  draw(24);
  draw(23);
  EXPECT_EQ(pixel(320, 240), 15);
  ed.el.x = 1e30f;  // far beyond the 16-bit range
  ed.el.y = -1e30f;
  draw(24);
  draw(27);
  ed.el.x = std::numeric_limits<float>::quiet_NaN();
  draw(24);

  ed.sprite = ToolSprite{};
  ed.num.cutter_diameter = 1e6f;  // a marker larger than the screen
  draw(23);
  EXPECT_EQ(ed.sprite.image.w, 0);

  const auto start = std::chrono::steady_clock::now();
  ed.sprite = ToolSprite{};
  ed.num.cutter_diameter = 10;
  draw(28);
  for (float far : {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    ed.el.kind = 1;
    ed.el.x = far;
    ed.el.y = 5;
    draw(2);
    ed.el.kind = 2;
    ed.el.r = far;
    draw(16);
    ed.sprite.prev_x = 0;
    ed.sprite.prev_y = 0;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  set_drawing({1, 0, 0, 0, 1e9f, 1, 1, 0, 0, -1e9f,
               0, 0, 1e30f, -1e30f, 0,
               1, 2, std::numeric_limits<float>::quiet_NaN(), 0, 1e30f,
               1, 3, 0, 0, std::numeric_limits<float>::infinity(),
               2, 0, 0, 0, 1e30f,
               5, 1e30f, -1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
               6, 0, std::numeric_limits<float>::infinity(), 0, 0,
               7, 0, 0, 0, -5});
  redraw_drawing(2);
  redraw_drawing(1);
  SUCCEED();
}

}  // namespace
}  // namespace cad
