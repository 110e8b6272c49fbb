// Contours in the turning editor through scripted sessions: entered over
// the drawing's points with lines and arcs (Z before X in every record), an
// arc's radius raised to half its chord, the motion keys and their "G1"
// label, an entry ended right after its start point, and a contour deleted
// or dragged from the contour menu.
//
// The start view: pixel (536, 104) is (Z -100, X 100), (600, 168) is
// (Z 0, X 200) and (472, 168) is (Z -200, X 200).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/cp866.h"
#include "lathe_session.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

const char* const kDrawing = "kalniro/saprtok/saprbuf.dat";
const char* const kContours = "kalniro/saprtok/kontbuf.dat";
constexpr int kContour = 270;

using lathe::test::click;
using lathe::test::menu_item;


struct Job {
  std::string root = ps::make_temp_dir();
  Job() {
    std::filesystem::create_directories(root + "/kalniro/saprtok");
    std::ofstream(root + "/" + kDrawing, std::ios::binary)
        << "1 0 0 0 600\r\n1 1 0 0 40\r\n0 0 -100 100 0\r\n0 0 0 200 0\r\n0 0 -200 200 0\r\n"
           "2 0 -100 200 100\r\n";
  }
  ps::SessionResult run(const std::string& script) const {
    const ps::SessionResult r = ps::run_session("lathecad", "sync\n" + script + "sync\nend\n", root);
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
  std::string contours() const { return ps::read_file(root + "/" + kContours); }
};

TEST(LatheContour, LinesAndArcsOverThePoints) {
  const Job job;
  // Start (-100, 100); "2" then "1": a line to (0, 200); "3": an arc to
  // (-200, 200) with the radius typed as 20 (half the chord is 100); "2":
  // an arc back to (-100, 100) whose radius comes from the circle (Esc).
  // The radius field starts with its cursor on the third cell of "R100".
  const ps::SessionResult r = job.run(
      menu_item(kContour, 0) + "snap start\n" + click(536, 104) + "type \"21\"\nsync\nsnap label\n" +
      click(600, 168) + "type \"3\"\nsync\n" + click(472, 168) + "key Del\nkey Del\nkey Backspace\n" +
      "type \"20\\n\"\nsync\ntype \"2\"\nsync\n" + click(536, 104) + "key Esc\nsync\n" +
      click(0, 300, "right"));
  EXPECT_EQ(plat::to_utf8(ps::snap_grid(r.dir, "start").substr(28 * 80, 33)),
            "Выбирите начальную точку контура!");
  EXPECT_EQ(plat::to_utf8(ps::snap_grid(r.dir, "label").substr(27 * 80, 4)), " G1 ");
  const auto recs = lathe::test::records(job.contours(), 4);
  ASSERT_EQ(recs.size(), 4u) << job.contours();
  EXPECT_EQ(recs[0], (std::vector<float>{0, -100, 100, 0}));
  EXPECT_EQ(recs[1], (std::vector<float>{1, 0, 200, 0}));
  EXPECT_EQ(recs[2][0], 3);
  EXPECT_EQ(recs[2][1], -200);
  EXPECT_EQ(recs[2][2], 200);
  EXPECT_FLOAT_EQ(recs[2][3], 100.0f);  // raised from 20 to half the chord
  EXPECT_EQ(recs[3], (std::vector<float>{2, -100, 100, 100}));
  // The file holds one record per line, Z before X.
  EXPECT_EQ(job.contours().substr(0, 2), " 0");
}

TEST(LatheContour, EndedAfterItsStartPointWritesNothing) {
  const Job job;
  job.run(menu_item(kContour, 0) + click(536, 104) + click(300, 300, "right") + "snap end\n");
  EXPECT_EQ(job.contours(), "");
}

TEST(LatheContour, DeletedAndDraggedFromTheMenu) {
  const Job job;
  std::ofstream(job.root + "/" + kContours, std::ios::binary)
      << " 0 , -100 , 100 , 0\r\n 1 , 0 , 200 , 0\r\n 0 , -200 , 200 , 0\r\n 1 , -300 , 200 , 0\r\n";
  // Drag the second contour onto the point (-100, 100) with the right
  // button; Esc in the drag field leaves the file; then delete the first.
  job.run(menu_item(kContour, 2) + click(472, 168) + click(536, 104, "right") +
          menu_item(kContour, 2) + click(536, 104) + click(400, 300) + "key Esc\nsync\n" +
          menu_item(kContour, 1) + click(536, 104) + "key Del\nsync\n");
  const auto recs = lathe::test::records(job.contours(), 4);
  ASSERT_EQ(recs.size(), 2u) << job.contours();
  EXPECT_EQ(recs[0], (std::vector<float>{0, -100, 100, 0}));
  EXPECT_EQ(recs[1], (std::vector<float>{1, -200, 100, 0}));
}

}  // namespace
