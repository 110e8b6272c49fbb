// Timed motion: the quanta of a straight move, the timer ramp of a rapid
// and its slow-down, the carry of fractional steps, chord arcs.
#include "fixture.h"

namespace {

using namespace cutcnc;
using cutcnc::test_support::ControllerTest;

class Motion : public ControllerTest {
 protected:
  // The timer counts written so far (low byte, then high byte).
  std::vector<int> timer_counts() {
    std::vector<int> out;
    const auto& log = plat::testing::port_log();
    int low = -1;
    for (const std::string& l : log) {
      unsigned port, value;
      if (std::sscanf(l.c_str(), "out %X %X", &port, &value) != 2 || int(port) != ctl.ports.timer)
        continue;
      if (low < 0) {
        low = int(value);
      } else {
        out.push_back(low + 256 * int(value));
        low = -1;
      }
    }
    return out;
  }
  double elapsed_ms(double from) { return (plat::timer() - from) * 1000.0; }
};

TEST_F(Motion, ARapidRampsTheTimerDownAndSlowsBeforeTheEnd) {
  set_move(100.0f, 0.0f);
  ctl.feed.current = ctl.constants.fmax;  // 4000 mm/min: 1500 ms, 150 quanta
  move_linear(kPlotPath);
  EXPECT_EQ(ctl.counters.x, 10000);
  EXPECT_EQ(ctl.counters.y, 0);
  const std::vector<int> c = timer_counts();
  ASSERT_GE(c.size(), 3u);
  // From base x 4 down by 30 per quantum to the base.
  EXPECT_EQ(c[0], 3970);
  EXPECT_EQ(c[1], 3940);
  EXPECT_EQ(c[2], 3910);
  // The ramp ends on the base count (single precision leaves a last small
  // step before 0).
  std::size_t i = 0;
  while (i < c.size() && c[i] != 1050) ++i;
  ASSERT_LT(i, c.size());
  EXPECT_EQ(c[i - 1], 1000);
  EXPECT_GE(i, 100u);
  EXPECT_LE(i, 101u);
  // The last 30 mm: 50 more per quantum.
  const std::size_t slow = c.size() - i;
  EXPECT_GE(slow, 45u);
  EXPECT_LE(slow, 47u);
  for (std::size_t k = i; k < c.size(); ++k) EXPECT_EQ(c[k], 1000 + 50 * int(k - i + 1));
}

TEST_F(Motion, AFeedMoveWritesNoTimerBytesAndTakesItsTime) {
  set_move(0.0f, 10.0f);
  ctl.move.dir_y = 1;
  ctl.feed.current = 1000;  // 600 ms: 60 quanta of 10 ms
  const double t0 = plat::timer();
  move_linear(kPlotPath);
  EXPECT_EQ(ctl.counters.y, -1000);
  EXPECT_TRUE(timer_counts().empty());
  // 60 quanta of 10 ms (and the stop test's poll of each).
  EXPECT_GE(elapsed_ms(t0), 600.0);
  EXPECT_LT(elapsed_ms(t0), 700.0);
}

TEST_F(Motion, FractionalStepsCarryIntoTheNextQuantum) {
  // 10 counts in 4 quanta: 2, 3, 2, 3.  Esc after the first quantum shows
  // the first step.
  set_move(0.1f, 0.0f);
  ctl.feed.current = 150;
  plat::testing::push_key(cnc::kEsc);
  move_linear(kPlotPath);
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_EQ(ctl.counters.x, 2);
  ctl.counters = {};
  ctl.stop_code = 0;
  set_move(0.1f, 0.0f);
  const double t0 = plat::timer();
  move_linear(kPlotPath);
  EXPECT_EQ(ctl.counters.x, 10);
  EXPECT_GE(elapsed_ms(t0), 40.0);
  EXPECT_LT(elapsed_ms(t0), 50.0);
}

TEST_F(Motion, ATinyMoveOrFeedZeroMovesNothingButRunsOneQuantum) {
  set_move(0.0005f, 0.0f);
  move_linear(kPlotPath);
  EXPECT_EQ(ctl.counters.x, 0);
  ctl.feed.current = 0;
  set_move(10.0f, 0.0f);
  move_linear(kPlotPath);
  EXPECT_EQ(ctl.counters.x, 0);
}

TEST_F(Motion, InstantMovesAddTheWholeRequest) {
  set_move(-12.345f, 3.0f);
  move_instant();
  EXPECT_EQ(ctl.counters.x, -1235);  // CLNG(-1234.5): halves to even
  EXPECT_EQ(ctl.counters.y, 300);
}

// The colour of the plot at (x, y) mm with 0.1 mm per pixel from the
// origin (250, 125) of the plot.
// True when the path (colour 12) passes within 2 pixels of the point.
bool on_path(float x, float y) {
  const int px = 10 + 250 + int(x * 10.0f), py = 130 + 125 - int(y * 10.0f);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (plat::point(px + dx, py + dy) == 12) return true;
  return false;
}

TEST_F(Motion, ArcsFollowTheirDirectionAndLongArcsTakeASecondPass) {
  ctl.constants.plot_scale = 0.1f;
  ctl.plot.origin_x = 250;
  ctl.plot.origin_y = 125;
  plot_tool_path(kPlotClear);
  // A half circle from (0, 0) to (20, 0) about (10, 0), clockwise: over the
  // top.
  ctl.feed.current = 2000;
  set_move(20.0f, 0.0f);
  ctl.move.i = 10;
  ctl.move.j = 0;
  move_arc(2);
  EXPECT_EQ(ctl.counters.x, 2000);
  EXPECT_EQ(ctl.counters.y, 0);
  EXPECT_TRUE(on_path(10, 10));
  EXPECT_FALSE(on_path(10, -10));
  // Three quarters from (20, 0) to (10, -10) about (10, 0) counter-clockwise
  // go over the top and round the left.
  set_move(-10.0f, -10.0f);
  ctl.move.i = 10;
  ctl.move.j = 0;
  move_arc(3);
  EXPECT_EQ(ctl.counters.x, 1000);
  EXPECT_EQ(ctl.counters.y, -1000);
  EXPECT_TRUE(on_path(0, 0));
  EXPECT_TRUE(on_path(2.93f, -7.07f));
  EXPECT_FALSE(on_path(17.07f, -7.07f));
}

TEST_F(Motion, JogMovesEndWhenTheKeyIsReleased) {
  set_move(8000.0f, 0.0f);
  ctl.feed.current = 1000;
  plat::testing::key_press(0x50);    // Down held
  plat::testing::key_release(0x50);  // and let go at once
  move_linear(kPlotCursor);
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_GT(ctl.counters.x, 0);
  EXPECT_LT(ctl.counters.x, 100);  // one quantum of 16.7 mm/s
}

}  // namespace

