// The controller in the SDL window under a private X server, with real key
// events: a program from the store is cut as in the headless session, with
// the same valve, torch and timer bytes; closing the window leaves the
// valves off.  Skipped when Xvfb, xdotool or xwd is missing.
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
  pid_ = ps::spawn({ps::bin_path("cutcnc")},
                   {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_DOS_ROOT=" + root,
                    "CNC_LOG_DIR=" + logs, "CNC_WINDOW_SCALE=1", "SDL_VIDEODRIVER=x11",
                    "SDL_AUDIODRIVER=dummy"},
                   logs + "/output.log");
  ASSERT_GT(pid_, 0);
  const std::string win = window("cutcnc");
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

}  // namespace
