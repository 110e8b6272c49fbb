// The window across the chain, under a private X server: a window made
// larger (scale 2) and moved in the launcher opens at that size and place
// in the editor and then in the machine; and while the outside editor runs,
// the editor's window is painted again when it is exposed.  Skipped when
// Xvfb, xdotool or xwd is missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain_script.h"
#include "window_fixture.h"
#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;
using ps::pause_ms;

class WindowState : public window_test::WindowTest {
 protected:
  WindowState() : WindowTest("1600x1200x24") {}  // room for a window at scale 2
  void start(const std::string& program, const std::string& root,
             std::vector<std::string> env = {}) {
    logs_ = ps::make_temp_dir();
    env.insert(env.end(), {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_WINDOW_STATE",
                           "CNC_DOS_ROOT=" + root, "CNC_LOG_DIR=" + logs_, "CNC_WINDOW_SCALE=1",
                           "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    pid_ = ps::spawn({ps::bin_path(program)}, env, logs_ + "/output.log");
    ASSERT_GT(pid_, 0);
  }
  // "x,y wxh" of a window, from xdotool's "Position: x,y (screen: 0)" and
  // "Geometry: wxh" lines.
  std::string geometry(const std::string& win) {
    std::string position, size;
    for (const std::string& line : ps::lines(xdotool({"getwindowgeometry", win}))) {
      const auto value = [&](const std::string& key) {
        const auto at = line.find(key);
        if (at == std::string::npos) return std::string();
        const std::string rest = line.substr(at + key.size());
        return rest.substr(0, rest.find(' '));
      };
      if (position.empty()) position = value("Position: ");
      if (size.empty()) size = value("Geometry: ");
    }
    return position + " " + size;
  }
  // A press held as a hand holds it, at screen pixel p of a window at `scale`.
  void press(const std::string& win, chain::Pixel p, int scale) {
    xdotool({"mousemove", "--window", win, std::to_string(p.x * scale),
             std::to_string(p.y * scale)});
    pause_ms(80);
    xdotool({"mousedown", "1"});
    pause_ms(150);
    xdotool({"mouseup", "1"});
    pause_ms(150);
  }
  void menu(const std::string& win, int x, int item, int scale) {
    xdotool({"mousemove", "--window", win, std::to_string(x * scale), std::to_string(10 * scale)});
    pause_ms(150);
    press(win, {x, 25 + 16 * item}, scale);
  }

  std::string logs_;
};

TEST_F(WindowState, SizeAndPlaceStayAcrossTheHandOvers) {
  start("cncmenu", chain::prepare_root());
  std::string win = window("cncmenu");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs_ + "/output.log");
  const std::string first = geometry(win);
  EXPECT_EQ(first.substr(first.find(' ') + 1), "640x480");
  xdotool({"windowsize", "--sync", win, "1280", "960"});
  xdotool({"windowmove", "--sync", win, "30", "20"});
  ASSERT_EQ(geometry(win), "30,20 1280x960");
  pause_ms(300);
  press(win, chain::kMilling, 2);

  win = window("millcad");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs_ + "/output.log");
  EXPECT_EQ(geometry(win), "30,20 1280x960");
  pause_ms(1500);
  menu(win, chain::kFileMenu, 4, 2);  // " Виртуальный станок ЧПУ"

  win = window("millcnc");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs_ + "/output.log");
  EXPECT_EQ(geometry(win), "30,20 1280x960");
  // The picture is drawn at scale 2: every pixel of the screen a 2 x 2 block.
  ps::XwdImage img;
  bool scaled = false;
  for (int waited = 0; waited < 10000 && !scaled; waited += 200) {
    pause_ms(200);
    if (!dump_any(win, img) || img.width != 1280 || img.height != 960) continue;
    int lit = 0, uneven = 0;
    for (int y = 0; y < 960; y += 2)
      for (int x = 0; x < 1280; x += 2) {
        const unsigned c = img.rgb[std::size_t(y) * 1280 + std::size_t(x)];
        if (c != 0) ++lit;
        if (img.rgb[std::size_t(y) * 1280 + std::size_t(x) + 1] != c ||
            img.rgb[std::size_t(y + 1) * 1280 + std::size_t(x)] != c)
          ++uneven;
      }
    scaled = lit > 10000 && uneven == 0;
  }
  EXPECT_TRUE(scaled) << img.width << "x" << img.height;
  const std::vector<std::string> exec = ps::lines(ps::read_file(logs_ + "/exec.log"));
  EXPECT_EQ(exec.size(), 2u) << ps::read_file(logs_ + "/exec.log");
}

// The outside editor is a script that marks its start and sleeps; the
// window, unmapped and mapped again meanwhile (its picture lost), shows the
// editor's screen again before the editor returns.
TEST_F(WindowState, ExposedWindowIsPaintedWhileTheOutsideEditorRuns) {
  const std::string root = chain::prepare_root(), tools = ps::make_temp_dir();
  const std::string started = tools + "/started", script = tools + "/editor.sh";
  {
    const std::string text = "#!/bin/sh\ntouch '" + started + "'\nsleep 4\n";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  start("millcad", root, {"CNC_EDITOR=" + script});
  const std::string win = window("millcad");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs_ + "/output.log");
  pause_ms(1500);
  menu(win, 520, 1, 1);  // "Клавиши САПР"
  for (int waited = 0; waited < 10000 && !std::filesystem::exists(started); waited += 50)
    pause_ms(50);
  ASSERT_TRUE(std::filesystem::exists(started)) << ps::read_file(logs_ + "/output.log");
  pause_ms(300);
  ps::XwdImage before, after;
  ASSERT_TRUE(dump_any(win, before));
  xdotool({"windowunmap", "--sync", win});
  xdotool({"windowmap", "--sync", win});
  pause_ms(500);
  ASSERT_TRUE(dump_any(win, after));
  EXPECT_TRUE(std::filesystem::exists(started));
  EXPECT_EQ(ps::wait_for(pid_, 0, false), -1);  // the editor still runs
  ASSERT_EQ(after.rgb.size(), before.rgb.size());
  int lit = 0, differ = 0;
  for (std::size_t i = 0; i < before.rgb.size(); ++i) {
    if (before.rgb[i] != 0) ++lit;
    if (before.rgb[i] != after.rgb[i]) ++differ;
  }
  EXPECT_GT(lit, 10000);
  EXPECT_EQ(differ, 0);
}

}  // namespace
