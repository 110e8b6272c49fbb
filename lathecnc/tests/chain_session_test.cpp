// The turning chain end to end, as the operator goes through it: the
// launcher starts the turning editor; a new program is begun, a cone
// contour roughed and finished and the program saved into the store; the
// file menu hands over to the virtual lathe, which is zeroed and runs the
// program to its end; F8 hands back to the editor, which rebuilds its
// screen from the work files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lathe_chain.h"
#include "plat/cp866.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;
using namespace lathe_chain;

TEST(LatheChainSession, LauncherEditorLatheAndBack) {
  const std::string root = prepare_root();
  const ps::SessionResult r = ps::run_session("cncmenu", chain_script(), root, {}, 120);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");

  const std::vector<std::string> exec = ps::lines(ps::read_log(r.dir, "exec.log"));
  ASSERT_EQ(exec.size(), 3u) << ps::read_log(r.dir, "exec.log");
  EXPECT_NE(exec[0].find("cncmenu c:\\kalniro\\saprtok\\lathecad.exe"), std::string::npos);
  EXPECT_NE(exec[1].find("lathecad c:\\kalniro\\sapr\\lathecnc.exe"), std::string::npos);
  EXPECT_NE(exec[2].find("lathecnc c:\\kalniro\\saprtok\\lathecad.exe"), std::string::npos);

  // The program the lathe ran is the one in the store.
  const std::string program = ps::read_file(root + "/kalniro/saprtok/program.dat");
  ASSERT_EQ(program.rfind("%\r\nN4G90G94M40M3S500F400\r\n", 0), 0u) << program;
  EXPECT_EQ(ps::read_file(root + "/sklad/cone.sot"), program);

  const auto cells = [&](std::string_view snap, int row, int col, int n) {
    return ps::snap_grid(r.dir, snap).substr(std::size_t((row - 1) * 80 + col - 1), std::size_t(n));
  };
  EXPECT_EQ(cells("lathe", 29, 16, 30), "c:\\kalniro\\saprtok\\program.dat");
  // The run ended at the program's end block: M2 took the tool back to its
  // change place, the zero of T1.
  EXPECT_EQ(cells("done", 6, 15, 16), std::string("Kонец программы!"_cp));
  EXPECT_EQ(cells("done", 8, 50, 10), "X    0.000");
  EXPECT_EQ(cells("done", 8, 2, 10), "Z    0.000");
  EXPECT_NE(cells("done", 28, 16, 20).find("M5M2"), std::string::npos)
      << ps::snap_text(r.dir, "done");

  // Back in the editor, which shows what it shows when started afresh.
  EXPECT_EQ(ps::snap_row(r.dir, "back", 1),
            " файл    точка   линия   круг    контур   сверли   обработка   редактор         ");
  const ps::SessionResult fresh =
      ps::run_session("lathecad", "sync\nmouse 300 40\nsync\nsnap fresh\nend\n", root);
  ASSERT_EQ(fresh.status, 0);
  EXPECT_EQ(ps::snap_row(r.dir, "back", 1), ps::snap_row(fresh.dir, "fresh", 1));
}

}  // namespace
