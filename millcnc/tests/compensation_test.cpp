// Cutter-radius compensation of program blocks and the centre of R arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "machine_fixture.h"
#include "millcnc/machining.h"

using namespace millcnc;

namespace {

// ------------------------------------------------------------ arc centre --

struct CentreCase {
  const char* what;
  float sa, sb, ea, eb, r;
  std::int16_t motion;
  float ca, cb;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.what; }

class ArcCentre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(ArcCentre, IsTheCentreOfTheShortArcInTheProgrammedDirection) {
  const CentreCase& c = GetParam();
  float sa = c.sa, sb = c.sb, ea = c.ea, eb = c.eb, r = c.r;
  std::int16_t m = c.motion;
  arc_center(sa, sb, ea, eb, r, m);
  EXPECT_NEAR(sa, c.ca, 1e-3);
  EXPECT_NEAR(sb, c.cb, 1e-3);
  EXPECT_EQ(ea, c.ea);  // the end point stays
  EXPECT_EQ(eb, c.eb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcCentre,
    ::testing::Values(
        CentreCase{"G2 R equal to half the chord", 0, 0, 10, 0, 5, 2, 5, 0},
        CentreCase{"G2 R too small: half circle", 0, 0, 10, 0, 3, 2, 5, 0},
        CentreCase{"G2 negative R: half circle", 0, 0, 10, 0, -4, 2, 5, 0},
        CentreCase{"G3 up and right", 0, 0, 10, 10, 10, 3, 0, 10},
        CentreCase{"G2 up and right", 0, 0, 10, 10, 10, 2, 10, 0},
        CentreCase{"G2 down and left", 10, 10, 0, 0, 10, 2, 0, 10},
        // Chords along an axis choose their side by the direction as well.
        CentreCase{"G2 along +X", 0, 0, 10, 0, 13, 2, 5, -12},
        CentreCase{"G2 along -X", 10, 0, 0, 0, 13, 2, 5, 12},
        CentreCase{"G3 along +X", 0, 0, 10, 0, 13, 3, 5, 12},
        CentreCase{"G2 along +Y", 0, 0, 0, 10, 13, 2, 12, 5},
        CentreCase{"G2 along -Y", 0, 10, 0, 0, 13, 2, -12, 5},
        CentreCase{"G3 along -Y", 0, 10, 0, 0, 13, 3, 12, 5},
        CentreCase{"far from the origin", 1000, 2000, 1010, 2010, 10, 2, 1010, 2000},
        CentreCase{"not an arc code", 0, 0, 10, 10, 10, 1, 0, 0}));

// ------------------------------------------------------------ offset ------

// The corrector D1 in force with radius `f`, on side 0 (G41) or 1 (G42).
class Offset : public millcnc::test_support::MachineTest {
 protected:
  void corrector(float f, std::int16_t side, std::int16_t state = 0) {
    ctl.tools.radius[1] = f;
    ctl.tools.corrector = 1;
    ctl.modal.offset_side = side;
    ctl.modal.offset = state;
  }
  // The end of the offset path of the block (x0, y0) -> (x1, y1) followed by
  // a block to (x2, y2) (centre (i2, j2) when it is an arc).
  static std::pair<float, float> end(float x0, float y0, float x1, float y1, float x2,
                                     float y2, std::int16_t m1, std::int16_t m2,
                                     float i2 = 0, float j2 = 0) {
    offset_point(x0, y0, x1, y1, x2, y2, i2, j2, m1, m2);
    return {x1, y1};
  }
};

struct Corner {
  float x0, y0, x1, y1, x2, y2;
  float ex, ey;
};

// A 40 mm square run counter-clockwise: G41 puts the cutter 5 mm inside,
// G42 5 mm outside, and a negative radius swaps the sides.
TEST_F(Offset, SquareCornersLieOnTheShiftedSides) {
  const Corner inside[] = {{0, 0, 40, 0, 40, 40, 35, 5},
                           {40, 0, 40, 40, 0, 40, 35, 35},
                           {40, 40, 0, 40, 0, 0, 5, 35},
                           {0, 40, 0, 0, 40, 0, 5, 5}};
  const Corner outside[] = {{0, 0, 40, 0, 40, 40, 45, -5},
                            {40, 0, 40, 40, 0, 40, 45, 45},
                            {40, 40, 0, 40, 0, 0, -5, 45},
                            {0, 40, 0, 0, 40, 0, -5, -5}};
  struct Setting {
    float f;
    std::int16_t side;
    const Corner* corners;
  } settings[] = {{5, 0, inside}, {5, 1, outside}, {-5, 0, outside}, {-5, 1, inside}};
  for (const Setting& s : settings) {
    corrector(s.f, s.side);
    for (int i = 0; i < 4; ++i) {
      const Corner& c = s.corners[i];
      const auto [x, y] = end(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 1, 1);
      EXPECT_FLOAT_EQ(x, c.ex) << "f " << s.f << " side " << s.side << " corner " << i;
      EXPECT_FLOAT_EQ(y, c.ey) << "f " << s.f << " side " << s.side << " corner " << i;
    }
  }
}

TEST_F(Offset, SlopedCornerIsTheIntersectionOfTheOffsetLines) {
  corrector(2, 0);
  // Up a 45-degree slope, then straight up.
  const auto [x, y] = end(0, 0, 10, 10, 10, 30, 1, 1);
  // On the slope's offset line (2 mm to its left) and 2 mm left of X10.
  EXPECT_NEAR(x, 8, 1e-4);
  EXPECT_NEAR((y - x) / std::sqrt(2.0f), 2, 1e-4);
}

// A straight edge split into two blocks, and a reversal, have no corner:
// the path ends at this element's own offset end, never far away.
TEST_F(Offset, CollinearAndReversedLinesEndOnThisElementsOffset) {
  corrector(5, 0);
  const float h = 5 / std::sqrt(2.0f);
  auto [x, y] = end(0, 0, 10, 10, 20, 20, 1, 1);
  EXPECT_NEAR(x, 10 - h, 1e-4);
  EXPECT_NEAR(y, 10 + h, 1e-4);
  std::tie(x, y) = end(0, 0, 10.0f, 10.0001f, 20, 20.0001f, 1, 1);  // nearly collinear
  EXPECT_NEAR(x, 10 - h, 1e-3);
  EXPECT_NEAR(y, 10 + h, 1e-3);
  std::tie(x, y) = end(0, 0, 10, 10, 0, 0, 1, 1);
  EXPECT_NEAR(x, 10 - h, 1e-4);
  EXPECT_NEAR(y, 10 + h, 1e-4);
  std::tie(x, y) = end(0, 0, 10, 0, 0, 0, 1, 1);  // back along X
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 5);
  std::tie(x, y) = end(0, 0, 0, 10, 0, 0, 1, 1);  // back along Y
  EXPECT_FLOAT_EQ(x, -5);
  EXPECT_FLOAT_EQ(y, 10);
}

TEST_F(Offset, StartEndsOnTheNextElementsOffset) {
  corrector(5, 0, 41);
  auto [x, y] = end(0, -10, 0, 0, 40, 0, 1, 1);  // next: a line along +X
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 5);
  // Next: a counter-clockwise arc about (0, 10) from (0, 0): radius 10 - 5.
  std::tie(x, y) = end(0, -10, 0, 0, 10, 10, 1, 3, 0, 10);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, 5, 1e-5);
  std::tie(x, y) = end(0, -10, 0, 0, 10, 10, 1, 25);  // nothing to offset on
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_EQ(ctl.tools.corrector, 1);
}

