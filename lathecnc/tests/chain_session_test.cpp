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

#include "../../millcad/tests/geometry_session.h"
#include "plat/cp866.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;
using cad::test::menu;
using cad::test::zones;

constexpr int kFile = 18, kMachining = 420;

std::string prompt(const char* text) { return std::string("wait_text 29 1 \"") + text + "\"\n"; }
std::string idle() { return prompt("Выбирите нужную опцию меню!"); }

std::string prepare_root() {
  const std::string root = ps::make_temp_dir();
  const auto write = [&](const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  };
  // P9 allowance 1, P10 depth per pass 2.
  const char* const params[29] = {"G90", "G94", "M40", "M3",  "S500", "F400", "T1", "L100",
                                  "X1",  "X2",  "da",  "R2",  "Z-30", "V-5",  "Q5", "P0.5",
                                  "G33", "K1.5", "Hne", "M20", "L10", "M22", "S100", "G97",
                                  "A60", "",    "",    "",    ""};
  std::string text;
  for (const char* p : params) text += std::string(p) + "\r\n";
  write("kalniro/saprtok/tekpar.dat", text);
  write("kalniro/saprtok/saprbuf.dat",
        zones({" 1", " 0", " 0", " 0", " 600", " 1", " 1", " 0", " 0", " 40", " 0", " 0", " 0",
               " 0", " 0"}));
  // The cone from (Z 0, X 10) to (Z -40, X 20).
  write("kalniro/saprtok/kontbuf.dat",
        zones({" 0", " 0", " 10", " 0"}) + zones({" 1", "-40", " 20", " 0"}));
  return root;
}

std::string chain_script() {
  return "sync\nmouse 300 40\nsync\nclick 300 40\nwait_program lathecad\nsync\n" +
         // A new program, then the contour machined (outer, rough and finish).
         menu(kMachining, 13) + idle() + menu(kMachining, 0) + "sync\n" +
         menu(kMachining, 11) + prompt("Левой кнопкой выбирите начало нужного контура!") +
         cad::test::click(600, 46) + prompt("Обработать_ENTER  Отмена_ESC") + "key Enter\n" +
         idle() +
         // Saved as "cone", then the virtual lathe.
         menu(kFile, 1) + "sync\ntype \"cone\"\nkey Enter\n" + idle() +
         // The editor starts the lathe while the button is down; the lathe
         // reads no mouse, so the button goes up in the editor again.
         "mouse 18 10\nsync\nmouse 18 57\nsync\ndown left\n"
         "wait_program lathecnc\nsync\nmouse 600 470\nsnap lathe\n"
         "key F7\nkey Enter\nsync\nkey F3\nkey Enter\n"
         "wait_text 6 15 \"Kонец программы!\" 600000\nsync\nsnap done\n"
         "key F8\nkey Enter\nwait_program lathecad\nup left\nsync\nsnap back\nend\n";
}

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
