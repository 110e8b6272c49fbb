// The fixture of the tests in a real window: a private X server, the
// program under test (ended at the end), xdotool against the server, the
// window of a program by its title, and window dumps.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace window_test {

namespace ps = plat::support;

class WindowTest : public ::testing::Test {
 protected:
  // The server's screen; a test that needs more room says so.
  explicit WindowTest(std::string screen = "1024x768x24") : screen_(std::move(screen)) {}
  void SetUp() override {
    if (const std::string skip = ps::start_window_test_server(x_, screen_); !skip.empty())
      GTEST_SKIP() << skip;
    display_ = "DISPLAY=" + x_.display;
    dumps_ = ps::make_temp_dir();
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
  // The window of the program `name` once it is shown, focused.
  std::string window(const std::string& name) {
    const std::vector<std::string> ids =
        ps::lines(xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + name + "$"}, 30));
    if (ids.empty()) return {};
    xdotool({"windowfocus", "--sync", ids.front()});
    return ids.front();
  }
  // A dump of the window (the part of it on the screen).
  bool dump_any(const std::string& win, ps::XwdImage& img) {
    const std::string file = dumps_ + "/window.xwd";
    if (ps::run_command({"xwd", "-id", win, "-silent", "-out", file}, {display_}) != 0)
      return false;
    std::string error;
    return ps::read_xwd(file, img, error);
  }

  std::string screen_;
  ps::XServer x_;
  std::string display_, dumps_;
  int pid_ = -1;
};

}  // namespace window_test
