// The block interpreter on typed blocks and on small part programs.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "case_name.h"
#include "machine_fixture.h"

using namespace millcnc;
using millcnc::test_support::case_name;
using millcnc::test_support::cells;

namespace {

// Blocks reach the interpreter by two routes: typed() fills the block buffer directly, while
// load() opens a file from which each execute_block(0) takes the next block. Both leave their
// results in the global ctl, which the tests read.
class Interpreter : public millcnc::test_support::MachineTest {
 protected:

  // Interprets `text` as a block typed on the command line.
  void typed(std::string_view text) {
    // The whole buffer is blanked first, or the tail of a longer block typed earlier would be read
    // as part of this one.
    ctl.block.cell.fill(' ');
    // The comparison is strict because the line feed needs a cell of its own: the longest text
    // allowed is kBlockCells - 1 characters.
    ASSERT_LT(text.size(), std::size_t(kBlockCells));
    for (std::size_t i = 0; i < text.size(); ++i) ctl.block.cell[i] = text[i];
    ctl.block.cell[text.size()] = '\n';
    // The flag makes the next execute_block take the buffer as it stands, even while a program
    // file is open.
    ctl.flags.typed_pending = 1;
    execute_block(0);
  }

  // Loading executes nothing; the running flag is set by hand so that run_to_end can start.
  // Calling it again in one test overwrites the same file and opens it afresh.
  void load(std::string_view program) {
    ASSERT_TRUE(plat::file_write_all("c:\\sklad\\TEST.SOF", program));
    ASSERT_TRUE(open_program("c:\\sklad\\TEST.SOF"));
    ctl.flags.running = 1;
  }

  // Runs blocks from the file until the program ends (at most `limit`).
  int run_to_end(int limit = 200) {
    // A stop code ends the loop as well as the end of the program, so a caller that expects a
    // normal end has to check flags.running or stop_code itself. The limit keeps a repetition that
    // never finishes from hanging the test.
    int blocks = 0;
    while (ctl.flags.running && ctl.stop_code == 0 && blocks < limit) {
      execute_block(0);
      ++blocks;
    }
    return blocks;
  }

  // The message line, trailing blanks removed.
  static std::string message_row() { return plat::rtrim(cells(6, 15, 48)); }
};

// ------------------------------------------------------------ numbers -----

struct NumberCase {
  // The text goes directly behind the letter X, so an empty string tests a bare X word.
  const char* text;
  float value;
};

std::string number_name(const NumberCase& c) { return "X" + case_name(c.text); }
// With this overload a failing case is reported by its readable name instead of the raw bytes of
// the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << number_name(c); }

class NumberReader : public Interpreter,
                     public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberReader, ReadsThreeDecimalsWithTheFourthRounding) {
  const NumberCase& c = GetParam();
  typed(std::string("X") + c.text);
  EXPECT_FLOAT_EQ(ctl.targets.x, c.value) << c.text;
}

// The last value is the largest whole millimetre the counters hold: at 250 counts per mm, 8589934
// gives 2147483500, just under the 32-bit limit of 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberReader,
    ::testing::Values(NumberCase{"10.5", 10.5f}, NumberCase{"-3,25", -3.25f},
                      NumberCase{"1.2346", 1.235f}, NumberCase{"1.23449", 1.234f},
                      NumberCase{"1.2345", 1.235f}, NumberCase{"1.9996", 2.0f},
                      NumberCase{"0.0004", 0.0f}, NumberCase{"+7", 7.0f},
                      NumberCase{".5", 0.5f}, NumberCase{"12.", 12.0f},
                      NumberCase{"", 0.0f}, NumberCase{"-0,001", -0.001f},
                      NumberCase{"8589934", 8589934.0f}),
    [](const auto& info) { return number_name(info.param); });

