// The mouse driver: the hide counter of functions 1 and 2, position and
// buttons (function 3), press counts and the last press position
// (function 5), reset (function 0).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plat/platform.h"
#include "plat/testing.h"

namespace {

namespace pt = plat::testing;

// Sixteen bits wide and signed, like the registers they stand for, so an all-ones result reads as
// -1.
struct Regs {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// The driver takes its input from these registers and writes its answer over them. CX and DX go in
// as 0.
Regs call(int fn, int bx = 0) {
  Regs r;
  r.ax = static_cast<std::int16_t>(fn);
  r.bx = static_cast<std::int16_t>(bx);
  plat::mouse_driver(r.ax, r.bx, r.cx, r.dx);
  return r;
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override { pt::init_headless("mouse"); }
};

TEST_F(Mouse, HideCounterAsTheDriverKeepsIt) {
  struct Step {
    int fn;
    int count_after;
  };
  // Starts hidden; a show never takes the counter above "shown", so one hide
  // after any number of shows hides again; hides nest.
  const std::vector<Step> steps = {{1, 0}, {1, 0}, {1, 0}, {2, 1}, {2, 2}, {2, 3},
                                   {1, 2}, {1, 1}, {1, 0}, {1, 0}, {2, 1}, {1, 0}};
  // The steps below are counted from this start; 0 means shown. Three hides in a row reach 3 and
  // need three shows to return to 0.
  EXPECT_EQ(pt::mouse_hide_count(), 1);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    call(steps[i].fn);
    EXPECT_EQ(pt::mouse_hide_count(), steps[i].count_after) << "step " << i;
  }
}

TEST_F(Mouse, ResetReportsTheDriverAndHidesThePointer) {
  // Shows the pointer first, so that the count of 1 afterwards comes from the reset and not from
  // the start state.
  call(1);
  const Regs r = call(0);
  EXPECT_EQ(r.ax, -1);
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(pt::mouse_hide_count(), 1);
}

TEST_F(Mouse, PositionAndButtons) {
  struct Case {
    int x, y, buttons;
    int want_x, want_y;
  };
  // Positions are clamped to the 640 by 480 screen: (-5, 1000) becomes (0, 479). Buttons are a bit
  // mask, 1 left and 2 right.
  const std::vector<Case> cases = {
      {10, 20, 0, 10, 20}, {639, 479, 1, 639, 479}, {-5, 1000, 2, 0, 479}, {700, -1, 3, 639, 0}};
  for (const Case& c : cases) {
    pt::mouse_move(c.x, c.y);
    pt::mouse_buttons(c.buttons);
    const Regs r = call(3);
    EXPECT_EQ(r.bx, c.buttons);
    EXPECT_EQ(r.cx, c.want_x);
    EXPECT_EQ(r.dx, c.want_y);
  }
}

TEST_F(Mouse, PressCountsPerButtonAreResetByTheirRead) {
  pt::mouse_move(10, 10);
  pt::mouse_buttons(1);
  pt::mouse_buttons(0);
  pt::mouse_move(30, 40);
  pt::mouse_buttons(1);  // left still down
  // Moves on after the press, so that function 5 returning the current position instead of the
  // press position, (30, 40), would be noticed.
  pt::mouse_move(50, 60);
  // The left bit was set already, so only the right button counts a new press, at (50, 60).
  pt::mouse_buttons(3);  // right pressed too

  Regs r = call(5, 0);
  EXPECT_EQ(r.ax, 3) << "buttons down now";
  EXPECT_EQ(r.bx, 2) << "left presses";
  EXPECT_EQ(r.cx, 30);
  EXPECT_EQ(r.dx, 40);
  r = call(5, 0);
  EXPECT_EQ(r.bx, 0) << "count reset by the read";
  EXPECT_EQ(r.cx, 30) << "position of the last press kept";

  // Reading the left count has not touched the right one.
  r = call(5, 1);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 50);
  EXPECT_EQ(r.dx, 60);

  // A release changes the button state in AX but adds no press.
  pt::mouse_buttons(0);
  r = call(5, 0);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 0);
}

TEST_F(Mouse, HoldingAButtonIsOnePress) {
  pt::mouse_buttons(1);
  // A press is counted when a bit goes from 0 to 1, not for each report of it being down.
  pt::mouse_buttons(1);
  pt::mouse_buttons(1);
  EXPECT_EQ(call(5, 0).bx, 1);
}

TEST_F(Mouse, UnknownButtonOrFunctionChangesNothingElse) {
  pt::mouse_buttons(1);
  // Button 7 still gets the button state in AX, with a count of 0. An unknown function hands the
  // registers back as they came.
  Regs r = call(5, 7);
  EXPECT_EQ(r.ax, 1);
  EXPECT_EQ(r.bx, 0);
  EXPECT_EQ(call(5, 0).bx, 1) << "the left count is still there";
  r = call(99, 5);
  EXPECT_EQ(r.ax, 99);
  EXPECT_EQ(r.bx, 5);
}

TEST_F(Mouse, PointerNeverEntersTheScreen) {
  plat::screen_mode();
  plat::fill_box(0, 0, 63, 63, 4);
  plat::print_at(1, 1, "A");
  // A copy, since comparing the live framebuffer with itself would prove nothing. Both pointer
  // positions below lie inside the filled box.
  const std::vector<std::uint8_t> before(plat::framebuffer(),
                                         plat::framebuffer() + plat::kScreenW * plat::kScreenH);
  pt::mouse_move(3, 3);
  call(1);
  call(3);
  pt::mouse_move(20, 20);
  call(3);
  const std::vector<std::uint8_t> after(plat::framebuffer(),
                                        plat::framebuffer() + plat::kScreenW * plat::kScreenH);
  EXPECT_TRUE(before == after);
  EXPECT_EQ(plat::screen_char(1, 1), 'A');
  plat::Image img;
  ASSERT_TRUE(plat::get_image(0, 0, 31, 31, img));
  // The image has rows of 32 pixels and the screen rows of 640: pixel (5, 2) is index 69 in one
  // and 1285 in the other.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(img.pixels[static_cast<std::size_t>(y) * 32 + x], before[y * 640 + x]);
}

}  // namespace
