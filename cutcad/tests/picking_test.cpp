// The cutting editor's drawing and picking members: acceptance distances,
// the exact segment midpoint, the arc searched before the circle, the arc
// centre of a short chord, and a feed move traced one pixel wide.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "../../millcad/tests/geometry_session.h"
#include "fresh_cutcad.h"

namespace {

using cad::ed;
using cad::i16;
using cad::test::zones;
using cutcad::test::kDrawingFile;

const std::string kAxes = zones({" 1", " 0", " 0", " 0", " 320"}) +
                          zones({" 1", " 1", " -5000", " -5000", " 240"});

std::string records(const std::vector<float>& v) {
  std::string text;
  for (std::size_t i = 0; i + 5 <= v.size(); i += 5) {
    cad::PrintLine line;
    for (std::size_t k = 0; k < 5; ++k) {
      line.num(v[i + k]);
      if (k < 4) line.comma();
    }
    text += line.end();
  }
  return text;
}

class Picking : public ::testing::Test {
 protected:
  void SetUp() override { cutcad::test::fresh_cutcad(); }
  static void at(float x, float y) {
    cad::mouse.world_x = x;
    cad::mouse.world_y = y;
  }
};

struct PickCase {
  const char* what;
  std::vector<float> records;
  float mx, my;
  i16 kind;
  i16 expected;  // record number, 0 for none
};

TEST_F(Picking, AcceptanceDistances) {
  const PickCase cases[] = {
      {"a point 9.9 away", {0, 0, 109.9f, 100, 0}, 100, 100, 0, 3},
      {"a point 10 away", {0, 0, 110, 100, 0}, 100, 100, 0, 0},
      {"kind 3 searches points within 10", {0, 0, 100, 109.9f, 0}, 100, 100, 3, 3},
      {"a circle rim 19.9 away", {2, 0, 100, 100, 20}, 100, 139.9f, 2, 3},
      {"a circle rim 20 away", {2, 0, 100, 100, 20}, 100, 140, 2, 0},
      {"a horizontal line 19.9 away", {1, 0, 119.9f, 119.9f, 0}, 100, 100, 1, 3},
      {"an arc rim 19 away", {6, 0, 0, 1.5f, 0, 7, 0, 100, 100, 20}, 100, 139, 6, 4},
      // Midpoint (100.00025, 100) exactly; millcad would take x1 = 100.
      {"a segment at its exact midpoint", {5, 80, 90, 120.0005f, 110}, 100, 100, 5, 3},
      {"a segment midpoint 20 away", {5, 100, 80, 100, 80}, 100, 100, 5, 0},
  };
  for (const PickCase& c : cases) {
    ASSERT_TRUE(plat::file_write_all(kDrawingFile, kAxes + records(c.records)));
    at(c.mx, c.my);
    i16 kind = c.kind;
    cad::pick_nearest_object(kind);
    if (c.expected == 0) {
      EXPECT_EQ(ed.not_found, 1) << c.what;
    } else {
      EXPECT_EQ(ed.not_found, 0) << c.what;
      EXPECT_EQ(kind, c.expected) << c.what;
    }
  }
}

TEST_F(Picking, TheArcIsTakenBeforeANearerCircle) {
  // A circle whose rim is 5 away and an arc whose rim is 15 away; nothing
  // else within 20.  Something is drawn under the pointer for the probe.
  ASSERT_TRUE(plat::file_write_all(
      kDrawingFile, kAxes + records({2, 0, 100, 100, 25, 6, 0, 0, 6, 0, 7, 0, 100, 100, 35})));
  cad::load_drawing();
  at(100, 120);
  plat::testing::mouse_move(cad::view_screen_x(100), cad::view_screen_y(120));
  plat::pset(cad::view_screen_x(100), cad::view_screen_y(120), 1);
  ed.contour.pick_only = 1;
  cad::pick_and_edit_element(1);
  EXPECT_EQ(ed.not_found, 0);
  EXPECT_EQ(ed.el.kind, 7);
  EXPECT_EQ(ed.el.r, 35.0f);
}

TEST_F(Picking, AShortChordIsStillAChord) {
  struct Case {
    float x1, y1, x2, y2, r;
    i16 dir;
    float cx, cy;
  };
  const Case cases[] = {
      // Horizontal chord of 0.001 (millcad takes the midpoint).
      {0, 0, 0.001f, 0, 5, 2, 0.0005f, -5},
      {0, 0, 0.001f, 0, 5, 3, 0.0005f, 5},
      // Vertical chord of 0.001.
      {0, 0, 0, 0.001f, 5, 2, 5, 0.0005f},
      // The same point: its midpoint.
      {3, 4, 3, 4, 5, 2, 3, 4},
      // An ordinary chord as in the milling editor.
      {0, 0, 10, 10, 10, 2, 10, 0},
      {0, 0, 10, 10, 10, 3, 0, 10},
  };
  for (const Case& c : cases) {
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, r = c.r;
    i16 dir = c.dir;
    cad::arc_center(x1, y1, x2, y2, r, dir);
    EXPECT_NEAR(x1, c.cx, 1e-4) << c.x2 << " " << c.y2 << " " << c.dir;
    EXPECT_NEAR(y1, c.cy, 1e-4) << c.x2 << " " << c.y2 << " " << c.dir;
  }
}

TEST_F(Picking, AFeedMoveLeavesAOnePixelTraceWhateverTheKerf) {
  ed.num.cutter_diameter = 3;
  ed.offset.width = 3;
  ed.view.width = 64;  // ten pixels a unit: the marker has a radius of 2
  ed.view.height = 48;
  i16 mode = 23;
  cad::draw_element(mode);
  ed.el.kind = 0;
  ed.el.x = 0;
  ed.el.y = 0;
  mode = 24;
  cad::draw_element(mode);
  ed.el.kind = 1;
  ed.el.x = 10;
  ed.el.y = 0;
  mode = 2;
  cad::draw_element(mode);
  // Along y = 240 from x 320 to 400 the trace; nothing above or below it
  // away from the marker at the end.
  for (int x = 322; x < 390; x += 7) {
    EXPECT_EQ(plat::point(x, 240), 2) << x;
    EXPECT_EQ(plat::point(x, 239), 0) << x;
    EXPECT_EQ(plat::point(x, 241), 0) << x;
  }
}

TEST_F(Picking, AHoleMarkIsADiscOfTheMarkersRadius) {
  ed.num.cutter_diameter = 1;
  ed.view.width = 64;
  ed.view.height = 48;
  i16 mode = 23;
  cad::draw_element(mode);
  ed.el.x = 5;
  ed.el.y = 5;
  mode = 24;
  cad::draw_element(mode);
  const double before = plat::timer();
  mode = 25;
  cad::draw_element(mode);
  EXPECT_LT(plat::timer() - before, 0.05);  // no blinking first
  // The marker: 0.9 of the kerf, 4.5 pixels, rounded to even.
  EXPECT_EQ(ed.sprite.r, 4);
  mode = 24;
  ed.el.x = 20;
  ed.el.y = 20;
  cad::draw_element(mode);
  EXPECT_EQ(plat::point(370, 190), 2);
  EXPECT_EQ(plat::point(374, 190), 2);
  EXPECT_EQ(plat::point(375, 190), 0);
}

// A kerf far wider than the view (a parameter table's D640 in a view of
// L1) makes a marker of the largest radius: its hole mark covers the screen
// at once instead of walking rows far off it.
TEST_F(Picking, AHoleMarkLargerThanTheScreenCoversItAtOnce) {
  ed.num.cutter_diameter = 640;
  ed.view.width = 1;
  ed.view.height = 1;
  i16 mode = 23;
  cad::draw_element(mode);
  EXPECT_EQ(ed.sprite.r, 32767);
  ed.el.x = 0;
  ed.el.y = 0;
  mode = 24;
  cad::draw_element(mode);
  const auto start = std::chrono::steady_clock::now();
  mode = 25;
  cad::draw_element(mode);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), 1.0);
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {320, 240}, {0, 479}, {639, 479}})
    EXPECT_EQ(plat::point(x, y), 2) << x << "," << y;
}

}  // namespace
