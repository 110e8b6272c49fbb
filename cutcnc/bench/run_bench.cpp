// A long cutting program drawn to its end (F4, then Space): read, shown,
// interpreted, moved and plotted block by block.
//
//   cutcnc_run_bench           100,000 blocks of lines, arcs and torch words
//   cutcnc_run_bench --window  the same in the SDL window (a private Xvfb
//                              when one can be started, else $DISPLAY)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cutcnc/controller.h"
#include "plat/platform.h"
#include "plat/session_run.h"
#include "plat/testing.h"
#include "plat/xserver.h"

namespace {

constexpr int kBlocks = 100000;
constexpr std::string_view kProgram = "c:\\sklad\\BENCH.SOR";

namespace ps = plat::support;

// Squares with rounded corners under G41, pierced and stopped, in
// incremental words as the cutting editor writes them.
int write_program() {
  std::string text = "%\r\nN2G91G1F1500\r\n";
  int n = 2;
  const auto block = [&](const std::string& words) {
    n += 2;
    text += "N" + std::to_string(n) + words + "\r\n";
  };
  for (int loop = 0; n < 2 * kBlocks;) {
    const int w = 40 + loop % 7 * 5;
    ++loop;
    block("G41D2M71");
    block("G1X" + std::to_string(w) + "Y0");
    block("G3X10Y10I0J10");
    block("G1X0Y" + std::to_string(w));
    block("G3X-10Y10I-10J0");
    block("G1X-" + std::to_string(w) + "Y0");
    block("G3X-10Y-10I0J-10");
    block("G1X0Y-" + std::to_string(w));
    block("G3X10Y-10I10J0");
    block("G40M74");
    block("G0X" + std::to_string(w / 2) + "Y5");
  }
  text += "N" + std::to_string(n + 2) + "M2\r\n";
  plat::file_write_all(kProgram, text);
  return n / 2 + 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool window = argc > 1 && std::string(argv[1]) == "--window";
  if (window) {
    if (!ps::prepare_window_bench("run_bench")) return 0;
    plat::start(argc, argv, "cutcnc");
  } else {
    plat::testing::init_headless("cutcnc");
    plat::testing::set_idle_limit(0);
  }
  using cutcnc::ctl;
  // Fmax 4000, 100 counts per mm, a 10 ms quantum: the sample's values.
  plat::file_write_all(cutcnc::kParameterFile,
                       "0 0 0 0 0 10 0 4000 100 100 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n");
  const int blocks = write_program();
  cutcnc::reset_state();
  plat::screen_mode();
  cutcnc::load_port_settings();
  cutcnc::init_controller();
  cutcnc::plot_tool_path(cutcnc::kPlotReset);
  cutcnc::draw_key_help();
  if (!cutcnc::open_program(kProgram)) return 1;
  ctl.flags.running = 1;
  ctl.flags.drawing = 1;
  ctl.flags.continuing = 1;
  const auto t0 = std::chrono::steady_clock::now();
  cutcnc::run_program(3);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const bool ended = ctl.flags.running == 0;
  std::printf("run_bench (%s): %d blocks in drawing mode: %.3f s, %.0f blocks/s, %s\n",
              window ? "window" : "headless", blocks, s, blocks / s,
              ended ? "ran to its end" : "DID NOT END");
  std::fflush(stdout);
  std::exit(ended ? 0 : 1);
}
