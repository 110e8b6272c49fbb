// Straight moves in slices with carried fractions, chord arcs in the three
// planes, instant and polar moves, and the stop keys of every slice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "case_name.h"
#include "plot_fixture.h"

using namespace millcnc;
using millcnc::test_support::case_number;
namespace pt = plat::testing;

namespace {

class Motion : public millcnc::test_support::PlotTest {
 protected:
  // Number of slices since the last call: the jog stop test reads port 60h
  // once per slice.
  static int port60_reads() {
    int n = 0;
    for (const std::string& e : pt::port_log())
      if (e.rfind("in 60 ", 0) == 0) ++n;
    const int since = n - seen_;
    seen_ = n;
    return since;
  }
  static void move(float dx, float dy, float dz, std::int16_t dir_x = 0,
                   std::int16_t dir_y = 0, std::int16_t dir_z = 0) {
    ctl.move.dx = dx;
    ctl.move.dy = dy;
    ctl.move.dz = dz;
    ctl.move.dir_x = dir_x;
    ctl.move.dir_y = dir_y;
    ctl.move.dir_z = dir_z;
  }
  static inline int seen_ = 0;
};

struct SlicedMove {
  float dx, dy, dz;
  std::int16_t dir_x, dir_y;
  std::int16_t feed;
  int slices;
  std::int32_t x, y, z;
};

// "X10_Yminus5_F1000": the moved axes with their signs, then the feed.
std::string sliced_name(const SlicedMove& c) {
  std::string name;
  auto axis = [&name](const char* a, float d, std::int16_t dir) {
    if (d == 0) return;
    name += std::string(a) + (dir ? "minus" : "") + case_number(d) + "_";
  };
  axis("X", c.dx, c.dir_x);
  axis("Y", c.dy, c.dir_y);
  axis("Z", c.dz, 0);
  return name + "F" + std::to_string(c.feed);
}
void PrintTo(const SlicedMove& c, std::ostream* os) { *os << sliced_name(c); }

class Slices : public Motion, public ::testing::WithParamInterface<SlicedMove> {};

TEST_P(Slices, CountAndExactEnd) {
  const SlicedMove& c = GetParam();
  seen_ = 0;
  port60_reads();
  move(c.dx, c.dy, c.dz, c.dir_x, c.dir_y);
  ctl.feed.current = c.feed;
  const double t0 = plat::timer();
  move_linear(kMoveJog);
  EXPECT_EQ(port60_reads(), c.slices);
  EXPECT_EQ(ctl.counters.x, c.x);
  EXPECT_EQ(ctl.counters.y, c.y);
  EXPECT_EQ(ctl.counters.z, c.z);
  EXPECT_EQ(ctl.stop_code, 0);
  // A jog is paced: one tick per slice.
  EXPECT_GE(plat::timer() - t0 + 0.011, c.slices * 0.006);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Slices,
    ::testing::Values(
        // 1 mm at F100: 600 ms, 100 slices of 2.5 counts.
        SlicedMove{1, 0, 0, 0, 0, 100, 100, 250, 0, 0},
        // 10 x 5 mm at F1000: L = 11.18 mm, 670.8 ms, 112 slices.
        SlicedMove{10, 5, 0, 0, 1, 1000, 112, 2500, -1250, 0},
        // A short move is one slice; 0.003 mm is 0.75 counts, i.e. 1.
        SlicedMove{0.003f, 0, 0, 0, 0, 100, 1, 1, 0, 0},
        // Shorter than 0.001 mm, or at feed 0: one slice, nothing moves.
        SlicedMove{0.0009f, 0, 0, 0, 0, 100, 1, 0, 0, 0},
        SlicedMove{5, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        // Slow long move with one count on Y: every axis ends on its count.
        SlicedMove{123.457f, 0.004f, 2.5f, 1, 0, 370, 3337, -30864, 1, 625}),
    [](const auto& info) { return sliced_name(info.param); });

// The counter after each of the first slices of 1 mm at F100: 2, 3, 2, 3 ...
// (Esc read by slice k stops the move after it).
TEST_F(Motion, CarriedFractionAlternatesTwoAndThree) {
  const std::int32_t after[] = {2, 5, 7, 10, 12, 15};
  for (int k = 0; k < 6; ++k) {
    ctl.counters = {};
    move(1, 0, 0);
    ctl.feed.current = 100;
    for (int i = 0; i < k; ++i) pt::push_key('a');
    pt::push_key(27);
    move_linear(kMoveNormal);
    EXPECT_EQ(ctl.stop_code, 2);
    EXPECT_EQ(ctl.counters.x, after[k]) << "slice " << k + 1;
  }
}

struct StopKey {
  std::int16_t mode;
  int release_of;  // make code released (0: a key pressed instead)
  char key;        // key in the buffer (0: none)
  std::int16_t motion;
  std::int16_t stop;
  bool key_left;   // the key is still in the buffer afterwards
};

// "jog_release48h_G1": the move, what the operator did, the motion code.
std::string stop_name(const StopKey& c) {
  std::string name = c.mode == kMoveJog ? "jog" : c.mode == kMoveNormal ? "move"
                                                                        : "mode" + std::to_string(c.mode);
  char code[24];
  if (c.release_of) {
    std::snprintf(code, sizeof code, "_release%02Xh", unsigned(c.release_of));
    name += code;
  } else {
    name += "_held";
  }
  if (c.key == 27) {
    name += "_Esc";
  } else if (c.key) {
    std::snprintf(code, sizeof code, "_key%02Xh", unsigned(static_cast<unsigned char>(c.key)));
    name += code;
  }
  return name + "_G" + std::to_string(c.motion);
}
void PrintTo(const StopKey& c, std::ostream* os) { *os << stop_name(c); }

class StopKeys : public Motion, public ::testing::WithParamInterface<StopKey> {};

TEST_P(StopKeys, Codes) {
  const StopKey& c = GetParam();
  if (!c.release_of) {
    pt::key_press(0x48);  // Up held: its make code at the port
    plat::inkey();
  }
  if (c.key) pt::push_key(c.key);
  if (c.release_of) pt::key_release(c.release_of);
  ctl.modal.motion = c.motion;
  ctl.stop_code = 7;
  check_stop_key(c.mode);
  EXPECT_EQ(ctl.stop_code, c.stop);
  EXPECT_EQ(plat::key_waiting(), c.key_left);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StopKeys,
    ::testing::Values(
        // Jog: the release codes C8h Up, D0h Down, C9h PgUp, D1h PgDn, AAh
        // left Shift end the move; a held key or another release does not.
        StopKey{4, 0x48, 0, 1, 2, false}, StopKey{4, 0x50, 0, 1, 2, false},
        StopKey{4, 0x49, 0, 1, 2, false}, StopKey{4, 0x51, 0, 1, 2, false},
        StopKey{4, 0x2A, 0, 1, 2, false}, StopKey{4, 0, 0, 1, 0, false},
        StopKey{4, 0x4B, 0, 1, 0, false}, StopKey{4, 0x48, 27, 1, 2, true},
        // A normal move: Esc stops (10 inside a canned cycle); other keys are
        // taken and ignored.
        StopKey{5, 0, 27, 1, 2, false}, StopKey{5, 0, 27, 2, 2, false},
        StopKey{5, 0, 27, 81, 10, false}, StopKey{5, 0, 27, 89, 10, false},
        StopKey{5, 0, 27, 62, 10, false}, StopKey{5, 0, 27, 65, 10, false},
        StopKey{5, 0, 27, 74, 10, false}, StopKey{5, 0, 'a', 81, 0, false},
        StopKey{5, 0x48, 0, 1, 0, false},
        // Approach and return moves of a cycle test nothing.
        StopKey{50, 0x48, 27, 1, 0, true}),
    [](const auto& info) { return stop_name(info.param); });

TEST_F(Motion, InstantMoveRoundsHalvesToEven) {
  struct Case { float dist; std::int16_t dir; std::int32_t from, to; };
  const Case cases[] = {{0.002f, 0, 0, 0},   {0.006f, 0, 0, 2},  {12.5f, 0, 0, 3125},
                        {3.25f, 1, 0, -812}, {0.01f, 1, 7, 4},
                        {1e7f, 0, std::numeric_limits<std::int32_t>::max() - 5,
                         std::numeric_limits<std::int32_t>::max()}};
  for (const Case& c : cases) {
    ctl.counters = {c.from, 0, 0};
    move(c.dist, 0, 0, c.dir);
    move_instant();
    EXPECT_EQ(ctl.counters.x, c.to) << c.dist;
  }
  // A distance that is no number moves nothing, in any kind of move.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ctl.counters = {100, 200, 300};
  move(nan, 1, 0);
  move_instant();
  EXPECT_EQ(ctl.counters.x, 100);
  EXPECT_EQ(ctl.counters.y, 450);
  move(1, nan, 0);
  ctl.move.centre_i = nan;
  move_arc(2);
  EXPECT_EQ(ctl.counters.x, 350);
  EXPECT_EQ(ctl.counters.y, 450);
  move(nan, 0, 1);
  ctl.feed.current = 4000;
  move_linear(kMoveNormal);
  EXPECT_EQ(ctl.counters.x, 350);
  EXPECT_EQ(ctl.counters.z, 300);
}

TEST_F(Motion, SlicedMoveSaturatesAtTheCounterRange) {
  ctl.counters = {std::numeric_limits<std::int32_t>::min() + 10, 0, 0};
  ctl.flags.drawing = 0;
  move(1, 0, 0, 1);
  ctl.feed.current = 4000;
  move_linear(kMoveNormal);
  EXPECT_EQ(ctl.counters.x, std::numeric_limits<std::int32_t>::min());
}

TEST_F(Motion, PolarMoveAndTargets) {
  struct Case { float length, angle; std::int32_t x, y; };
  const Case cases[] = {{10, 0, 2500, 0}, {10, 90, 0, 2500}, {10, 180, -2500, 0},
                        {10, 225, -1768, -1768}, {0, 45, 0, 0}};
  for (const Case& c : cases) {
    for (std::int16_t drawing = 0; drawing <= 1; ++drawing) {
      ctl.counters = {};
      ctl.flags.drawing = drawing;
      ctl.feed.current = 4000;
      move_polar(c.length, c.angle);
      EXPECT_EQ(ctl.counters.x, c.x) << c.angle;
      EXPECT_EQ(ctl.counters.y, c.y) << c.angle;
      EXPECT_FLOAT_EQ(ctl.targets.x, c.x / 250.0f);
      EXPECT_FLOAT_EQ(ctl.targets.y, c.y / 250.0f);
    }
  }
}

// ------------------------------------------------------------ arcs --------

struct Arc {
  const char* name;
  std::int16_t plane, direction;
  float grid;
  std::int32_t x0, y0, z0;     // start counters
  float x1, y1, z1;            // end point, mm
  float ci, cj, ck;            // centre, mm
  int view;                    // where the probes look
  int on_x, on_y;              // a path pixel expected near here
  int off_x, off_y;            // and none near here
};

void PrintTo(const Arc& a, std::ostream* os) { *os << a.name; }

class Arcs : public Motion, public ::testing::WithParamInterface<Arc> {
 protected:
  // A pixel of the feed colour within 2 pixels of (x, y) in the viewport.
  static bool path_near(int x, int y) {
    plat::set_viewport(kPlotX1, kPlotY1, kPlotX2, kPlotY2);
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy)
      for (int dx = -2; dx <= 2 && !found; ++dx) found = plat::point(x + dx, y + dy) == kFeedColour;
    plat::reset_viewport();
    return found;
  }
};

TEST_P(Arcs, FollowTheCircleAndEndOnTheEndPoint) {
  const Arc& c = GetParam();
  for (std::int16_t drawing = 0; drawing <= 1; ++drawing) {
    ctl.constants.grid_step = c.grid;
    ctl.counters = {c.x0, c.y0, c.z0};
    plot_tool_path(kPlotClear);
    plot_tool_path(kPlotCursors);
    ctl.modal.plane = c.plane;
    ctl.modal.motion = c.direction;
    ctl.flags.drawing = drawing;
    ctl.feed.current = 3999;  // below Fmax: drawn in the feed colour
    ctl.targets.arc_i = c.ci;
    ctl.targets.arc_j = c.cj;
    ctl.targets.arc_k = c.ck;
    set_move_to(c.x1, c.y1, c.z1);
    move_arc(c.direction);
    EXPECT_EQ(ctl.stop_code, 0);
    EXPECT_EQ(ctl.counters.x, plat::clng(c.x1 * 250)) << c.name;
    EXPECT_EQ(ctl.counters.y, plat::clng(c.y1 * 250)) << c.name;
    EXPECT_EQ(ctl.counters.z, plat::clng(c.z1 * 250)) << c.name;
    // The read-outs show the end point, in drawing mode as well.
    EXPECT_EQ(millcnc::test_support::cells(7, 2, 9),
              "X" + plat::format_picture("####.###", c.x1)) << c.name;
    EXPECT_EQ(millcnc::test_support::cells(7, 25, 9),
              "Y" + plat::format_picture("####.###", c.y1)) << c.name;
    EXPECT_TRUE(path_near(c.on_x, c.on_y)) << c.name << " drawing " << drawing;
    EXPECT_FALSE(path_near(c.off_x, c.off_y)) << c.name << " drawing " << drawing;
  }
}

// Grid 1: 10 pixels per mm; grid 2: 5 pixels per mm.  Origins: XY (300,180),
// XZ (300,10), ZY (10,180) with +Z to the left.
INSTANTIATE_TEST_SUITE_P(
    Planes, Arcs,
    ::testing::Values(
        // G17: a quarter circle counter-clockwise from (10,0) to (0,10)
        // passes (7.07, 7.07).
        Arc{"G17 G3 quarter", 0, 3, 1, 2500, 0, 0, 0, 10, 0, 0, 0, 0, kViewXY, 371, 109, 371, 251},
        // The same end point clockwise is three quarters: the tool goes
        // clockwise for a quarter, to about (0,-10), then straight up.
        Arc{"G17 G2 three quarters", 0, 2, 1, 2500, 0, 0, 0, 10, 0, 0, 0, 0, kViewXY, 371, 251, 371, 109},
        // Helical: Z follows in proportion.
        Arc{"G17 G3 helix", 0, 3, 1, 2500, 0, 0, 0, 10, -5, 0, 0, 0, kViewXY, 371, 109, 371, 251},
        // G18, seen with X right and Z up, about (0, -20) at grid 5 (2
        // pixels per mm): clockwise from (10,-20) over the bottom (0,-30) to
        // (-10,-20); counter-clockwise over the top (0,-10).
        Arc{"G18 G2 half", 1, 2, 5, 2500, 0, -5000, -10, 0, -20, 0, 0, -20, kViewXZ, 300, 70, 300, 30},
        Arc{"G18 G3 half", 1, 3, 5, 2500, 0, -5000, -10, 0, -20, 0, 0, -20, kViewXZ, 300, 30, 300, 70},
        // G19, seen with Z right and Y up: counter-clockwise from Z -10 to
        // Y -10 passes (Z -7.07, Y -7.07), shown right of the ZY origin.
        Arc{"G19 G3 quarter", 2, 3, 2, 0, 0, -2500, 0, -10, 0, 0, 0, 0, kViewZY, 45, 215, 45, 145},
        Arc{"G19 G2 three quarters", 2, 2, 2, 0, 0, -2500, 0, -10, 0, 0, 0, 0, kViewZY, 45, 145, 45, 215}),
    [](const ::testing::TestParamInfo<Arc>& i) { return "arc" + std::to_string(i.index); });

// Each chord ends on the circle a step angle further on, the step angle
// being that of the chord with a sagitta of 0.01 mm.
TEST_F(Motion, ChordsStepAlongTheCircle) {
  const float r = 10;
  const double chord = 2 * std::sqrt(r * r - (r - 0.01) * (r - 0.01));
  const double step = 2 * std::asin(chord / (2 * r));
  for (int n : {1, 2, 5, 12}) {
    for (std::int16_t direction : {2, 3}) {
      ctl.counters = {2500, 0, 0};
      ctl.modal.plane = 0;
      ctl.modal.motion = direction;
      ctl.feed.current = 30000;  // one slice per chord
      ctl.targets.arc_i = ctl.targets.arc_j = 0;
      set_move_to(-10, 0, 0);
      for (int i = 1; i < n; ++i) pt::push_key('a');
      pt::push_key(27);
      move_arc(direction);
      ASSERT_EQ(ctl.stop_code, 2);
      const double angle = (direction == 3 ? 1 : -1) * n * step;
      EXPECT_NEAR(ctl.counters.x, 2500 * std::cos(angle), 1.0) << n;
      EXPECT_NEAR(ctl.counters.y, 2500 * std::sin(angle), 1.0) << n;
    }
  }
}

// Arcs the chords cannot follow end with the straight move, and nothing
// becomes NaN or runs away.
TEST_F(Motion, DegenerateArcsEndOnTheEndPoint) {
  struct Case { const char* name; float x1, y1, ci, cj; };
  const Case cases[] = {
      {"centre at the start point", 5, 5, 2, 0},
      {"radius below a chord", 2.04f, 0.02f, 2.05f, 0},
      {"full circle", 2, 0, 0, 0},
      {"large radius", 3, 0, 2, 1e6f},
  };
  for (const Case& c : cases) {
    for (std::int16_t drawing = 0; drawing <= 1; ++drawing) {
      ctl.counters = {500, 0, 0};
      ctl.modal.plane = 0;
      ctl.flags.drawing = drawing;
      ctl.feed.current = 4000;
      ctl.targets.arc_i = c.ci;
      ctl.targets.arc_j = c.cj;
      set_move_to(c.x1, c.y1, 0);
      move_arc(2);
      EXPECT_EQ(ctl.counters.x, plat::clng(c.x1 * 250)) << c.name;
      EXPECT_EQ(ctl.counters.y, plat::clng(c.y1 * 250)) << c.name;
    }
  }
}

}  // namespace
