// The run loop in process: a stop during a move and the run that finishes
// the block, the return to the interruption point, drawing-mode keys, the
// path colours, typed commands with the browse, and the command line.
#include <gtest/gtest.h>

#include <string>

#include "plot_fixture.h"

using namespace millcnc;
using millcnc::test_support::cells;
namespace pt = plat::testing;

namespace {

int pixel(int x, int y) { return millcnc::test_support::plot_pixel(x, y); }

class RunLoop : public millcnc::test_support::PlotTest {
 protected:
  // The first main-loop pass opens the work program; `program` is its text.
  void start(std::string_view program) {
    ASSERT_TRUE(plat::file_write_all(kWorkProgram, program));
    main_loop_pass();
    ASSERT_EQ(ctl.flags.program_open, 1);
  }
  static std::string message() { return plat::rtrim(cells(6, 15, 48)); }
};

TEST_F(RunLoop, EscStopsAMoveAndTheNextRunFinishesTheBlock) {
  start("G1X10F100\r\nX20\r\nM2\r\n");
  const std::int32_t second_block = 12;
  for (int i = 0; i < 4; ++i) pt::push_key('a');
  pt::push_key(27);  // read by the fifth slice
  press_soft_key(2);
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_EQ(ctl.resume, 1);
  EXPECT_EQ(ctl.flags.running, 1);
  EXPECT_EQ(ctl.counters.x, 12);  // 2 + 3 + 2 + 3 + 2
  EXPECT_EQ(ctl.file_pos, second_block);

  press_soft_key(2);
  EXPECT_EQ(ctl.counters.x, 5000);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(message(), "Kонец программы!"_cp);
  EXPECT_EQ(cells(7, 2, 9), "X  20.000");
}

TEST_F(RunLoop, MovedAwayTheToolFirstGoesBackToWhereItStopped) {
  start("G1X10F100\r\nX20\r\nM2\r\n");
  pt::push_key(27);
  press_soft_key(2);
  ASSERT_EQ(ctl.counters.x, 2);
  ctl.counters = {1002, 500, -250};  // moved by hand
  press_soft_key(2);
  EXPECT_EQ(ctl.counters.x, 2);
  EXPECT_EQ(ctl.counters.y, 0);
  EXPECT_EQ(ctl.counters.z, 0);
  EXPECT_EQ(ctl.resume, 1);
  EXPECT_EQ(ctl.feed.current, 100);  // the feed is put back after the rapid return

  press_soft_key(2);
  EXPECT_EQ(ctl.counters.x, 5000);
  EXPECT_EQ(ctl.resume, 0);
}

// A block refused before any move leaves the tool where it stands as the
// point to resume from, never an older one.
TEST_F(RunLoop, RefusedBlockResumesWhereTheToolStands) {
  start("P5\r\nM2\r\n");
  ctl.counters = {1000, 0, 0};
  targets_from_counters();
  press_soft_key(2);
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.resume, 1);
  press_soft_key(2);
  EXPECT_EQ(ctl.counters.x, 1000);
  EXPECT_EQ(ctl.file_pos, 1);  // the block is read again, and refused again
}

TEST_F(RunLoop, DrawingModeKeysAndInstantPath) {
  start("G91Y-1\r\nY-1\r\nY-1\r\nY-1\r\nM2\r\n");
  ctl.constants.grid_step = 1;
  pt::push_key(' ');   // after block 1: continuous
  pt::push_key('\r');  // after block 2: stepwise again
  pt::push_key(27);    // after block 3: Esc does nothing here
  pt::push_key('x');   // after block 4: on
  press_soft_key(3);
  EXPECT_EQ(message(), "Kонец программы!"_cp);
  EXPECT_FALSE(plat::key_waiting());
  EXPECT_EQ(ctl.flags.drawing, 0);
  EXPECT_EQ(ctl.counters.y, 0);  // put back after drawing
  EXPECT_EQ(pixel(300, 215), kFeedColour);  // the path of the four blocks
  EXPECT_NE(pixel(300, 225), kFeedColour);  // and no further
}