TEST_F(Interpreter, WordsOfAMillcadBlock) {
  typed("N10G1X10.5Y-3,25F200");
  EXPECT_EQ(ctl.block_number, 10);
  EXPECT_EQ(ctl.modal.motion, 1);
  EXPECT_FLOAT_EQ(ctl.targets.x, 10.5f);
  EXPECT_FLOAT_EQ(ctl.targets.y, -3.25f);
  EXPECT_EQ(ctl.feed.programmed, 200);
  EXPECT_EQ(ctl.feed.current, 200);
  EXPECT_EQ(ctl.has_motion, 1);
}

// ------------------------------------------------------------ word tables -

struct WordCase {
  const char* block;
  // The check runs after the block and reads the global ctl, so the lambdas need no captures. It
  // may also test fields the block must leave alone.
  std::function<bool()> holds;
};

std::string word_name(const WordCase& c) { return case_name(c.block); }
void PrintTo(const WordCase& c, std::ostream* os) { *os << word_name(c); }

class WordTable : public Interpreter, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordTable, SetsTheState) {
  typed(GetParam().block);
  EXPECT_TRUE(GetParam().holds()) << GetParam().block;
}

// Several cases fix limits and cut-offs. F9000 is held at 4000, and a D outside 0 to 20 selects 0.
// A slash or an apostrophe ends the reading of the block, so Y7 behind it has no effect. A blank
// directly after X ends its number, which then reads as 0. G0 is kept as motion 1 with the current
// feed at 4000, while the programmed feed keeps its 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordTable,
    ::testing::Values(
        WordCase{"G2", [] { return ctl.modal.motion == 2 && !ctl.has_motion; }},
        WordCase{"g3x1", [] { return ctl.modal.motion == 3 && ctl.targets.x == 1; }},
        WordCase{"G0X5", [] { return ctl.modal.motion == 1 && ctl.feed.current == 4000 &&
                                     ctl.feed.programmed == 100; }},
        WordCase{"G18", [] { return ctl.modal.plane == 1; }},
        WordCase{"G19", [] { return ctl.modal.plane == 2; }},
        WordCase{"G91", [] { return ctl.modal.absolute == 91; }},
        WordCase{"G41D3", [] { return ctl.modal.offset == 41 && ctl.modal.offset_side == 0 &&
                                      ctl.tools.selected_d == 3 && ctl.tools.corrector == 3; }},
        WordCase{"G42", [] { return ctl.modal.offset == 42 && ctl.modal.offset_side == 1; }},
        WordCase{"G64", [] { return ctl.modal.motion == 64 && ctl.has_motion; }},
        WordCase{"G74A4B45", [] { return ctl.modal.motion == 74 && ctl.cycle.a == 4 &&
                                         ctl.cycle.b == 45; }},
        WordCase{"G83V3R2Q5", [] { return ctl.modal.motion == 83 && !ctl.has_motion &&
                                          ctl.cycle.v == 3 && ctl.cycle.r == 2 &&
                                          ctl.cycle.q == 5; }},
        WordCase{"G81G80", [] { return ctl.modal.motion == 1 && ctl.drilling.active == 0; }},
        WordCase{"G94", [] { return ctl.modal.motion == 1; }},
        WordCase{"G2,5", [] { return ctl.modal.motion == 2; }},  // halves to even
        WordCase{"G2.6", [] { return ctl.modal.motion == 3; }},
        WordCase{"G1F9000", [] { return ctl.feed.programmed == 4000; }},
        WordCase{"D20", [] { return ctl.tools.selected_d == 20; }},
        WordCase{"D21", [] { return ctl.tools.selected_d == 0; }},
        WordCase{"D-1", [] { return ctl.tools.selected_d == 0; }},
        WordCase{"S1200", [] { return ctl.spindle_speed == 1200; }},
        WordCase{"U-20O10", [] { return ctl.cycle.u == -20 && ctl.cycle.o == 10; }},
        WordCase{"X5/Y7", [] { return ctl.targets.x == 5 && ctl.targets.y == 0; }},
        WordCase{"X5'Y7", [] { return ctl.targets.x == 5 && ctl.targets.y == 0; }},
        WordCase{"X 5Y7", [] { return ctl.targets.x == 0 && ctl.targets.y == 7; }},
        WordCase{"M3M5M8", [] { return ctl.stop_code == 0 && ctl.modal.spindle_dir == 0; }},
        WordCase{"I3J-4K5", [] { return ctl.targets.arc_i == 3 && ctl.targets.arc_j == -4 &&
                                        ctl.targets.arc_k == 5; }}),
    [](const auto& info) { return word_name(info.param); });

