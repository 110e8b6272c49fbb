// The block interpreter: words, modal state, spindle and feeds, tools,
// repetitions and calls, the ends of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lathe_fixture.h"
#include "plat/cp866.h"

namespace lathecnc {
namespace {

using test_support::cells;
using test_support::LatheTest;
using test_support::path;

// The controller state lives in the global ctl, which SetUp resets once per test, so modal codes,
// counters and spindle state carry over from one block() call to the next inside a test.
class Interpreter : public LatheTest {
 protected:
  // Rewrites the work file with this single block, opens it from its first byte and interprets it.
  // The axis move is only prepared in ctl.move; the counters follow when the test calls
  // dispatch_motion().
  void block(std::string_view text) {
    load(std::string(text) + "\r\n");
    execute_block();
  }
};

TEST_F(Interpreter, XIsADiameterAndGoesFromTheCurrentRadius) {
  // The counters hold 250 counts per millimetre and X counts a radius, so 2500 / 250 = 10 mm.
  ctl.counters.x = 2500;  // radius 10
  block("G90X-12.5");
  // Diameter -12.5 is radius -6.25, so the way from radius 10 is 16.25. The distance is kept
  // without sign; dir_x or dir_z is 1 for travel towards minus.
  EXPECT_FLOAT_EQ(ctl.move.dx, 16.25f);
  EXPECT_EQ(ctl.move.dir_x, 1);
  EXPECT_EQ(ctl.move.has_axis, 1);
  block("G91X20Z-4");
  // Under G91 the X word is still a diameter: X20 is a step of 10 on the radius, wherever the tool
  // stands.
  EXPECT_FLOAT_EQ(ctl.move.dx, 10.0f);
  EXPECT_EQ(ctl.move.dir_x, 0);
  EXPECT_FLOAT_EQ(ctl.move.dz, 4.0f);
  EXPECT_EQ(ctl.move.dir_z, 1);
  EXPECT_EQ(cells(4, 25, 3), "G91");
}

struct NumberCase {
  const char* word;
  float value;
};

class NumberReader : public Interpreter, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberReader, ThreeDecimalsAndTheFourthRoundsTheThird) {
  block(std::string("G91Z") + GetParam().word);
  EXPECT_FLOAT_EQ(ctl.move.dz, GetParam().value);
}

// Only the fourth decimal decides the rounding: 1.23449 has a 4 there and stays 1.234, the 9
// behind it carrying nothing over. A comma serves as the decimal point, and a word without digits
// reads as 0.
INSTANTIATE_TEST_SUITE_P(Words, NumberReader,
                         ::testing::Values(NumberCase{"1.2346", 1.235f}, NumberCase{"1.2344", 1.234f},
                                           NumberCase{"1.23449", 1.234f}, NumberCase{",5", 0.5f},
                                           NumberCase{"", 0.0f}, NumberCase{"7", 7.0f}));

struct FeedCase {
  const char* words;
  std::int16_t feed;
};

class Feeds : public Interpreter, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(Feeds, PerMinuteClampedAndPerRevolutionFromTheSpeed) {
  block(GetParam().words);
  EXPECT_EQ(ctl.feed.current, GetParam().feed);
  EXPECT_EQ(ctl.feed.programmed, GetParam().feed);
}

// G94 takes F as it stands, up to 4000. G95 multiplies it by the spindle speed: 0.2 * 1000 = 200,
// and 0 while no speed is set. In the last case S stands behind F and still counts, 0.2 * 1500 =
// 300, so the feed must not be settled from the speed held when F is read.
INSTANTIATE_TEST_SUITE_P(Words, Feeds,
                         ::testing::Values(FeedCase{"G94F250", 250}, FeedCase{"G94F5000", 4000},
                                           FeedCase{"S1000G95F0.2", 200}, FeedCase{"G95F0.2", 0},
                                           FeedCase{"G95F0.2S1500", 300}));

struct CssCase {
  float q;
  std::int32_t x_counts;
  std::int16_t speed;
};

class ConstantSurfaceSpeed : public Interpreter, public ::testing::WithParamInterface<CssCase> {};

TEST_P(ConstantSurfaceSpeed, SpeedFromTheRadius) {
  ctl.counters.x = GetParam().x_counts;
  block("Q" + std::to_string(GetParam().q) + "G96");
  EXPECT_EQ(ctl.spindle.s, GetParam().speed);
  EXPECT_EQ(ctl.spindle.css, 1);
  EXPECT_EQ(cells(3, 23, 3), "G96");
  // Bit 5 of the spindle port is cleared when the speed changes.
  bool cleared = false;
  for (const auto& l : plat::testing::port_log()) cleared = cleared || l == "out 378 00";
  EXPECT_TRUE(cleared);
}

// The speed is 1000 * Q / (pi * diameter). 6250 counts are radius 25, so 120000 / (pi * 50) gives
// 764. Radius 10 would give 1910 and is held at 1600, as is radius 0, where the division has no
// result. The last case comes out far below one turn and is raised to 1.
INSTANTIATE_TEST_SUITE_P(Radii, ConstantSurfaceSpeed,
                         ::testing::Values(CssCase{120, 6250, 764}, CssCase{120, 0, 1600},
                                           CssCase{120, 2500, 1600}, CssCase{1, 12500, 3},
                                           CssCase{0.001f, 62500, 1}));

TEST_F(Interpreter, G96ComputesWithTheBlocksXAndIgnoresSUntilG97) {
  block("Q120X50G96");  // radius 25 at the end of the block
  EXPECT_EQ(ctl.spindle.s, 764);
  block("S100");
  EXPECT_EQ(ctl.spindle.s, 764);
  block("M5");
  EXPECT_EQ(ctl.spindle.s, 764);
  // Leaving G96 drops the computed speed to 0 instead of keeping 764, so the program has to give a
  // new S.
  block("G97");
  EXPECT_EQ(ctl.spindle.s, 0);
  EXPECT_EQ(ctl.spindle.css, 0);
  EXPECT_EQ(cells(3, 23, 3), "G97");
  block("S2000");
  EXPECT_EQ(ctl.spindle.s, 1600) << "at most Smax";
}

TEST_F(Interpreter, ToolChangeGoesZFirstThenXAndRebasesTheCounters) {
  ctl.tools.x[1] = 10;
  ctl.tools.z[1] = 50;
  ctl.tools.x[3] = 12;
  ctl.tools.z[3] = 40;
  // The place is given as X 5, Z 20. The old tool's offsets lead there: Z to 20 + 50 = 70 and X to
  // 5 + 10 = 15, in millimetres.
  ctl.change_place = {5, 20};
  ctl.tools.tool = 1;
  ctl.counters = {1000, 2000};
  ctl.flags.drawing = 1;
  record();
  block("T3");
  ASSERT_EQ(path().size(), 2u);
  EXPECT_EQ(path()[0].x, 1000);
  EXPECT_EQ(path()[0].z, 250 * 70) << "Z first";
  EXPECT_EQ(path()[1].x, 250 * 15);
  EXPECT_EQ(ctl.tools.tool, 3);
  // The tool stands still while the counters are restated for the new tool: 5 + 12 = 17 in X and
  // 20 + 40 = 60 in Z.
  EXPECT_EQ(ctl.counters.x, 250 * 17);
  EXPECT_EQ(ctl.counters.z, 250 * 60);
  EXPECT_EQ(cells(9, 68, 2), std::string("Т3"_cp));
  path().clear();
  block("T3T0T9");  // the same tool and tools outside 1..8 do nothing
  EXPECT_TRUE(path().empty());
  EXPECT_EQ(ctl.tools.tool, 3);
}

TEST_F(Interpreter, ArcsByIKAndByREndOnTheirCounts) {
  ctl.counters = {5000, -7500};  // X40 Z-30
  block("G3Z-40X60K-30I60");
  EXPECT_FLOAT_EQ(ctl.move.ci, 30);
  EXPECT_FLOAT_EQ(ctl.move.ck, -30);
  dispatch_motion();
  EXPECT_EQ(ctl.counters.x, 7500);
  EXPECT_EQ(ctl.counters.z, -10000);

  ctl.counters = {5000, -7500};
  block("G3Z-40X60R10");
  EXPECT_NEAR(ctl.move.ci, 30, 1e-3);
  EXPECT_NEAR(ctl.move.ck, -30, 1e-3);
  dispatch_motion();
  EXPECT_EQ(ctl.counters.x, 7500);
  EXPECT_EQ(ctl.counters.z, -10000);
}

TEST_F(Interpreter, RBeforeTheAxisWordsMakesAStraightMove) {
  ctl.flags.drawing = 1;
  block("G2R5Z-10X20");
  record();
  dispatch_motion();
  // A straight move reports to the observer once, at its end point, so a single entry shows that
  // no arc was traced.
  EXPECT_EQ(path().size(), 1u);
  EXPECT_EQ(ctl.counters.x, 2500);
  EXPECT_EQ(ctl.counters.z, -2500);
}

TEST_F(Interpreter, RWithoutAnArcCodeIsOnlyStored) {
  block("G1X20Z-5R3");
  EXPECT_FLOAT_EQ(ctl.cycle.r, 3);
  EXPECT_FLOAT_EQ(ctl.move.ci, 0);
  EXPECT_FLOAT_EQ(ctl.move.ck, 0);
}

TEST_F(Interpreter, QuarterArcLastsOneBlock) {
  // The block needs no axis words: R alone gives both distances, and the motion code becomes 2 for
  // this block only. The next block finds it back at 1.
  block("G61R5");
  EXPECT_EQ(ctl.modal.motion, 2);
  EXPECT_FLOAT_EQ(ctl.move.dx, 5);
  EXPECT_FLOAT_EQ(ctl.move.dz, 5);
  dispatch_motion();
  EXPECT_EQ(ctl.counters.x, 1250);
  EXPECT_EQ(ctl.counters.z, 1250);
  block("Z10");
  EXPECT_EQ(ctl.modal.motion, 1);
  block("G63R0");
  EXPECT_EQ(ctl.move.has_axis, 0) << "no move without a radius";
}

TEST_F(Interpreter, G92MakesThePositionReadTheProgrammedValues) {
  // G92 also writes the position into the offsets of the current tool, so a tool has to be
  // selected first.
  ctl.tools.tool = 1;
  block("G92X20Z5");
  EXPECT_EQ(ctl.counters.x, 2500);
  EXPECT_EQ(ctl.counters.z, 1250);
  EXPECT_FLOAT_EQ(ctl.tools.x[1], 10);
  EXPECT_FLOAT_EQ(ctl.tools.z[1], 5);
  EXPECT_EQ(ctl.modal.motion, 1);
  EXPECT_EQ(ctl.move.has_axis, 0);
}

TEST_F(Interpreter, G25GoesBackToTheToolsZero) {
  ctl.tools.tool = 2;
  ctl.tools.x[2] = 30;
  ctl.tools.z[2] = 80;
  // An axis letter without a number limits the return to that axis. The block is not dispatched,
  // so the plain G25 below still starts from zero and covers both axes.
  block("G25X");
  EXPECT_FLOAT_EQ(ctl.move.dx, 30);
  EXPECT_FLOAT_EQ(ctl.move.dz, 0);
  ctl.flags.drawing = 1;
  block("G25");
  dispatch_motion();
  EXPECT_EQ(ctl.counters.x, 7500);
  EXPECT_EQ(ctl.counters.z, 20000);
  EXPECT_EQ(ctl.modal.motion, 1);
}

TEST_F(Interpreter, APositionBeyondTheCountersRefusesTheBlock) {
  block("G1X99999999999Z-5");
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.move.has_axis, 0);
  EXPECT_EQ(cells(6, 15, 21), std::string("Ошибка задания кадра!"_cp));
  EXPECT_EQ(ctl.file_pos, 1) << "read again by the next run";
  // The earlier refusal does not linger in the stop code. 8000000 * 250 is 2000000000 counts, just
  // under the 32-bit limit of 2147483647.
  block("G91Z8000000");
  EXPECT_EQ(ctl.stop_code, 0) << "2e9 counts still fit";
  // The step of 250000000 counts would fit by itself; the sum of 2250000000 does not. The check
  // therefore has to look at the position reached, not only at the distance.
  ctl.counters.z = 2000000000;
  block("G91Z1000000");
  EXPECT_EQ(ctl.stop_code, 1);
}