TEST_F(Offset, EndStaysOnThisElementsOffset) {
  corrector(5, 0, 40);
  auto [x, y] = end(0, 40, 0, 0, 0, -10, 1, 1);
  EXPECT_FLOAT_EQ(x, 5);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_EQ(ctl.tools.corrector, 0);  // compensation is over

  corrector(2, 0, 40);
  ctl.targets.arc_i = 0;  // this block: counter-clockwise about (0, 0)
  ctl.targets.arc_j = 0;
  std::tie(x, y) = end(10, 0, 0, 10, 0, 20, 3, 1);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, 8, 1e-5);
}

TEST_F(Offset, LineIntoTangentArc) {
  corrector(2, 0);
  // Along +X, then counter-clockwise about (10, 10): the offset line Y2
  // touches the offset circle of radius 8 at (10, 2).
  auto [x, y] = end(0, 0, 10, 0, 20, 10, 1, 3, 10, 10);
  EXPECT_NEAR(x, 10, 1e-3);
  EXPECT_NEAR(y, 2, 1e-3);
  // A sloped line into an arc: on both the offset line and the circle.
  std::tie(x, y) = end(-10, -5, 10, 0, 20, 10, 1, 3, 10, 10);
  const float dist_line = ((x + 10) * 5 - (y + 5) * 20) / std::sqrt(425.0f);
  EXPECT_NEAR(std::fabs(dist_line), 2, 1e-3);
  EXPECT_NEAR(std::hypot(x - 10, y - 10), 8, 1e-3);
}

