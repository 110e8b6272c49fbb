// A program started for a window where there is no display says so on
// standard error and ends with a non-zero status at once; SDL's drivers
// that show nothing are used only when asked for by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

constexpr const char* kMessage =
    "no display: set DISPLAY, or CNC_BACKEND=headless for scripted runs\n";

// The probe program with `env` over a plain environment: no session, no
// back end chosen, a fresh DOS root.
int run_probe(const std::vector<std::string>& env, std::string& output, int timeout_s) {
  std::vector<std::string> all = {"CNC_SESSION",     "CNC_BACKEND", "DISPLAY",
                                  "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                  "CNC_DOS_ROOT=" + ps::make_temp_dir()};
  all.insert(all.end(), env.begin(), env.end());
  return ps::run_command({ps::bin_path("plat_sdl_probe")}, all, &output, timeout_s);
}

TEST(NoDisplay, MessageAndNonZeroExit) {
  struct Case {
    const char* what;
    std::vector<std::string> env;
  } const cases[] = {
      {"DISPLAY unset", {}},
      {"DISPLAY empty", {"DISPLAY="}},
      {"a display that is not there", {"DISPLAY=:97"}},
  };
  for (const Case& c : cases) {
    std::string output;
    const int status = run_probe(c.env, output, 10);
    EXPECT_GT(status, 0) << c.what;  // ended by itself, not killed
    EXPECT_NE(output.find(kMessage), std::string::npos) << c.what << ": " << output;
  }
}

// Asked for by name, the offscreen driver runs the program (until it is
// ended: it waits for input that never comes).
TEST(NoDisplay, OffscreenDriverWhenNamed) {
  std::string output;
  const int status = run_probe({"SDL_VIDEODRIVER=offscreen"}, output, 2);
  EXPECT_EQ(status, -1) << output;  // still running when killed
  EXPECT_EQ(output.find("no display"), std::string::npos) << output;
}

}  // namespace
