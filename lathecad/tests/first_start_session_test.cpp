// The turning editor's first start in a new DOS root: the panel shows the
// sample parameter table, and the program laid out with it is the head the
// editor itself writes for that table ("Удалить программу").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../millcad/tests/geometry_session.h"
#include "plat/session_run.h"

namespace lathe::test {
namespace {

namespace ps = plat::support;

constexpr int kMachining = 420;

TEST(LatheFirstStart, SampleTableAndItsProgramHead) {
  const std::string root = ps::make_temp_dir() + "/fresh";  // made by the editor
  const auto r = ps::run_session("lathecad", "sync\nsnap panel\nend\n", root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "panel", 7).substr(0, 5), "S500 ");
  // The work files of the turning editor and the help texts its editor menu
  // opens are there from the start.
  for (const char* f : {"kalniro/saprtok/tekpar.dat", "kalniro/saprtok/saprbuf.dat",
                        "kalniro/saprtok/program.dat", "kalniro/sapr/klavish.dat",
                        "kalniro/sapr/spravka.dat"})
    EXPECT_FALSE(ps::read_file(root + "/" + f).empty()) << f;
  const std::string laid_out = ps::read_file(root + "/kalniro/saprtok/program.dat");
  ASSERT_EQ(laid_out.rfind("%\r\n", 0), 0u) << laid_out;
  std::filesystem::remove(root + "/kalniro/saprtok/program.dat");

  const auto again = ps::run_session(
      "lathecad",
      "sync\n" + cad::test::menu(kMachining, 13) +
          "wait_text 29 1 \"Выбирите нужную опцию меню!\"\nsync\nend\n",
      root);
  ASSERT_EQ(again.status, 0) << ps::read_log(again.dir, "session.log");
  EXPECT_EQ(ps::read_file(root + "/kalniro/saprtok/program.dat"), laid_out);
}

}  // namespace
}  // namespace lathe::test