TEST_F(Interpreter, AbsoluteAndIncrementalTargets) {
  load("G90X10Y5Z-1\r\nG91X2Y-1I1J1\r\nX1\r\nG90X0\r\n");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 10);
  EXPECT_FLOAT_EQ(ctl.targets.y, 5);
  EXPECT_FLOAT_EQ(ctl.targets.z, -1);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 12);
  EXPECT_FLOAT_EQ(ctl.targets.y, 4);
  EXPECT_FLOAT_EQ(ctl.targets.arc_i, 11);  // from the block start
  EXPECT_FLOAT_EQ(ctl.targets.arc_j, 6);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 13);
  EXPECT_FLOAT_EQ(ctl.targets.start_x, 12);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 0);
  EXPECT_FLOAT_EQ(ctl.targets.y, 4);
}

TEST_F(Interpreter, CoordinateBeyondTheCounterRangeIsRefused) {
  typed("X1Y2");
  // One millimetre more than the largest accepted value: 8589935 times 250 is 2147483750, which no
  // longer fits a signed 32-bit counter. X3 was read before the bad word, yet it must be undone
  // too, so a refused block leaves no half-changed target.
  typed("X3Y8589935Z4");
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.has_motion, 0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 1);  // back to where the block began
  EXPECT_FLOAT_EQ(ctl.targets.y, 2);
  EXPECT_FLOAT_EQ(ctl.targets.z, 0);
  EXPECT_EQ(message_row(), "Ошибка задания кадра!"_cp);

  // A fresh state is needed here, since the stop code left by the first half would already satisfy
  // the next check.
  reset_state();
  typed("G91X8000000");
  // Each word alone is in range, but 8000000 + 1000000 is not. The range check therefore has to
  // look at the resulting target and not at the number as written.
  typed("X1000000");  // the sum leaves the range
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_FLOAT_EQ(ctl.targets.x, 8000000);
}

// ------------------------------------------------------------ G92 ---------

TEST_F(Interpreter, G92WithMachineZeroShiftsPartZeroAndCounters) {
  ctl.flags.machine_zero = 1;
  ctl.tools.tool = 2;
  // Counters hold 250 counts per millimetre, and the three values differ so that a mix-up of axes
  // would show.
  ctl.counters = {2500, 5000, 1250};  // 10, 20, 5 mm
  typed("G92X4Y5Z1");
  EXPECT_EQ(ctl.has_motion, 0);
  EXPECT_EQ(ctl.g92_pending, 0);
  // The part zero moves by the programmed value with its sign reversed, starting here from 0.
  EXPECT_FLOAT_EQ(ctl.tools.xo, -4);
  EXPECT_FLOAT_EQ(ctl.tools.yo, -5);
  EXPECT_FLOAT_EQ(ctl.tools.zo, -1);
  // The counters move by the same shift: 2500 - 4 * 250 = 1500. The targets are then the shifted
  // counters in millimetres, 1500 / 250 = 6, and not the 4 written in the block.
  EXPECT_EQ(ctl.counters.x, 1500);
  EXPECT_EQ(ctl.counters.y, 3750);
  EXPECT_EQ(ctl.counters.z, 1000);
  EXPECT_FLOAT_EQ(ctl.targets.x, 6);
  EXPECT_FLOAT_EQ(ctl.targets.y, 15);
  EXPECT_FLOAT_EQ(ctl.targets.z, 4);
}