TEST_F(Interpreter, TechnologicalStop) {
  block("S500");
  block("M1");
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_EQ(ctl.spindle.s, 0);
  EXPECT_EQ(cells(6, 15, 23), std::string("Tехнологиеский останов!"_cp));
}

// Esc ends the longest dwell at once and stops its block, which is read
// again when the run goes on; the rest of the block is not moved.
TEST_F(Interpreter, EscEndsADwellAndStopsItsBlock) {
  plat::testing::set_time(36000);
  // A key other than Esc comes first in the queue. It must be taken without ending the dwell, and
  // the last check finds both keys gone.
  plat::testing::push_key('a');
  plat::testing::push_key('\x1b');
  const double before = plat::timer();
  block("E86399X2");
  const double waited = plat::timer() - before;
  EXPECT_GE(waited, 0);
  EXPECT_LT(waited, 1.0);
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_EQ(ctl.move.has_axis, 0);
  EXPECT_EQ(ctl.file_pos, ctl.block_pos) << "the dwell block is read again";
  EXPECT_FALSE(plat::key_waiting());
}

// ------------------------------------------------------------ whole runs --

TEST_F(Interpreter, RepetitionRunsTheEnclosedBlocksHTimes) {
  // Z-1 three times gives -3 mm, or -750 counts. Each X2 adds 1 mm of radius, 250 counts, so the
  // two short loops together leave 500.
  load("%\r\nG91\r\nH3\r\nZ-1\r\nM20\r\nH1\r\nX2\r\nM20\r\nH0\r\nX2\r\nM20\r\nM2\r\n");
  run_drawing();
  EXPECT_EQ(ctl.counters.z, -750);
  EXPECT_EQ(ctl.counters.x, 500) << "H1 and H0 once each";
  EXPECT_EQ(ctl.repeats.top, 0);
}

