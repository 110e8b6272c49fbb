// The block reader and interpreter: numbers, words, the polar move, the
// block rows, repetitions and calls, the end of the program.
#include <cmath>

#include "fixture.h"

namespace {

using namespace cutcnc;
using cutcnc::test_support::cells;
using cutcnc::test_support::ControllerTest;
using cutcnc::test_support::parameter_text;

class Interpreter : public ControllerTest {
 protected:
  // Executes blocks until the stop code is set or `limit` blocks ran.
  int run_blocks(int limit = 1000) {
    ctl.stop_code = 0;
    int n = 0;
    for (; n < limit; ++n) {
      execute_block(0);
      if (ctl.stop_code != 0) break;
    }
    // The stopping block is not counted, since the break skips the increment: a program stopped by
    // its third block gives 2.
    return n;
  }
};

TEST_F(Interpreter, NumbersOfTheCoordinateWords) {
  struct Case {
    const char* block;
    float x;
  };
  // Three decimals are kept and a tie goes to the even digit, so 0.0005 gives 0 and 0.0015 gives
  // 0.002. 0.00251 gives the same as 0.0025: the fifth decimal has no say. A comma works as the
  // point, and X without digits reads as 0.
  const Case cases[] = {
      {"G90X12.3456", 12.346f}, {"G90X12,5", 12.5f},   {"G90X-.5", -0.5f},
      {"G90X+7", 7.0f},         {"G90X0.0005", 0.0f},  {"G90X0.0015", 0.002f},
      {"G90X0.0025", 0.002f},   {"G90X0.00251", 0.002f}, {"G90X", 0.0f},
      {"G90X1234567890", 1234567890.0f},
  };
  for (const Case& c : cases) {
    program(std::string(c.block) + "\r\n");
    ctl.targets.last_x = 0;
    execute_block(0);
    EXPECT_EQ(ctl.stop_code, 0) << c.block;
    EXPECT_FLOAT_EQ(ctl.targets.x, c.x) << c.block;
  }
  // Eleven integer digits are refused.
  program("G90X12345678901\r\n");
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 1);
}

TEST_F(Interpreter, DecimalsOfTheParameterFileDivideProgramsButNotTypedBlocks) {
  plat::file_write_all(kParameterFile, parameter_text(0, 2));
  ASSERT_EQ(read_machine_parameters(), "");
  // A decimals count of 2 divides the program's numbers by 100, so X1250 is 12.5, while the typed
  // X1250 below stays 1250.
  program("G90X1250Y-50\r\n");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 12.5f);
  EXPECT_FLOAT_EQ(ctl.targets.y, -0.5f);
  typed("G90X1250");
  EXPECT_FLOAT_EQ(ctl.targets.x, 1250.0f);
}

TEST_F(Interpreter, ATypedPointBeyondTheCountersIsRefused) {
  // At 100 counts per mm this point needs 3,000,000,000 counts, more than a signed 32-bit number
  // holds. The keys are queued first because the call below reads them itself.
  plat::testing::push_text("G90X30000000");
  plat::testing::push_key(cnc::kEnter);
  plat::testing::push_key(cnc::kEsc);
  run_typed_commands();
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(cells(6, 15, 21), "Ошибка задания кадра!"_cp);
}

TEST_F(Interpreter, IncrementsAndTheIJFlag) {
  program("G91X10Y5\r\nX10\r\nG90X3Y4I1J2\r\n");
  execute_block(0);
  execute_block(0);
  // The second block has neither G91 nor Y: the mode stays in force, so X is 10 + 10, and Y keeps
  // its 5.
  EXPECT_FLOAT_EQ(ctl.targets.x, 20.0f);
  EXPECT_FLOAT_EQ(ctl.targets.y, 5.0f);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.i, 1.0f);  // absolute under G90
  EXPECT_FLOAT_EQ(ctl.targets.j, 2.0f);

  plat::file_write_all(kParameterFile, parameter_text(1));
  ASSERT_EQ(read_machine_parameters(), "");
  // With the flag at 1 the centre counts from the block's start point even under G90: 10 + 1 and
  // 10 + 2.
  program("G90X10Y10\r\nX3Y4I1J2\r\n");
  execute_block(0);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.i, 11.0f);  // from the block start
  EXPECT_FLOAT_EQ(ctl.targets.j, 12.0f);
}

