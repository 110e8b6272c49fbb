// A long part program run to its end in drawing mode: 100,000 straight and
// arc blocks (rounded rectangles at varying sizes and depths), read, shown,
// interpreted, moved and plotted as F4 and Space do.  Reports the time,
// blocks per second and peak memory.
//
//   millcnc_run_bench            headless, in process
//   millcnc_run_bench --window   the same in the SDL window (a private Xvfb
//                                when one can be started, else $DISPLAY)
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "millcnc/controller.h"
#include "millcnc/motion.h"
#include "plat/platform.h"
#include "plat/session_run.h"
#include "plat/testing.h"
#include "plat/xserver.h"

namespace {

constexpr int kBlocks = 100000;

std::string number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", double(v));
  std::string s(b);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Loops of four lines and four quarter arcs (radius 10) around a rectangle
// whose size and depth change from loop to loop.
std::string generated_program(int& blocks) {
  std::string p;
  p.reserve(std::size_t(kBlocks) * 32);
  int n = 0;
  const auto block = [&](const std::string& words) {
    p += "N" + std::to_string(++n) + words + "\r\n";
  };
  block("G90G17G0X0Y-10Z5");
  block("G1Z-1F1000");
  for (int loop = 0; n < kBlocks - 1; ++loop) {
    const float w = 40 + float(loop % 7) * 5, h = 30 + float(loop % 5) * 4;
    const std::string z = "Z" + number(-1 - float(loop % 3) * 0.5f);
    block("G1X" + number(w) + "Y-10" + z + "F" + std::to_string(800 + loop % 5 * 100));
    block("G3X" + number(w + 10) + "Y0I" + number(w) + "J0");
    block("G1Y" + number(h));
    block("G3X" + number(w) + "Y" + number(h + 10) + "I" + number(w) + "J" + number(h));
    block("G1X0");
    block("G3X-10Y" + number(h) + "I0J" + number(h));
    block("G1Y0");
    block("G3X0Y-10I0J0");
  }
  block("M2");
  blocks = n;
  return p;
}

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

namespace ps = plat::support;

ps::XServer g_xserver;

// Registered before the platform starts, so that it runs after the platform
// has closed its window.
void stop_private_xserver() { ps::stop_xserver(g_xserver); }

}  // namespace

int main(int argc, char** argv) {
  const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
  ps::XServer& x = g_xserver;
  if (window) {
    std::string error;
    std::atexit(stop_private_xserver);
    if (ps::start_xserver(x, error)) {
      ::setenv("DISPLAY", x.display.c_str(), 1);
    } else if (!std::getenv("DISPLAY")) {
      std::printf("run_bench: window skipped (%s and no DISPLAY)\n", error.c_str());
      return 0;
    }
    ::unsetenv("CNC_SESSION");
    ::setenv("CNC_BACKEND", "sdl", 1);
    const std::string root = ps::make_temp_dir();
    ::setenv("CNC_DOS_ROOT", root.c_str(), 1);
    plat::start(argc, argv, "millcnc");
  } else {
    plat::testing::init_headless("millcnc");
    plat::testing::set_idle_limit(0);
  }

  int blocks = 0;
  const std::string program = generated_program(blocks);
  plat::file_write_all(millcnc::kWorkProgram, program);
  using millcnc::ctl;
  millcnc::reset_state();
  plat::screen_mode();
  millcnc::init_controller();
  millcnc::plot_tool_path(millcnc::kPlotFirst);
  millcnc::main_loop_pass();  // opens the work program

  // F4, then Space: the drawing run goes on without stopping.
  ctl.flags.running = 1;
  ctl.flags.drawing = 1;
  ctl.flags.continuous = 1;
  ctl.flags.machine_zero = 1;
  const auto t0 = std::chrono::steady_clock::now();
  millcnc::run_program(3);
  const double s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  const bool ended = ctl.flags.running == 0 && ctl.stop_code == 0;
  std::printf("run_bench (%s): %d blocks (%zu bytes) in drawing mode: %.3f s, %.0f blocks/s, "
              "peak memory %ld KiB, %s (goal: under 1 s)\n",
              window ? "window" : "headless", blocks, program.size(), s, blocks / s,
              peak_kib(), ended ? "ran to its end" : "DID NOT END");
  std::exit(ended ? 0 : 1);
}