TEST_F(Interpreter, CallFindsItsLabelAndReturnsBehindTheCall) {
  // The label %4 stands before %5 and must be passed over, or X8 would add 1000 counts. M2 keeps
  // the run from falling into the subprograms after the return.
  load("G91\r\nN1L5\r\nN2Z-1\r\nM2\r\n%4X8\r\nM29\r\n%5\r\nN3X2\r\nM29\r\n");
  run_drawing();
  EXPECT_EQ(ctl.counters.x, 250);
  EXPECT_EQ(ctl.counters.z, -250);
  EXPECT_EQ(ctl.calls.top, 0);
}

TEST_F(Interpreter, M20AndM29WithNothingPendingDoNothing) {
  // Both codes would take an entry from an empty stack here. They have to be passed over so that
  // the run still reaches Z-1.
  load("G91\r\nM29\r\nM20\r\nZ-1\r\nM2\r\n");
  run_drawing();
  EXPECT_EQ(ctl.counters.z, -250);
}

TEST_F(Interpreter, AMissingLabelEndsTheRun) {
  load("L7\r\nG91Z-1\r\n");
  run_drawing();
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.counters.z, 0);
  EXPECT_EQ(ctl.calls.top, 0);
}

TEST_F(Interpreter, BlockN0EndsTheRunWithoutItsMove) {
  load("N2G91Z-1\r\nN0Z-5\r\nN4Z-7\r\n");
  run_auto();
  EXPECT_EQ(ctl.counters.z, -250);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(cells(6, 15, 16), std::string("Kонец программы!"_cp));
  // The program switched to G91; the end of the run puts absolute mode back for the next one.
  EXPECT_EQ(ctl.modal.absolute, 1);
}