TEST_F(Interpreter, G92WaitsForTheFirstBlockWithMotion) {
  ctl.flags.machine_zero = 1;
  ctl.tools.tool = 1;
  typed("G92");
  EXPECT_EQ(ctl.g92_pending, 1);
  // A block without a coordinate must not use up the waiting G92.
  typed("F300");
  EXPECT_EQ(ctl.g92_pending, 1);
  // This X is taken as the argument of the waiting G92 and not as a move: has_motion stays 0 and
  // the counter goes from 0 to -7 * 250 = -1750.
  typed("X7");
  EXPECT_EQ(ctl.g92_pending, 0);
  EXPECT_EQ(ctl.has_motion, 0);
  EXPECT_FLOAT_EQ(ctl.tools.xo, -7);
  EXPECT_EQ(ctl.counters.x, -1750);
}

TEST_F(Interpreter, G92WithoutMachineZeroOrWithToolZeroKeepsTheTargets) {
  // Variant 0 lacks the machine zero and variant 1 has it but carries tool 0; either one is enough
  // to prevent the shift. The words then only become targets, while the counters and the part zero
  // stay as they were.
  for (int variant = 0; variant < 2; ++variant) {
    reset_state();
    ctl.flags.machine_zero = static_cast<std::int16_t>(variant);  // tool stays 0
    ctl.tools.tool = 0;
    ctl.counters = {250, 250, 250};
    typed("G92X4Y5");
    EXPECT_EQ(ctl.has_motion, 0);
    EXPECT_FLOAT_EQ(ctl.targets.x, 4);
    EXPECT_FLOAT_EQ(ctl.targets.y, 5);
    EXPECT_FLOAT_EQ(ctl.targets.z, 0);
    EXPECT_EQ(ctl.counters.x, 250);
    EXPECT_FLOAT_EQ(ctl.tools.xo, 0);
  }
}

// ------------------------------------------------------------ T -----------

TEST_F(Interpreter, ToolWithoutMachineZeroIsRefused) {
  typed("X5T3Y7");
  EXPECT_EQ(ctl.tools.tool, 0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 5);  // words before T still count
  EXPECT_FLOAT_EQ(ctl.targets.y, 0);  // the rest is not read
  EXPECT_EQ(message_row(), "Не произведен выход на ноль станка!"_cp);
}

TEST_F(Interpreter, ToolWithMachineZeroSetsZFromItsLength) {
  ctl.flags.machine_zero = 1;
  ctl.tools.length[3] = 10;
  ctl.tools.zo = 2;
  // G91 and an arc mode are set beforehand so that the checks can see the tool change put both
  // back to G90 and G1.
  ctl.modal.absolute = 91;
  ctl.modal.motion = 2;
  // The fraction of a tool number is dropped, so 3.9 selects tool 3. Z becomes the tool length
  // plus the part zero, 10 + 2 = 12 mm, which is 3000 counts.
  typed("T3.9X1");
  EXPECT_EQ(ctl.tools.tool, 3);
  EXPECT_EQ(ctl.counters.z, 3000);
  EXPECT_FLOAT_EQ(ctl.targets.z, 12);
  EXPECT_EQ(ctl.modal.motion, 1);
  EXPECT_EQ(ctl.modal.absolute, 90);
  EXPECT_FLOAT_EQ(ctl.targets.x, 1);  // parsing goes on, now in G90
  EXPECT_EQ(cells(4, 35, 5), "T3   ");  // the key panel writes it again

  // The counter is cleared so that a repeated tool change would show up by setting it to 3000
  // again.
  ctl.counters.z = 0;
  typed("T3");  // the tool in the spindle: nothing happens
  EXPECT_EQ(ctl.counters.z, 0);
  typed("T15X9");  // outside the turret: the rest of the block is not read
  EXPECT_EQ(ctl.tools.tool, 3);
  EXPECT_FLOAT_EQ(ctl.targets.x, 1);
}

TEST_F(Interpreter, ToolInDrawingModeNeedsNoMachineZero) {
  ctl.flags.drawing = 1;
  // With the part zero at 0 the tool length alone gives Z: 4 mm is 1000 counts.
  ctl.tools.length[2] = 4;
  typed("T2");
  EXPECT_EQ(ctl.tools.tool, 2);
  EXPECT_EQ(ctl.counters.z, 1000);
  // While drawing, a tool number out of range loses only its own word. Outside drawing mode it
  // ends the reading of the block, so the X behind it would be lost.
  typed("T20X3");  // ignored, the block goes on
  EXPECT_EQ(ctl.tools.tool, 2);
  EXPECT_FLOAT_EQ(ctl.targets.x, 3);
}

