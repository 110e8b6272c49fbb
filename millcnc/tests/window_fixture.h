// The fixture of the tests in a real window: a private X server, the
// program under test (ended at the end), xdotool against the server, the
// window of a program by its title, and window dumps.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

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

  // ------------------------------------------------ chain tests -------

  // A rectangle of the screen, pixels inclusive.
  struct Area {
    int x1, y1, x2, y2;
  };
  // Text rows as pixel areas (80 columns).
  static constexpr Area rows(int first, int last) {
    return {0, (first - 1) * 16, 639, last * 16 - 1};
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
  // snapshot `snap` of the headless chain (headless_) shows there.
  bool wait_shows(const std::string& win, const std::string& snap, Area a, int timeout_ms = 30000,
                  Area except = {-1, -1, -1, -1}) {
    const ps::SnapImage want = ps::snap_image(headless_.dir, snap);
    EXPECT_TRUE(want.ok()) << snap;
    if (!want.ok()) return false;
    int left = -1;
    Area where{};
    for (int waited = 0; waited <= timeout_ms; waited += 100) {
      ps::XwdImage img;
      if (dump_any(win, img) && img.width == 640 && img.height == 480 &&
          (left = differences(img, want, a, except, where)) == 0)
        return true;
      ps::pause_ms(100);
    }
    ADD_FAILURE() << "the window never showed " << snap << ": " << left
                  << " pixels differ, within (" << where.x1 << "," << where.y1 << ")-("
                  << where.x2 << "," << where.y2 << ")";
    return false;
  }
  // A press held as a hand holds it.
  void press_at(const std::string& win, int x, int y, const char* button = "1") {
    xdotool({"mousemove", "--window", win, std::to_string(x), std::to_string(y)});
    ps::pause_ms(80);
    xdotool({"mousedown", button});
    ps::pause_ms(150);
    xdotool({"mouseup", button});
    ps::pause_ms(150);
  }
  // Item `item` of the menu under the title at x.
  // The menu opens when the pointer rests on its title; a loaded machine
  // may take a while to draw it, so the press waits (up to 5 s) until the
  // pixels between the title and the item have changed.
  void menu(const std::string& win, int x, int item) {
    ps::XwdImage before;
    const bool seen = dump_any(win, before);
    xdotool({"mousemove", "--window", win, std::to_string(x), "10"});
    ps::pause_ms(150);
    const int y = 25 + 16 * item;
    for (int tries = 0; seen && tries < 50 && !changed(win, before, x, y); ++tries) ps::pause_ms(100);
    press_at(win, x, y);
  }
  // Whether the column band around x, from below the menu bar down to y,
  // differs from `before`.
  bool changed(const std::string& win, const ps::XwdImage& before, int x, int y) {
    ps::XwdImage now;
    if (!dump_any(win, now) || now.width != before.width || now.height != before.height) return true;
    for (int yy = 18; yy <= y && yy < now.height; ++yy)
      for (int xx = std::max(0, x - 20); xx <= x + 20 && xx < now.width; ++xx) {
        const std::size_t i = std::size_t(yy) * std::size_t(now.width) + std::size_t(xx);
        if (now.rgb[i] != before.rgb[i]) return true;
      }
    return false;
  }
  void key(const std::string& name) {
    xdotool({"key", name});
    ps::pause_ms(100);
  }

  ps::SessionResult headless_;  // the same chain run headless first
  std::string screen_;
  ps::XServer x_;
  std::string display_, dumps_;
  int pid_ = -1;
};

}  // namespace window_test