TEST_F(Interpreter, ALineTooLongForTheBufferResetsTheRun) {
  // The first block has already moved when the long line is met, so its -250 counts stay; nothing
  // of the long line itself is carried out.
  load("G91Z-1\r\nN10G1X20Z20" + std::string(50, '%') + "\r\nZ-1\r\n");
  run_auto();
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.file_pos, 1);
  EXPECT_EQ(ctl.counters.z, -250);
}

TEST_F(Interpreter, TheEndOfTheFileEndsTheRunAsM2Does) {
  ctl.change_place = {4, 6};
  load("N2G91Z-2\r\nN4X2");  // no end block, no last line feed
  run_auto();
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.resume, 0);
  EXPECT_EQ(ctl.counters.x, 1000) << "at the change place";
  EXPECT_EQ(ctl.counters.z, 1500);
  EXPECT_EQ(ctl.file_pos, 1);
}

TEST_F(Interpreter, TheEditorsProgramRunsAsItStands) {
  // Head, absolute values under G91 taken as increments, the end block.
  load("%\r\nN4G91G94M3S500F100\r\nN6G0Z-2X40\r\nN8G1Z-3X40\r\nN10M5M2\r\n");
  record();
  run_auto();
  // At least two, because the end of the program may add moves of its own behind the programmed
  // ones.
  ASSERT_GE(path().size(), 2u);
  EXPECT_EQ(path()[0].z, -500);
  EXPECT_EQ(path()[0].x, 5000);
  EXPECT_EQ(path()[1].z, -1250);
  EXPECT_EQ(path()[1].x, 10000);
  EXPECT_EQ(ctl.flags.running, 0);
}

// Bad programs end or stop; they never crash the machine.
TEST_F(Interpreter, BadBlocksNeverCrash) {
  const char* kBad[] = {
      "X99999999999999Z-99999999999", "G2R-5", "G3R1e9Z5", "L", "H", "H99999", "%%%%%",
      "F99999S99999", "G96G97G96", "T99T-1", "N", "G61R99999999", "Z,,,,...---",
      "G2I99999999K-9999999Z1X1", "G71X0", "G81Z1X1I1W-1", "G34Z0", "G33Z1U1W1K1",
      "\x01\x02\xff\xfe", "G1X1e38", "C-99999", "E0.001", "G23X5Z5", "G92X1e9"};
  std::string program = "G91\r\n";
  for (const char* b : kBad) program += std::string(b) + "\r\n";
  // Sixty repetitions are opened without an M20, and 120 calls go to the label on the line after
  // them without an M29, so pending entries pile up on both stacks.
  for (int i = 0; i < 60; ++i) program += "H11\r\n";
  for (int i = 0; i < 120; ++i) program += "L" + std::to_string(i) + "\r\n%" + std::to_string(i) + "\r\n";
  load(program);
  for (int run = 0; run < 3; ++run) {
    // A run may stop at a refused block, so the code is cleared by hand before the next run goes
    // on from the file position.
    ctl.stop_code = 0;
    run_drawing();
  }
  SUCCEED();
}

}  // namespace
}  // namespace lathecnc
