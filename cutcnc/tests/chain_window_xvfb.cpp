// The cutting chain once more in the window, under a private X server, with
// real input events: the launcher starts the cutting editor, a square is
// machined with its kerf and saved into the store as .sor, the editor ends;
// then the operator starts the controller, which chooses the program, fixes
// the zero, turns the gas on and cuts it.  The chain runs headless first;
// wherever the operator would wait, the window test waits until the window
// shows what the headless chain showed there, and the saved program, the
// valve, torch and timer bytes and the final read-outs must be the headless
// chain's.  Skipped when Xvfb, xdotool or xwd is missing.
#include <gtest/gtest.h>

#include "../../cutcad/tests/cut_session.h"
#include "../../millcnc/tests/window_fixture.h"
#include "plat/platform.h"
#include "session_support.h"

namespace {

namespace ct = cutcad::test;
using namespace cutcnc_test;

const std::string kSquare = ct::zones({" 0", " 0", " 0", " 0"}) + ct::zones({" 1", " 100", " 0", " 0"}) +
                            ct::zones({" 1", " 100", " 100", " 0"}) +
                            ct::zones({" 1", " 0", " 100", " 0"}) + ct::zones({" 1", " 0", " 0", " 0"});
const char kPick[] = "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n";

std::string prepare_root() {
  ct::CutJob job;
  job.write(ct::kContours, kSquare);
  lay_out_parameters(job.root);
  return job.root;
}

// The editor's half, with a snapshot wherever the operator waits.
std::string editor_script() {
  return "sync\n" + ct::press(300, 56) + "wait_program cutcad 10000\nsync\n" + ct::idle_prompt() +
         "snap start\n" + ct::menu(ct::kMachining, 7) + kPick + "snap pick\n" +
         ct::press(320, 240) + kPick + "sync\nsnap picked\n" + ct::press(300, 300, "right") +
         ct::idle_prompt() + "snap machined\n" + ct::menu(ct::kFile, 2) + "sync\nsnap name\n" +
         "type \"ZPLATE\\n\"\nsync\n" + ct::idle_prompt() + "snap saved\n" +
         ct::menu(ct::kFile, 5) + "sync\n";
}
// The controller's half.
const char kTable[] =
    "sync\nsnap table\nkey Ins\nsync\nsnap ins\nkey End\nsync\nsnap end\nkey Enter\nsync\n"
    "snap zero\nkey F5\nsync\nsnap f5\nkey Enter\nsync\nsnap list\nkey Up\nsync\nsnap up\n"
    "key Enter\nsync\nsnap chosen\nkey F3\nsync\nsnap f3\nkey Enter\n"
    "wait_text 6 15 \"Kонец программы!\" 3600000\nsync\nsnap cut\nend\n";

std::string stored_program(const std::string& root) {
  for (const auto& f : fs::directory_iterator(root + "/sklad"))
    if (plat::ucase(f.path().filename().string()) == "ZPLATE.SOR") return ps::read_file(f.path().string());
  return {};
}

// The bytes written to the valves and the timer, in order.
std::vector<std::pair<int, int>> bytes(const std::vector<PortAccess>& log) {
  std::vector<std::pair<int, int>> out;
  for (const PortAccess& a : writes(log, {kPortA, kPortB, kTimer})) out.push_back({a.port, a.value});
  return out;
}

class CutChainWindow : public window_test::WindowTest {
 protected:
  static constexpr Area kPromptRow = rows(29, 29);
  std::vector<std::string> env(const std::string& root, const std::string& logs) const {
    return {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_DOS_ROOT=" + root,
            "CNC_LOG_DIR=" + logs, "CNC_WINDOW_SCALE=1", "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy"};
  }
};

TEST_F(CutChainWindow, DrawnInTheEditorCutOnTheTable) {
  // Headless: the editor's half, then the controller's in the same tree.
  const std::string headless_root = prepare_root();
  headless_ = ps::run_session("cncmenu", editor_script() + "end\n", headless_root, {}, 120);
  ASSERT_EQ(headless_.status, 0) << ps::read_log(headless_.dir, "session.log");
  const std::string want_sor = stored_program(headless_root);
  ASSERT_NE(want_sor.find("G42D1"), std::string::npos) << want_sor;
  const ps::SessionResult table_headless = ps::run_session("cutcnc", kTable, headless_root, {}, 120);
  ASSERT_EQ(table_headless.status, 0) << ps::read_log(table_headless.dir, "session.log");
  auto want = bytes(port_log(table_headless.dir));
  ASSERT_GE(want.size(), 2u);
  want.resize(want.size() - 2);  // the exit's own writes

  // The window: the launcher and the editor.
  const std::string root = prepare_root(), logs = ps::make_temp_dir();
  pid_ = ps::spawn({ps::bin_path("cncmenu")}, env(root, logs), logs + "/output.log");
  ASSERT_GT(pid_, 0);
  std::string win = window("cncmenu");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ps::pause_ms(500);
  press_at(win, 300, 56);

  win = window("cutcad");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ASSERT_TRUE(wait_shows(win, "start", kPromptRow));
  menu(win, ct::kMachining, 7);
  ASSERT_TRUE(wait_shows(win, "pick", kPromptRow));
  press_at(win, 320, 240);
  ASSERT_TRUE(wait_shows(win, "picked", rows(2, 28), 30000, {300, 220, 340, 260}));
  press_at(win, 300, 300, "3");
  ASSERT_TRUE(wait_shows(win, "machined", kPromptRow));
  menu(win, ct::kFile, 2);
  ASSERT_TRUE(wait_shows(win, "name", kPromptRow));
  xdotool({"type", "--delay", "120", "ZPLATE"});
  key("Return");
  ASSERT_TRUE(wait_shows(win, "saved", kPromptRow));
  EXPECT_EQ(stored_program(root), want_sor);
  menu(win, ct::kFile, 5);

  // The editor ends (the launcher started it in its own place).
  ASSERT_NE(ps::wait_for(pid_, 10000, true), -1) << ps::read_file(logs + "/output.log");
  pid_ = -1;

  // The controller, started by the operator in the same tree.
  headless_ = table_headless;
  const std::string table_logs = ps::make_temp_dir();
  pid_ = ps::spawn({ps::bin_path("cutcnc")}, env(root, table_logs), table_logs + "/output.log");
  ASSERT_GT(pid_, 0);
  win = window("cutcnc");
  ASSERT_FALSE(win.empty()) << ps::read_file(table_logs + "/output.log");
  // The whole screen but the clock at the right of the last row.
  const Area screen = rows(1, 30), clock = {480, 464, 639, 479};
  ASSERT_TRUE(wait_shows(win, "table", screen, 30000, clock));
  const std::pair<const char*, const char*> steps[] = {
      {"Insert", "ins"}, {"End", "end"}, {"Return", "zero"}, {"F5", "f5"},
      {"Return", "list"}, {"Up", "up"}, {"Return", "chosen"}, {"F3", "f3"}};
  for (const auto& [k, snap] : steps) {
    key(k);
    ASSERT_TRUE(wait_shows(win, snap, screen, 30000, clock)) << k;
  }
  key("Return");
  // The cut in real time: the moves, the pierce and two stops of 2 s; then
  // the end message and the read-outs as the headless run left them.
  ASSERT_TRUE(wait_shows(win, "cut", screen, 120000, clock));
  const std::string g = ps::snap_grid(table_headless.dir, "cut");
  EXPECT_EQ(cells(g, 7, 50, 9), "X   -1.50");
  xdotool({"windowclose", win});
  ASSERT_NE(ps::wait_for(pid_, 10000, true), -1);
  pid_ = -1;
  // The log is written out whole only at the end; the exit's own writes
  // (both valve ports all off) come last, as in the headless run.
  std::vector<std::pair<int, int>> got = bytes(port_log(table_logs));
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[got.size() - 2], std::make_pair(kPortA, 255));
  EXPECT_EQ(got.back(), std::make_pair(kPortB, 255));
  got.resize(got.size() - 2);
  EXPECT_EQ(got, want);
}

}  // namespace
