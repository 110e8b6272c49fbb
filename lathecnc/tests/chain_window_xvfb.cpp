// The turning chain once more in the window, under a private X server, with
// real input events: the launcher, the turning editor, the virtual lathe
// and the editor again each open their window in turn.  At every point
// where the operator would wait, the test waits until the window shows
// what the scripted headless chain showed there.  Skipped when Xvfb,
// xdotool or xwd is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../millcnc/tests/window_fixture.h"
#include "lathe_chain.h"
#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;
using ps::pause_ms;

class LatheChainWindow : public window_test::WindowTest {
 protected:
  static constexpr Area kPromptRow = {0, 448, 400, 463};
  void press(const std::string& win, int x, int y) { press_at(win, x, y); }
};

TEST_F(LatheChainWindow, LauncherEditorLatheAndBack) {
  const std::string headless_root = lathe_chain::prepare_root();
  headless_ = ps::run_session("cncmenu", lathe_chain::chain_script(), headless_root, {}, 120);
  ASSERT_EQ(headless_.status, 0) << ps::read_log(headless_.dir, "session.log");

  const std::string root = lathe_chain::prepare_root(), logs = ps::make_temp_dir();
  pid_ = ps::spawn({ps::bin_path("cncmenu")},
                   {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_DOS_ROOT=" + root,
                    "CNC_LOG_DIR=" + logs, "CNC_WINDOW_SCALE=1", "SDL_VIDEODRIVER=x11",
                    "SDL_AUDIODRIVER=dummy"},
                   logs + "/output.log");
  ASSERT_GT(pid_, 0);

  std::string win = window("cncmenu");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  pause_ms(500);
  press(win, 300, 40);

  win = window("lathecad");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ASSERT_TRUE(wait_shows(win, "start", kPromptRow));
  menu(win, lathe_chain::kMachining, 13);
  ASSERT_TRUE(wait_shows(win, "new", kPromptRow));
  menu(win, lathe_chain::kMachining, 0);
  pause_ms(300);
  menu(win, lathe_chain::kMachining, 11);
  ASSERT_TRUE(wait_shows(win, "choose", kPromptRow));
  press(win, 600, 46);
  ASSERT_TRUE(wait_shows(win, "confirm", kPromptRow));
  key("Return");
  ASSERT_TRUE(wait_shows(win, "machined", kPromptRow));
  menu(win, lathe_chain::kFile, 1);
  pause_ms(500);
  xdotool({"type", "--delay", "120", "cone"});
  key("Return");
  ASSERT_TRUE(wait_shows(win, "saved", kPromptRow));
  EXPECT_EQ(ps::read_file(root + "/kalniro/saprtok/program.dat"),
            ps::read_file(headless_root + "/kalniro/saprtok/program.dat"));
  menu(win, lathe_chain::kFile, 2);

  win = window("lathecnc");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ASSERT_TRUE(wait_shows(win, "lathe", rows(1, 8)));
  key("F7");
  key("Return");
  pause_ms(300);
  key("F3");
  key("Return");
  // The moves take real time here: the end message, the read-outs, the
  // plot and the program window as the headless run left them.
  ASSERT_TRUE(wait_shows(win, "done", rows(1, 29), 120000));
  key("F8");
  key("Return");

  win = window("lathecad");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  xdotool({"mousemove", "--window", win, "600", "470"});
  EXPECT_TRUE(wait_shows(win, "back", rows(1, 30), 30000, {600, 470, 639, 479}));

  const std::vector<std::string> exec = ps::lines(ps::read_file(logs + "/exec.log"));
  ASSERT_EQ(exec.size(), 3u) << ps::read_file(logs + "/exec.log");
  EXPECT_NE(exec[1].find("lathecad c:\\kalniro\\sapr\\lathecnc.exe"), std::string::npos);
  EXPECT_NE(exec[2].find("lathecnc c:\\kalniro\\saprtok\\lathecad.exe"), std::string::npos);
}

}  // namespace
