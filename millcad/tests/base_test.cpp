// The mouse call, the calibrated delay and the pixel probe.
#include <gtest/gtest.h>

#include <cstdint>

#include "cad/base.h"
#include "cad/editor.h"
#include "fresh_editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace cad {
namespace {

namespace pt = plat::testing;

class MouseCall : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_editor();
    mouse = MouseState{};
  }
};

TEST_F(MouseCall, PositionAndButtonsComeBackInTheSharedRegisters) {
  pt::mouse_move(123, 45);
  pt::mouse_buttons(1);
  mouse_call(3);
  EXPECT_EQ(mouse.ax, 3);
  EXPECT_EQ(mouse.bx, 1);
  EXPECT_EQ(mouse.cx, 123);
  EXPECT_EQ(mouse.dx, 45);
  // The blocks handed to the driver and returned by it.
  EXPECT_EQ(mouse.in_ax, 3);
  EXPECT_EQ(mouse.out_bx, 1);
  EXPECT_EQ(mouse.out_cx, 123);
  EXPECT_EQ(mouse.out_dx, 45);
}

TEST_F(MouseCall, FunctionFiveAsksForTheButtonThePreviousCallLeftInBx) {
  pt::mouse_move(200, 100);
  pt::mouse_buttons(2);  // a right click at (200, 100)
  pt::mouse_buttons(0);
  pt::mouse_move(10, 10);
  mouse.bx = 1;  // left there by an earlier call: the right button's count
  mouse_call(5);
  EXPECT_EQ(mouse.in_bx, 1);
  EXPECT_EQ(mouse.ax, 0);  // buttons now
  EXPECT_EQ(mouse.bx, 1);  // one press of the right button
  EXPECT_EQ(mouse.cx, 200);
  EXPECT_EQ(mouse.dx, 100);
  // BX is now the count (1) and asks for the right button again: no press.
  mouse_call(5);
  EXPECT_EQ(mouse.bx, 0);

  pt::mouse_buttons(2);
  pt::mouse_buttons(0);
  mouse.bx = 0;  // the left button's count: none, whatever the right did
  mouse_call(5);
  EXPECT_EQ(mouse.bx, 0);
}

TEST_F(MouseCall, ShowAndHideKeepTheDriverCounter) {
  const int before = pt::mouse_hide_count();
  mouse_call(2);
  EXPECT_EQ(pt::mouse_hide_count(), before + 1);
  mouse_call(1);
  EXPECT_EQ(pt::mouse_hide_count(), before);
}

struct DelayCase {
  float per_million;
  float ms;
  std::int32_t passes;
};

TEST(BusyDelay, PassCountsFromTheCalibration) {
  const DelayCase cases[] = {
      {0.05f, 100.0f, 2000001},  // counts 0 .. 2 000 000
      {0.05f, 0.0f, 1},          // 0 ms still makes one pass
      {0.01f, 1.0f, 100001},
      {4.0f, 0.002f, 1},         // CLNG(0.5) = 0: halves go to even
      {4.0f, 0.006f, 3},         // CLNG(1.5) = 2
      {0.02f, 1e30f, INT32_MAX}, // the count stops at the top of its range
      {0.05f, -5.0f, 0},         // a negative wait makes no pass
  };
  const DelayCalibration saved = delay_calibration;
  for (const auto& c : cases) {
    delay_calibration.seconds_per_million = c.per_million;
    EXPECT_EQ(busy_delay_passes(c.ms), c.passes) << c.per_million << " " << c.ms;
  }
  delay_calibration.seconds_per_million = 0;  // never measured: no division
  EXPECT_EQ(busy_delay_passes(100), 1);
  delay_calibration = saved;
}

// The calibration and the delay count the same loop, so a calibrated wait
// takes its time on the clock.
TEST(BusyDelay, CalibratedWaitTakesItsTime) {
  pt::init_headless("test");
  calibrate_delay();
  const float per_million = delay_calibration.seconds_per_million;
  EXPECT_GT(per_million, 0.0f);
  const double start = plat::timer();
  busy_delay(100);
  const double elapsed = plat::timer() - start;
  EXPECT_NEAR(elapsed, 0.1, 0.015);
}

TEST(BusyDelay, CalibrationAcrossMidnight) {
  pt::init_headless("test");
  calibrate_delay();
  const float at_noon = delay_calibration.seconds_per_million;
  pt::set_time(86400 - 0.03);  // the clock passes midnight during the passes
  delay_calibration.seconds_per_million = 0;
  calibrate_delay();
  EXPECT_NEAR(delay_calibration.seconds_per_million, at_noon, at_noon * 0.2);
}

// The clock counts seconds since midnight: a pair that spans midnight counts
// on into the next day.
TEST(ElapsedSeconds, SameDayAndAcrossMidnight) {
  struct Case {
    double from, to, elapsed;
  };
  const Case cases[] = {
      {100.0, 100.25, 0.25},      // the same day
      {100.0, 100.0, 0.0},        // no time at all
      {86399.75, 0.25, 0.5},      // across midnight
      {86399.0, 86399.5, 0.5},    // just before it
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(elapsed_seconds(c.from, c.to), c.elapsed) << c.from << " -> " << c.to;
}

class Probe : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_editor();
    mouse = MouseState{};
  }
  std::int16_t probe_at(int x, int y) {
    pt::mouse_move(x, y);
    ed.not_found = -1;
    const int hidden = pt::mouse_hide_count();
    probe_under_cursor();
    EXPECT_EQ(pt::mouse_hide_count(), hidden);  // the pointer is shown again
    return ed.not_found;
  }
};

TEST_F(Probe, FindsALineOnTheCrossThroughThePointer) {
  plat::line(300, 100, 300, 300, 1);  // vertical line, colour 1
  plat::line(100, 200, 500, 200, 9);  // horizontal line, colour 9
  EXPECT_EQ(probe_at(305, 150), 0);   // 5 pixels to the right of it
  EXPECT_EQ(probe_at(295, 150), 0);   // 5 to the left
  EXPECT_EQ(probe_at(306, 150), 1);   // 6: out of reach
  EXPECT_EQ(probe_at(400, 195), 0);   // 5 above the horizontal line
  EXPECT_EQ(probe_at(400, 205), 0);   // 5 below
  EXPECT_EQ(probe_at(400, 206), 1);
}

TEST_F(Probe, NothingButBackgroundAndTheToolMarker) {
  plat::fill_box(200, 300, 220, 320, 15);  // the white tool marker
  EXPECT_EQ(probe_at(210, 310), 1);
  EXPECT_EQ(probe_at(400, 400), 1);        // background only
  // A line only 3 pixels away diagonally lies off the cross.
  plat::pset(453, 353, 1);
  EXPECT_EQ(probe_at(450, 350), 1);
  plat::pset(450, 353, 1);
  EXPECT_EQ(probe_at(450, 350), 0);
}

TEST_F(Probe, OffTheScreenEdgeThereIsNothing) {
  EXPECT_EQ(probe_at(0, 0), 1);
  EXPECT_EQ(probe_at(639, 479), 1);
}

}  // namespace
}  // namespace cad
