// The lathe of a drawing benchmark: made ready as at start with an empty
// plot, then the work program drawn to its end as F4 and Space do.
#pragma once
#include <chrono>

#include "lathecnc/controller.h"
#include "plat/platform.h"

namespace lathecnc::bench {

inline void start_lathe() {
  plat::screen_mode();
  reset_state();
  init_controller();
  plot_tool_path(kPlotReset);
}

// The seconds the drawing run of the work program took.
inline double draw_work_program() {
  open_program(kWorkProgram);
  ctl.flags.running = 1;
  ctl.flags.drawing = 1;
  ctl.flags.continuous = 1;
  const auto t0 = std::chrono::steady_clock::now();
  run_program(3);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace lathecnc::bench
