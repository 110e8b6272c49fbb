// The run loop: cutting and drawing runs, the block history and going back
// along it, positioning at a block number, the kerf look-ahead.
#include "fixture.h"

namespace {

using namespace cutcnc;
using cutcnc::test_support::cells;
using cutcnc::test_support::ControllerTest;

class RunLoop : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    ctl.flags.origin_fixed = 1;
    ctl.flags.running = 1;
    ctl.flags.run_mode = 1;
  }
  // A drawing run straight through.
  void draw_all() {
    ctl.flags.drawing = 1;
    ctl.flags.continuing = 1;
    run_program(3);
  }
  // `text` drawn straight through and the table left there as after a cut:
  // the history holds the program's moves.
  void drawn(std::string_view text) {
    program(text);
    draw_all();
    ctl.flags.drawing = 0;
  }
  float x() { return counter_mm_x(); }
  float y() { return counter_mm_y(); }
};

TEST_F(RunLoop, ACutRunsToTheEndOfTheProgram) {
  program("G90G1X10Y0F2000\r\nY10\r\nG0X0Y0\r\nM2\r\n");
  run_program(2);
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(ctl.counters.y, 0);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(cells(6, 15, 16), "Kонец программы!"_cp);
  EXPECT_EQ(ctl.history.fill, 0);  // M2 empties it
}

TEST_F(RunLoop, ARunNeedsTheOriginAndAProgram) {
  ctl.flags.origin_fixed = 0;
  program("G1X10\r\n");
  run_program(2);
  EXPECT_EQ(cells(6, 15, 32), "Не фиксировано начало координат!"_cp);
  EXPECT_EQ(ctl.counters.x, 0);
  ctl.flags.origin_fixed = 1;
  close_program();
  run_program(2);
  EXPECT_EQ(cells(6, 15, 21), "Программа не введена!"_cp);
}

TEST_F(RunLoop, The301stMovingBlockGoesToEntry0AndTheCountReads300) {
  std::string text = "G91G1\r\n";
  for (int i = 0; i < 301; ++i) text += "X1\r\n";
  program(text);
  draw_all();
  EXPECT_EQ(ctl.history.k, 0);
  EXPECT_EQ(ctl.history.wraps, 1);
  EXPECT_EQ(ctl.history.fill, 300);  // the history is not empty
  EXPECT_EQ(cells(29, 2, 5), "300  ");
  EXPECT_EQ(ctl.counters.x, 30100);
}

TEST_F(RunLoop, GoingBackRetracesTheBlocksToTheFirst) {
  // Going back follows only moves that were cut: M71 makes all three a cut.
  drawn("M71\r\nG90G1X10Y0\r\nG3X0Y10I0J0\r\nG1X0Y20\r\n");
  ASSERT_EQ(ctl.history.k, 3);
  EXPECT_EQ(ctl.counters.y, 2000);
  retrace_path(1);
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(ctl.counters.y, 0);
  // Going back that reaches the first recorded move now keeps it as a stop
  // at that move's start (it emptied the history before, so F3 went on
  // without piercing): F3 takes entry 1 up again and the program goes on
  // after it.
  EXPECT_EQ(ctl.resume, 5);
  EXPECT_EQ(ctl.history.fill, 1);
  EXPECT_EQ(ctl.back_index, 1);
  EXPECT_FALSE(cut_to_go_back());
  draw_all();
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(ctl.counters.y, 2000);
  EXPECT_EQ(ctl.history.fill, 3);
}