TEST_F(Offset, ArcIntoTangentLine) {
  corrector(2, 0);
  ctl.targets.arc_i = 0;
  ctl.targets.arc_j = 0;
  // Counter-clockwise about (0, 0) to (0, 10), then along -X.
  auto [x, y] = end(10, 0, 0, 10, -10, 10, 3, 1);
  EXPECT_NEAR(x, 0, 1e-3);
  EXPECT_NEAR(y, 8, 1e-3);
  // Then a sloped line: on both the offset circle and the offset line.
  std::tie(x, y) = end(10, 0, 0, 10, -10, 20, 3, 1);
  EXPECT_NEAR(std::hypot(x, y), 8, 1e-3);
  const float dist_line = (x * 10 + (y - 10) * 10) / std::sqrt(200.0f);
  EXPECT_NEAR(std::fabs(dist_line), 2, 1e-3);
}

// Tangent arcs whose centres lie one above the other (or side by side)
// meet at the common point of their offset circles, in both orientations.
TEST_F(Offset, TangentArcsMeetOnTheLineOfCentres) {
  struct Case {
    float ci, cj, x0, y0, x1, y1, x2, y2, i2, j2;
    std::int16_t m1, m2;
    float ex, ey;
  } cases[] = {
      // Counter-clockwise about (0, 0) to its top, clockwise about (0, 15).
      {0, 0, 10, 0, 0, 10, -5, 15, 0, 15, 3, 2, 0, 9},
      // Clockwise about (0, 0) to its bottom, counter-clockwise about (0, -15).
      {0, 0, 10, 0, 0, -10, -5, -15, 0, -15, 2, 3, 0, -11},
      // Side by side: counter-clockwise about (0, 0) to its right end,
      // clockwise about (15, 0).
      {0, 0, 0, -10, 10, 0, 15, 5, 15, 0, 3, 2, 9, 0},
      // Two arcs about one centre.
      {0, 0, 10, 0, 0, 10, -10, 0, 0, 0, 3, 3, 0, 9},
  };
  corrector(1, 0);
  for (const Case& c : cases) {
    ctl.targets.arc_i = c.ci;
    ctl.targets.arc_j = c.cj;
    const auto [x, y] = end(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.m1, c.m2, c.i2, c.j2);
    EXPECT_NEAR(x, c.ex, 2e-3) << c.ex << "," << c.ey;
    EXPECT_NEAR(y, c.ey, 2e-3) << c.ex << "," << c.ey;
  }
}

TEST_F(Offset, CrossingArcsMeetAtTheNearerIntersection) {
  corrector(1, 0);
  ctl.targets.arc_i = 0;
  ctl.targets.arc_j = 0;
  // Counter-clockwise about (0, 0) to (6, 8), then counter-clockwise about
  // (12, 0) (radius 10 as well): the offset circles of radius 9 meet at
  // (6, +-sqrt(45)); the nearer one to (6, 8) is taken.
  const auto [x, y] = end(10, 0, 6, 8, 2, 0, 3, 3, 12, 0);
  EXPECT_NEAR(x, 6, 1e-3);
  EXPECT_NEAR(y, std::sqrt(45.0f), 1e-3);
}

}  // namespace