TEST_F(Interpreter, OtherWords) {
  program("G-1\r\nS600F5000W1.5D3\r\nS20F800\r\nG71G74X5\r\n");
  execute_block(0);
  EXPECT_EQ(ctl.modal.motion, 0);  // G-1 reads as G0
  EXPECT_EQ(ctl.feed.current, ctl.constants.fmax);
  execute_block(0);
  // S is capped at 500 and F at the Fmax of 4000, and D is stored halved, so D3 gives 1.5.
  EXPECT_EQ(ctl.torch.preheat_s, 500);
  EXPECT_EQ(ctl.feed.programmed, 4000);
  EXPECT_FLOAT_EQ(ctl.torch.lift_s, 1.5f);
  EXPECT_FLOAT_EQ(ctl.block_values.kerf_d, 1.5f);
  execute_block(0);
  EXPECT_EQ(ctl.torch.preheat_s, 20);
  EXPECT_EQ(ctl.feed.programmed, 800);
  EXPECT_EQ(cells(4, 4, 3), " 20");
  EXPECT_EQ(cells(4, 48, 4), " 800");
  const std::int16_t motion = ctl.modal.motion;
  execute_block(0);  // the cutting editor's torch words change nothing
  EXPECT_EQ(ctl.modal.motion, motion);
  EXPECT_EQ(ctl.stop_code, 0);
}

TEST_F(Interpreter, AStoppedBlockIsReadAgainFromTheSamePoint) {
  // Esc at the technological stop: the block comes again, its increment
  // from the same point.
  program("G91G1X10M1\r\nX1\r\n");
  plat::testing::push_key(cnc::kEsc);
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 1);
  ctl.stop_code = 0;
  plat::testing::push_key(cnc::kEnter);
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 0);
  // Had the stopped block moved the start point on, the second reading would end at 20.
  EXPECT_FLOAT_EQ(ctl.targets.x, 10.0f);
}

TEST_F(Interpreter, BlockRowsShowThePreviousCurrentAndNextBlock) {
  program("N1G1X1\r\nN2 X 2\r\nN3X3\r\n");
  execute_block(0);
  execute_block(0);
  EXPECT_EQ(cells(27, 16, 7), "N1G1X1 ");
  EXPECT_EQ(cells(28, 16, 5), "N2X2 ");
  EXPECT_EQ(cells(29, 16, 5), "N3X3 ");
}

TEST_F(Interpreter, LongLinesAreCutAndRefused) {
  std::string line = "N1";
  for (int i = 0; i < 30; ++i) line += "G1";
  line += "\r\nN2X1\r\n";
  program(line);
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_NE(cells(6, 15, 14).find("Длинный кадр !"_cp), std::string::npos);
  // The same block again next time.
  ctl.stop_code = 0;
  // Were the refused line skipped, this call would run N2X1 and leave the code at 0.
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 1);
}

TEST_F(Interpreter, PolarMoves) {
  struct Case {
    const char* block;
    float x, y;
  };
  // A is the length and B the angle in degrees: B45 gives 10 * cos 45 = 7.0711 on both axes. An X
  // word in the same block is added to the polar step, hence 5 + 10 = 15 in the last case.
  const Case cases[] = {{"G90G1A10B90", 0.0f, 10.0f},
                        {"G90G1A10B45", 7.0711f, 7.0711f},
                        {"G90G1A10B180", -10.0f, 0.0f},
                        {"G90G1X5A10B0", 15.0f, 0.0f}};
  for (const Case& c : cases) {
    program(std::string(c.block) + "\r\n");
    ctl.targets.last_x = ctl.targets.last_y = 0;
    execute_block(0);
    EXPECT_EQ(ctl.block_values.axis, 1) << c.block;
    EXPECT_NEAR(ctl.targets.x, c.x, 1e-3) << c.block;
    EXPECT_NEAR(ctl.targets.y, c.y, 1e-3) << c.block;
  }
  // An arc by its length, angle and radius gets its centre from the
  // position counters.
  program("G90G2A10B0R5\r\n");
  ctl.targets.last_x = ctl.targets.last_y = 0;
  execute_block(0);
  // The chord of 10 along X is twice the radius, so the one possible centre is its midpoint, 5
  // from the start.
  EXPECT_NEAR(ctl.targets.i, 5.0f, 1e-3);
  EXPECT_NEAR(ctl.targets.j, 0.0f, 1e-3);
}

