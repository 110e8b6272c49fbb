// A 100,000-block turning program drawn headless (waits cost no real time).
#include <chrono>
#include <cstdio>
#include <string>

#include "lathecnc/controller.h"
#include "plat/testing.h"

int main() {
  plat::testing::init_headless("lathecnc");
  plat::screen_mode();
  lathecnc::reset_state();
  lathecnc::init_controller();
  lathecnc::plot_tool_path(lathecnc::kPlotReset);
  std::string program = "%\r\nN4G90G94M3S500F200\r\n";
  for (int i = 0; i < 100000; ++i) {
    const int n = 6 + 2 * i;
    const int z = -(i % 200);
    program += "N" + std::to_string(n) + (i % 4 == 3 ? "G2" : "G1") + "Z" + std::to_string(z) +
               "X" + std::to_string(40 + (i % 7) * 2) + (i % 4 == 3 ? "R30" : "") + "\r\n";
  }
  program += "N200010M5M2\r\n";
  plat::file_write_all(lathecnc::kWorkProgram, program);
  lathecnc::open_program(lathecnc::kWorkProgram);
  lathecnc::ctl.flags.running = 1;
  lathecnc::ctl.flags.drawing = 1;
  lathecnc::ctl.flags.continuous = 1;
  const auto t0 = std::chrono::steady_clock::now();
  lathecnc::run_program(3);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("100000 blocks in drawing mode: %.3f s\n", s);
  return 0;
}