// On a radius of a million millimetres the chord's two squares round to the
// same single: the arc still ends, at its end point, in one pass of chords.
TEST_F(Motion, AnArcOfAHugeRadiusEnds) {
  ctl.flags.drawing = 1;
  for (const int direction : {2, 3}) {
    ctl.counters = {0, 0};
    set_move(100.0f, 0.0f);
    ctl.move.i = 50;
    ctl.move.j = direction == 2 ? -1.0e6f : 1.0e6f;
    move_arc(std::int16_t(direction));
    EXPECT_EQ(ctl.stop_code, 0);
    EXPECT_EQ(ctl.counters.x, 10000) << direction;
    EXPECT_EQ(ctl.counters.y, 0) << direction;
  }
}

// Ten thousand kilometres of radius, still inside the counters: the chord's
// end no longer rounds back onto its start, so the table moves from the
// first quantum on and the drawn arc bows out as a circle does.
TEST_F(Motion, AnArcOfARadiusOfKilometresMovesAlongItsCircle) {
  constexpr float kR = 1.0e7f;
  ctl.counters = {plat::clng(kR * 100.0f), 0};
  ctl.feed.current = 1000;
  set_move(-kR, kR);
  ctl.move.i = 0;
  ctl.move.j = 0;
  plat::testing::push_key(cnc::kEsc);  // stops it after its first quantum
  move_arc(3);
  ASSERT_EQ(ctl.stop_code, 2);
  ASSERT_GT(ctl.counters.y, 0);

  ctl.stop_code = 0;
  ctl.flags.drawing = 1;
  ctl.constants.plot_scale = 1.0e5f;  // 100 pixels to the radius
  ctl.plot.origin_x = 150;
  ctl.plot.origin_y = 200;
  plot_tool_path(kPlotClear);
  ctl.counters = {plat::clng(kR * 100.0f), 0};
  set_move(-kR, kR);
  move_arc(3);
  EXPECT_EQ(ctl.stop_code, 0);
  // At its end, within the millimetre that a single keeps at this size.
  EXPECT_NEAR(ctl.counters.x, 0, 100);
  EXPECT_NEAR(ctl.counters.y, plat::clng(kR * 100.0f), 100);
  const auto drawn_near = [](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (plat::point(10 + x + dx, 130 + y + dy) == 12) return true;
    return false;
  };
  EXPECT_TRUE(drawn_near(150 + 71, 200 - 71));   // on the circle at 45 degrees
  EXPECT_FALSE(drawn_near(150 + 50, 200 - 50));  // not along the chord
}
