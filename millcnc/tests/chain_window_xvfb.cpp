// The milling chain once more in the window, under a private X server, with
// real input events: the launcher, the editor, the machine and the editor
// again each open their window in turn, and the mouse and keys reach them
// as X events.  At every point where the operator would wait, the test waits
// until the window shows what the scripted headless chain showed there, and
// the machine ends at the same counters.  Skipped when Xvfb, xdotool or xwd
// is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chain_script.h"
#include "window_fixture.h"
#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;
using chain::Pixel;

using ps::pause_ms;

class ChainWindow : public window_test::WindowTest {
 protected:
  void press(const std::string& win, Pixel p, const char* button = "1") {
    press_at(win, p.x, p.y, button);
  }
};

TEST_F(ChainWindow, LauncherEditorMachineAndBack) {
  // The same chain headless first: its snapshots are what the window must
  // show at each step.
  const std::string headless_root = chain::prepare_root();
  headless_ = ps::run_session("cncmenu", chain::chain_script(), headless_root, {}, 120);
  ASSERT_EQ(headless_.status, 0) << ps::read_log(headless_.dir, "session.log");

  const std::string root = chain::prepare_root(), logs = ps::make_temp_dir();
  pid_ = ps::spawn({ps::bin_path("cncmenu")},
                   {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_DOS_ROOT=" + root,
                    "CNC_LOG_DIR=" + logs, "CNC_WINDOW_SCALE=1", "SDL_VIDEODRIVER=x11",
                    "SDL_AUDIODRIVER=dummy"},
                   logs + "/output.log");
  ASSERT_GT(pid_, 0);

  std::string win = window("cncmenu");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ASSERT_TRUE(wait_shows(win, "launcher", rows(1, 12)));
  press(win, chain::kMilling);

  win = window("millcad");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ASSERT_TRUE(wait_shows(win, "start", {0, 448, 400, 463}));
  menu(win, chain::kContourMenu, 0);
  for (const Pixel& p : chain::kCorners) press(win, p);
  press(win, chain::kCorners[0]);
  press(win, {600, 400}, "3");
  pause_ms(300);
  menu(win, chain::kMachiningMenu, 13);
  pause_ms(300);
  menu(win, chain::kMachiningMenu, 12);
  ASSERT_TRUE(wait_shows(win, "choose", {0, 448, 400, 463}));
  press(win, chain::kCorners[0]);
  ASSERT_TRUE(wait_shows(win, "confirm", {0, 448, 400, 463}));
  key("Return");
  ASSERT_TRUE(wait_shows(win, "choose2", {0, 448, 400, 463}));
  press(win, {600, 400}, "3");
  ASSERT_TRUE(wait_shows(win, "editor", {0, 448, 400, 463}));
  // The program the editor wrote is the one of the headless chain.
  EXPECT_EQ(ps::read_file(root + "/" + chain::kProgram),
            ps::read_file(headless_root + "/" + chain::kProgram));
  menu(win, chain::kFileMenu, 4);

  win = window("millcnc");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ASSERT_TRUE(wait_shows(win, "machine", rows(1, 7)));
  key("F3");
  key("Return");
  // The end message and the counters of the headless run.
  ASSERT_TRUE(wait_shows(win, "ran", {0, 80, 520, 111}, 120000));
  key("F8");
  key("Return");

  win = window("millcad");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  xdotool({"mousemove", "--window", win, std::to_string(chain::kHandOverItem.x),
           std::to_string(chain::kHandOverItem.y)});
  // The rebuilt screen, as the headless editor rebuilt it (the mouse
  // pointer, which the window shows and the snapshot does not, left out).
  const Pixel at = chain::kHandOverItem;
  EXPECT_TRUE(wait_shows(win, "back", rows(1, 30), 30000, {at.x, at.y, at.x + 15, at.y + 20}));

  const std::vector<std::string> exec = ps::lines(ps::read_file(logs + "/exec.log"));
  ASSERT_EQ(exec.size(), 3u) << ps::read_file(logs + "/exec.log");
  EXPECT_NE(exec[0].find("cncmenu c:\\kalniro\\saprfrez\\millcad.exe"), std::string::npos);
  EXPECT_NE(exec[1].find("millcad c:\\kalniro\\sapr\\millcnc.exe"), std::string::npos);
  EXPECT_NE(exec[2].find("millcnc c:\\kalniro\\saprfrez\\millcad.exe"), std::string::npos);
}

}  // namespace
