// Cutter-radius compensation of program blocks and the centre of R arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "machine_fixture.h"
#include "millcnc/machining.h"
#include "plat/session_run.h"

using namespace millcnc;
namespace ps = plat::support;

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

// An R word gives the centre at once from the block start and the targets
// read so far, in the plane in force.
TEST_F(Offset, RWordGivesTheArcCentre) {
  struct Case {
    const char* block;
    float BlockTargets::*a;
    float BlockTargets::*b;
    float ca, cb;
  } cases[] = {
      {"G3X10Y10R10", &BlockTargets::arc_i, &BlockTargets::arc_j, 0, 10},
      {"G2X10Y10R10", &BlockTargets::arc_i, &BlockTargets::arc_j, 10, 0},
      {"G2X10Y0R3", &BlockTargets::arc_i, &BlockTargets::arc_j, 5, 0},
      {"G18G2X10Z10R10", &BlockTargets::arc_i, &BlockTargets::arc_k, 10, 0},
      {"G19G2Y10Z10R10", &BlockTargets::arc_k, &BlockTargets::arc_j, 10, 0},
  };
  for (const Case& c : cases) {
    reset_state();
    init_controller();
    const std::string_view text = c.block;
    ctl.block.cell.fill(' ');
    for (std::size_t i = 0; i < text.size(); ++i) ctl.block.cell[i] = text[i];
    ctl.block.cell[text.size()] = '\n';
    ctl.flags.typed_pending = 1;
    execute_block(0);
    EXPECT_NEAR(ctl.targets.*c.a, c.ca, 1e-3) << c.block;
    EXPECT_NEAR(ctl.targets.*c.b, c.cb, 1e-3) << c.block;
  }
}

// ------------------------------------------------------------ session ----

struct SquareCase {
  const char* name;
  const char* offset;      // G41 or G42
  const char* corners[7];  // row 7 after each block
  int offset_side_y;       // screen row of the offset bottom side at X20
};

void PrintTo(const SquareCase& c, std::ostream* os) { *os << c.name; }

class SquareSession : public ::testing::TestWithParam<SquareCase> {};

// D1 is set to 5 mm in the corrections dialog, then a 40 mm square is run
// block by block under G41 or G42: the corners lie 5 mm inside or outside,
// and the plot shows the offset path, not the programmed one.
TEST_P(SquareSession, RunsOnTheOffsetPath) {
  const SquareCase& c = GetParam();
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/kalniro/saprfrez");
  std::ofstream(root + "/kalniro/saprfrez/program.dat", std::ios::binary)
      << "N1G0X-10Y-10\r\n"
      << "N2" << c.offset << "D1G1X0Y0F500\r\n"
      << "N3X40\r\nN4Y40\r\nN5X0\r\nN6Y0\r\n"
         "N7G40X-10Y-10\r\nN8M2\r\n";
  std::string script =
      "sync\nkey F6\nkey Enter\nsync\nkey Enter\nsync\nkey Backspace\ntype \"5\"\n"
      "key Enter\nsync\nkey 3\nsync\nkey F2\nkey Enter\nsync\nsnap b1\n";
  for (int b = 2; b <= 8; ++b) script += "key Space\nsync\nsnap b" + std::to_string(b) + "\n";
  script += "end\n";
  const auto r = ps::run_session("millcnc", script, root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  for (int b = 1; b <= 7; ++b) {
    const std::string g = ps::snap_grid(r.dir, "b" + std::to_string(b));
    ASSERT_EQ(g.size(), 2400u);
    EXPECT_EQ(g.substr(6 * 80 + 1, 9) + " " + g.substr(6 * 80 + 24, 9), c.corners[b - 1])
        << "after block " << b;
  }
  // The XY view at 5 mm per 10 pixels: X0 Y0 at pixel (310, 300).  The
  // path colour is that of the XZ view's origin mark.
  const ps::SnapImage img = ps::snap_image(r.dir, "b8");
  ASSERT_TRUE(img.ok());
  const ps::SnapRgb path = img.at(310, 125);
  EXPECT_EQ(img.at(350, c.offset_side_y), path);  // X20 on the offset side
  EXPECT_NE(img.at(350, 300), path);              // X20 Y0, as programmed
  EXPECT_NE(img.at(350, 600 - c.offset_side_y), path);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SquareSession,
    ::testing::Values(
        SquareCase{"G41_inside", "G41",
                   {"X -10.000 Y -10.000", "X   0.000 Y   5.000", "X  35.000 Y   5.000",
                    "X  35.000 Y  35.000", "X   5.000 Y  35.000", "X   5.000 Y   0.000",
                    "X -10.000 Y -10.000"},
                   290},
        SquareCase{"G42_outside", "G42",
                   {"X -10.000 Y -10.000", "X   0.000 Y  -5.000", "X  45.000 Y  -5.000",
                    "X  45.000 Y  45.000", "X  -5.000 Y  45.000", "X  -5.000 Y   0.000",
                    "X -10.000 Y -10.000"},
                   310}),
    [](const ::testing::TestParamInfo<SquareCase>& i) { return std::string(i.param.name); });

}  // namespace
