// The SDL back end in a real X server: the probe's window takes a key and a
// click sent as X events, and a dump of the window equals the framebuffer
// the probe wrote, pixel for pixel.  Skipped when Xvfb, xdotool or xwd is
// missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

using ps::pause_ms;

// Gives the test a private X server and ends the probe before that server is stopped, so the probe
// never sees its display vanish.
class SdlSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string skip = ps::start_window_test_server(x_); !skip.empty())
      GTEST_SKIP() << skip;
    display_ = "DISPLAY=" + x_.display;
  }
  void TearDown() override {
    // TearDown also runs after a skip or a failed start, when probe_ is still -1; kill(-1, ...)
    // would signal every process the user may signal.
    if (probe_ > 0) {
      ::kill(probe_, SIGTERM);
      ps::wait_for(probe_, 3000, true);
    }
    ps::stop_xserver(x_);
  }
  std::string xdotool(const std::vector<std::string>& args) {
    int status = 0;
    const std::string out = ps::xdotool(x_, args, 15, &status);
    // An ASSERT cannot be used in a function that returns a value, so a failed command is recorded
    // and the test goes on.
    EXPECT_EQ(status, 0) << args[0] << ": " << out;
    return out;
  }
  ps::XServer x_;
  std::string display_;
  int probe_ = -1;
};

TEST_F(SdlSmoke, WindowTakesKeyAndClickAndShowsTheFramebuffer) {
  const std::string out = ps::make_temp_dir(), root = ps::make_temp_dir();
  probe_ = ps::spawn({ps::bin_path("plat_sdl_probe")},
                     {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_DOS_ROOT=" + root,
                      "CNC_WINDOW_SCALE=1", "CNC_PROBE_OUT=" + out, "SDL_VIDEODRIVER=x11",
                      "SDL_AUDIODRIVER=dummy"},
                     out + "/probe.log");
  ASSERT_GT(probe_, 0);

  // Waits for the window to become visible, since input sent earlier would have no window to go
  // to.
  const std::string found =
      xdotool({"search", "--sync", "--onlyvisible", "--name", "^plat_sdl_probe$"});
  const std::vector<std::string> ids = ps::lines(found);
  ASSERT_FALSE(ids.empty()) << ps::read_file(out + "/probe.log");
  const std::string win = ids.front();
  // Focus comes first because the key is sent to whichever window holds it.
  xdotool({"windowfocus", "--sync", win});
  xdotool({"key", "a"});
  // Coordinates are relative to the window, and at scale 1 they equal the program's own pixels,
  // hence "click 100 50" below.
  xdotool({"mousemove", "--window", win, "100", "50"});
  xdotool({"click", "1"});

  // The probe creates "done" last, so once it exists fb.raw and events are complete. The wait
  // gives up after about 10 seconds.
  for (int waited = 0; waited < 10000 && !std::filesystem::exists(out + "/done"); waited += 20)
    pause_ms(20);
  ASSERT_TRUE(std::filesystem::exists(out + "/done")) << ps::read_file(out + "/probe.log");
  EXPECT_EQ(ps::read_file(out + "/events"), "key 97 0\nclick 100 50\n");

  const std::string dump = out + "/window.xwd";
  ASSERT_EQ(ps::run_command({"xwd", "-id", win, "-silent", "-out", dump}, {display_}), 0);
  ps::XwdImage img;
  std::string error;
  ASSERT_TRUE(ps::read_xwd(dump, img, error)) << error;
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);

  const std::string fb = ps::read_file(out + "/fb.raw");
  ASSERT_EQ(fb.size(), 640u * 480u + 48u);
  // Widens six bits to eight by repeating the top two bits at the bottom, so 0 stays 0, 63 becomes
  // 255 and 20 becomes 81.
  auto c8 = [](unsigned char v) { return ((v & 63u) << 2) | ((v & 63u) >> 4); };
  int wrong = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const unsigned a = static_cast<unsigned char>(fb[static_cast<std::size_t>(y) * 640 + x]) & 15u;
      // The palette follows the 307200 attribute bytes, three bytes a colour. Attribute 9 is at
      // offset 27 with 10, 20, 63, giving 0x2851FF.
      const unsigned char* pal = reinterpret_cast<const unsigned char*>(fb.data()) + 640 * 480 + a * 3;
      const unsigned want = (c8(pal[0]) << 16) | (c8(pal[1]) << 8) | c8(pal[2]);
      if (img.rgb[static_cast<std::size_t>(y) * 640 + x] != want) {
        // Keeps the first mismatch only but counts them all, so a failure tells a stray pixel from
        // a wholly wrong picture.
        if (wrong++ == 0) {
          first_x = x;
          first_y = y;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first at " << first_x << "," << first_y;
}

}  // namespace
