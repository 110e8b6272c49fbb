// CPU use of an idle SDL program: the window probe sits in its main loop
// (keyboard and mouse polled without waiting, nothing drawn) for a few
// seconds; its user + system time must stay under 5 % of one core.  Runs in
// a private Xvfb when one can be started, else on $DISPLAY.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/process_cpu.h"
#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

using plat::support::cpu_ticks;

}  // namespace

int main() {
  namespace ps = plat::support;
  using ps::pause_ms;
  ps::XServer x;
  std::string error, display;
  if (ps::start_xserver(x, error)) {
    display = x.display;
  } else if (const char* d = std::getenv("DISPLAY")) {
    display = d;
  } else {
    std::printf("idle: skipped (%s and no DISPLAY)\n", error.c_str());
    return 0;
  }
  const std::string root = ps::make_temp_dir();
  const int pid = ps::spawn({ps::bin_path("plat_sdl_probe")},
                            {"DISPLAY=" + display, "CNC_BACKEND=sdl", "CNC_SESSION",
                             "CNC_DOS_ROOT=" + root, "CNC_PROBE_IDLE=1", "SDL_AUDIODRIVER=dummy"});
  if (pid < 0) {
    std::printf("idle: the probe could not be started\n");
    ps::stop_xserver(x);
    return 1;
  }
  pause_ms(1500);  // start-up and the first frames
  constexpr int kSeconds = 4;
  const long long a = cpu_ticks(pid);
  pause_ms(kSeconds * 1000);
  const long long b = cpu_ticks(pid);
  ::kill(pid, SIGTERM);
  ps::wait_for(pid, 3000, true);
  ps::stop_xserver(x);
  if (a < 0 || b < 0) {
    std::printf("idle: the probe ended early\n");
    return 1;
  }
  const double percent = 100.0 * static_cast<double>(b - a) /
                         (static_cast<double>(::sysconf(_SC_CLK_TCK)) * kSeconds);
  std::printf("idle: an idle window program uses %.1f %% of one core over %d s (limit 5 %%)\n",
              percent, kSeconds);
  return percent < 5.0 ? 0 : 1;
}
