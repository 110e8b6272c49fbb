// A private X server (Xvfb) for the window back end's smoke test and
// benchmarks, and small helpers for running the X tools against it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat::support {

// True when `name` is an executable on PATH.
bool have_program(std::string_view name);

struct XServer {
  int pid = -1;
  std::string display;  // ":N"
};
// Starts Xvfb on a free display (screen `screen`, 1024x768x24 unless
// given); false with `error` set when it cannot.  stop_xserver() ends it.
bool start_xserver(XServer& x, std::string& error, const std::string& screen = "1024x768x24");
void stop_xserver(XServer& x);

// Runs argv (looked up on PATH) with `env` added ("NAME=value"), waits at
// most timeout_s seconds; returns the exit status (-1 when it could not run
// or was killed) and its standard output in *out when given.
int run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                std::string* out = nullptr, int timeout_s = 20);

// Starts argv in the background with `env` added; returns its pid (-1 on
// failure).  Its output goes to `log_path` when given.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& log_path = {});
// Waits for a spawned process at most timeout_ms; its exit status, or -1
// while it still runs (`kill_after` then kills it first).
int wait_for(int pid, int timeout_ms, bool kill_after);

// A window dump as `xwd -silent` writes it (TrueColor, 24 or 32 bits per
// pixel): width, height and 0xRRGGBB per pixel, row-major.  False with
// `error` set when the file is not such a dump.
struct XwdImage {
  int width = 0, height = 0;
  std::vector<unsigned> rgb;
};
bool read_xwd(const std::string& path, XwdImage& img, std::string& error);

// What a test in a real window needs and lacks ("" when Xvfb, xdotool and
// xwd are all there): the reason to skip it.
std::string window_tools_missing();
// Starts the server for a test in a real window: "" when it runs, else the
// reason to skip the test (a tool missing, or the server failing to start).
std::string start_window_test_server(XServer& x, const std::string& screen = "1024x768x24");
// Runs xdotool with `args` against the server; its standard output, and its
// exit status in *status when given.
std::string xdotool(const XServer& x, const std::vector<std::string>& args, int timeout_s = 20,
                    int* status = nullptr);
// A benchmark's run in the window: a private X server (else the $DISPLAY
// there is), the SDL back end, no session and a fresh DOS root; the server
// is stopped at exit (registered now, so before the platform starts: it
// runs after the window is closed).  False, with a line printed for
// `bench`, when there is no display at all.
bool prepare_window_bench(const char* bench);

// Waits `ms` milliseconds of real time.
void pause_ms(int ms);

}  // namespace plat::support
