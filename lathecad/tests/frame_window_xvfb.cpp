// The turning editor once in its window, under a private X server: after
// the pointer is moved to the same place as in a headless session, the
// window shows the same frame, panel, view and read-outs, pixel for pixel
// (but for the pointer).
// Skipped when Xvfb, xdotool or xwd is missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

class LatheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string skip = ps::start_window_test_server(x_); !skip.empty())
      GTEST_SKIP() << skip;
    display_ = "DISPLAY=" + x_.display;
  }
  void TearDown() override {
    if (pid_ > 0 && ps::wait_for(pid_, 0, false) == -1) {
      ::kill(pid_, SIGTERM);
      ps::wait_for(pid_, 3000, true);
    }
    ps::stop_xserver(x_);
  }
  std::string xdotool(const std::vector<std::string>& args, int timeout_s = 20) {
    int status = 0;
    const std::string out = ps::xdotool(x_, args, timeout_s, &status);
    EXPECT_EQ(status, 0) << args[0] << ": " << out;
    return out;
  }
  ps::XServer x_;
  std::string display_;
  int pid_ = -1;
};

TEST_F(LatheWindow, ShowsTheFrameAsTheHeadlessSessionDoes) {
  const ps::SessionResult headless =
      ps::run_session("lathecad", "sync\nmouse 300 300\nsync\nsnap frame\nend\n");
  ASSERT_EQ(headless.status, 0) << ps::read_log(headless.dir, "session.log");
  const ps::SnapImage want = ps::snap_image(headless.dir, "frame");
  ASSERT_TRUE(want.ok());

  const std::string root = ps::make_temp_dir(), logs = ps::make_temp_dir();
  pid_ = ps::spawn({ps::bin_path("lathecad")},
                   {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_DOS_ROOT=" + root,
                    "CNC_WINDOW_SCALE=1", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                   logs + "/lathecad.log");
  ASSERT_GT(pid_, 0);
  const std::vector<std::string> ids =
      ps::lines(xdotool({"search", "--sync", "--onlyvisible", "--name", "^lathecad$"}, 30));
  ASSERT_FALSE(ids.empty()) << ps::read_file(logs + "/lathecad.log");
  const std::string win = ids.front();
  xdotool({"windowfocus", "--sync", win});
  xdotool({"mousemove", "--window", win, "300", "300"});

  int differ = -1, first_x = -1, first_y = -1;
  for (int waited = 0; waited <= 20000 && differ != 0; waited += 100) {
    const std::string file = logs + "/window.xwd";
    ps::XwdImage img;
    std::string error;
    if (ps::run_command({"xwd", "-id", win, "-silent", "-out", file}, {display_}) == 0 &&
        ps::read_xwd(file, img, error) && img.width == 640 && img.height == 480) {
      differ = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          // The pointer's square (the snapshot holds the screen without it).
          if (x >= 300 && x < 316 && y >= 300 && y < 320) continue;
          const ps::SnapRgb s = want.at(x, y);
          const unsigned rgb = (unsigned(s.r) << 16) | (unsigned(s.g) << 8) | s.b;
          if (img.rgb[std::size_t(y) * 640 + std::size_t(x)] != rgb && differ++ == 0) {
            first_x = x;
            first_y = y;
          }
        }
    }
    if (differ != 0) ps::pause_ms(100);
  }
  EXPECT_EQ(differ, 0) << "first at " << first_x << "," << first_y;
}

}  // namespace