// ------------------------------------------------------------ G28 ---------

TEST_F(Interpreter, ReferenceReturnNeedsMachineZero) {
  ctl.tools.xo = 1;
  ctl.tools.yo = 2;
  ctl.tools.zo = 3;
  typed("X9Y9Z9");
  // Without the machine zero G28 changes neither the motion mode nor the targets, so X keeps the 9
  // of the block before.
  typed("G28");
  EXPECT_EQ(ctl.modal.motion, 1);
  EXPECT_FLOAT_EQ(ctl.targets.x, 9);
  ctl.flags.machine_zero = 1;
  // A bare axis letter limits the return to that axis: Z takes zo = 3 while X keeps its 9. The G28
  // without letters further down sends all three axes to the part zero.
  typed("G28Z");
  EXPECT_EQ(ctl.modal.motion, 28);
  EXPECT_EQ(ctl.feed.current, 4000);
  EXPECT_FLOAT_EQ(ctl.targets.x, 9);
  EXPECT_FLOAT_EQ(ctl.targets.z, 3);
  typed("G28");
  EXPECT_FLOAT_EQ(ctl.targets.x, 1);
  EXPECT_FLOAT_EQ(ctl.targets.y, 2);
  EXPECT_FLOAT_EQ(ctl.targets.z, 3);
}

// ------------------------------------------------------------ program -----

struct RepeatCase {
  const char* count;
  // The expected number of passes, used for both X and Y because each gains 1 per pass.
  float x;
};

std::string repeat_name(const RepeatCase& c) { return "H" + case_name(c.count); }
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << repeat_name(c); }

class Repetition : public Interpreter, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(Repetition, RunsTheLinesBetweenHAndM20) {
  // G91 turns the targets into pass counters, and Z1 behind M20 shows that the run leaves the loop
  // once. A count of 0 or none at all still gives one pass.
  load(std::string("G91\r\nH") + GetParam().count + "\r\nX1\r\nY1\r\nM20\r\nZ1\r\nM2\r\n");
  run_to_end();
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_FLOAT_EQ(ctl.targets.x, GetParam().x);
  EXPECT_FLOAT_EQ(ctl.targets.y, GetParam().x);
  EXPECT_FLOAT_EQ(ctl.targets.z, 1);
  EXPECT_EQ(ctl.repeats.top, 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, Repetition,
                         ::testing::Values(RepeatCase{"3", 3}, RepeatCase{"1", 1},
                                           RepeatCase{"0", 1}, RepeatCase{"", 1}),
                         [](const auto& info) { return repeat_name(info.param); });

TEST_F(Interpreter, NestedRepetitions) {
  // The inner count has to start afresh on each outer pass: X gains 2 * 3 = 6, while Y, which lies
  // only in the outer loop, gains 2.
  load("G91\r\nH2\r\nH3\r\nX1\r\nM20\r\nY1\r\nM20\r\nM2\r\n");
  run_to_end();
  EXPECT_FLOAT_EQ(ctl.targets.x, 6);
  EXPECT_FLOAT_EQ(ctl.targets.y, 2);
}

TEST_F(Interpreter, SubprogramCallAndReturn) {
  // X50 behind the call is dropped, and the rest of the label line is interpreted within the same
  // execute_block, so X becomes 5 at once. Y9 stands behind M2 and is never reached.
  load("P7X50\r\nX100\r\nM2\r\nY9\r\n%7G1X5\r\nY6\r\nM29\r\n");
  execute_block(0);  // the call: parsing goes on in the labelled line
  EXPECT_FLOAT_EQ(ctl.targets.x, 5);
  EXPECT_EQ(ctl.calls.top, 1);
  EXPECT_EQ(plat::rtrim(cells(28, 16, 63)), "%7G1X5");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.y, 6);
  execute_block(0);  // M29: back behind the P line
  EXPECT_EQ(ctl.calls.top, 0);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 100);
  execute_block(0);
  EXPECT_EQ(ctl.flags.running, 0);
  // File positions count from 1, so this is the rewound program.
  EXPECT_EQ(ctl.file_pos, 1);
}

