// The main loop's keys and soft keys, and the motion layer's slices.
#include <gtest/gtest.h>

#include <string>

#include "lathe_fixture.h"
#include "plat/cp866.h"

namespace lathecnc {
namespace {

using test_support::cells;
using test_support::LatheTest;
namespace pt = plat::testing;

class Controller : public LatheTest {
 protected:
  void passes(int n) {
    for (int i = 0; i < n; ++i) main_loop_pass();
  }
  // One loop pass follows each key, so a key is handled before the next is pushed; times repeats
  // the whole list.
  void keys(std::initializer_list<int> ext, int times = 1) {
    for (int t = 0; t < times; ++t)
      for (int k : ext) {
        pt::push_ext_key(k);
        main_loop_pass();
      }
  }
};

struct OverrideCase {
  int key, times;
  const char* shown;
};

class Override : public Controller, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(Override, PercentageShownOnly) {
  keys({GetParam().key}, GetParam().times);
  // Only as many cells as the expected text has are compared. Its trailing space proves that no
  // digit of a longer number is left behind.
  EXPECT_EQ(cells(4, 41, 4).substr(0, std::string(GetParam().shown).size()), GetParam().shown);
}

// Five presses of 73 give 133, a factor of -0.25 in show_override, and one press of 81 gives 95, a
// factor of about 0.05. The 30 presses check that the percentage holds at 50.
INSTANTIATE_TEST_SUITE_P(Keys, Override,
                         ::testing::Values(OverrideCase{73, 5, "133 "}, OverrideCase{73, 7, "150 "},
                                           OverrideCase{81, 1, "95 "}, OverrideCase{81, 30, "50 "}));

TEST_F(Controller, ScaleKeysAndTheGridText) {
  // Twelve presses are more than the way from 1 to 10 needs, so both ends of the range are checked
  // as well.
  keys({72}, 12);
  EXPECT_FLOAT_EQ(ctl.plot.scale, 10);
  EXPECT_EQ(cells(8, 20, 16), std::string("Сетка [мм]: 1.00"_cp));
  keys({80}, 12);
  EXPECT_FLOAT_EQ(ctl.plot.scale, 1);
  EXPECT_EQ(cells(8, 20, 16), std::string("Сетка [мм]:10.00"_cp));
}

TEST_F(Controller, KeysAreOneCharacterSoALetterActsAsAHotKey) {
  pt::push_key('H');  // code 72, the scan code of Up
  main_loop_pass();
  EXPECT_FLOAT_EQ(ctl.plot.scale, 2);
  pt::push_key(';');  // code 59, F1
  main_loop_pass();
  EXPECT_EQ(ctl.flags.softkey_item, 0);
  pt::push_key('A');  // code 65, F7
  main_loop_pass();
  EXPECT_EQ(ctl.flags.softkey_item, 6);
}

TEST_F(Controller, MachineZeroAlwaysWithT1) {
  main_loop_pass();  // opens the work program
  ctl.tools.x[1] = 20;
  ctl.tools.z[1] = 100;
  // Another tool is chosen on purpose: the key must select T1 and take its offsets. 20 mm becomes
  // 5000 counts and, as a diameter, reads 40.000.
  ctl.tools.tool = 3;
  press_soft_key(6);
  EXPECT_EQ(ctl.tools.tool, 1);
  EXPECT_EQ(ctl.counters.x, 5000);
  EXPECT_EQ(ctl.counters.z, 25000);
  EXPECT_EQ(ctl.flags.machine_zero, 1);
  EXPECT_EQ(cells(8, 50, 10), "X   40.000") << "a diameter";
  EXPECT_EQ(cells(8, 2, 10), "Z  100.000");
}

TEST_F(Controller, RunsNeedAProgramAndMachineZero) {
  // The first press comes before any plain pass, so no program is open yet. After the pass one is,
  // and the next press gets as far as the machine zero check.
  press_soft_key(1);
  EXPECT_EQ(cells(6, 15, 21), std::string("Программа не введена!"_cp));
  main_loop_pass();
  press_soft_key(2);
  EXPECT_EQ(cells(6, 15, 34), std::string("Не произведен выход в ноль станка!"_cp));
}

TEST_F(Controller, F12StopsAndRestartsTheSpindle) {
  keys({134});
  EXPECT_EQ(ctl.spindle.s, 0) << "nothing to stop or restart";
  ctl.spindle.s = 800;
  keys({134});
  EXPECT_EQ(ctl.spindle.s, 0);
  EXPECT_EQ(ctl.spindle.remembered, 800);
  keys({134});
  EXPECT_EQ(ctl.spindle.s, 800);
  ctl.spindle.css = 1;
  keys({134});
  EXPECT_EQ(ctl.spindle.s, 800) << "not under constant surface speed";
}

TEST_F(Controller, PlotOriginsAndPixels) {
  std::int16_t px = 0, py = 0;
  plot_pixel(0, 0, px, py);
  EXPECT_EQ(px, 420);
  EXPECT_EQ(py, 10);
  // 5000 counts are 20 mm of X and move the pixel 20 down; -25000 counts are 100 mm of Z and move
  // it 100 to the left, one pixel per mm.
  plot_pixel(5000, -25000, px, py);
  EXPECT_EQ(px, 320);
  EXPECT_EQ(py, 30);
  keys({79}, 6);  // six times End: back to the same origin
  EXPECT_EQ(ctl.plot.origin, 3);
  keys({79});
  EXPECT_EQ(ctl.plot.ox, 420);
  EXPECT_EQ(ctl.plot.oy, 120);
}

TEST_F(Controller, InsZeroesTheCounters) {
  ctl.counters = {1234, -5678};
  keys({82});
  EXPECT_EQ(ctl.counters, (PositionCounters{0, 0}));
  EXPECT_EQ(cells(8, 50, 10), "X    0.000");
}

// ------------------------------------------------------------ motion -----

struct SliceCase {
  float dx, dz;
  std::int16_t feed;
  std::int32_t counts_x, counts_z;
  int ticks;
};

class Slices : public LatheTest, public ::testing::WithParamInterface<SliceCase> {};

// Every slice waits one tick of 6 ms; the carried fraction loses no count.
TEST_P(Slices, CountsAndTicks) {
  const SliceCase& c = GetParam();
  ctl.move = {};
  ctl.move.dx = c.dx;
  ctl.move.dz = c.dz;
  ctl.move.dir_z = 1;
  ctl.feed.current = c.feed;
  pt::set_time(36000);
  const double before = plat::timer();
  move_linear(kPlotTrace);
  const double ms = (plat::timer() - before) * 1000.0;
  EXPECT_EQ(ctl.counters.x, c.counts_x);
  EXPECT_EQ(ctl.counters.z, -c.counts_z);
  EXPECT_GE(ms, c.ticks * 6 - 10);
  // A poll of the keyboard costs a little virtual time of its own.
  EXPECT_LE(ms, c.ticks * 6 * 1.25 + 20);
}

// 10 mm at 100 mm/min take 6 s, 1000 ticks. 3 and 4 mm make a path of 5 mm, at 1000 mm/min 300 ms
// or 50 ticks. 0.0005 mm is an eighth of a count and rounds to none, yet costs one tick; feed 0
// also ends after one tick, without moving.
INSTANTIATE_TEST_SUITE_P(Moves, Slices,
                         ::testing::Values(SliceCase{10, 0, 100, 2500, 0, 1000},
                                           SliceCase{0.1f, 0, 4000, 25, 0, 1},
                                           SliceCase{3, 4, 1000, 750, 1000, 50},
                                           SliceCase{0.0005f, 0, 100, 0, 0, 1},
                                           SliceCase{5, 0, 0, 0, 0, 1}));

TEST_F(LatheTest, EscStopsAMoveAfterTheSlice) {
  ctl.move = {};
  ctl.move.dx = 10;
  ctl.feed.current = 100;
  // The key waits before the move starts, and still one slice is made: at 100 mm/min 6 ms are 0.01
  // mm, about 2.5 counts, hence the bounds 0 and 10.
  pt::push_key(27);
  move_linear(kPlotTrace);
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_GT(ctl.counters.x, 0);
  EXPECT_LT(ctl.counters.x, 10);
}

TEST_F(LatheTest, HalfCircleG2PassesTheLargerRadius) {
  ctl.counters = {2500, 0};
  ctl.move = {};
  ctl.move.dz = 20;
  ctl.move.dir_z = 1;
  // The centre lies at radius 10, Z -10, so the circle of radius 10 from (10, 0) to (10, -20)
  // reaches radius 20, which is 5000 counts.
  ctl.move.ci = 10;
  ctl.move.ck = -10;
  ctl.flags.drawing = 1;
  std::int32_t widest = 0;
  // The lambda captures nothing and reaches the local maximum through this static pointer, which
  // must be set before the move.
  static std::int32_t* w = nullptr;
  w = &widest;
  ctl.move_observer = [] { *w = std::max(*w, ctl.counters.x); };
  move_arc_in(2);
  EXPECT_EQ(ctl.counters, (PositionCounters{2500, -5000}));
  EXPECT_NEAR(widest, 5000, 2);
}

TEST_F(LatheTest, ReleasingAJogKeyStopsAJogMove) {
  ctl.move = {};
  ctl.move.dz = 1000;
  ctl.feed.current = 400;
  pt::key_press(0x4B);
  pt::key_release(0x4B);  // Left released: the first slice stops
  move_linear(kPlotJog);
  EXPECT_EQ(ctl.stop_code, 2);
  // At 400 mm/min a slice of 6 ms is 0.04 mm, 10 counts; dir_z is 0, so Z grows.
  EXPECT_EQ(ctl.counters.z, 10) << "one slice";
}

}  // namespace
}  // namespace lathecnc
