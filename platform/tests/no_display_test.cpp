// A program started for a window where there is no display says so on
// standard error, naming the display it tried, ends with a non-zero status
// at once and writes nothing: the DOS root is not laid out.  SDL's own
// complaints are not shown; its drivers that show nothing are used only
// when asked for by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

// The probe program with `env` over a plain environment: no session, no
// back end chosen, a DOS root `root` that does not exist yet.
int run_probe(const std::vector<std::string>& env, const std::string& root, std::string& output,
              int timeout_s) {
  std::vector<std::string> all = {"CNC_SESSION",     "CNC_BACKEND", "DISPLAY",
                                  "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                  "CNC_DOS_ROOT=" + root};
  all.insert(all.end(), env.begin(), env.end());
  return ps::run_command({ps::bin_path("plat_sdl_probe")}, all, &output, timeout_s);
}

// A display name with no X server behind it: :99, or the next number up
// where a server (a test's, or one started by xvfb-run, which takes :99)
// has its socket or lock file.
std::string absent_display() {
  for (int n = 99;; ++n) {
    const std::string k = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + k) &&
        !std::filesystem::exists("/tmp/.X" + k + "-lock"))
      return ":" + k;
  }
}

TEST(NoDisplay, MessageAndNonZeroExitAndNothingWritten) {
  const std::string absent = absent_display();
  const std::string no_server = "cannot open display " + absent + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string message;  // the whole output
  } const cases[] = {
      {"DISPLAY unset", {}, "no display: set DISPLAY, or CNC_BACKEND=headless for scripted runs\n"},
      {"DISPLAY empty", {"DISPLAY="}, "no display: set DISPLAY, or CNC_BACKEND=headless for scripted runs\n"},
      {"a display that is not there", {"DISPLAY=" + absent}, no_server},
      {"no runtime directory either", {"DISPLAY=" + absent, "XDG_RUNTIME_DIR"}, no_server},
  };
  for (const Case& c : cases) {
    const std::string root = ps::make_temp_dir() + "/dos";
    std::string output;
    const int status = run_probe(c.env, root, output, 10);
    EXPECT_GT(status, 0) << c.what;  // ended by itself, not killed
    EXPECT_EQ(output, c.message) << c.what;
    EXPECT_FALSE(std::filesystem::exists(root)) << c.what;
  }
}

// Asked for by name, the offscreen driver runs the program (until it is
// ended: it waits for input that never comes).
TEST(NoDisplay, OffscreenDriverWhenNamed) {
  std::string output;
  const int status = run_probe({"SDL_VIDEODRIVER=offscreen"}, ps::make_temp_dir(), output, 2);
  EXPECT_EQ(status, -1) << output;  // still running when killed
  EXPECT_EQ(output.find("no display"), std::string::npos) << output;
}

}  // namespace
