// The milling editor's arc centre and point rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/editor.h"

namespace cad {
namespace {

// Checks arc_center and rotate_point, which both hand their results back in place. A table of
// worked centres runs through one parameterised body, and a sweep of chord directions then tests
// the side and the distance of the centre without listing coordinates. The rotation tests reset
// the shared ed, fill its current element, turn it and read the same fields again.
struct CentreCase {
  const char* what;
  float x1, y1, x2, y2, r;
  std::int16_t dir;
  // r_after differs from r when the radius cannot span the chord: from (0, 0) to (10, 0) with r 2,
  // half the chord is 5, so r becomes 5 and the centre is the midpoint.
  float cx, cy, r_after;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.what; }

class ArcCentre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(ArcCentre, GivesTheCentre) {
  const CentreCase& c = GetParam();
  // Copies are needed because arc_center overwrites its start point with the centre and may change
  // r, while the parameter is const.
  float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, r = c.r;
  std::int16_t dir = c.dir;
  arc_center(x1, y1, x2, y2, r, dir);
  EXPECT_NEAR(x1, c.cx, 1e-3) << c.what;
  EXPECT_NEAR(y1, c.cy, 1e-3) << c.what;
  EXPECT_NEAR(r, c.r_after, 1e-4) << c.what;
  EXPECT_EQ(x2, c.x2);  // the end point is left as it was
  EXPECT_EQ(y2, c.y2);
}

// The 12s come from a chord of 10 and r 13: sqrt(13*13 - 5*5) = 12, measured from the chord's
// midpoint.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcCentre,
    ::testing::Values(
        CentreCase{"radius raised to half the chord", 0, 0, 10, 0, 2, 2, 5, 0, 5},
        CentreCase{"general, upward, clockwise", 0, 0, 10, 10, 10, 2, 10, 0, 10},
        CentreCase{"general, upward, counter-clockwise", 0, 0, 10, 10, 10, 3, 0, 10, 10},
        CentreCase{"general, downward, clockwise", 10, 10, 0, 0, 10, 2, 0, 10, 10},
        CentreCase{"general, downward, counter-clockwise", 10, 10, 0, 0, 10, 3, 10, 0, 10},
        CentreCase{"vertical, half circle", 0, 0, 0, 10, 5, 2, 0, 5, 5},
        CentreCase{"vertical up, clockwise", 0, 0, 0, 10, 13, 2, 12, 5, 13},
        CentreCase{"vertical up, counter-clockwise", 0, 0, 0, 10, 13, 3, -12, 5, 13},
        CentreCase{"vertical down, clockwise", 0, 10, 0, 0, 13, 2, -12, 5, 13},
        CentreCase{"vertical down, counter-clockwise", 0, 10, 0, 0, 13, 3, 12, 5, 13},
        CentreCase{"horizontal right, clockwise", 0, 0, 10, 0, 13, 2, 5, -12, 13},
        CentreCase{"horizontal right, counter-clockwise", 0, 0, 10, 0, 13, 3, 5, 12, 13},
        CentreCase{"horizontal left, clockwise", 10, 0, 0, 0, 13, 2, 5, 12, 13},
        CentreCase{"horizontal left, counter-clockwise", 10, 0, 0, 0, 13, 3, 5, -12, 13},
        CentreCase{"start and end coincide", 1, 1, 1.001f, 1.001f, 3, 2, 1.0005f, 1.0005f, 3}));

// For chords in every direction, the centre is that of the short arc: on the
// right of the travel for a clockwise arc, on the left for a counter-clockwise
// one, and at distance r from both ends.
TEST(ArcCentre, ShortArcForEveryChordDirection) {
  for (int deg = 0; deg < 360; deg += 15) {
    const float a = static_cast<float>(deg) * 3.14159265f / 180.0f;
    const float x1 = 3, y1 = -2;
    const float x2 = x1 + 8 * std::cos(a), y2 = y1 + 8 * std::sin(a);
    for (std::int16_t dir : {std::int16_t{2}, std::int16_t{3}}) {
      float cx = x1, cy = y1, ex = x2, ey = y2, r = 5;
      std::int16_t d = dir;
      arc_center(cx, cy, ex, ey, r, d);
      // Twice the signed area of start, end and centre: positive when the centre lies left of the
      // travel. Its size is chord times offset, here 8 * sqrt(25 - 16) = 24.
      const float cross = (x2 - x1) * (cy - y1) - (y2 - y1) * (cx - x1);
      if (dir == 2)
        EXPECT_LE(cross, 1e-3) << "angle " << deg << " clockwise";
      else
        EXPECT_GE(cross, -1e-3) << "angle " << deg << " counter-clockwise";
      EXPECT_NEAR(std::hypot(cx - x1, cy - y1), 5.0f, 0.02f) << deg;
      EXPECT_NEAR(std::hypot(cx - x2, cy - y2), 5.0f, 0.02f) << deg;
      if (deg % 90 != 0) continue;
      // Axis-parallel chords: the centre is off the chord by 3.
      EXPECT_NEAR(std::fabs(cross) / 8.0f, 3.0f, 0.01f) << deg;
    }
  }
}

TEST(RotatePoint, TurnsAboutTheOrigin) {
  ed = EditorState{};
  ed.el.kind = 1;
  ed.el.x = 10;
  ed.el.y = 0;
  rotate_point(90);
  EXPECT_NEAR(ed.el.x, 0.0f, 1e-4);
  EXPECT_NEAR(ed.el.y, 10.0f, 1e-4);

  ed.el.x = 0;
  ed.el.y = -5;
  rotate_point(90);
  EXPECT_NEAR(ed.el.x, 5.0f, 1e-4);
  EXPECT_NEAR(ed.el.y, 0.0f, 1e-4);
}

// At kind 1, i and j must stay untouched, hence the exact comparison; kinds 2 and 3 turn them with
// the end point.
TEST(RotatePoint, ArcsTakeTheirCentreAlong) {
  for (std::int16_t kind : {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}}) {
    ed = EditorState{};
    ed.el.kind = kind;
    ed.el.x = -3;
    ed.el.y = -4;
    ed.el.i = -2;
    ed.el.j = 0;
    rotate_point(180);
    EXPECT_NEAR(ed.el.x, 3.0f, 1e-3);
    EXPECT_NEAR(ed.el.y, 4.0f, 1e-3);
    if (kind == 1) {
      EXPECT_EQ(ed.el.i, -2.0f);
      EXPECT_EQ(ed.el.j, 0.0f);
    } else {
      EXPECT_NEAR(ed.el.i, 2.0f, 1e-3);
      EXPECT_NEAR(ed.el.j, 0.0f, 1e-3);
    }
  }
}

}  // namespace
}  // namespace cad
