// The cutting chain as the operator goes through it: the launcher starts
// the cutting editor, a square contour is machined with its kerf and the
// program saved into the store as .sor; then the operator starts the
// controller, which chooses it, fixes the zero, turns the gas on and cuts
// it.
#include "../../cutcad/tests/cut_session.h"
#include "plat/platform.h"
#include "session_support.h"

namespace {

namespace ct = cutcad::test;
using namespace cutcnc_test;

const std::string kSquare = ct::zones({" 0", " 0", " 0", " 0"}) + ct::zones({" 1", " 100", " 0", " 0"}) +
                            ct::zones({" 1", " 100", " 100", " 0"}) +
                            ct::zones({" 1", " 0", " 100", " 0"}) + ct::zones({" 1", " 0", " 0", " 0"});

TEST(CuttingChain, DrawnInTheEditorCutOnTheTable) {
  ct::CutJob job;
  job.write(ct::kContours, kSquare);
  lay_out_parameters(job.root);
  // The editor: the machining start on the square, the program saved as
  // ZPLATE.sor, the end.
  const std::string editor =
      "sync\n" + ct::press(300, 56) + "wait_program cutcad 10000\nsync\n" +
      ct::menu(ct::kMachining, 7) +
      "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n" + ct::press(320, 240) +
      "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n" +
      ct::press(300, 300, "right") + ct::idle_prompt() + ct::menu(ct::kFile, 2) +
      "sync\ntype \"ZPLATE\\n\"\nsync\n" + ct::idle_prompt() + ct::menu(ct::kFile, 5) + "sync\n";
  const ps::SessionResult e = ps::run_session("cncmenu", editor, job.root);
  ASSERT_EQ(e.status, 0) << ps::read_log(e.dir, "session.log");
  // The store's file, found without regard to case.
  std::string stored, names;
  for (const auto& f : fs::directory_iterator(job.root + "/sklad")) {
    names += f.path().filename().string() + " ";
    if (plat::ucase(f.path().filename().string()) == "ZPLATE.SOR") stored = ps::read_file(f.path().string());
  }
  ASSERT_NE(stored.find("G42D1"), std::string::npos) << names << job.read(ct::kProgram);
  ASSERT_NE(stored.find("M05M02"), std::string::npos) << stored;

  // The controller, started by the operator in the same tree.
  const std::string table =
      "sync\nkey Ins\nsync\nkey End\nsync\nkey Enter\nsync\n"
      "key F5\nkey Enter\nsync\nkey Up\nkey Enter\nsync\nsnap chosen\n"
      "key F3\nkey Enter\nwait_text 6 15 \"Kонец программы!\" 3600000\nsync\nsnap cut\nend\n";
  const ps::SessionResult r = ps::run_session("cutcnc", table, job.root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "chosen"), 30, 16, 19), "c:\\sklad\\ZPLATE.SOR");
  // The square cut with the editor's kerf and the controller's on top
  // (D1: half of 1 mm): the last side, at X-1 in the program, ends shifted
  // once more to, at Y-1, the kerf point of the square's start
  // corner where the editor's cut begins and ends.
  const std::string g = ps::snap_grid(r.dir, "cut");
  EXPECT_EQ(cells(g, 7, 2, 9), "Y   -1.00");
  EXPECT_EQ(cells(g, 7, 50, 9), "X   -1.50");
  const auto log = port_log(r.dir);
  // The rapid to the start ramped the timer; the cutting editor's G71 and
  // G74 do not work the torch, so the valves saw the set-up, gas on and the
  // stops of the end of the program (M2 and F3), then the exit.
  const auto t = writes(log, {kTimer});
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0].value + 256 * t[1].value, 3970);
  const auto w = writes(log, {kPortA, kPortB});
  int opened = 0, stops = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i].port == kPortA && (w[i].value & 0x04) == 0) ++opened;
    if (w[i].port == kPortB && w[i].value == 0xF0 && w[i].ms - w[i - 1].ms >= 2000) ++stops;
  }
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(w.back().value, 0xFF);
}

}  // namespace
