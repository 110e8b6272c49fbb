// offset_point: the corner of the cutter-centre path for every pair of
// element kinds and both sides.  Besides the expected corners, each result
// is checked against the geometry: it lies on both offset elements (at |u|
// from a line on the chosen side, at the offset radius from an arc centre).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "cad/editor.h"

namespace {

using cad::ed;
using i16 = std::int16_t;

struct P {
  float x, y;
};

// One offset_point call; `c1` is the current arc's centre, `c2` the next's.
P corner(P a, P b, P c, i16 k1, i16 k2, i16 side, float u, P c1 = {0, 0},
         P c2 = {0, 0}) {
  ed.offset.side = side;
  ed.offset.width = 2 * u;
  ed.el.i = c1.x;
  ed.el.j = c1.y;
  float x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y, x2 = c.x, y2 = c.y;
  float xc = c2.x, yc = c2.y;
  cad::offset_point(x0, y0, x1, y1, x2, y2, xc, yc, k1, k2);
  return {x1, y1};
}

// Signed distance of r from the line a->b: positive on the left.
double left_distance(P a, P b, P r) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return (dx * (r.y - a.y) - dy * (r.x - a.x)) / std::hypot(dx, dy);
}

void expect_on_line_offset(P a, P b, P r, i16 side, float u) {
  EXPECT_NEAR(left_distance(a, b, r), side == 41 ? u : -u, 1e-3)
      << "result (" << r.x << ", " << r.y << ")";
}

void expect_on_circle(P c, double rho, P r) {
  EXPECT_NEAR(std::hypot(r.x - c.x, r.y - c.y), std::fabs(rho), 1e-3)
      << "result (" << r.x << ", " << r.y << ")";
}

void expect_point(P r, float x, float y, double tol = 1e-4) {
  EXPECT_NEAR(r.x, x, tol);
  EXPECT_NEAR(r.y, y, tol);
}

// ------------------------------------------------------------ line-line ---

struct LineLineCase {
  const char* name;
  P a, b, c;         // contour points: previous, corner, next
  P left, right;     // expected corner for G41 and G42 (u = 2)
};

void PrintTo(const LineLineCase& c, std::ostream* os) { *os << c.name; }

// One case for each test of the line-to-line chain, in its order.
const LineLineCase kLineLine[] = {
    {"both_horizontal", {0, 0}, {10, 0}, {20, 0}, {10, 2}, {10, -2}},
    {"both_vertical", {0, 0}, {0, 10}, {0, 20}, {-2, 10}, {2, 10}},
    {"collinear_sloped", {0, 0}, {10, 10}, {20, 20},
     {10 - std::sqrt(2.0f), 10 + std::sqrt(2.0f)},
     {10 + std::sqrt(2.0f), 10 - std::sqrt(2.0f)}},
    {"vertical_then_horizontal", {10, -10}, {10, 0}, {20, 0}, {8, 2},
     {12, -2}},
    {"horizontal_then_vertical", {0, 0}, {10, 0}, {10, 10}, {8, 2}, {12, -2}},
    {"sloped_then_horizontal", {0, -10}, {10, 0}, {20, 0},
     {12 - 2 * std::sqrt(2.0f), 2}, {8 + 2 * std::sqrt(2.0f), -2}},
    {"horizontal_then_sloped", {0, 0}, {10, 0}, {20, 10},
     {12 - 2 * std::sqrt(2.0f), 2}, {8 + 2 * std::sqrt(2.0f), -2}},
    {"general", {0, 0}, {10, 5}, {0, 10}, {0, 0}, {0, 0}},
};

class LineLine : public ::testing::TestWithParam<LineLineCase> {};

