// The main loop's hot keys and soft keys, and the run modes, in process.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "millcnc/cnc_screen.h"
#include "case_name.h"
#include "machine_fixture.h"

using namespace millcnc;
using millcnc::test_support::case_name;
using millcnc::test_support::cells;
namespace pt = plat::testing;

namespace {

class MainLoop : public millcnc::test_support::MachineTest {
 protected:
  // The first pass opens the work program; `program` is its text.
  void start(std::string_view program = "") {
    ASSERT_TRUE(plat::file_write_all(kWorkProgram, program));
    main_loop_pass();
    ASSERT_EQ(ctl.flags.program_open, 1);
  }
  static void passes(int n) {
    for (int i = 0; i < n; ++i) main_loop_pass();
  }
};

TEST_F(MainLoop, InsZeroesTheMachineOnlyWithToolZero) {
  start("X1\r\n");
  ctl.file_pos = 3;
  ctl.counters = {100, 200, 300};
  ctl.modal.absolute = 91;
  pt::push_ext_key(82);
  passes(1);
  EXPECT_EQ(ctl.counters.x, 0);
  EXPECT_EQ(ctl.counters.z, 0);
  EXPECT_EQ(ctl.flags.machine_zero, 1);
  EXPECT_EQ(ctl.modal.absolute, 90);
  EXPECT_EQ(ctl.file_pos, 1);
  EXPECT_EQ(cells(4, 25, 3), "G90");

  reset_state();
  init_controller();
  start();
  ctl.tools.tool = 2;
  ctl.counters = {100, 200, 300};
  pt::push_ext_key(82);
  passes(1);
  EXPECT_EQ(ctl.counters.x, 100);
  EXPECT_EQ(ctl.flags.machine_zero, 0);
}

TEST_F(MainLoop, PgUpOnlyBelow3000) {
  start();
  ctl.feed.current = 3000;
  pt::push_ext_key(73);
  passes(1);
  EXPECT_FLOAT_EQ(ctl.feed.override_factor, 0);
  ctl.feed.current = 2999;
  pt::push_ext_key(73);
  passes(1);
  EXPECT_FLOAT_EQ(ctl.feed.override_factor, -0.05f);
  EXPECT_EQ(cells(4, 42, 4), "105 ");
}

TEST_F(MainLoop, GridKeysChangeOnlyTheScale) {
  start("X1\r\n");
  ctl.counters = {5, 6, 7};
  pt::push_key('8');
  passes(1);
  EXPECT_FLOAT_EQ(ctl.constants.grid_step, 70);
  EXPECT_EQ(ctl.counters.x, 5);
  EXPECT_EQ(ctl.file_pos, 1);
}

struct ToolAnswer {
  const char* typed;
  std::int16_t tool;
  std::int32_t x, y, z;
};

std::string answer_name(const ToolAnswer& a) { return "answer_" + case_name(a.typed); }
void PrintTo(const ToolAnswer& a, std::ostream* os) { *os << answer_name(a); }

class MachineZero : public MainLoop, public ::testing::WithParamInterface<ToolAnswer> {};

TEST_P(MachineZero, AsksForTheToolAndGoesToItsZero) {
  start("X1\r\n");
  ctl.file_pos = 4;
  ctl.tools.xo = 1;
  ctl.tools.yo = 2;
  ctl.tools.zo = 1;
  ctl.tools.length[3] = 5;
  ctl.counters = {9, 9, 9};
  pt::push_ext_key(65);  // F7
  pt::push_key('\r');
  pt::push_text(GetParam().typed);
  passes(2);
  EXPECT_EQ(ctl.tools.tool, GetParam().tool) << GetParam().typed;
  EXPECT_EQ(ctl.counters.x, GetParam().x);
  EXPECT_EQ(ctl.counters.y, GetParam().y);
  EXPECT_EQ(ctl.counters.z, GetParam().z);
  EXPECT_EQ(ctl.flags.machine_zero, 1);
  EXPECT_EQ(ctl.file_pos, 1);
  EXPECT_FLOAT_EQ(ctl.targets.z, ctl.counters.z / 250.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MachineZero,
    ::testing::Values(ToolAnswer{"3\r", 3, 250, 500, 1500},
                      ToolAnswer{"abc\r3\r", 3, 250, 500, 1500},  // asked again
                      ToolAnswer{"15\r", 0, 0, 0, 0}, ToolAnswer{"-1\r", 0, 0, 0, 0},
                      ToolAnswer{"\r", 0, 0, 0, 0}),
    [](const auto& info) { return answer_name(info.param); });

TEST_F(MainLoop, StepRunTakesOneBlockPerKey) {
  // At feed 0 each move is one slice, and the stop test of that slice takes
  // one key (the "m" below); the key after it is the one between blocks.
  start("F0X1\r\nX2\r\nX3\r\nM2\r\n");
  pt::push_ext_key(60);  // F2
  pt::push_key('\r');
  pt::push_key('m');
  pt::push_key('a');    // after the first block: go on
  pt::push_key('m');
  pt::push_key(27);     // after the second: stop
  passes(2);
  EXPECT_FLOAT_EQ(ctl.targets.x, 2);
  EXPECT_EQ(ctl.flags.running, 1);
  EXPECT_EQ(cells(4, 42, 4), "100 ");

  pt::push_key('\r');   // F2 again goes on with the third block
  pt::push_key('m');
  pt::push_key(27);
  passes(1);
  EXPECT_FLOAT_EQ(ctl.targets.x, 3);
}

TEST_F(MainLoop, AutoRunEndsWithTheEndMessage) {
  start("X1\r\nX2\r\n");
  pt::push_ext_key(61);  // F3
  pt::push_key('\r');
  passes(2);
  EXPECT_FLOAT_EQ(ctl.targets.x, 2);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.file_pos, 1);
  EXPECT_EQ(plat::rtrim(cells(6, 15, 48)), "Kонец программы!"_cp);
}

TEST_F(MainLoop, ErrorStopReadsTheBlockAgain) {
  start("X1\r\nP5\r\nX2\r\n");
  pt::push_ext_key(61);
  pt::push_key('\r');
  passes(2);
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.resume, 1);
  EXPECT_EQ(ctl.file_pos, 5);  // back at the P block
}

TEST_F(MainLoop, DrawingRunPutsTheMachineBack) {
  start("G91X5\r\nM2\r\n");
  ctl.counters = {10, 20, 30};
  targets_from_counters();
  pt::push_ext_key(62);  // F4
  pt::push_key('\r');
  pt::push_key(' ');     // drawing starts stepwise; Space runs on
  passes(2);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.flags.drawing, 0);
  EXPECT_EQ(ctl.flags.machine_zero, 0);
  EXPECT_EQ(ctl.counters.x, 10);
  EXPECT_EQ(ctl.file_pos, 1);

  // Not while a run is in progress, nor without a program.
  ctl.flags.running = 1;
  press_soft_key(3);
  EXPECT_EQ(ctl.flags.drawing, 0);
  ctl.flags.running = 0;
  close_program();
  press_soft_key(3);
  EXPECT_EQ(ctl.flags.drawing, 0);
  EXPECT_EQ(ctl.flags.running, 0);
}

TEST_F(MainLoop, ExitStartsTheEditor) {
  start();
  press_soft_key(7);
  ASSERT_FALSE(pt::exec_log().empty());
  EXPECT_EQ(pt::exec_log().back(), "millcnc c:\\kalniro\\saprfrez\\millcad.exe");
  EXPECT_EQ(ctl.flags.program_open, 0);
}

}  // namespace