// A program larger than the file window: the repetition goes back across it
// and the call searches forward and returns behind its line.
TEST_F(Interpreter, RepetitionAndCallAcrossALargeProgram) {
  std::string program = "G91\r\nH2\r\n";
  // Numbering from 10000 keeps each line at 10 bytes, so the 10000 lines alone fill 100000.
  for (int i = 0; i < 10000; ++i) program += "N" + std::to_string(10000 + i) + "X1\r\n";
  program += "M20\r\nP7\r\nZ2\r\nM2\r\n%7Y5\r\nM29\r\n";
  ASSERT_GT(program.size(), 100000u);
  load(program);
  // Two passes over 10000 lines need a little over 20000 blocks, far more than the default limit
  // allows.
  run_to_end(30000);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 20000);
  EXPECT_FLOAT_EQ(ctl.targets.y, 5);
  EXPECT_FLOAT_EQ(ctl.targets.z, 2);
  EXPECT_EQ(ctl.file_pos, 1);
}

TEST_F(Interpreter, SubprogramLabelOnTheLastLineWithoutLineFeed) {
  load("P3\r\nM2\r\n%3X4");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 4);
  EXPECT_EQ(ctl.flags.running, 0);  // the block overran: the program ends
  EXPECT_EQ(ctl.stop_code, 0);
}

TEST_F(Interpreter, MissingSubprogramLabelStopsTheRun) {
  // The label %8 must not be taken for %9. The search fails before anything is put on the call
  // stack, so its top stays 0.
  load("P9\r\nX1\r\n%8X2\r\nM2\r\n");
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.calls.top, 0);
  EXPECT_EQ(message_row(), "Ошибка задания кадра!"_cp);
}

TEST_F(Interpreter, StacksAreBounded) {
  std::string program;
  for (int i = 0; i < kRepeatLevels + 1; ++i) program += "H2\r\n";
  load(program);
  // These blocks fill the repeat stack exactly, which must still be allowed. The next H is the one
  // too many: it stops the run and leaves the stack as it is.
  for (int i = 0; i < kRepeatLevels; ++i) execute_block(0);
  EXPECT_EQ(ctl.stop_code, 0);
  EXPECT_EQ(ctl.repeats.top, kRepeatLevels);
  execute_block(0);
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.repeats.top, kRepeatLevels);

  // Calls nested deeper than the call stack stop the run.
  reset_state();
  std::string calls = "P1\r\n";
  // The program has no M29, so each P1 adds a level that is never released.
  for (int i = 0; i < kCallLevels + 1; ++i) calls += "%1P1\r\n";
  load(calls);
  run_to_end();
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.calls.top, kCallLevels);
}

TEST_F(Interpreter, OpeningAProgramEmptiesTheStacks) {
  load("H3\r\nP1\r\n%1\r\n");
  execute_block(0);
  execute_block(0);
  EXPECT_EQ(ctl.repeats.top, 1);
  EXPECT_EQ(ctl.calls.top, 1);
  load("M2\r\n");
  EXPECT_EQ(ctl.repeats.top, 0);
  EXPECT_EQ(ctl.calls.top, 0);
}

TEST_F(Interpreter, ProgramEndRewindsAndResetsTheModes) {
  load("G91G2X1\r\nM2X7\r\n");
  // A nonzero value lets the check below see that the end of the program clears it.
  ctl.targets.ref_x = 3;
  execute_block(0);
  execute_block(0);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.file_pos, 1);
  EXPECT_EQ(ctl.modal.motion, 1);
  EXPECT_EQ(ctl.modal.absolute, 90);
  EXPECT_FLOAT_EQ(ctl.targets.ref_x, 0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 1);  // X7 behind M2 is not read
}

