// The end of a window program that comes from outside, under a private X
// server: the server going away ends it within a second, with a message on
// standard error and status 1 (the window's shutdown is never tried on the
// dead connection); SIGTERM ends it in order.  Skipped when Xvfb, xdotool
// or xwd is missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

class WindowEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string skip = ps::start_window_test_server(x_); !skip.empty())
      GTEST_SKIP() << skip;
    out_ = ps::make_temp_dir();
    probe_ = ps::spawn({ps::bin_path("plat_sdl_probe")},
                       {"DISPLAY=" + x_.display, "CNC_BACKEND=sdl", "CNC_SESSION",
                        "CNC_DOS_ROOT=" + ps::make_temp_dir(), "CNC_WINDOW_SCALE=1",
                        "CNC_PROBE_IDLE=1", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                       out_ + "/probe.log");
    ASSERT_GT(probe_, 0);
    int status = 0;
    ps::xdotool(x_, {"search", "--sync", "--onlyvisible", "--name", "^plat_sdl_probe$"}, 15,
                &status);
    ASSERT_EQ(status, 0) << ps::read_file(out_ + "/probe.log");
    ps::pause_ms(300);
  }
  void TearDown() override {
    if (probe_ > 0) ps::wait_for(probe_, 0, true);
    ps::stop_xserver(x_);
  }
  ps::XServer x_;
  std::string out_;
  int probe_ = -1;
};

TEST_F(WindowEnd, TheDisplayGoneEndsTheProgramWithinASecond) {
  // Several times: the loss can come at any point of the program's poll.
  for (int round = 0; round < 3; ++round) {
    if (round > 0) SetUp();
    ps::stop_xserver(x_);
    const int status = ps::wait_for(probe_, 1000, true);
    probe_ = -1;
    EXPECT_EQ(status, 1) << "round " << round << ": " << ps::read_file(out_ + "/probe.log");
    EXPECT_NE(ps::read_file(out_ + "/probe.log")
                  .find("plat_sdl_probe: the connection to the display " + std::string(":")),
              std::string::npos)
        << ps::read_file(out_ + "/probe.log");
  }
}

TEST_F(WindowEnd, TerminationSignalEndsTheProgramInOrder) {
  ::kill(probe_, SIGTERM);
  // Its end in order done, the program dies of the signal as its default
  // action would have it (it used to exit 0, which told its parent nothing
  // of the signal); within a second, so well before the watchdog's end.
  EXPECT_EQ(ps::wait_for(probe_, 1000, true), 128 + SIGTERM) << ps::read_file(out_ + "/probe.log");
  probe_ = -1;
}

}  // namespace