TEST_F(RunLoop, PathColoursAtRapidAndFeed) {
  start("G0X30\r\nG1Y-30F500\r\nM2\r\n");
  ctl.constants.grid_step = 5;  // 2 pixels per mm
  press_soft_key(2);
  EXPECT_EQ(ctl.counters.x, 7500);
  EXPECT_EQ(ctl.counters.y, -7500);
  EXPECT_EQ(pixel(335, 180), kRapidColour);
  EXPECT_EQ(pixel(360, 215), kFeedColour);
  EXPECT_EQ(pixel(335, 10), kRapidColour);  // front view
  EXPECT_EQ(pixel(10, 215), kFeedColour);   // side view
}

// The colour of the glyph pixels of a text cell (0 when it shows none).
int text_colour(int row, int col) {
  const std::uint8_t* fb = plat::framebuffer();
  for (int y = (row - 1) * 16; y < row * 16; ++y)
    for (int x = (col - 1) * 8; x < col * 8; ++x)
      if (fb[std::size_t(y) * plat::kScreenW + std::size_t(x)] != 0)
        return fb[std::size_t(y) * plat::kScreenW + std::size_t(x)];
  return 0;
}

// The program window: the block being run in red on row 28, the blocks
// before it above, the next one below, in the text colour.
TEST_F(RunLoop, ProgramWindowColours) {
  start("N1X1\r\nN2X2\r\nN3X3\r\nN3X4\r\nM2\r\n");
  ctl.flags.running = 1;
  ctl.flags.continuous = 0;
  pt::push_key(27);
  execute_block(0);
  execute_block(0);
  execute_block(0);
  EXPECT_EQ(cells(26, 16, 4), "N1X1");
  EXPECT_EQ(cells(27, 16, 4), "N2X2");
  EXPECT_EQ(cells(28, 16, 5), "N3X3 ");
  EXPECT_EQ(cells(29, 16, 5), "N3X4 ");
  for (int col = 16; col <= 19; ++col) {
    EXPECT_EQ(text_colour(26, col), 15) << col;
    EXPECT_EQ(text_colour(27, col), 15) << col;
    EXPECT_EQ(text_colour(28, col), 4) << col;
    EXPECT_EQ(text_colour(29, col), 15) << col;
  }
  // The next block has the same first characters as the one before it.
  execute_block(0);
  EXPECT_EQ(cells(28, 16, 4), "N3X4");
  EXPECT_EQ(text_colour(28, 16), 4);
  EXPECT_EQ(text_colour(27, 16), 15);
  EXPECT_EQ(cells(29, 16, 3), "M2 ");
}

// ------------------------------------------------------------ typed -------

class Typed : public RunLoop {
 protected:
  void SetUp() override {
    RunLoop::SetUp();
    pt::set_idle_limit(50);
  }
  void TearDown() override { pt::set_idle_limit(100000); }
  // One key per call of the command line, as the operator types.
  static std::string type(std::string_view text) {
    std::string last;
    for (const char c : text) {
      pt::push_key(c);
      last = edit_command_line();
    }
    return last;
  }
  static std::string block() {
    std::string b;
    for (const char c : ctl.block.cell) {
      b.push_back(c);
      if (c == '\n') break;
    }
    return b;
  }
};

TEST_F(Typed, TypedBlockMovesTheTool) {
  start("");
  pt::push_text("G1X12.5F4000\r");
  // The typed move is made; then the command line waits for the next block.
  EXPECT_THROW(press_soft_key(0), pt::InputExhausted);
  EXPECT_EQ(ctl.counters.x, 3125);
  EXPECT_EQ(cells(7, 2, 9), "X  12.500");
}

TEST_F(Typed, IncrementalBlocksFollowEachOther) {
  start("");
  pt::push_text("G91X1F4000\r");
  EXPECT_THROW(run_typed_commands(), pt::InputExhausted);
  pt::push_text("X1Y-2\r");
  EXPECT_THROW(run_typed_commands(), pt::InputExhausted);
  EXPECT_EQ(ctl.counters.x, 500);
  EXPECT_EQ(ctl.counters.y, -500);
}