TEST_F(Interpreter, EndOfFileEndsTheProgramAsM2) {
  // The Z4 under G91 reveals leftovers of the earlier block: if they were read again with the
  // shorter last line, Z would become 8.
  load("G91\r\nX1Z4\r\nY7");
  execute_block(0);
  execute_block(0);
  EXPECT_EQ(ctl.flags.running, 1);
  execute_block(0);  // the last line, without a line feed
  EXPECT_FLOAT_EQ(ctl.targets.y, 7);
  EXPECT_FLOAT_EQ(ctl.targets.z, 4);  // nothing of the block before is read again
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.file_pos, 1);

  // When the last line does end in a line feed, its block leaves the program running, and only the
  // next call finds the end.
  load("X1\r\n");
  execute_block(0);
  EXPECT_EQ(ctl.flags.running, 1);
  execute_block(0);  // nothing left
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.stop_code, 0);
}

TEST_F(Interpreter, BlocksOf61And62Characters) {
  // The padding brings the blocks to 2 + 56 + 3 = 61 characters, then 62 and 63.
  const std::string pad(56, ' ');
  const std::string b61 = "Y7" + pad + "X12";        // 61 characters
  const std::string b62 = "Y7" + pad + " X12";       // 62
  const std::string b63 = "Y7" + pad + "  X12";      // 63: the last digit is cut
  ASSERT_EQ(b61.size(), 61u);

  load(b61 + "\r\nZ1\r\n");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 12);
  EXPECT_EQ(ctl.flags.running, 1);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.z, 1);

  // At 62 characters both words are still read in full, but the run ends with this block and the
  // file is rewound, so Z1 is not reached.
  load(b62 + "\r\nZ1\r\n");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 12);
  EXPECT_FLOAT_EQ(ctl.targets.y, 7);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.file_pos, 1);

  // Only 62 characters are taken, so X12 loses its 2 and is read as X1.
  load(b63 + "\r\nZ1\r\n");
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 1);
  EXPECT_EQ(ctl.flags.running, 0);
}

TEST_F(Interpreter, ProgramWindowShowsTheBlockAndThePreview) {
  load("N1G1X1\r\nN2X2\r\nN3X3\r\n");
  execute_block(0);
  execute_block(0);
  EXPECT_EQ(plat::rtrim(cells(27, 16, 42)), "N1G1X1");
  EXPECT_EQ(plat::rtrim(cells(28, 16, 63)), "N2X2");
  EXPECT_EQ(plat::rtrim(cells(29, 16, 63)), "N3X3");
  // The two blocks take 8 and 6 bytes with their line ends, so the next one begins at 14 + 1 = 15.
  EXPECT_EQ(ctl.file_pos, 15);  // the preview does not advance the file
}

TEST_F(Interpreter, LookAheadReadsTheNextBlockAndLeavesTheFile) {
  load("G1X10Y5\r\nG2X20Y0I15J0\r\nG40X0\r\n");
  execute_block(0);
  const std::int32_t pos = ctl.file_pos;
  // Mode 2 reads the next block into the next_ fields and look_motion. The file position, the
  // targets and the motion mode in force must survive it, as the same block is executed for real
  // afterwards.
  execute_block(2);
  EXPECT_EQ(ctl.file_pos, pos);
  EXPECT_EQ(ctl.next_has_xy, 1);
  EXPECT_EQ(ctl.modal.look_motion, 2);
  EXPECT_EQ(ctl.modal.motion, 1);
  EXPECT_FLOAT_EQ(ctl.targets.next_x, 20);
  EXPECT_FLOAT_EQ(ctl.targets.next_y, 0);
  EXPECT_FLOAT_EQ(ctl.targets.next_i, 15);
  EXPECT_FLOAT_EQ(ctl.targets.x, 10);  // the current block's targets stay
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 20);
  // Unlike the motion mode, a G40 seen while looking ahead goes straight into modal.offset.
  execute_block(2);
  EXPECT_EQ(ctl.modal.offset, 40);
}

