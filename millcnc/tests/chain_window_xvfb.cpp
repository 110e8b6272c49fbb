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

// A rectangle of the screen, pixels inclusive.
struct Area {
  int x1, y1, x2, y2;
};
// Text rows as pixel areas (80 columns).
constexpr Area rows(int first, int last) { return {0, (first - 1) * 16, 639, last * 16 - 1}; }

class ChainWindow : public window_test::WindowTest {
 protected:
  bool dump(const std::string& win, ps::XwdImage& img) {
    return dump_any(win, img) && img.width == 640 && img.height == 480;
  }
  // Pixels of `area` where the window differs from the headless snapshot;
  // `where` the rectangle around them.
  static int differences(const ps::XwdImage& img, const ps::SnapImage& snap, Area a,
                         Area except, Area& where) {
    int n = 0;
    where = {640, 480, -1, -1};
    for (int y = a.y1; y <= a.y2; ++y)
      for (int x = a.x1; x <= a.x2; ++x) {
        const ps::SnapRgb s = snap.at(x, y);
        const unsigned want = (unsigned(s.r) << 16) | (unsigned(s.g) << 8) | s.b;
        if (img.rgb[std::size_t(y) * 640 + std::size_t(x)] == want) continue;
        if (x >= except.x1 && x <= except.x2 && y >= except.y1 && y <= except.y2) continue;
        ++n;
        where = {std::min(where.x1, x), std::min(where.y1, y), std::max(where.x2, x),
                 std::max(where.y2, y)};
      }
    return n;
  }
  // Waits until `area` of the window (leaving out `except`) shows what the
  // snapshot `snap` of the headless chain shows there.
  bool wait_shows(const std::string& win, const std::string& snap, Area a, int timeout_ms = 30000,
                  Area except = {-1, -1, -1, -1}) {
    const ps::SnapImage want = ps::snap_image(headless_.dir, snap);
    EXPECT_TRUE(want.ok()) << snap;
    if (!want.ok()) return false;
    int left = -1;
    Area where{};
    for (int waited = 0; waited <= timeout_ms; waited += 100) {
      ps::XwdImage img;
      if (dump(win, img) && (left = differences(img, want, a, except, where)) == 0) return true;
      pause_ms(100);
    }
    ADD_FAILURE() << "the window never showed " << snap << ": " << left
                  << " pixels differ, within (" << where.x1 << "," << where.y1 << ")-("
                  << where.x2 << "," << where.y2 << ")";
    return false;
  }
  // A press held as a hand holds it.
  void press(const std::string& win, Pixel p, const char* button = "1") {
    xdotool({"mousemove", "--window", win, std::to_string(p.x), std::to_string(p.y)});
    pause_ms(80);
    xdotool({"mousedown", button});
    pause_ms(150);
    xdotool({"mouseup", button});
    pause_ms(150);
  }
  void menu(const std::string& win, int x, int item) {
    xdotool({"mousemove", "--window", win, std::to_string(x), "10"});
    pause_ms(150);
    press(win, {x, 25 + 16 * item});
  }
  void key(const std::string& name) {
    xdotool({"key", name});
    pause_ms(100);
  }

  ps::SessionResult headless_;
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