TEST_F(RunLoop, GoingBackEndsWhereTheCutBeganAndGoesOnFromTheMoveAfter) {
  struct Case {
    const char* what;
    std::string text;
    const char* first_cut;    // the block the cut began with
    PositionCounters start;   // where it began
    PositionCounters end;     // the program's end point
  };
  const Case cases[] = {
      {"after a rapid", "G90G0X10Y0\r\nM71\r\nG1X20\r\nY10\r\n", "G1X20", {1000, 0}, {2000, 1000}},
      {"after a move with the oxygen off", "G90M71\r\nG1X10\r\nM74\r\nY10\r\nM71\r\nX20\r\n",
       "X20", {1000, 1000}, {2000, 1000}},
      {"the newest move only", "G90G0X10Y0\r\nM71\r\nG1X20\r\n", "G1X20", {1000, 0}, {2000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    drawn(c.text);
    ASSERT_EQ(ctl.counters.x, c.end.x);
    ASSERT_EQ(ctl.counters.y, c.end.y);
    ASSERT_TRUE(cut_to_go_back());
    retrace_path(1);
    EXPECT_EQ(ctl.counters.x, c.start.x);
    EXPECT_EQ(ctl.counters.y, c.start.y);
    // The program goes on with the cut's first move, and going back has
    // nothing further to follow.
    EXPECT_EQ(ctl.resume, 5);
    EXPECT_EQ(ctl.history.position[std::size_t(ctl.history.k)],
              std::int32_t(c.text.find(c.first_cut)) + 1);
    EXPECT_FALSE(cut_to_go_back());
    draw_all();
    EXPECT_EQ(ctl.counters.x, c.end.x);
    EXPECT_EQ(ctl.counters.y, c.end.y);
  }
}

TEST_F(RunLoop, NothingToGoBackAlongUnlessTheNewestMoveWasCut) {
  struct Case {
    const char* text;
    bool cut;
  };
  const Case cases[] = {
      {"G90G1X10\r\n", false},                  // the oxygen never on
      {"G90M71\r\nG1X10\r\nG0X30\r\n", false},   // a rapid last
      {"G90M71\r\nG1X10\r\nM74\r\nX30\r\n", false},
      {"G90M71\r\nG0X10\r\nG1X30\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    drawn(c.text);
    EXPECT_EQ(cut_to_go_back(), c.cut);
  }
}

TEST_F(RunLoop, AWayBackStoppedOnItsFirstStepIsTakenUpAgainForward) {
  drawn("G90G1X10Y0\r\nX10Y10\r\nX0Y10\r\n");
  ctl.flags.run_mode = 0;
  // A jog away, then back: Esc stops the move to the newest entry's start.
  ctl.counters.x += 300;
  plat::testing::push_key(cnc::kEsc);
  retrace_path(1);
  EXPECT_EQ(ctl.resume, 5);
  EXPECT_EQ(ctl.history.k, 3);
  // Forward again: the rest of that entry, and the program goes on after it
  // (here its end).
  ctl.stop_code = 0;
  const std::int32_t pos = ctl.file_pos;
  run_program(2);
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(ctl.counters.y, 1000);
  EXPECT_GE(ctl.file_pos, pos);
  EXPECT_EQ(ctl.resume, 0);
}

TEST_F(RunLoop, AnInterruptedCutGoesBackToItsStopPointAndOn) {
  program("G90G1X100Y0F1000\r\nY10\r\n");
  ctl.flags.run_mode = 0;
  plat::testing::push_key(cnc::kEsc);
  run_program(2);
  EXPECT_EQ(ctl.resume, 1);
  const PositionCounters stop = ctl.counters;
  EXPECT_GT(stop.x, 0);
  EXPECT_LT(stop.x, 10000);
  // A jog away, then on: back to the stop point, the rest, the next block.
  ctl.counters.y += 500;
  ctl.stop_code = 0;
  run_program(2);
  EXPECT_EQ(ctl.counters.x, 10000);
  EXPECT_EQ(ctl.counters.y, 1000);
}

TEST_F(RunLoop, APointBeyondTheCountersIsRefused) {
  program("G90G1X99999999\r\n");
  run_program(2);
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(cells(6, 15, 21), "Ошибка задания кадра!"_cp);
}

TEST_F(RunLoop, EscEndsADwell) {
  program("G91G1X10E1000\r\nX10\r\n");
  plat::testing::push_key(cnc::kEsc);
  const double t0 = plat::timer();
  run_program(2);
  EXPECT_EQ(ctl.stop_code, 2);
  EXPECT_LT(plat::timer() - t0, 5.0);
  EXPECT_EQ(ctl.counters.x, 0);
}

TEST_F(RunLoop, PositioningAtABlockNumber) {
  program("G91G1X10\r\nY10\r\nX-5\r\nY-5\r\nX100\r\n");
  ctl.counters = {700, -300};
  position_at_block(0);  // block 1: the program's origin
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(ctl.counters.y, 0);
  position_at_block(4);  // block 5: where the first four lines end
  EXPECT_EQ(ctl.counters.x, 500);
  EXPECT_EQ(ctl.counters.y, 500);
  EXPECT_EQ(ctl.modal.absolute, 91);  // as the blocks left it
  // The run goes on from there.
  run_program(2);
  EXPECT_EQ(ctl.counters.x, 10500);
}

TEST_F(RunLoop, PositioningSkipsTheEndOfTheProgram) {
  program("G90G1X10\r\nM2\r\nX20\r\nM99\r\nY5\r\n");
  position_at_block(4);
  EXPECT_EQ(ctl.counters.x, 2000);
  EXPECT_EQ(ctl.counters.y, 0);
}

TEST_F(RunLoop, TheKerfLookAheadPassesOverBlocksWithoutAnAxisWord) {
  ctl.kerf_value = 2;
  program("G90G41G1X0Y0\r\nX10Y0\r\nF500\r\nM71\r\nX10Y10\r\nG40X10Y20\r\n");
  ctl.flags.drawing = 1;
  ctl.flags.continuing = 1;
  // The corner of X10Y0 is the one with the line after the F and M blocks.
  for (int i = 0; i < 2; ++i) {
    execute_block(0);
  }
  rewind_program();
  ctl.targets.last_x = ctl.targets.last_y = 0;
  ctl.counters = {};
  run_program(3);
  // Entry 2 (X10Y0) ended at the corner (9, 1), not dipping back at F500.
  ASSERT_GE(ctl.history.fill, 3);
  const auto& e = ctl.history.entry[2];
  EXPECT_NEAR(e[0] + e[6] / 100.0f, 9.0f, 1e-3);
  EXPECT_NEAR(e[1] + e[7] / 100.0f, 1.0f, 1e-3);
}

}  // namespace
