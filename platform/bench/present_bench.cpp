// Cost of one presented frame of the SDL back end (the framebuffer through
// the palette, integer-scaled into the window, and the update), at window
// scales 1 and 2.  Runs in a private Xvfb when one can be started, else on
// $DISPLAY.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "plat/platform.h"
#include "plat/session_run.h"
#include "plat/xserver.h"
#include "runtime.h"

int main(int argc, char** argv) {
  namespace ps = plat::support;
  ps::XServer x;
  std::string error;
  if (ps::start_xserver(x, error)) {
    ::setenv("DISPLAY", x.display.c_str(), 1);
  } else if (!std::getenv("DISPLAY")) {
    std::printf("present: skipped (%s and no DISPLAY)\n", error.c_str());
    return 0;
  }
  ::unsetenv("CNC_SESSION");
  ::setenv("CNC_BACKEND", "sdl", 1);
  ::setenv("CNC_WINDOW_SCALE", "1", 1);
  const std::string root = ps::make_temp_dir();
  ::setenv("CNC_DOS_ROOT", root.c_str(), 1);
  plat::start(argc, argv, "present_bench");
  const plat::rt::WindowBackend* w = plat::rt::window_backend();
  plat::screen_mode();
  for (int i = 0; i < 16; ++i) plat::fill_box(i * 40, 0, i * 40 + 39, 479, i);
  for (int r = 1; r <= 30; ++r) plat::print_at(r, 1, std::string(80, static_cast<char>('A' + r % 26)));

  for (int scale : {1, 2}) {
    ::setenv("CNC_WINDOW_SCALE", std::to_string(scale).c_str(), 1);
    w->close();
    if (!w->open("present_bench")) break;
    constexpr int kFrames = 300;
    for (int i = 0; i < 10; ++i) w->present_now();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      plat::pset(i % 640, 240, i % 16);
      w->present_now();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("present: one frame at %dx (%dx%d): %.3f ms\n", scale, 640 * scale, 480 * scale,
                ms / kFrames);
  }
  w->close();
  plat::rt::set_mode(plat::rt::Mode::Headless);
  ps::stop_xserver(x);
  return 0;
}
