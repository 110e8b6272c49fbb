// The right button in the turning editor's drawing, through a scripted
// session: a point is taken before a line within 10 units, described in the
// lathe's words, and made the origin with Enter, which re-bases the drawing
// and contour files so that everything keeps its place on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lathe_session.h"
#include "plat/cp866.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

TEST(LathePickSession, RightClickTakesThePointAndEnterMakesItTheOrigin) {
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/kalniro/saprtok");
  // A point at (Z -100, X 100), pixel (536, 104); a horizontal line at
  // X 105, 3 pixels lower; a contour from the point.
  std::ofstream(root + "/kalniro/saprtok/saprbuf.dat", std::ios::binary)
      << "1 0 0 0 600\r\n1 1 0 0 40\r\n0 0 -100 100 0\r\n1 0 0 105 0\r\n";
  std::ofstream(root + "/kalniro/saprtok/kontbuf.dat", std::ios::binary)
      << " 0 , -100 , 100 , 0\r\n 1 , -50 , 100 , 0\r\n";
  const ps::SessionResult r = ps::run_session(
      "lathecad", "sync\n" + lathe::test::click(536, 104, "right") + "snap picked\nkey Enter\nsync\nend\n",
      root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const std::string grid = ps::snap_grid(r.dir, "picked");
  EXPECT_EQ(plat::to_utf8(grid.substr(28 * 80, 58)),
            "Отмена_ESC  Удалить_DEL  Перетащить начало координат_ENTER");
  EXPECT_EQ(plat::to_utf8(grid.substr(29 * 80, 16)), "  T Z-100 X100  ");

  const auto drawing = lathe::test::records(ps::read_file(root + "/kalniro/saprtok/saprbuf.dat"), 5);
  ASSERT_EQ(drawing.size(), 4u);
  EXPECT_EQ(drawing[0][4], 536);  // the origin pixel in the axis records
  EXPECT_EQ(drawing[1][4], 104);
  EXPECT_EQ(drawing[2], (std::vector<float>{0, 0, 0, 0, 0}));
  EXPECT_EQ(drawing[3], (std::vector<float>{1, 0, 100, 5, 0}));
  const auto contour = lathe::test::records(ps::read_file(root + "/kalniro/saprtok/kontbuf.dat"), 4);
  ASSERT_EQ(contour.size(), 2u);
  EXPECT_EQ(contour[0], (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(contour[1], (std::vector<float>{1, 50, 0, 0}));
}

}  // namespace
