// A 100,000-block turning program drawn to its end in drawing mode.
//
//   lathecnc_drawing_bench           headless (waits cost no real time),
//                                    goal under 1 s; then the same run in
//                                    the SDL window, goal at most 1.5 times
//                                    the headless time
//   lathecnc_drawing_bench --window  the window run alone: a private Xvfb
//                                    when one can be started, else $DISPLAY;
//                                    the waits (20 ms between blocks, the
//                                    slice ticks) are left out, so that the
//                                    drawing and presenting are timed
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing_run.h"
#include "lathecnc/controller.h"
#include "plat/platform.h"
#include "plat/session_run.h"
#include "plat/testing.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

ps::XServer g_xserver;

// Registered before the platform starts, so that it runs after the platform
// has closed its window.
void stop_private_xserver() { ps::stop_xserver(g_xserver); }

// Draws the program to its end; the seconds it took, or -1 when the run did
// not end as it should.
double run() {
  lathecnc::bench::start_lathe();
  std::string program = "%\r\nN4G90G94M3S500F200\r\n";
  for (int i = 0; i < 100000; ++i) {
    const int n = 6 + 2 * i;
    const int z = -(i % 200);
    program += "N" + std::to_string(n) + (i % 4 == 3 ? "G2" : "G1") + "Z" + std::to_string(z) +
               "X" + std::to_string(40 + (i % 7) * 2) + (i % 4 == 3 ? "R30" : "") + "\r\n";
  }
  program += "N200010M5M2\r\n";
  plat::file_write_all(lathecnc::kWorkProgram, program);
  const double s = lathecnc::bench::draw_work_program();
  return lathecnc::ctl.flags.running == 0 ? s : -1;
}

int window_run(int argc, char** argv) {
  std::string error;
  std::atexit(stop_private_xserver);
  if (ps::start_xserver(g_xserver, error)) {
    ::setenv("DISPLAY", g_xserver.display.c_str(), 1);
  } else if (!std::getenv("DISPLAY")) {
    std::printf("window skipped (%s and no DISPLAY)\n", error.c_str());
    return 2;
  }
  ::unsetenv("CNC_SESSION");
  ::setenv("CNC_BACKEND", "sdl", 1);
  const std::string root = ps::make_temp_dir();
  ::setenv("CNC_DOS_ROOT", root.c_str(), 1);
  plat::start(argc, argv, "lathecnc");
  plat::testing::leave_out_waits(true);
  const double s = run();
  std::printf("window seconds %.3f\n", s);
  std::fflush(stdout);
  std::exit(s >= 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--window") return window_run(argc, argv);

  plat::testing::init_headless("lathecnc");
  const double headless = run();
  std::printf("drawing_bench (lathe, headless): 100000 blocks in drawing mode: %.3f s "
              "(goal under 1 s)%s\n",
              headless, headless < 0 ? ", DID NOT END" : "");
  std::fflush(stdout);
  bool ok = headless >= 0 && headless < 1.0;

  std::string out;
  const int status = ps::run_command({argv[0], "--window"}, {}, &out, 120);
  double window = -1;
  if (const auto at = out.find("window seconds "); at != std::string::npos)
    window = std::atof(out.c_str() + at + 15);
  if (status == 2) {
    std::printf("drawing_bench (lathe, window): %s", out.c_str());
  } else if (status != 0 || window < 0) {
    std::printf("drawing_bench (lathe, window): DID NOT END (status %d)\n%s", status,
                out.c_str());
    ok = false;
  } else {
    const double ratio = headless > 0 ? window / headless : 0;
    std::printf("drawing_bench (lathe, window, waits left out): %.3f s, %.2f times the "
                "headless run (goal at most 1.5)\n",
                window, ratio);
    ok = ok && ratio <= 1.5;
  }
  return ok ? 0 : 1;
}
