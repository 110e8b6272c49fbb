// CPU use of the milling editor idling in its window: first with no input,
// then with the mouse moving without pause over the drawing area (a move
// every 5 ms), each over a few seconds.  Goals: under 2.5 % and under 3 %
// of one core.  Runs in a private Xvfb (skipped when it cannot be started).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/process_cpu.h"
#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

using plat::support::cpu_ticks;

double percent_of_core(long long ticks, double seconds) {
  return 100.0 * static_cast<double>(ticks) /
         (static_cast<double>(::sysconf(_SC_CLK_TCK)) * seconds);
}

}  // namespace

int main() {
  ps::XServer x;
  std::string error;
  if (!ps::start_xserver(x, error) || !ps::have_program("xdotool")) {
    std::printf("window_idle: skipped (%s)\n", error.empty() ? "no xdotool" : error.c_str());
    ps::stop_xserver(x);
    return 0;
  }
  const std::string root = ps::make_temp_dir();
  const int pid = ps::spawn({ps::bin_path("millcad")},
                            {"DISPLAY=" + x.display, "CNC_BACKEND=sdl", "CNC_SESSION",
                             "CNC_DOS_ROOT=" + root, "CNC_WINDOW_SCALE=1",
                             "SDL_AUDIODRIVER=dummy"},
                            root + "/millcad.log");
  const std::vector<std::string> ids = ps::lines(
      ps::xdotool(x, {"search", "--sync", "--onlyvisible", "--name", "millcad"}, 20));
  if (pid < 0 || ids.empty()) {
    std::printf("window_idle: the editor's window did not come up\n");
    if (pid > 0) ::kill(pid, SIGTERM), ps::wait_for(pid, 3000, true);
    ps::stop_xserver(x);
    return 1;
  }
  const std::string win = ids.front();
  ps::xdotool(x, {"mousemove", "--window", win, "320", "240"});
  ps::pause_ms(2000);  // start-up, the first frames and the idle back-off

  constexpr int kSeconds = 4;
  const long long a = cpu_ticks(pid);
  ps::pause_ms(kSeconds * 1000);
  const long long b = cpu_ticks(pid);

  // Back and forth over the drawing area, one xdotool run for all moves.
  std::vector<std::string> moves;
  constexpr int kMoves = kSeconds * 200;
  for (int i = 0; i < kMoves; ++i) {
    const int k = i % 200, px = 120 + (k < 100 ? k : 200 - k) * 4;
    for (const std::string& w : {std::string("mousemove"), std::string("--window"), win,
                                 std::to_string(px), std::to_string(150 + (i % 50) * 3),
                                 std::string("sleep"), std::string("0.005")})
      moves.push_back(w);
  }
  const long long c = cpu_ticks(pid);
  const auto t0 = std::chrono::steady_clock::now();
  ps::xdotool(x, moves, kSeconds * 4);
  const double moved_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long long d = cpu_ticks(pid);

  ::kill(pid, SIGTERM);
  ps::wait_for(pid, 3000, true);
  ps::stop_xserver(x);
  if (a < 0 || b < 0 || c < 0 || d < 0) {
    std::printf("window_idle: the editor ended early\n");
    return 1;
  }
  const double idle = percent_of_core(b - a, kSeconds);
  const double moving = percent_of_core(d - c, moved_s);
  std::printf("window_idle: the milling editor idle in its window: %.1f %% of one core over "
              "%d s (goal under 2.5 %%); with the mouse moving over it: %.1f %% over %.1f s "
              "(goal under 3 %%)\n",
              idle, kSeconds, moving, moved_s);
  return idle < 2.5 && moving < 3.0 ? 0 : 1;
}