TEST_F(Interpreter, LookAheadAtTheEndOfTheProgramIsNoStop) {
  load("X1\r\n");
  execute_block(0);
  execute_block(2);
  EXPECT_EQ(ctl.stop_code, 0);
  EXPECT_EQ(ctl.next_has_xy, 0);
}

TEST_F(Interpreter, OptionalStopWaitsForEnterOrEsc) {
  // Both keys are queued beforehand because M1 waits inside execute_block. The letter must be
  // passed over, and Enter then lets the block go on without a stop code.
  plat::testing::push_key('a');
  plat::testing::push_key('\r');
  typed("M1X5");
  EXPECT_EQ(ctl.stop_code, 0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 5);
  EXPECT_EQ(message_row(), "Tехнологиеский останов!"_cp);

  plat::testing::push_key(27);
  typed("M1X6");
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_FLOAT_EQ(ctl.targets.x, 6);  // parsing goes on
}

TEST_F(Interpreter, TypedN0ResetsToTheProgramStart) {
  load("X1\r\nX2\r\n");
  execute_block(0);
  ctl.modal.absolute = 91;
  // With the counter at 500 the reset must give a target of 500 / 250 = 2, which shows that it
  // comes from the counters and not from the last block, where X was 1.
  ctl.counters.x = 500;
  typed("N0");
  EXPECT_EQ(ctl.browse_request, 1);
  EXPECT_EQ(ctl.file_pos, 1);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.modal.absolute, 90);
  EXPECT_FLOAT_EQ(ctl.targets.x, 2);

  // The request is cleared so that the next block has to raise it again. A block number other than
  // 0 leaves the program running.
  ctl.browse_request = 0;
  ctl.flags.running = 1;
  typed("N12");
  EXPECT_EQ(ctl.browse_request, 1);
  EXPECT_EQ(ctl.block_number, 12);
  EXPECT_EQ(ctl.flags.running, 1);
}

TEST_F(Interpreter, StoreListingCommandRewritesTheListing) {
  // The later name is written first and the cases differ, so the expected listing proves an order
  // by name that ignores case. The old content must vanish, and the listing names itself too.
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\PART2.SOF", "M2\r\n"));
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\part1.sof", "M2\r\n"));
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\PROME.DOC", "OLD.SOF\r\n"));
  typed("M77X3");
  EXPECT_FLOAT_EQ(ctl.targets.x, 3);  // parsing goes on
  std::string listing;
  ASSERT_TRUE(plat::file_read_all("c:\\sklad\\PROME.DOC", listing));
  EXPECT_EQ(plat::ucase(listing), "PART1.SOF\r\nPART2.SOF\r\nPROME.DOC\r\n");
}

TEST_F(Interpreter, DwellWaitsOnTheClock) {
  const double before = plat::timer();
  typed("E1.5X2");
  double passed = plat::timer() - before;
  // The clock starts again at midnight, so a negative difference is corrected by the 86400 seconds
  // of a day.
  if (passed < 0) passed += 86400;
  EXPECT_GE(passed, 1.5);
  EXPECT_LT(passed, 1.6);
  EXPECT_FLOAT_EQ(ctl.targets.x, 2);
  EXPECT_EQ(ctl.stop_code, 0);
}

// Esc ends the longest dwell at once and stops the block there; other keys
// do not.
TEST_F(Interpreter, EscEndsADwell) {
  // The keys are queued before the dwell begins. The letter has to be consumed without ending it,
  // so that Esc behind it is reached.
  plat::testing::push_key('a');
  plat::testing::push_key('\x1b');
  const double before = plat::timer();
  typed("E86399X2");
  double passed = plat::timer() - before;
  if (passed < 0) passed += 86400;
  EXPECT_LT(passed, 1.0);
  // An interrupted dwell leaves code 2, whereas Esc at an optional stop leaves 1 and lets the rest
  // of the block be read.
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_FLOAT_EQ(ctl.targets.x, 0);  // the rest of the block is not read
  EXPECT_FALSE(plat::key_waiting());
}

}  // namespace
