// The milling chain end to end, as the operator goes through it: the
// launcher starts the milling editor; a square contour is drawn over four
// points of the drawing and machined; the file menu hands over to the
// virtual machine, which runs the generated program to its end; F8 hands
// back to the editor, which rebuilds its screen from the work files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain_script.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;
using namespace chain;

// The editor after F8 shows what it shows when it is started afresh on the
// same work files with the pointer at the same place: it has rebuilt its
// screen from them.  The contour is on it.
void expect_rebuilt(const ps::SessionResult& r, const std::string& root) {
  const ps::SessionResult fresh =
      ps::run_session("millcad", std::string("sync\n") + kIdle + "mouse 20 89\nsync\nsnap fresh\nend\n",
                      root);
  ASSERT_EQ(fresh.status, 0) << ps::read_log(fresh.dir, "session.log");
  EXPECT_EQ(ps::snap_text(r.dir, "back"), ps::snap_text(fresh.dir, "fresh"));
  const ps::SnapImage back = ps::snap_image(r.dir, "back");
  const ps::SnapImage again = ps::snap_image(fresh.dir, "fresh");
  ASSERT_TRUE(back.ok());
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(back.px == again.px);
  const ps::SnapRgb background = back.at(320 + 20, 240 + 120);
  for (int k = 0; k < 4; ++k) {
    const Pixel a = kCorners[k], b = kCorners[(k + 1) % 4];
    for (int t = 10; t <= 90; t += 10) {
      const int x = a.x + (b.x - a.x) * t / 100, y = a.y + (b.y - a.y) * t / 100;
      EXPECT_FALSE(back.at(x, y) == background) << "contour at " << x << "," << y;
    }
  }
}

TEST(ChainSession, LauncherEditorMachineAndBack) {
  const std::string root = prepare_root();
  const ps::SessionResult r = ps::run_session("cncmenu", chain_script(), root, {}, 120);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");

  // The programs started one another in place, in the order of the chain.
  const std::vector<std::string> exec = ps::lines(ps::read_log(r.dir, "exec.log"));
  ASSERT_EQ(exec.size(), 3u) << ps::read_log(r.dir, "exec.log");
  EXPECT_NE(exec[0].find("cncmenu c:\\kalniro\\saprfrez\\millcad.exe"), std::string::npos);
  EXPECT_NE(exec[1].find("millcad c:\\kalniro\\sapr\\millcnc.exe"), std::string::npos);
  EXPECT_NE(exec[2].find("millcnc c:\\kalniro\\saprfrez\\millcad.exe"), std::string::npos);

  // The generated program cuts the square.
  const std::string program = ps::read_file(root + "/" + kProgram);
  EXPECT_NE(program.find("G42D1"), std::string::npos) << program;
  EXPECT_NE(program.find("Z-10"), std::string::npos) << program;

  // The machine ran it to its end.
  EXPECT_EQ(readout(ps::snap_grid(r.dir, "machine")), "X   0.000 Y   0.000 Z   0.000");
  EXPECT_EQ(readout(ps::snap_grid(r.dir, "ran")), final_readout(program));

  expect_rebuilt(r, root);
}

}  // namespace
