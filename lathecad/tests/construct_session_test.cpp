// Construction in the turning editor through scripted sessions of the real
// program: points, lines and circles by mouse and by typed values end in
// saprbuf.dat; Esc in a typed field cancels the construction (the vertical
// line keeps its clicked position); the lathe's prompts; the three-point
// circle stores its centre point and the two-point one does not.
//
// The start view is 1000 world units across: a pixel is 1.5625 units, so
// pixel (536, 59) is the world point (Z -100, X 29.6875) and (536, 104) is
// (Z -100, X 100).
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

constexpr int kPoint = 70, kLine = 140, kCircle = 210;

// Item `item` of the menu under the title at x.
using lathe::test::click;
using lathe::test::menu_item;


using Records = std::vector<std::vector<float>>;

struct Job {
  std::string root = ps::make_temp_dir();
  std::string write_drawing(const Records& extra) const {
    std::filesystem::create_directories(root + "/kalniro/saprtok");
    std::ostringstream s;
    s << "1 0 0 0 600\r\n1 1 0 0 40\r\n";
    for (const auto& r : extra) s << r[0] << ' ' << r[1] << ' ' << r[2] << ' ' << r[3] << ' ' << r[4] << "\r\n";
    std::ofstream(root + "/" + kDrawing, std::ios::binary) << s.str();
    return s.str();
  }
  ps::SessionResult run(const std::string& script) const {
    const ps::SessionResult r = ps::run_session("lathecad", "sync\n" + script + "sync\nend\n", root);
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
  Records drawing() const { return lathe::test::records(ps::read_file(root + "/" + kDrawing), 5, 10); }
};

std::string prompt_row(const ps::SessionResult& r, std::string_view snap) {
  return plat::to_utf8(ps::snap_grid(r.dir, snap).substr(28 * 80, 80));
}

TEST(LatheConstruction, AbsolutePointsByMouseAndTypedAndEscCancels) {
  const Job job;
  // Accepted as clicked; then typed over (Del clears from the cursor, which
  // starts on the field's third cell); then Esc: nothing more is stored and
  // the next click is no construction.
  std::string dels;
  for (int i = 0; i < 24; ++i) dels += "key Del\n";
  const ps::SessionResult r = job.run(menu_item(kPoint, 0) + click(536, 59) + "key Enter\nsync\n" +
                                      click(536, 59) + dels + "type \"50 X20\\n\"\nsync\n" +
                                      click(400, 300) + "key Esc\nsync\nsnap after\n" +
                                      click(300, 300));
  const Records d = job.drawing();
  ASSERT_EQ(d.size(), 3u);  // the new form's empty record, then two points
  EXPECT_EQ(d[1][0], 0);
  EXPECT_FLOAT_EQ(d[1][2], -100.0f);
  EXPECT_FLOAT_EQ(d[1][3], 29.6875f);
  EXPECT_FLOAT_EQ(d[2][2], -50.0f);
  EXPECT_FLOAT_EQ(d[2][3], 20.0f);
  EXPECT_NE(prompt_row(r, "after").find("бирите нужную опцию меню!"), std::string::npos)
      << prompt_row(r, "after");
}

TEST(LatheConstruction, LinesTypedAndTheVerticalKeepsItsClickOnEsc) {
  const Job job;
  const ps::SessionResult r =
      job.run(menu_item(kLine, 0) + click(300, 200) + "key Enter\nsync\n" + click(300, 100) +
              "key Esc\nsync\n" + menu_item(kLine, 1) + click(472, 300) + "key Esc\nsync\n" +
              click(0, 300, "right"));
  const Records d = job.drawing();
  ASSERT_EQ(d.size(), 3u);
  // Horizontal at the clicked X (250); the second horizontal was cancelled.
  EXPECT_EQ(d[1][0], 1);
  EXPECT_EQ(d[1][1], 0);
  EXPECT_FLOAT_EQ(d[1][2], 250.0f);
  // Vertical, Esc in its field: the clicked Z (-200).
  EXPECT_EQ(d[2][1], 1);
  EXPECT_FLOAT_EQ(d[2][2], -200.0f);
}

TEST(LatheConstruction, IntersectionOfTwoLines) {
  const Job job;
  job.write_drawing({{0, 0, 0, 0, 0}, {1, 0, 100, 100, 0}, {1, 1, -100, -100, 0}});
  job.run(menu_item(kPoint, 1) + click(538, 106) + click(0, 300, "right"));
  const Records d = job.drawing();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[3][0], 0);
  EXPECT_FLOAT_EQ(d[3][2], -100.0f);
  EXPECT_FLOAT_EQ(d[3][3], 100.0f);
}

TEST(LatheConstruction, CirclesAndTheirCentrePoints) {
  const Job job;
  // Points at (Z -100, X 100), (Z 0, X 200) and (Z -200, X 200).
  job.write_drawing({{0, 0, -100, 100, 0}, {0, 0, 0, 200, 0}, {0, 0, -200, 200, 0}});
  const ps::SessionResult r = job.run(
      // Centre and radius: the typed radius.
      menu_item(kCircle, 0) + click(536, 104) + "key Enter\nsync\n" + click(0, 300, "right") +
      // Two points and radius: no centre record; its prompt.
      menu_item(kCircle, 2) + click(536, 104) + "snap second\n" + click(600, 168) +
      "key Enter\nsync\nkey Enter\nsync\n" + click(0, 300, "right") +
      // Three points: the centre record follows the circle.
      menu_item(kCircle, 3) + click(536, 104) + click(600, 168) + click(472, 168) +
      click(0, 300, "right"));
  EXPECT_NE(prompt_row(r, "second").find("Левой кнопкой выбирите вторую точку на окружности!"),
            std::string::npos)
      << prompt_row(r, "second");
  const Records d = job.drawing();
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[3], (std::vector<float>{2, 0, -100, 100, 100}));
  EXPECT_EQ(d[4][0], 2);  // two points and radius
  EXPECT_EQ(d[4][1], 2);
  EXPECT_EQ(d[5][0], 2);  // three points: centre (-100, 200), radius 100
  EXPECT_EQ(d[5][1], 3);
  EXPECT_NEAR(d[5][2], -100, 1e-3);
  EXPECT_NEAR(d[5][3], 200, 1e-3);
  EXPECT_NEAR(d[5][4], 100, 1e-3);
  EXPECT_EQ(d[6][0], 0);
  EXPECT_NEAR(d[6][2], -100, 1e-3);
  EXPECT_NEAR(d[6][3], 200, 1e-3);
}

}  // namespace
