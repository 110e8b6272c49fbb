// Programs run by the real milling machine through scripted sessions: the
// position read-outs after automatic, step and drawing runs, arcs, and a
// block typed on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "plat/cp866.h"
#include "plat/session_run.h"
#include "snap_cells.h"

namespace fs = std::filesystem;
namespace ps = plat::support;

namespace {

using millcnc::test_support::cells;

class RunSession : public ::testing::Test {
 protected:
  void SetUp() override { root = ps::make_temp_dir(); }
  void program(std::string_view text) {
    const std::string path = root + "/kalniro/saprfrez/program.dat";
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  ps::SessionResult run(std::string_view script) {
    auto r = ps::run_session("millcnc", script, root);
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
  // Row 7: the X, Y and Z read-outs.
  static std::string position(const ps::SessionResult& r, std::string_view snap) {
    const std::string g = ps::snap_grid(r.dir, snap);
    return cells(g, 7, 2, 9) + "|" + cells(g, 7, 25, 9) + "|" + cells(g, 7, 50, 9);
  }
  static std::string message(const ps::SessionResult& r, std::string_view snap) {
    return cells(ps::snap_grid(r.dir, snap), 6, 15, 16);
  }
  std::string root;
};

struct Program {
  const char* name;
  const char* text;
  const char* position;  // row 7 after F3
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class AutoRun : public RunSession, public ::testing::WithParamInterface<Program> {};

TEST_P(AutoRun, EndsOnTheProgrammedCounters) {
  program(GetParam().text);
  const auto r = run("sync\nkey F3\nkey Enter\nsync\nsnap end\nend\n");
  EXPECT_EQ(position(r, "end"), GetParam().position) << GetParam().name;
  EXPECT_EQ(message(r, "end"), std::string("Kонец программы!"_cp));
}

// 250 counts per mm, halves to even: -3.25 mm is -812 counts (-3.248 mm),
// 1.75 mm is 438 counts.
INSTANTIATE_TEST_SUITE_P(
    Programs, AutoRun,
    ::testing::Values(
        Program{"absolute", "N1G90G1X12.5Y-3.25F1000\r\nN2Z-1.004\r\nN3X-0.002Y7\r\nN4M2\r\n",
                "X   0.000|Y   7.000|Z  -1.004"},
        Program{"absolute, halves", "G90G1X1.75Y-3.25Z2.25F2000\r\nM2\r\n",
                "X   1.752|Y  -3.248|Z   2.248"},
        Program{"incremental", "N1G91G1X5F2000\r\nN2X7.5Y2.006\r\nN3G0Z-3\r\nN4X-1Y-1\r\nN5M2\r\n",
                "X  11.500|Y   1.008|Z  -3.000"},
        Program{"arc", "G1X10F2000\r\nG2X0Y-10I0J0\r\nG2X-10Y0I0J0\r\nM2\r\n",
                "X -10.000|Y   0.000|Z   0.000"},
        Program{"arc, incremental helix",
                "G91G1X10F2000\r\nG3X-10Y10Z-2I-10J0\r\nM2\r\n",
                "X   0.000|Y  10.000|Z  -2.000"}),
    [](const ::testing::TestParamInfo<Program>& i) { return "p" + std::to_string(i.index); });

TEST_F(RunSession, StepModeTakesOneBlockPerKey) {
  program("G1X1F2000\r\nX2\r\nX3\r\nM2\r\n");
  const auto r = run(
      "sync\nkey F2\nkey Enter\nsync\nsnap b1\n"
      "key Space\nsync\nsnap b2\n"
      "key Esc\nsync\nsnap stopped\n"
      "key F2\nkey Enter\nsync\nsnap b3\nend\n");
  EXPECT_EQ(position(r, "b1"), "X   1.000|Y   0.000|Z   0.000");
  EXPECT_EQ(position(r, "b2"), "X   2.000|Y   0.000|Z   0.000");
  EXPECT_EQ(position(r, "stopped"), "X   2.000|Y   0.000|Z   0.000");
  EXPECT_EQ(position(r, "b3"), "X   3.000|Y   0.000|Z   0.000");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "b3"), 28, 16, 2), "X3");
}

TEST_F(RunSession, DrawingModeWithSpaceRunsToTheEnd) {
  program("G1X10F100\r\nY10\r\nG2X20Y0I10J0\r\nX30\r\nM2\r\n");
  const auto r = run(
      "sync\nkey F4\nkey Enter\nsync\nsnap first\n"
      "key Space\nsync\nsnap end\nend\n");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "first"), 28, 16, 9), "G1X10F100");
  EXPECT_EQ(message(r, "first"), std::string(16, ' '));
  EXPECT_EQ(message(r, "end"), std::string("Kонец программы!"_cp));
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "end"), 28, 16, 3), "M2 ");
  // The machine is put back where it stood before the drawing.
  EXPECT_EQ(position(r, "end"), "X   0.000|Y   0.000|Z   0.000");
}

