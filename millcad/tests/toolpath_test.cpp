// The milling generator in process: the Z blocks and offset widths of the
// four kinds' plans, the reading of the grid and cone/sphere dialog texts,
// the order and placement of copies, and refused runs that must leave the
// program work file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "fresh_editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace {

using cad::ed;
using cad::ToolpathPlan;

const char* const kProgram = "c:\\kalniro\\saprfrez\\program.dat";

struct Numbers {
  float w = 0, l = 1, d = 10, r = 0, z = -10, v = 2, q = 20, p23 = 0;
};

void set_numbers(const Numbers& n) {
  ed.num.allowance = n.w;
  ed.num.depth_per_pass = n.l;
  ed.num.cutter_diameter = n.d;
  ed.num.start_z = n.r;
  ed.num.end_z = n.z;
  ed.num.z_step = n.v;
  ed.num.safe_z = n.q;
  ed.num.safe_distance = n.p23;
}

// A step as "G01G40 -3" (Z block) or "pass 10.8".
struct Step {
  const char* prefix;  // nullptr: a pass
  float value;
};

void expect_steps(const ToolpathPlan& plan, const std::vector<Step>& want) {
  ASSERT_TRUE(plan.refusal.empty()) << plan.refusal;
  ASSERT_EQ(plan.steps.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto& got = plan.steps[i];
    EXPECT_EQ(got.pass, want[i].prefix == nullptr) << "step " << i;
    if (want[i].prefix != nullptr) {
      EXPECT_EQ(got.prefix, want[i].prefix) << "step " << i;
    }
    EXPECT_NEAR(got.value, want[i].value, 1e-4) << "step " << i;
  }
}

constexpr const char* kPass = nullptr;

class Plans : public ::testing::Test {
 protected:
  void SetUp() override { cad::test::fresh_editor(); }
};

TEST_F(Plans, DepthStepsShrinkTheAllowanceSoTheLastFullStepHasNone) {
  set_numbers({.w = 0.6f, .z = -10, .v = 3});
  const ToolpathPlan plan = cad::plan_depth_steps();
  EXPECT_NEAR(plan.approach_width, 10 + 1.2f, 1e-5);
  expect_steps(plan, {{"G00", 0},      {"G01G40", -3}, {kPass, 10.8f}, {"G01G40", -6},
                      {kPass, 10.4f},  {"G01G40", -9}, {kPass, 10},    {"G01G40", -10},
                      {kPass, 10},     {"G00G40", 20}});
}

TEST_F(Plans, DepthStepsShallowerThanOneStepCutOnlyTheFinalPass) {
  set_numbers({.w = 1, .z = -2, .v = 3, .p23 = 2});
  const ToolpathPlan plan = cad::plan_depth_steps();
  EXPECT_NEAR(plan.approach_width, 4 + 10 + 2, 1e-5);
  expect_steps(plan, {{"G00", 0}, {"G01G40", -2}, {kPass, 10}, {"G00G40", 20}});
}

TEST_F(Plans, AllowanceStepsCutTheWholeDepthAtOnceWhenVReachesIt) {
  set_numbers({.w = 3, .l = 1, .z = -10, .v = 20});
  expect_steps(cad::plan_allowance_steps(),
               {{"G00", 0}, {"G01", -10}, {kPass, 16}, {kPass, 14}, {kPass, 12},
                {"G01G40", -10}, {kPass, 10}, {"G00G40", 20}});
}

TEST_F(Plans, AllowanceStepsGoDownInWholeMillimetres) {
  set_numbers({.w = 3, .l = 1, .z = -10, .v = 2});
  expect_steps(cad::plan_allowance_steps(),
               {{"G00", 0}, {"G01G40", -3}, {kPass, 16}, {"G01G40", -6}, {kPass, 14},
                {"G01G40", -9}, {kPass, 12}, {"G01G40", -10}, {kPass, 10}, {"G00G40", 20}});
}

