// The run modes, typed blocks and browsing, the pause dialog of a cycle,
// the jog feeds and the tools dialog.
#include <gtest/gtest.h>

#include <string>

#include "lathe_fixture.h"
#include "plat/cp866.h"

namespace lathecnc {
namespace {

using test_support::cells;
using test_support::LatheTest;
using test_support::path;
namespace pt = plat::testing;

// Each test queues the keys an operator would press, calls an entry point of the controller and
// checks the state in ctl, the screen cells or the recorded path. Keys are queued before the call,
// since the call itself reads them; a key that must follow a move comes from a move observer
// instead. Counters hold 250 counts per millimetre and X counts the radius, so Z-1 gives -250 and
// X20 gives 2500.
constexpr char kProgram[] = "G91G94F4000\r\nZ-1\r\nZ-1\r\nZ-1\r\nM2\r\n";

class RunLoop : public LatheTest {
 protected:
  // Sets the flags that go with the mode (1 step, 2 automatic, 3 drawing) and runs. It resets
  // neither the counters nor the program position, so a second start in one test goes on where the
  // first ended.
  void start(std::int16_t mode) {
    ctl.flags.running = 1;
    ctl.flags.machine_zero = 1;
    ctl.flags.continuous = mode == 2 ? 1 : 0;
    ctl.flags.drawing = mode == 3 ? 1 : 0;
    run_program(mode);
  }
};

// Keys given after a move: a key queued before it would be the move's
// stop key.
int keys_after_moves = 0;
// Counts moves down and queues Esc after the one that brings the count to 0. Later moves queue
// nothing, so the count must be set again before each run.
void esc_after_move() {
  if (keys_after_moves > 0 && --keys_after_moves == 0) pt::push_key(27);
}

TEST_F(RunLoop, StepModeOneBlockPerEnterAndEscGoesOnLater) {
  load(kProgram);
  pt::push_key(13);  // after G91: on to the first Z-1
  keys_after_moves = 1;
  ctl.move_observer = esc_after_move;  // after it: back to the main loop
  start(1);
  EXPECT_EQ(ctl.counters.z, -250);
  EXPECT_EQ(ctl.resume, 0);
  keys_after_moves = 1;
  start(1);  // the next run goes on with the following block
  EXPECT_EQ(ctl.counters.z, -500);
}

TEST_F(RunLoop, DrawingModeOneBlockPerKeyThenABlankDrawsTheRest) {
  load(kProgram);
  pt::push_key('x');
  // The blank releases all remaining blocks, so the three Z-1 moves add up to 3 x -250 = -750.
  pt::push_key(' ');
  start(3);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.counters.z, -750) << "M2 moves no tool in drawing mode";
}

TEST_F(RunLoop, AutomaticModeEscBetweenBlocks) {
  load(kProgram);
  pt::push_key(27);
  start(2);
  EXPECT_EQ(ctl.counters.z, 0) << "G91 has no move; Esc after it";
  EXPECT_EQ(ctl.flags.running, 1);
}

TEST_F(RunLoop, TypedBlocksMoveAndNeverArmTheResume) {
  pt::push_text("G1X20Z-5\r");
  run_typed_commands();
  EXPECT_EQ(ctl.counters.x, 2500);
  EXPECT_EQ(ctl.counters.z, -1250);
  EXPECT_EQ(ctl.resume, 0);
  EXPECT_EQ(cells(30, 14, 12), "K:G1X20Z-5  ");
  pt::push_text("G1Z-80\r");
  pt::push_key(27);  // stops the typed move
  run_typed_commands();
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_EQ(ctl.resume, 0);
}

TEST_F(RunLoop, TypedNBrowsesTheProgram) {
  load("N1\r\nN2\r\nN3G1\r\nN4G2\r\nN5\r\n");
  pt::push_text("N3\r");
  pt::push_key(13);
  pt::push_key(27);
  run_typed_commands();
  EXPECT_EQ(cells(28, 16, 5), "N3G1 ");
  EXPECT_EQ(cells(29, 16, 5), "N4G2 ");
  // The next run starts with line 3.
  std::string line;
  bool lf = false;
  // The position returns to the browsed line in row 28, not to the N4 line below it.
  ASSERT_TRUE(read_program_line(line, 80, lf));
  EXPECT_EQ(line, "N3G1");
}

TEST_F(RunLoop, TypedBrowseWithoutAProgram) {
  pt::push_text("N3\r");
  run_typed_commands();
  EXPECT_EQ(cells(6, 15, 22), std::string("Программа не введена !"_cp));
}

TEST_F(RunLoop, EscInACycleThenEnterFinishesIt) {
  load("G71X40I30Z-10K-10W2F4000\r\nM2\r\n");
  ctl.spindle.s = 500;
  // 5000 counts are radius 20, which is the diameter X40 named in the cycle block.
  ctl.counters = {5000, 0};
  pt::push_key(27);  // the first slice: the pause dialog
  pt::push_key(13);  // goes on
  start(2);
  EXPECT_EQ(ctl.flags.running, 0) << "ran to M2";
  // The first letter is a Latin K, while the text in the next test starts with the Cyrillic
  // letter. Their CP866 bytes differ, so the two literals cannot be swapped.
  EXPECT_EQ(cells(6, 15, 16), std::string("Kонец программы!"_cp));
}

TEST_F(RunLoop, ThreeEscInThePauseEndTheRunAndTheCycleIsReadAgain) {
  load("G71X40I30Z-10K-10W2F4000\r\nM2\r\n");
  ctl.spindle.s = 500;
  // The first Esc stops the slice and opens the pause; the other three end the run.
  for (int i = 0; i < 4; ++i) pt::push_key(27);
  start(2);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.resume, 0);
  EXPECT_EQ(ctl.file_pos, 1) << "the cycle block is read again";
  EXPECT_EQ(cells(6, 15, 16), std::string("Конец программы!"_cp));
  // Port 21h holds the PC's interrupt mask and bit 1 belongs to the keyboard, so 0 means keyboard
  // interrupts are enabled again after the run.
  EXPECT_EQ(plat::inp(0x21) & 2, 0);
}