TEST_F(Typed, TargetsAndMotionCodeArePutBack) {
  start("");
  ctl.targets.x = 7;
  ctl.modal.motion = 2;
  ctl.has_motion = 1;
  pt::push_text("X5F0\r");  // at feed 0: one slice, which takes a key
  pt::push_key('m');
  pt::push_text("G81Z-1\r");  // a cycle does not run from the command line
  pt::push_key(27);
  run_typed_commands();
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(ctl.counters.z, 0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 7);
  EXPECT_EQ(ctl.modal.motion, 2);
  EXPECT_EQ(ctl.has_motion, 1);
  EXPECT_EQ(ctl.flags.drawing, 0);
}

TEST_F(Typed, BrowseChoosesWhereTheNextRunStarts) {
  std::string program;
  std::int32_t line13 = 1;
  for (int n = 1; n <= 15; ++n) {
    if (n == 13) line13 = std::int32_t(program.size()) + 1;
    program += "N" + std::to_string(n) + "X" + std::to_string(n) + "\r\n";
  }
  start(program);
  pt::push_text("N12\r");
  pt::push_key('\r');  // the next line
  pt::push_key(27);
  run_typed_commands();
  EXPECT_EQ(cells(28, 16, 7), "N12X12 ");
  EXPECT_EQ(cells(29, 16, 7), "N13X13 ");
  EXPECT_EQ(cells(29, 2, 8), "Кадр 13 "_cp);
  EXPECT_EQ(ctl.file_pos, line13);
  EXPECT_EQ(ctl.resume, 0);
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 13);
  // The browse wrote the window in the text colour; the block read now is
  // red again.
  EXPECT_EQ(cells(28, 16, 6), "N13X13");
  EXPECT_EQ(text_colour(28, 16), 4);
  EXPECT_EQ(text_colour(28, 19), 4);

  // Beyond the last line the browse stops at the end of the program.
  pt::push_text("N40\r");
  pt::push_key(27);
  run_typed_commands();
  EXPECT_EQ(ctl.file_pos, std::int32_t(program.size()) + 1);
  EXPECT_EQ(cells(29, 2, 8), "Кадр 16 "_cp);
}

TEST_F(Typed, BrowseWithoutAProgram) {
  start("");
  close_program();
  pt::push_text("N3\r");
  run_typed_commands();  // ends by itself
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(message(), "Программа не введена !"_cp);
}

TEST_F(Typed, CommandLineEditing) {
  EXPECT_EQ(edit_command_line(), "");
  EXPECT_EQ(type("G1X5"), "5");
  EXPECT_EQ(cells(30, 16, 5), "G1X5_");
  type("\b\b7");
  EXPECT_EQ(cells(30, 16, 5), "G17_ ");
  pt::push_ext_key(72);  // Up types nothing
  EXPECT_EQ(edit_command_line(), "H");
  EXPECT_EQ(type(" Y 2"), "2");  // blanks are left out
  EXPECT_EQ(type("\r"), "\r");
  EXPECT_EQ(block(), "G17Y2\n");
  EXPECT_EQ(ctl.flags.command_started, 0);
  // The next call starts a fresh line.
  EXPECT_EQ(edit_command_line(), "");
  EXPECT_EQ(cells(30, 16, 6), "      ");
  EXPECT_EQ(type("\x1b"), "\x1b");
}

// A typed block stays clear of the clock at column 64: at most 48
// characters are taken, and the clock is never read back into the block.
TEST_F(Typed, CommandLineStopsBeforeTheClock) {
  pt::set_time(13 * 3600 + 14 * 60 + 15);
  type(std::string(50, 'A'));
  EXPECT_EQ(cells(30, 16, 48), std::string(48, 'A'));
  EXPECT_EQ(cells(30, 64, 8), "13:14:15");
  type("\r");
  EXPECT_EQ(block(), std::string(48, 'A') + "\n");
}

}  // namespace