// One loop pass (L <= |W| < 2L, or W or L 0) takes the whole depth: no pass
// is ever cut above the part.
TEST_F(Plans, AllowanceStepsWithOneLoopPassCutItAtTheFinalDepth) {
  struct Case {
    float w, l;
    std::vector<Step> want;
  };
  const Case cases[] = {
      {1.5f, 1, {{"G00", 0}, {"G01G40", -10}, {kPass, 13}, {"G01G40", -10}, {kPass, 10},
                 {"G00G40", 20}}},
      {0, 1, {{"G00", 0}, {"G01G40", -10}, {kPass, 10}, {"G01G40", -10}, {kPass, 10},
              {"G00G40", 20}}},
      {2, 0, {{"G00", 0}, {"G01G40", -10}, {kPass, 14}, {"G01G40", -10}, {kPass, 10},
              {"G00G40", 20}}},
      // An allowance below one step: no loop pass, the final pass only.
      {0.5f, 1, {{"G00", 0}, {"G01G40", -10}, {kPass, 10}, {"G00G40", 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "W " << c.w << " L " << c.l);
    set_numbers({.w = c.w, .l = c.l, .z = -10, .v = 2});
    const ToolpathPlan plan = cad::plan_allowance_steps();
    expect_steps(plan, c.want);
    for (const auto& s : plan.steps)
      if (!s.pass && s.prefix != "G00G40") {
        EXPECT_LE(s.value, 0.0f);
      }
  }
}

TEST_F(Plans, AllowanceStepsFromAStartAboveZeroGoDownToTheFinalDepth) {
  set_numbers({.w = 3, .l = 1, .r = 5, .z = 2, .v = 1});
  expect_steps(cad::plan_allowance_steps(),
               {{"G00", 5}, {"G01G40", 4}, {kPass, 16}, {"G01G40", 3}, {kPass, 14},
                {"G01G40", 2}, {kPass, 12}, {"G01G40", 2}, {kPass, 10}, {"G00G40", 20}});
}

TEST_F(Plans, ConePassesFollowTheFlank) {
  set_numbers({.d = 10, .z = -30, .v = 5});
  const ToolpathPlan plan = cad::plan_cone(20, 30);
  const float t = std::tan(30 * 3.14159f / 180);
  std::vector<Step> want = {{"G00", 0}};
  for (int k = 0; k <= 6; ++k) {
    want.push_back({"G01G40", -5.0f * k});
    want.push_back({kPass, 10 + 2 * 5.0f * k * t});
  }
  want.push_back({"G00G40", 20});
  expect_steps(plan, want);
  EXPECT_NEAR(plan.approach_width, 10, 1e-5);
}

TEST_F(Plans, ConeDeeperThanItsHeightStopsAtTheTipWithTheWidthHeld) {
  set_numbers({.d = 4, .z = -12, .v = 5});
  const ToolpathPlan plan = cad::plan_cone(10, 45);  // height 10
  ASSERT_TRUE(plan.refusal.empty());
  const auto& last_pass = plan.steps[plan.steps.size() - 2];
  const auto& last_z = plan.steps[plan.steps.size() - 3];
  EXPECT_NEAR(last_z.value, -10, 1e-3);
  EXPECT_NEAR(last_pass.value, 20, 1e-3);  // 4 + 2 * 10, held at 2 * 10
}

TEST_F(Plans, SpherePassesStepByTheAngleAndEndAtTheFinalDepth) {
  set_numbers({.d = 10, .z = -50});
  const ToolpathPlan plan = cad::plan_sphere(50, 20);
  std::vector<Step> want = {{"G00", 0}};
  for (int k = 0; k < 4; ++k) {
    const float a = -k * (20 * 3.14159f / 180);
    const float z = 50 * std::sin(a);
    want.push_back({"G01G40", z});
    want.push_back({kPass, 10 + 2 * (50 - std::sqrt(2500 - z * z))});
  }
  want.push_back({"G01G40", -50});
  want.push_back({kPass, 100});  // 10 + 2 * 50, held at twice the radius
  want.push_back({"G00G40", 20});
  expect_steps(plan, want);
}

// Three whole steps of 30 degrees from the equator to the pole: the passes
// at 0, -30 and -60 degrees, and the pole itself.
TEST_F(Plans, SphereInWholeStepsStillReachesTheFinalDepth) {
  set_numbers({.d = 10, .z = -50});
  const ToolpathPlan plan = cad::plan_sphere(50, 30);
  std::vector<float> zs;
  for (const auto& s : plan.steps)
    if (!s.pass && s.prefix == "G01G40") zs.push_back(s.value);
  ASSERT_EQ(zs.size(), 4u);
  EXPECT_NEAR(zs[0], 0, 1e-4);
  EXPECT_NEAR(zs[1], -25, 1e-3);
  EXPECT_NEAR(zs[2], -43.3013f, 1e-3);
  EXPECT_EQ(zs[3], -50.0f);
}

// Whatever the step, whole or not, the last pass is at the final depth, and
// the passes go from the start height down without turning back.
TEST_F(Plans, SphereReachesTheFinalDepthFromAnyStartHeight) {
  for (float start : {0.0f, -10.0f, 10.0f}) {
    for (float angle : {10.0f, 15.0f, 18.0f, 22.5f, 30.0f}) {
      SCOPED_TRACE(::testing::Message() << "R " << start << " U " << angle);
      set_numbers({.d = 10, .r = start, .z = -40});
      const ToolpathPlan plan = cad::plan_sphere(50, angle);
      ASSERT_TRUE(plan.refusal.empty()) << plan.refusal;
      std::vector<float> zs;
      for (const auto& s : plan.steps)
        if (!s.pass && s.prefix == "G01G40") zs.push_back(s.value);
      ASSERT_GE(zs.size(), 2u);
      EXPECT_NEAR(zs.front(), start, 1e-3);
      EXPECT_EQ(zs.back(), -40.0f);
      for (std::size_t i = 1; i < zs.size(); ++i) EXPECT_LT(zs[i], zs[i - 1]);
    }
  }
}

TEST_F(Plans, RefusalsNameTheirReason) {
  struct Case {
    const char* what;
    Numbers n;
    int kind;
    float rho, angle;
    std::string refusal;
  };
  const Case cases[] = {
      {"depth steps of 0", {.v = 0}, 2, 0, 0, "Ошибка задания шага V=0"},
      {"cone of angle 90", {}, 4, 20, 90, "Ошибка задания  высоты =0"},
      {"cone from its own depth", {.r = -4, .z = -4}, 4, 20, 30, "Ошибка задания  высоты Z или R"},
      {"cone steps of 0", {.v = 0}, 4, 20, 30, "Ошибка задания шага V=0"},
      {"sphere of radius 0", {.d = 0}, 5, 0, 20, "Ошибка задания  радиуса R=0"},
      {"sphere start above it", {.r = 60}, 5, 50, 20, "Ошибка задания  высоты R"},
      {"sphere from its own depth", {.r = -5, .z = -5}, 5, 50, 20,
       "Ошибка задания  высоты Z или R"},
      {"sphere step wider than the range", {.z = -5}, 5, 50, 60, "Ошибка задания  угла U"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_numbers(c.n);
    const ToolpathPlan plan = c.kind == 2   ? cad::plan_depth_steps()
                              : c.kind == 4 ? cad::plan_cone(c.rho, c.angle)
                                            : cad::plan_sphere(c.rho, c.angle);
    EXPECT_EQ(plan.refusal, plat::from_utf8(c.refusal));
  }
}

TEST_F(Plans, TooManyPassesAndNumbersOutOfRangeAreRefused) {
  set_numbers({.z = -1e6f, .v = 0.001f});
  EXPECT_FALSE(cad::plan_depth_steps().refusal.empty());
  set_numbers({.w = 1e6f, .l = 0.001f});
  EXPECT_FALSE(cad::plan_allowance_steps().refusal.empty());
  set_numbers({.d = 3e38f, .p23 = 3e38f});
  EXPECT_FALSE(cad::plan_depth_steps().refusal.empty());
}

// ------------------------------------------------------------ dialogs -----

TEST(ToolpathTexts, GridTextIsReadByItsLetters) {
  struct Case {
    const char* text;
    cad::i16 nx, ny;
    float sx, sy;
  };
  const Case cases[] = {
      {" Nx1 Ny1 Sx21.32 Sy15.2 ", 1, 1, 21.32f, 15.2f},
      {"Nx2Ny3Sx10Sy20", 2, 3, 10, 20},  // as the field returns it
      {"NX4NY2SX-5SY7.5", 4, 2, -5, 7.5f},
      {"Nx2Sx10", 2, 0, 0, 0},  // Ny missing: nothing after it is found
      {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cad::i16 nx = -1, ny = -1;
    float sx = -1, sy = -1;
    cad::parse_grid_text(c.text, nx, ny, sx, sy);
    EXPECT_EQ(nx, c.nx);
    EXPECT_EQ(ny, c.ny);
    EXPECT_FLOAT_EQ(sx, c.sx);
    EXPECT_FLOAT_EQ(sy, c.sy);
  }
}

TEST(ToolpathTexts, RadiusAndAngleAreReadByTheLettersOfP21AndP22) {
  struct Case {
    const char* text;
    const char* p21;
    const char* p22;
    float rho, angle;
  };
  const Case cases[] = {
      {" R10 A45 ", "R10", "A45", 10, 45},
      {"R12.5A30", "R10", "A45", 12.5f, 30},
      {"R-20A-30", "R10", "A45", 20, 30},  // absolute values
      {"R20", "R10", "A45", 20, 0},          // no angle letter
      {"20A30", "R10", "A45", 0, 0},         // no radius letter
      {"R20A30", "", "A45", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float rho = -1, angle = -1;
    cad::parse_radius_angle_text(c.text, c.p21, c.p22, rho, angle);
    EXPECT_FLOAT_EQ(rho, c.rho);
    EXPECT_FLOAT_EQ(angle, c.angle);
  }
}

// ------------------------------------------------------------- copies -----

TEST(ToolpathCopies, GridCopiesGoRowByRowAndCircleCopiesByTheAngleStep) {
  cad::Repetition grid;
  grid.pattern = 3;
  grid.nx = 2;
  grid.ny = 3;
  grid.sx = 10;
  grid.sy = 20;
  std::vector<std::pair<float, float>> shifts;
  cad::for_each_copy(grid, [&](const cad::CopyPlace& p) {
    EXPECT_EQ(p.angle, 0.0f);
    shifts.emplace_back(p.shift_x, p.shift_y);
    return true;
  });
  const std::vector<std::pair<float, float>> want = {{0, 0},  {10, 0},  {0, 20},
                                                     {10, 20}, {0, 40}, {10, 40}};
  EXPECT_EQ(shifts, want);

  cad::Repetition circle;
  circle.pattern = 2;
  circle.n = 4;
  std::vector<float> angles;
  cad::for_each_copy(circle, [&](const cad::CopyPlace& p) {
    angles.push_back(p.angle);
    return true;
  });
  EXPECT_EQ(angles, (std::vector<float>{0, 90, 180, 270}));

  cad::Repetition other;
  other.pattern = 4;
  int copies = 0;
  cad::for_each_copy(other, [&](const cad::CopyPlace&) { return ++copies > 0; });
  EXPECT_EQ(copies, 0);
}

TEST(ToolpathCopies, AnArcIsTurnedAboutTheCentreWithItsOwnCentre) {
  cad::test::fresh_editor();
  cad::Repetition rep;
  rep.pattern = 2;
  rep.cx = 50;
  rep.cy = 0;
  ed.el.kind = 3;
  ed.el.x = 60;
  ed.el.y = 0;
  ed.el.i = 55;
  ed.el.j = 0;
  cad::CopyPlace place;
  place.angle = 90;
  cad::place_copy(rep, place);
  EXPECT_NEAR(ed.el.x, 50, 1e-3);
  EXPECT_NEAR(ed.el.y, 10, 1e-3);
  EXPECT_NEAR(ed.el.i, 50, 1e-3);
  EXPECT_NEAR(ed.el.j, 5, 1e-3);
  // A grid shift moves the centre too; a start point has none.
  place = {0, 3, 4};
  cad::place_copy(rep, place);
  EXPECT_NEAR(ed.el.i, 53, 1e-3);
  ed.el.kind = 0;
  ed.el.i = 0;
  cad::place_copy(rep, place);
  EXPECT_EQ(ed.el.i, 0.0f);
}

// -------------------------------------------------------------- runs ------

class Runs : public ::testing::Test {
 protected:
  void SetUp() override {
    cad::test::fresh_editor();
    plat::testing::set_idle_limit(0);
    ed.params.p[1] = "G90";
    ed.params.p[8] = "D1";
    ed.num.abs_code = 90;
    ed.offset.side = 42;
    ed.num.cutter_diameter = 10;
    ed.num.z_step = 2;
    ed.num.end_z = -2;
    ed.num.safe_z = 20;
    plat::file_write_all(kProgram, "%1\r\n");
  }
  static std::string program() {
    std::string bytes;
    plat::file_read_all(kProgram, bytes);
    return bytes;
  }
  // A run that must be refused: the message waits for a key, which is given.
  static bool refused(const cad::ContourArray& c, const cad::Repetition& rep) {
    plat::testing::push_key(' ');
    return !cad::run_toolpath(cad::plan_depth_steps(), c, rep);
  }
  // A start at (0, 0), a line to (20, 0), then `kind` to (30, -10) with r.
  static cad::ContourArray line_then(cad::i16 kind, float r) {
    cad::ContourArray c;
    c.set(1, {0, 0, 0, 0});
    c.set(2, {1, 20, 0, 0});
    c.set(3, {kind, 30, -10, r});
    c.elements = 2;
    return c;
  }
};

// With no safe distance and no allowance the approach point is the start
// of the pass; the pass still begins with its compensation block.
TEST_F(Runs, EveryPassBeginsWithItsCompensationBlock) {
  cad::ContourArray c;  // an L: (0, 0) to (40, 0) to (40, 30)
  c.set(1, {0, 0, 0, 0});
  c.set(2, {1, 40, 0, 0});
  c.set(3, {1, 40, 30, 0});
  c.elements = 2;
  cad::Repetition once;
  ASSERT_TRUE(cad::run_toolpath(cad::plan_depth_steps(), c, once));
  EXPECT_EQ(program(),
            "%1\r\nN0G00G40G90Z20\r\nN2G00X0Y-5\r\nN4G00Z0\r\nN6G01G40Z-2\r\n"
            "N8G01G42D1X0Y-5\r\nN10G01X45Y-5\r\nN12G01X45Y30\r\nN14G00G40Z20\r\n");
}

// The feed moves of a G90 program as segments: from the point before each
// block with X or Y to its point, at the block's Z.
struct Segment {
  float x0, y0, x1, y1, z;
  bool feed, lead_in;
};

float word(const std::string& block, char letter, float now) {
  const std::size_t at = block.find(letter);
  return at == std::string::npos ? now : std::strtof(block.c_str() + at + 1, nullptr);
}

std::vector<Segment> segments(const std::string& program) {
  std::vector<Segment> out;
  float x = 0, y = 0, z = 0;
  std::size_t from = 0;
  for (std::size_t end; (end = program.find("\r\n", from)) != std::string::npos; from = end + 2) {
    const std::string block = program.substr(from, end - from);
    z = word(block, 'Z', z);
    if (block.find('X') == std::string::npos && block.find('Y') == std::string::npos) continue;
    const float nx = word(block, 'X', x), ny = word(block, 'Y', y);
    out.push_back({x, y, nx, ny, z, block.find("G01") != std::string::npos,
                   block.find("G42") != std::string::npos || block.find("G41") != std::string::npos});
    x = nx;
    y = ny;
  }
  return out;
}

// The distance from (x, y) to the boundary of the square [0, 20] x [0, 20].
float from_square(float x, float y) {
  float best = 1e9f;
  const float c[5][2] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    const float ax = c[k][0], ay = c[k][1], bx = c[k + 1][0] - ax, by = c[k + 1][1] - ay;
    const float t = std::clamp(((x - ax) * bx + (y - ay) * by) / (bx * bx + by * by), 0.0f, 1.0f);
    best = std::min(best, std::hypot(x - ax - t * bx, y - ay - t * by));
  }
  return best;
}

// A closed square started at its corner, milled outside (G42) and inside
// (G41) with a D10 cutter from Z0 to Z-4 in two depth passes: the corner
// point of the last and the first side is where every pass begins and
// ends, so no feed move at depth comes nearer the part than the cutter's
// radius, and the approach lies on the same corner, the safe distance
// farther out.  Pieces of no length at the start and the end count as no
// side.
TEST_F(Runs, AClosedContourStartedAtItsCornerIsCutRoundThatCorner) {
  const std::vector<cad::ContourRecord> square = {
      {0, 0, 0, 0}, {1, 20, 0, 0}, {1, 20, 20, 0}, {1, 0, 20, 0}, {1, 0, 0, 0}};
  const std::vector<cad::ContourRecord> with_pieces = {
      {0, 0, 0, 0},  {1, 0, 0, 0}, {1, 20, 0, 0}, {1, 20, 20, 0},
      {1, 0, 20, 0}, {1, 0, 0, 0}, {3, 0, 0, 4}};
  const std::string outside =
      "%1\r\nN0G00G40G90Z20\r\nN2G00X-5Y-5\r\nN4G00Z0\r\nN6G01G40Z-2\r\n"
      "N8G01G42D1X-5Y-5\r\nN10G01X25Y-5\r\nN12G01X25Y25\r\nN14G01X-5Y25\r\nN16G01X-5Y-5\r\n"
      "N18G01G40Z-4\r\n"
      "N20G01G42D1X-5Y-5\r\nN22G01X25Y-5\r\nN24G01X25Y25\r\nN26G01X-5Y25\r\nN28G01X-5Y-5\r\n"
      "N30G00G40Z20\r\n";
  struct Case {
    const std::vector<cad::ContourRecord>& contour;
    cad::i16 side;
    float safe_distance;
    std::string program;
  };
  const Case cases[] = {
      {square, 42, 0, outside},
      {with_pieces, 42, 0, outside},
      {square, 41, 2,
       "%1\r\nN0G00G40G90Z20\r\nN2G00X7Y7\r\nN4G00Z0\r\nN6G01G40Z-2\r\n"
       "N8G01G41D1X5Y5\r\nN10G01X15Y5\r\nN12G01X15Y15\r\nN14G01X5Y15\r\nN16G01X5Y5\r\n"
       "N18G01G40Z-4\r\n"
       "N20G01G41D1X5Y5\r\nN22G01X15Y5\r\nN24G01X15Y15\r\nN26G01X5Y15\r\nN28G01X5Y5\r\n"
       "N30G00G40Z20\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "G" << c.side << ", " << c.contour.size() << " records");
    SetUp();  // a fresh editor and program for each case
    ed.offset.side = c.side;
    ed.num.end_z = -4;
    ed.num.safe_distance = c.safe_distance;
    cad::ContourArray contour;
    for (std::size_t k = 0; k < c.contour.size(); ++k)
      contour.set(static_cast<int>(k + 1), c.contour[k]);
    contour.elements = static_cast<cad::i16>(c.contour.size() - 1);
    ASSERT_TRUE(cad::run_toolpath(cad::plan_depth_steps(), contour, {}));
    const std::string got = program();
    EXPECT_EQ(got, c.program);

    const std::vector<Segment> moves = segments(got);
    int passes = 0;
    float lead_x = 0, lead_y = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const Segment& m = moves[i];
      if (m.feed && m.z < 0) {
        float nearest = 1e9f;
        for (int t = 0; t <= 100; ++t) {
          const float f = static_cast<float>(t) / 100;
          nearest = std::min(nearest, from_square(m.x0 + f * (m.x1 - m.x0), m.y0 + f * (m.y1 - m.y0)));
        }
        EXPECT_GE(nearest, 5 - 1e-4f) << "move " << i << " at Z" << m.z;
      }
      if (m.lead_in) {
        ++passes;
        lead_x = m.x1;
        lead_y = m.y1;
      }
      // The last move of a pass is followed by a Z block or the end.
      if (passes > 0 && (i + 1 == moves.size() || moves[i + 1].lead_in)) {
        EXPECT_EQ(m.x1, lead_x) << "pass " << passes;
        EXPECT_EQ(m.y1, lead_y) << "pass " << passes;
      }
    }
    EXPECT_EQ(passes, 2);
  }
}

// A point given twice inside a contour (a polyline's repeated vertex) is
// milled as if given once: the offset corner is that of the elements on
// either side of the piece of no length (the offset against that piece
// once turned the path into the part there).
TEST_F(Runs, APointGivenTwiceIsMilledAsGivenOnce) {
  struct Case {
    const char* what;
    std::vector<cad::ContourRecord> twice, once;
  };
  const Case cases[] = {
      {"a corner between lines",
       {{0, 0, 0, 0}, {1, 20, 0, 0}, {1, 20, 0, 0}, {1, 20, 20, 0}, {1, 0, 20, 0}},
       {{0, 0, 0, 0}, {1, 20, 0, 0}, {1, 20, 20, 0}, {1, 0, 20, 0}}},
      {"the end of an arc",
       {{0, 0, 0, 0}, {1, 20, 0, 0}, {3, 20, 20, 10}, {1, 20, 20, 0}, {1, 0, 20, 0}},
       {{0, 0, 0, 0}, {1, 20, 0, 0}, {3, 20, 20, 10}, {1, 0, 20, 0}}},
  };
  const auto array = [](const std::vector<cad::ContourRecord>& recs) {
    cad::ContourArray c;
    for (std::size_t k = 0; k < recs.size(); ++k) c.set(static_cast<int>(k + 1), recs[k]);
    c.elements = static_cast<cad::i16>(recs.size() - 1);
    return c;
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(cad::run_toolpath(cad::plan_depth_steps(), array(c.once), {}));
    const std::string once = program();
    SetUp();
    ASSERT_TRUE(cad::run_toolpath(cad::plan_depth_steps(), array(c.twice), {}));
    EXPECT_EQ(program(), once) << c.what;
  }
}

TEST_F(Runs, AConcaveArcNarrowerThanTheCutterIsRefusedBeforeAnyBlock) {
  // The clockwise arc about (20, -10) bends to the right: on side G42 its
  // offset radius is 10 - 15 with a cutter of 30.
  const cad::ContourArray c = line_then(2, 10);
  cad::Repetition once;
  ed.num.cutter_diameter = 30;
  EXPECT_TRUE(refused(c, once));
  EXPECT_EQ(program(), "%1\r\n");
  EXPECT_EQ(plat::testing::row_text(29).rfind("Радиус дуги контура меньше радиуса фрезы", 0), 0u);
  // A cutter that fits goes through.
  ed.num.cutter_diameter = 10;
  EXPECT_TRUE(cad::run_toolpath(cad::plan_depth_steps(), c, once));
  EXPECT_NE(program().find("G02X25Y-10I20J-10"), std::string::npos) << program();
}

TEST_F(Runs, ARefusedPlanOrAPathBeyondTheNumbersWritesNothing) {
  const cad::ContourArray c = line_then(1, 0);
  cad::Repetition once;
  ed.num.z_step = 0;
  EXPECT_TRUE(refused(c, once));
  EXPECT_EQ(plat::testing::row_text(29).rfind("Ошибка задания шага V=0", 0), 0u);
  // A grid step that takes the copies past the range of a single.
  ed.num.z_step = 2;
  cad::Repetition grid;
  grid.pattern = 3;
  grid.nx = 3;
  grid.sx = 3e38f;
  EXPECT_TRUE(refused(c, grid));
  EXPECT_EQ(program(), "%1\r\n");
}

}  // namespace