TEST_F(LatheTest, JogFeedHalvesDownToTen) {
  // 81 is the extended code of PgDn; 73 below is PgUp.
  for (int i = 0; i < 6; ++i) pt::push_ext_key(81);
  pt::push_key(27);
  jog_with_keys();
  // The last feed shown before the jog ended, then the programmed one.
  EXPECT_EQ(cells(4, 48, 5), "  100");
  for (int i = 0; i < 6; ++i) pt::push_ext_key(73);
  pt::push_key(27);
  jog_with_keys();
  EXPECT_EQ(plat::inp(0x21) & 2, 0);
}

TEST_F(LatheTest, TouchOffT3WhileT1IsCurrentMovesT1ToItsChangePlace) {
  ctl.tools.tool = 1;
  ctl.tools.x[1] = 10;
  ctl.tools.z[1] = 50;
  ctl.tools.x[3] = 11;
  ctl.tools.z[3] = 45;
  ctl.change_place = {20, 30};
  ctl.counters = {counts(10), counts(50)};
  record();
  pt::push_key(13);            // "Привязка"
  pt::push_ext_key(80);        // T2
  pt::push_ext_key(80);        // T3
  pt::push_key(13);
  pt::push_text("\r\r");       // no measurements
  pt::push_key(27);
  edit_corrections(0);
  ASSERT_EQ(path().size(), 2u);
  // T1 goes to the change place plus its own offsets: X 20 + 10 = 30 and Z 30 + 50 = 80.
  EXPECT_EQ(path()[0], (PositionCounters{counts(10), counts(80)})) << "Z first";
  EXPECT_EQ(path()[1], (PositionCounters{counts(30), counts(80)}));
  EXPECT_EQ(ctl.tools.tool, 3);
  // The tool has not moved, but T3's offsets now apply to the same change place: X 20 + 11 = 31
  // and Z 30 + 45 = 75.
  EXPECT_EQ(ctl.counters, (PositionCounters{counts(31), counts(75)}));
  EXPECT_FLOAT_EQ(ctl.tools.x[3], 11) << "empty answers change nothing";
}

// The X answer is a diameter while the X offset is a radius; an empty answer leaves its axis
// alone.
struct TouchCase {
  const char* x_answer;
  const char* z_answer;
  float x_offset, z_offset;
  std::int32_t x_counts, z_counts;
};

class TouchOff : public LatheTest, public ::testing::WithParamInterface<TouchCase> {};

// T1 stands at radius 20 and Z 10; the answers are what was measured.
TEST_P(TouchOff, ShiftsTheOffsetsByWhatTheReadOutGains) {
  const TouchCase& c = GetParam();
  ctl.tools.tool = 1;
  ctl.counters = {5000, 2500};
  pt::push_key(13);
  pt::push_key(13);
  pt::push_text(std::string(c.x_answer) + "\r" + c.z_answer + "\r");
  pt::push_key(27);
  edit_corrections(0);
  EXPECT_FLOAT_EQ(ctl.tools.x[1], c.x_offset);
  EXPECT_FLOAT_EQ(ctl.tools.z[1], c.z_offset);
  EXPECT_EQ(ctl.counters, (PositionCounters{c.x_counts, c.z_counts}));
}

// For "36" the radius is 18 where the read-out had 20, so the offset becomes -2 and the counter
// 5000 - 2 x 250 = 4500. For Z "-5" the shift from 10 is -15, and 2500 - 15 x 250 = -1250.
INSTANTIATE_TEST_SUITE_P(Answers, TouchOff,
                         ::testing::Values(TouchCase{"36", "", -2, 0, 4500, 2500},
                                           TouchCase{"", "", 0, 0, 5000, 2500},
                                           TouchCase{"40", "-5", 0, -15, 5000, -1250},
                                           TouchCase{"", "12.5", 0, 2.5f, 5000, 3125}));

struct PlaceCase {
  const char* typed;
  float x, z;
};

class ChangePlace : public LatheTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ChangePlace, ADiameterAndAZ) {
  pt::push_ext_key(80);  // "Место смены"
  pt::push_key(13);
  pt::push_text(GetParam().typed);
  // No Esc follows the answers here, unlike in the touch-off tests.
  edit_corrections(0);
  EXPECT_FLOAT_EQ(ctl.change_place.x, GetParam().x);
  EXPECT_FLOAT_EQ(ctl.change_place.z, GetParam().z);
}

// X is typed as a diameter and kept as a radius, so 40 becomes 20. "abc" is no number and is asked
// for again: 30 then answers X as 15, and 7 answers Z.
INSTANTIATE_TEST_SUITE_P(Answers, ChangePlace,
                         ::testing::Values(PlaceCase{"40\r-20\r", 20, -20},
                                           PlaceCase{"\r\r", 0, 0},
                                           PlaceCase{"abc\r30\r7\r", 15, 7}));

}  // namespace
}  // namespace lathecnc
