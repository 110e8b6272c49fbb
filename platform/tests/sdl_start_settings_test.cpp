// The back end is not data: a cnc.ini in the DOS root that asks for no
// window is not read, and the program started on a display stays in its
// window.  Under a private X server; skipped when Xvfb, xdotool or xwd is
// missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../millcnc/tests/window_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ps = plat::support;

using StartSettings = window_test::WindowTest;

TEST_F(StartSettings, RootFileAskingForNoWindowLeavesTheWindow) {
  // The sample work files (the cutting table's machine parameters among
  // them) as a first start lays them out, and the hostile line beside them.
  const fs::path samples = fs::path(ps::bin_path("cutcnc")).parent_path() / "../share/samples";
  ASSERT_TRUE(fs::is_directory(samples)) << samples;
  for (const char* program : {"millcad", "cutcnc"}) {
    SCOPED_TRACE(program);
    const std::string root = ps::make_temp_dir(), logs = ps::make_temp_dir();
    fs::copy(samples, root, fs::copy_options::recursive);
    std::ofstream(root + "/cnc.ini", std::ios::binary) << "CNC_BACKEND=headless\r\n";
    pid_ = ps::spawn({ps::bin_path(program)},
                     {display_, "CNC_BACKEND", "CNC_SESSION", "CNC_LOG_DIR",
                      "CNC_DOS_ROOT=" + root, "XDG_CONFIG_HOME=" + logs, "CNC_WINDOW_SCALE=1",
                      "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                     logs + "/output.log");
    ASSERT_GT(pid_, 0);
    EXPECT_FALSE(window(program).empty()) << ps::read_file(logs + "/output.log");
    ps::pause_ms(2000);
    EXPECT_EQ(ps::wait_for(pid_, 0, false), -1) << "ended: " << ps::read_file(logs + "/output.log");
    EXPECT_EQ(ps::lines(xdotool({"search", "--onlyvisible", "--name",
                                 std::string("^") + program + "$"}))
                  .size(),
              1u);
    ::kill(pid_, SIGTERM);
    ps::wait_for(pid_, 3000, true);
    pid_ = -1;
  }
}

}  // namespace