TEST_P(LineLine, CornerOnBothOffsetsForEachSide) {
  const auto& c = GetParam();
  for (i16 side : {i16(41), i16(42)}) {
    SCOPED_TRACE(side);
    const P r = corner(c.a, c.b, c.c, 1, 1, side, 2);
    expect_on_line_offset(c.a, c.b, r, side, 2);
    expect_on_line_offset(c.b, c.c, r, side, 2);
    if (std::string(c.name) != "general") {
      const P want = side == 41 ? c.left : c.right;
      expect_point(r, want.x, want.y);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chain, LineLine, ::testing::ValuesIn(kLineLine),
                         [](const auto& info) { return info.param.name; });

TEST(OffsetLineLine, SpecCornerOfASquare) {
  expect_point(corner({0, 0}, {10, 0}, {10, 10}, 1, 1, 41, 2), 8, 2, 0);
  expect_point(corner({0, 0}, {10, 0}, {10, 10}, 1, 1, 42, 2), 12, -2, 0);
}

// A reversal or a straight continuation that the exact tests miss must not
// divide by zero: the end of the current offset comes back.
TEST(OffsetLineLine, ParallelNeighboursGiveTheOffsetEnd) {
  struct Case {
    P a, b, c;
  } cases[] = {
      {{0, 0}, {10, 0}, {0, 0}},     // horizontal reversal
      {{0, 0}, {10, 10}, {0, 0}},    // sloped reversal
      {{0, 0}, {1, 3}, {4, 12}},     // sloped continuation
      {{0, 0}, {0, 10}, {0, 0}},     // vertical reversal
  };
  for (const auto& c : cases) {
    for (i16 side : {i16(41), i16(42)}) {
      const P r = corner(c.a, c.b, c.c, 1, 1, side, 2);
      ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
      expect_on_line_offset(c.a, c.b, r, side, 2);
      EXPECT_NEAR(std::hypot(r.x - c.b.x, r.y - c.b.y), 2, 1e-3);
    }
  }
}

TEST(OffsetLineLine, ZeroLengthLineGivesAFinitePoint) {
  for (i16 side : {i16(41), i16(42)}) {
    const P r = corner({5, 5}, {5, 5}, {10, 5}, 1, 1, side, 2);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    const P r2 = corner({0, 5}, {5, 5}, {5, 5}, 1, 1, side, 2);
    EXPECT_TRUE(std::isfinite(r2.x) && std::isfinite(r2.y));
  }
}

// ------------------------------------------------------------ with arcs ---

TEST(OffsetLineArc, HorizontalLineIntoTangentArc) {
  // Line along y = 0, then a counter-clockwise arc about (10, 10).
  expect_point(corner({0, 0}, {10, 0}, {20, 10}, 1, 3, 41, 2, {}, {10, 10}),
               10, 2);
  expect_point(corner({0, 0}, {10, 0}, {20, 10}, 1, 3, 42, 2, {}, {10, 10}),
               10, -2);
}

TEST(OffsetLineArc, VerticalLineIntoTangentArc) {
  // Line up x = 10, then a clockwise arc about (20, 0).
  expect_point(corner({10, -10}, {10, 0}, {20, 10}, 1, 2, 41, 2, {}, {20, 0}),
               8, 0);
  expect_point(corner({10, -10}, {10, 0}, {20, 10}, 1, 2, 42, 2, {}, {20, 0}),
               12, 0);
}

TEST(OffsetLineArc, SlopedLineMeetsOffsetCircleNearTheCorner) {
  // Line (0,-10)->(10,0), then a counter-clockwise arc about (10, 10).
  for (i16 side : {i16(41), i16(42)}) {
    const P r =
        corner({0, -10}, {10, 0}, {20, 10}, 1, 3, side, 2, {}, {10, 10});
    expect_on_line_offset({0, -10}, {10, 0}, r, side, 2);
    expect_on_circle({10, 10}, side == 41 ? 8 : 12, r);
    EXPECT_LT(std::hypot(r.x - 10, r.y - 0), 4);  // the nearer root
  }
}

TEST(OffsetArcLine, TangentLinesHorizontalAndVertical) {
  // Counter-clockwise arc about (10, 10) ending at (20, 10), then up.
  expect_point(corner({10, 0}, {20, 10}, {20, 20}, 3, 1, 41, 2, {10, 10}),
               18, 10);
  expect_point(corner({10, 0}, {20, 10}, {20, 20}, 3, 1, 42, 2, {10, 10}),
               22, 10);
  // Counter-clockwise arc about (10, 10) ending at (10, 0), then along x.
  expect_point(corner({0, 10}, {10, 0}, {20, 0}, 3, 1, 41, 2, {10, 10}), 10,
               2);
  expect_point(corner({0, 10}, {10, 0}, {20, 0}, 3, 1, 42, 2, {10, 10}), 10,
               -2);
}

TEST(OffsetArcLine, SlopedLineTakesTheRootNearerTheCorner) {
  // Clockwise arc about (0, 0) ending at (10, 0), then down-right.
  for (i16 side : {i16(41), i16(42)}) {
    const P r = corner({0, 10}, {10, 0}, {20, -5}, 2, 1, side, 2, {0, 0});
    expect_on_circle({0, 0}, side == 41 ? 12 : 8, r);
    expect_on_line_offset({10, 0}, {20, -5}, r, side, 2);
    EXPECT_LT(std::hypot(r.x - 10, r.y), 4);
  }
}

TEST(OffsetArcArc, ConcentricMeetOnTheRadialRay) {
  // Two counter-clockwise arcs about (0, 0); corners at (0,10) and (6,8).
  expect_point(
      corner({10, 0}, {0, 10}, {-10, 0}, 3, 3, 41, 2, {0, 0}, {0, 0}), 0, 8);
  expect_point(
      corner({10, 0}, {0, 10}, {-10, 0}, 3, 3, 42, 2, {0, 0}, {0, 0}), 0, 12);
  expect_point(
      corner({10, 0}, {10, 0}, {0, 10}, 3, 3, 41, 2, {0, 0}, {0, 0}), 8, 0);
  expect_point(
      corner({10, 0}, {6, 8}, {-10, 0}, 3, 3, 41, 2, {0, 0}, {0.005f, 0}),
      4.8f, 6.4f, 0.01);
  expect_point(
      corner({10, 0}, {6, 8}, {-10, 0}, 3, 3, 42, 2, {0, 0}, {0.005f, 0}),
      7.2f, 9.6f, 0.01);
}

struct ArcArcCase {
  const char* name;
  P a, b, c, c1, c2;
  i16 k1, k2;
};

void PrintTo(const ArcArcCase& c, std::ostream* os) { *os << c.name; }

const ArcArcCase kArcArc[] = {
    // Centres one above the other: circles about (0,0) and (0,16) meet at (6,8).
    {"stacked", {10, 0}, {6, 8}, {0, 6}, {0, 0}, {0, 16}, 3, 2},
    // Side by side: circles about (0,0) and (16,0) meet at (8,6).
    {"side_by_side", {10, 0}, {8, 6}, {16, 10}, {0, 0}, {16, 0}, 3, 2},
    // General: circles about (0,0) and (12,9), radius 10 both.
    {"general", {10, 0}, {0, 0}, {0, 0}, {0, 0}, {12, 9}, 3, 2},
};

class ArcArc : public ::testing::TestWithParam<ArcArcCase> {};

TEST_P(ArcArc, CornerOnBothOffsetCircles) {
  ArcArcCase c = GetParam();
  if (std::string(c.name) == "general") {
    // The upper intersection of the two circles, then on along circle 2.
    const double d = 15, a = d / 2, h = std::sqrt(100 - a * a);
    c.b = {float(6 - h * 9 / 15), float(4.5 + h * 12 / 15)};
    c.c = {12, 19};
  }
  for (i16 side : {i16(41), i16(42)}) {
    SCOPED_TRACE(side);
    const double r1 = std::hypot(c.b.x - c.c1.x, c.b.y - c.c1.y);
    const double r2 = std::hypot(c.c.x - c.c2.x, c.c.y - c.c2.y);
    const bool grow1 = (side == 41) == (c.k1 == 2);
    const bool grow2 = (side == 41) == (c.k2 == 2);
    const P r = corner(c.a, c.b, c.c, c.k1, c.k2, side, 2, c.c1, c.c2);
    expect_on_circle(c.c1, grow1 ? r1 + 2 : r1 - 2, r);
    expect_on_circle(c.c2, grow2 ? r2 + 2 : r2 - 2, r);
    EXPECT_LT(std::hypot(r.x - c.b.x, r.y - c.b.y), 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Centres, ArcArc, ::testing::ValuesIn(kArcArc),
                         [](const auto& info) { return info.param.name; });

TEST(OffsetArcArc, OffsetCirclesThatDoNotMeetStayFinite) {
  // Circles about (0,0) and (0,20) touching at (0,10); shrunk by 2 both.
  for (P c2 : {P{0, 20}, P{20, 0}, P{14.142f, 14.142f}}) {
    const P b{c2.x / 2, c2.y / 2};
    const P c{c2.x * 1.5f, c2.y * 1.5f};  // on circle 2
    const P r = corner({10, 0}, b, c, 3, 3, 41, 2, {0, 0}, c2);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    EXPECT_LT(std::hypot(r.x - b.x, r.y - b.y), 3);
  }
}

// ----------------------------------------------------- start and end ------

TEST(OffsetEnds, StartBeforeALine) {
  expect_point(corner({}, {0, 0}, {10, 0}, 0, 1, 41, 2), 0, 2);
  expect_point(corner({}, {0, 0}, {10, 0}, 0, 1, 42, 2), 0, -2);
}

TEST(OffsetEnds, StartBeforeAnArcMovesAlongTheRadius) {
  // Counter-clockwise arc about (10, 10) from (10, 0) to (20, 10).
  expect_point(corner({}, {10, 0}, {20, 10}, 0, 3, 41, 2, {}, {10, 10}), 10,
               2);
  expect_point(corner({}, {10, 0}, {20, 10}, 0, 3, 42, 2, {}, {10, 10}), 10,
               -2);
}

TEST(OffsetEnds, LastLine) {
  expect_point(corner({0, 0}, {10, 0}, {}, 1, 0, 41, 2), 10, 2);
  expect_point(corner({0, 0}, {10, 0}, {}, 1, 0, 42, 2), 10, -2);
}

TEST(OffsetEnds, LastArcClockwiseRadiusTen) {
  // Clockwise arc about (0, 0) from (0, 10) to (10, 0); u = 1.
  expect_point(corner({0, 10}, {10, 0}, {}, 2, 0, 41, 1, {0, 0}), 11, 0);
  expect_point(corner({0, 10}, {10, 0}, {}, 2, 0, 42, 1, {0, 0}), 9, 0);
  expect_point(corner({0, 10}, {10, 0}, {}, 3, 0, 41, 1, {0, 0}), 9, 0);
}

TEST(OffsetEnds, DegenerateInputsLeaveThePoint) {
  // Arc end on its own centre, kinds outside 0..3, start with nothing after.
  expect_point(corner({0, 10}, {3, 4}, {}, 2, 0, 41, 1, {3, 4}), 3, 4, 0);
  expect_point(corner({}, {3, 4}, {9, 9}, 0, 3, 41, 1, {}, {9, 9}), 3, 4, 0);
  expect_point(corner({0, 0}, {3, 4}, {9, 9}, 4, 1, 41, 1), 3, 4, 0);
  expect_point(corner({0, 0}, {3, 4}, {9, 9}, 1, -1, 41, 1), 3, 4, 0);
  expect_point(corner({0, 0}, {3, 4}, {9, 9}, 0, 0, 41, 1), 3, 4, 0);
}

}  // namespace
