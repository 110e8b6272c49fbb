// The headless lathe that the in-process tests start from.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lathecnc/controller.h"
#include "plat/testing.h"

namespace lathecnc::test_support {

inline std::vector<PositionCounters>& path() {
  static std::vector<PositionCounters> p;
  return p;
}
inline void record_move() { path().push_back(ctl.counters); }

class LatheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::init_headless("lathecnc");
    plat::screen_mode();
    reset_state();
    init_controller();
    plot_tool_path(kPlotReset);
    path().clear();
    plat::testing::set_idle_limit(20000);
  }
  // The program as the work file, opened from its first byte.
  void load(std::string_view text) {
    ASSERT_TRUE(plat::file_write_all(kWorkProgram, text));
    ASSERT_TRUE(open_program(kWorkProgram));
  }
  // Runs the blocks from the file position one by one as the run loop
  // does, without keys between them, until the program ends.
  void run_auto() {
    ctl.flags.running = 1;
    ctl.flags.continuous = 1;
    ctl.flags.machine_zero = 1;
    run_program(2);
  }
  void run_drawing() {
    ctl.flags.running = 1;
    ctl.flags.drawing = 1;
    ctl.flags.continuous = 1;
    run_program(3);
  }
  // One block: read, interpreted, moved.
  void step_block() {
    execute_block();
    if (ctl.move.has_axis && ctl.stop_code == 0) dispatch_motion();
  }
  void record() { ctl.move_observer = record_move; }
};

// `n` cells of a row from column `col`, as code page 866 bytes.
inline std::string cells(int row, int col, int n) {
  return plat::screen_row(row).substr(std::size_t(col - 1), std::size_t(n));
}

}  // namespace lathecnc::test_support