// The path as the picture shows it: rapid moves in colour 9, feed moves in
// colour 6, in each of the three views.  Attributes 6 and 9 keep the
// standard palette: (42, 21, 0) and (21, 21, 63) in 6 bits.
TEST_F(RunSession, PathColoursInTheThreeViews) {
  program("G0X30Y30\r\nG1Z-30F500\r\nX0\r\nM2\r\n");
  // Key 3: 5 mm per 10 pixels.  The views' origins lie at screen pixels
  // XY (310, 300), XZ (310, 130), ZY (20, 300).
  const auto r = run("sync\nkey 3\nsync\nkey F3\nkey Enter\nsync\nsnap end\nend\n");
  EXPECT_EQ(position(r, "end"), "X   0.000|Y  30.000|Z -30.000");
  const ps::SnapImage img = ps::snap_image(r.dir, "end");
  ASSERT_TRUE(img.ok());
  const ps::SnapRgb rapid{85, 85, 255}, feed{170, 85, 0};
  struct Probe {
    const char* what;
    int x, y;
    ps::SnapRgb colour;
    bool path;
  } probes[] = {
      {"XY rapid to X30 Y30", 340, 270, rapid, true},
      {"XZ rapid to X30", 340, 130, rapid, true},
      {"ZY rapid to Y30", 20, 270, rapid, true},
      {"XZ feed to Z-30", 370, 160, feed, true},
      {"ZY feed to Z-30", 50, 240, feed, true},
      {"XY feed to X0", 340, 240, feed, true},
      {"XZ feed to X0", 340, 190, feed, true},
      {"XZ below Z-30", 370, 200, feed, false},
      {"ZY beyond Z-30", 90, 240, feed, false},
  };
  for (const Probe& p : probes) {
    if (p.path)
      EXPECT_EQ(img.at(p.x, p.y), p.colour) << p.what;
    else
      EXPECT_NE(img.at(p.x, p.y), p.colour) << p.what;
  }
}

TEST_F(RunSession, TypedBlockMovesX) {
  program("M2\r\n");
  const auto r = run(
      "sync\nkey F1\nkey Enter\nsync\ntype \"G1X12.5\"\nkey Enter\nsync\nsnap typed\n"
      "key Esc\nsync\nkey F3\nkey Enter\nsync\nsnap run\nend\n");
  EXPECT_EQ(position(r, "typed"), "X  12.500|Y   0.000|Z   0.000");
  // The line is blanked for the next block.
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "typed"), 30, 16, 8), std::string(8, ' '));
  // The typed move changes the counters only.
  EXPECT_EQ(position(r, "run"), "X  12.500|Y   0.000|Z   0.000");
}

// A dwell of almost a day: Esc stops the run within a moment, at the end of
// the block before it; the dwell block is read again by the next run.
TEST_F(RunSession, EscEndsALongDwell) {
  program("N1G1X5F2000\r\nN2E86399\r\nN3X10\r\nN4M2\r\n");
  const auto r = run("sync\ntime 10:00:00\nkey F3\nkey Enter\nwait 2000\nkey Esc\nsync\n"
                     "snap stop\nend\n");
  EXPECT_EQ(position(r, "stop"), "X   5.000|Y   0.000|Z   0.000");
  EXPECT_NE(message(r, "stop"), std::string("Kонец программы!"_cp));
  // The session ended (at the end of its script) within a second of the Esc.
  const std::string log = ps::read_log(r.dir, "session.log");
  const auto end = log.find(" end of script");
  ASSERT_NE(end, std::string::npos) << log;
  const std::string stamp = log.substr(log.rfind('\n', end) + 1, end - log.rfind('\n', end) - 1);
  EXPECT_LT(stamp, "10:00:03.100") << log;
}

}  // namespace