TEST_F(Interpreter, RepetitionsNestAndCloseInnermostFirst) {
  program("H2\r\nH3\r\nG91X1\r\nM20\r\nY1\r\nM20\r\nM2\r\n");
  run_blocks();
  EXPECT_EQ(ctl.stop_code, 6);
  // M2 puts the program back to its start with the counters as the point.
  program("H2\r\nH3\r\nG91X1\r\nM20\r\nY1\r\nM20\r\nE0\r\n");
  run_blocks();
  // The first M20 closes H3 and the second closes H2, so X1 runs 2 * 3 = 6 times and Y1 twice.
  EXPECT_FLOAT_EQ(ctl.targets.last_x, 6.0f);
  EXPECT_FLOAT_EQ(ctl.targets.last_y, 2.0f);
  EXPECT_EQ(ctl.repeats.top, 0);
}

TEST_F(Interpreter, CallsFindTheirLabelAndReturn) {
  program("N1P7\r\nN2X100\r\nN3M2\r\nN4%7X5\r\nN5Y3\r\nN6M29\r\n");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 5.0f);  // the words after %7 belong to the call
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.y, 3.0f);
  execute_block(0);  // M29 back after N1
  EXPECT_EQ(ctl.calls.top, 0);
  execute_block(0);
  // No G90 is given, so X100 adds to the 5 reached in the called part.
  EXPECT_FLOAT_EQ(ctl.targets.x, 105.0f);
  // A label that is not there ends the program.
  program("P9\r\nX1\r\n");
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 6);
}

TEST_F(Interpreter, NestingPast100Stops) {
  std::string text;
  for (int i = 0; i < 101; ++i) text += "H2\r\n";
  program(text);
  const int n = run_blocks();
  // A hundred open repetitions fit; the 101st H2 stops with code 1 and is not counted.
  EXPECT_EQ(n, 100);
  EXPECT_EQ(ctl.stop_code, 1);
}

TEST_F(Interpreter, TheEndOfTheFileEndsTheProgram) {
  program("X1\r\nX2");
  // Set by hand so that the 0 below shows the end of the file clearing it. The last block has no
  // line end and still runs.
  ctl.flags.running = 1;
  EXPECT_EQ(run_blocks(), 2);
  EXPECT_EQ(ctl.stop_code, 6);
  EXPECT_EQ(ctl.flags.running, 0);
}

TEST_F(Interpreter, LookAheadReadsTheNextBlockWithoutMovingOn) {
  program("G90G1X10Y0\r\nG3X20Y10I20J0\r\n");
  execute_block(0);
  const std::int32_t pos = ctl.file_pos;
  execute_block(2);
  // The look-ahead puts its result into the next_ fields and leaves the file position, so the arc
  // block can still be executed afterwards. With the I/J flag at 0 the centre (20, 0) is absolute
  // and lies 10 from both ends of the arc.
  EXPECT_EQ(ctl.file_pos, pos);
  EXPECT_EQ(ctl.targets.next_motion, 3);
  EXPECT_EQ(ctl.targets.next_axis, 1);
  EXPECT_FLOAT_EQ(ctl.targets.next_x, 20.0f);
  EXPECT_FLOAT_EQ(ctl.targets.next_y, 10.0f);
  EXPECT_FLOAT_EQ(ctl.targets.next_i, 20.0f);
  EXPECT_FLOAT_EQ(ctl.targets.next_j, 0.0f);
}

}  // namespace
