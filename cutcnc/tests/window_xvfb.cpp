// The controller in the SDL window under a private X server, with real key
// events: a program from the store is cut as in the headless session, with
// the same valve, torch and timer bytes; closing the window leaves the
// valves off, and so does the X server going away during a cut.  Skipped
// when Xvfb, xdotool or xwd is missing.
#include <gtest/gtest.h>

#include "../../millcnc/tests/window_fixture.h"
#include "session_support.h"

namespace {

using namespace cutcnc_test;

const char kProgram[] = "G91G1F4000\r\nM71\r\nX20\r\nY10\r\nM74\r\nG0X-20Y-10\r\nM2\r\n";

// The bytes written to the valves and the timer, in order.
std::vector<std::pair<int, int>> bytes(const std::vector<PortAccess>& log) {
  std::vector<std::pair<int, int>> out;
  for (const PortAccess& a : writes(log, {kPortA, kPortB, kTimer})) out.push_back({a.port, a.value});
  return out;
}

class CutWindow : public window_test::WindowTest {
 protected:
  void key(const std::string& name) {
    xdotool({"key", name});
    ps::pause_ms(150);
  }
  // The controller in the window on `root`, its logs and output in `logs`;
  // its window once shown ("" when it never was).
  std::string start_controller(const std::string& root, const std::string& logs) {
    pid_ = ps::spawn({ps::bin_path("cutcnc")},
                     {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_DOS_ROOT=" + root,
                      "CNC_LOG_DIR=" + logs, "CNC_WINDOW_SCALE=1", "SDL_VIDEODRIVER=x11",
                      "SDL_AUDIODRIVER=dummy"},
                     logs + "/output.log");
    return pid_ > 0 ? window("cutcnc") : std::string();
  }
};

TEST_F(CutWindow, AStoreProgramCutInTheWindowAndTheWindowClosed) {
  const std::string script =
      "sync\nkey Ins\nsync\nkey End\nsync\nkey Enter\nsync\n"
      "key F5\nkey Enter\nsync\nkey Up\nkey Enter\nsync\n"
      "key F3\nkey Enter\nwait_text 6 15 \"Kонец программы!\" 3600000\nsync\nend\n";
  const std::string headless_root = ps::make_temp_dir();
  write_file(headless_root + "/sklad/ZZCUT.SOR", kProgram);
  lay_out_parameters(headless_root);
  const ps::SessionResult h = ps::run_session("cutcnc", script, headless_root);
  ASSERT_EQ(h.status, 0) << ps::read_log(h.dir, "session.log");
  auto want = bytes(port_log(h.dir));
  ASSERT_GE(want.size(), 2u);
  want.resize(want.size() - 2);  // the exit's own writes

  const std::string root = ps::make_temp_dir(), logs = ps::make_temp_dir();
  write_file(root + "/sklad/ZZCUT.SOR", kProgram);
  lay_out_parameters(root);
  const std::string win = start_controller(root, logs);
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ps::pause_ms(500);
  for (const char* k : {"Insert", "End", "Return", "F5", "Return"}) key(k);
  ps::pause_ms(500);
  key("Up");
  key("Return");
  key("F3");
  key("Return");
  // The cut in real time: the moves, the pierce and two stops of 2 s.  The
  // log is written out in pieces while the program runs: wait until it holds
  // as many writes as the headless cut made (or long enough for the cut).
  std::vector<std::pair<int, int>> got;
  for (int waited = 0; waited < 30000 && got.size() < want.size(); waited += 250) {
    ps::pause_ms(250);
    got = bytes(port_log(logs));
  }

  xdotool({"windowclose", win});
  ASSERT_NE(ps::wait_for(pid_, 10000, true), -1);
  pid_ = -1;
  // Whole now: the cut's writes, then the exit's (both valve ports all off).
  got = bytes(port_log(logs));
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[got.size() - 2], std::make_pair(kPortA, 0xFF));
  EXPECT_EQ(got.back(), std::make_pair(kPortB, 0xFF));
  got.resize(got.size() - 2);
  EXPECT_EQ(got, want);
}

// The X server ends while the cutting oxygen is on (gas on, then the
// pierce): the controller is gone within a second, having said so on
// standard error, with a non-zero status and both valves written FFh last.
TEST_F(CutWindow, TheDisplayLostDuringACutEndsTheControllerWithTheValvesOff) {
  const std::string root = ps::make_temp_dir(), logs = ps::make_temp_dir();
  lay_out_parameters(root);
  ASSERT_FALSE(start_controller(root, logs).empty()) << ps::read_file(logs + "/output.log");
  ps::pause_ms(500);
  for (const char* k : {"End", "Return"}) key(k);
  ps::pause_ms(1200);  // the gas valves' own waits
  key("F12");
  ps::pause_ms(2500);  // the pierce, the preheat over at once: oxygen on
  ps::stop_xserver(x_);
  const int status = ps::wait_for(pid_, 1000, false);
  EXPECT_NE(status, -1) << "still running a second after the display went";
  EXPECT_GT(status, 0);
  if (status == -1) ps::wait_for(pid_, 0, true);
  pid_ = -1;
  EXPECT_NE(ps::read_file(logs + "/output.log").find("cutcnc: the connection to the display"),
            std::string::npos)
      << ps::read_file(logs + "/output.log");
  const auto w = writes(port_log(logs), {kPortA, kPortB});
  ASSERT_GE(w.size(), 3u);
  bool oxygen = false;  // valve A's cutting-oxygen byte came before the end
  for (std::size_t i = 0; i + 2 < w.size(); ++i) oxygen = oxygen || (w[i].port == kPortA && w[i].value == 0xB0);
  EXPECT_TRUE(oxygen);
  EXPECT_EQ(w[w.size() - 2].port, kPortA);
  EXPECT_EQ(w[w.size() - 2].value, 0xFF);
  EXPECT_EQ(w.back().port, kPortB);
  EXPECT_EQ(w.back().value, 0xFF);
}

}  // namespace
