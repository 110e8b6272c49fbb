// The canned cycles: in process on small programs (counters, the path in
// the plot, drill marks, errors, the pause), and as the operator runs them
// block by block in a scripted session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine_fixture.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"
#include "plat/session_run.h"

using namespace millcnc;
using millcnc::test_support::cells;
namespace pt = plat::testing;
namespace ps = plat::support;

namespace {

class Cycles : public millcnc::test_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ctl.constants.grid_step = 5;  // 2 pixels per mm
    plot_tool_path(kPlotFirst);
  }
  // Runs `program` in automatic mode from its first block.
  void run(std::string_view program) {
    ASSERT_TRUE(plat::file_write_all("c:\\sklad\\CYCLE.SOF", program));
    ASSERT_TRUE(open_program("c:\\sklad\\CYCLE.SOF"));
    ctl.flags.running = 1;
    ctl.flags.continuous = 1;
    run_program(2);
  }
  // The colour the plot shows in `view` at the point (x, y, z) mm.
  static int colour_at(int view, float x, float y, float z) {
    const PositionCounters saved = ctl.counters;
    ctl.counters = {counts_x(x), counts_y(y), counts_z(z)};
    std::int16_t px = 0, py = 0;
    view_point(view, px, py);
    ctl.counters = saved;
    return plat::framebuffer()[std::size_t(py + kPlotY1) * plat::kScreenW +
                               std::size_t(px + kPlotX1)];
  }
  static bool drawn(int view, float x, float y, float z) {
    const int c = colour_at(view, x, y, z);
    return c == kFeedColour || c == kRapidColour;
  }
  static void expect_counters(float x, float y, float z) {
    EXPECT_EQ(ctl.counters.x, counts_x(x));
    EXPECT_EQ(ctl.counters.y, counts_y(y));
    EXPECT_EQ(ctl.counters.z, counts_z(z));
  }
  static std::string message_row() { return plat::rtrim(cells(6, 15, 48)); }
};

TEST_F(Cycles, G81DrillsToTheWholeMillimetreBottomAndReturnsToQ) {
  run("G81X10Z-10.4R2Q5F100\r\nG80X30\r\nM2\r\n");
  expect_counters(30, 0, 5);  // the block after G80 moves only in X
  EXPECT_EQ(ctl.drilling.bottom, -10);
  EXPECT_TRUE(drawn(kViewXZ, 10, 0, -10));   // fed down to -10 ...
  EXPECT_FALSE(drawn(kViewXZ, 10, 0, -11));  // ... and no further
  EXPECT_FALSE(drawn(kViewXZ, 10, 0, 4));    // R to Q is a quiet move
  EXPECT_EQ(colour_at(kViewXY, 10, 1, 0), 12);  // the drill mark
}

TEST_F(Cycles, G81StaysInForceWithItsBottom) {
  run("G81X10Z-10R2Q5F100\r\nX30\r\nY8\r\nM2\r\n");
  expect_counters(30, 8, 5);
  EXPECT_TRUE(drawn(kViewXZ, 30, 0, -10));
  EXPECT_EQ(colour_at(kViewXY, 31, 0, 0), 12);
}

TEST_F(Cycles, G81WithoutAnyDepthDoesNotMove) {
  run("G81X10R2Q5\r\nM2\r\n");
  expect_counters(0, 0, 0);
  EXPECT_EQ(ctl.drilling.active, 0);
}

TEST_F(Cycles, G83PecksInWholeMillimetres) {
  // Three pecks of 3 mm, each followed by a retract to R: the hole ends at
  // -9, short of the bottom.
  run("G83X20V3R0Z-10Q5F100\r\nM2\r\n");
  expect_counters(20, 0, 5);
  EXPECT_TRUE(drawn(kViewXZ, 20, 0, -9));
  EXPECT_FALSE(drawn(kViewXZ, 20, 0, -10));
}

TEST_F(Cycles, G87StopsAtTheBottomAndG80EndsTheCycle) {
  run("G87X20Z-6R2Q5F100\r\nG80\r\nX10\r\nM2\r\n");
  // The tool stayed at -6; the block after G80 moves only in X.
  expect_counters(10, 0, -6);
  EXPECT_EQ(ctl.drilling.active, 0);
}

TEST_F(Cycles, G74DrillsTheHolesAroundTheCentre) {
  run("G74A4B0U10Z-5R1Q2F100\r\nG1Y5\r\nM2\r\n");
  // Back at the centre, then the block without X and Z moves only Y.
  expect_counters(0, 5, 2);
  const float holes[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
  for (const auto& h : holes) {
    EXPECT_EQ(colour_at(kViewXY, h[0] + 1, h[1], 0), 12) << h[0] << "," << h[1];
    EXPECT_TRUE(drawn(kViewXZ, h[0], 0, -5)) << h[0] << "," << h[1];
  }
  EXPECT_FALSE(drawn(kViewXZ, 10, 0, -6));
}

TEST_F(Cycles, G74WithoutUDrillsAtTheCentreAndG40G74MovesNothing) {
  run("G0X6\r\nG74A3B45Z-4R1Q2\r\nM2\r\n");
  expect_counters(6, 0, 2);
  EXPECT_EQ(ctl.drilling.bottom, -4);

  reset_state();
  init_controller();
  run("G40G74\r\nM2\r\n");
  expect_counters(0, 0, 0);
  EXPECT_FLOAT_EQ(ctl.cycle.a, 1);
}

// Hole counts beyond one per whole degree are held there (the angle step
// would round to 0 and every hole fall on the first), and a bottom beyond
// the whole-millimetre range is held at its end.
TEST_F(Cycles, HoleCountsAndBottomsAreBounded) {
  run("G74A1000000B0U10Z-1R0Q0F4000\r\nM2\r\n");
  expect_counters(0, 0, 0);
  EXPECT_FLOAT_EQ(ctl.cycle.a, 360);
  for (const auto& h : {std::pair{0.0f, 10.0f}, std::pair{-10.0f, 0.0f}})
    EXPECT_EQ(colour_at(kViewXY, h.first + 1, h.second, 0), 12) << h.first << "," << h.second;

  reset_state();
  init_controller();
  ctl.flags.drawing = 1;
  run("G81X5Z-100000R0Q0\r\nM2\r\n");
  EXPECT_EQ(ctl.drilling.bottom, -32768);
  expect_counters(5, 0, 0);
  EXPECT_EQ(ctl.stop_code, 0);
}

TEST_F(Cycles, G64CirclesAroundTheBoss) {
  run("G64U20O10B5A2F100\r\nM2\r\n");
  expect_counters(0, 0, 0);
  for (float r : {20.0f, 15.0f}) {
    EXPECT_TRUE(drawn(kViewXY, 0, r, 0)) << r;
    EXPECT_TRUE(drawn(kViewXY, 0, -r, 0)) << r;
    EXPECT_TRUE(drawn(kViewXY, -r, 0, 0)) << r;
  }
  EXPECT_FALSE(drawn(kViewXY, 0, 25, 0));  // 25 is reached along +X only
  EXPECT_TRUE(drawn(kViewXY, 25, 0, 0));
  EXPECT_FALSE(drawn(kViewXY, 0, 10, 0));
}

TEST_F(Cycles, BossWithDepthComesBackUpAndTheTargetFollows) {
  // A 0 makes one pass; the block after the cycle has no Z and stays up.
  run("G65U20O10B5A0Z-3F100\r\nG1X4\r\nM2\r\n");
  expect_counters(4, 0, 0);
  EXPECT_TRUE(drawn(kViewXY, 0, 15, 0));
  EXPECT_FALSE(drawn(kViewXY, 0, 20, 0));
}

TEST_F(Cycles, G62CirclesInsideThePocket) {
  run("G62U20O10B5A2F100\r\nM2\r\n");
  expect_counters(0, 0, 0);
  for (float r : {10.0f, 15.0f}) {
    EXPECT_TRUE(drawn(kViewXY, 0, r, 0)) << r;
    EXPECT_TRUE(drawn(kViewXY, 0, -r, 0)) << r;
  }
  EXPECT_FALSE(drawn(kViewXY, 0, 20, 0));
}

TEST_F(Cycles, WrongBossAndPocketWordsStopTheRun) {
  const char* programs[] = {
      "G64U5O10B5A1\r\nM2\r\n",   // U below O
      "G64U20O10B1A1\r\nM2\r\n",  // B not above 1
      "G62U20O3B5A1\r\nM2\r\n",   // O below B
      "G63U5O10B5A1\r\nM2\r\n",
  };
  for (const char* p : programs) {
    reset_state();
    init_controller();
    run(p);
    EXPECT_EQ(ctl.stop_code, 1) << p;
    EXPECT_EQ(ctl.resume, 1) << p;
    expect_counters(0, 0, 0);
    EXPECT_EQ(message_row(), std::string("Ошибка задания кадра!"_cp)) << p;
  }
}

// Circles and holes of a radius beyond the counters' range are refused as
// positions beyond it are, drawn or run.
TEST_F(Cycles, CirclesBeyondTheCountersStopTheRun) {
  const char* programs[] = {
      "G64U10000000O10B5A1\r\nM2\r\n",
      "G62U10000000O10B5A1\r\nM2\r\n",
      "G74U-10000000A4Z-1R2\r\nM2\r\n",
  };
  for (const char* p : programs) {
    reset_state();
    init_controller();
    ctl.flags.drawing = 1;
    run(p);
    EXPECT_EQ(ctl.stop_code, 1) << p;
    expect_counters(0, 0, 0);
    EXPECT_EQ(message_row(), std::string("Ошибка задания кадра!"_cp)) << p;
  }
}

TEST_F(Cycles, EscInACycleOpensThePauseAndEnterGoesOn) {
  pt::push_key(27);
  pt::push_key(13);
  run("G81X10Z-10R2Q5F100\r\nM2\r\n");
  expect_counters(10, 0, 5);
  EXPECT_EQ(message_row(), std::string("Kонец программы!"_cp));
}

TEST_F(Cycles, ThreeEscInThePauseEndTheProgram) {
  for (int i = 0; i < 4; ++i) pt::push_key(27);
  run("G81X10Z-10R2Q5F100\r\nX20\r\nM2\r\n");
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_NE(ctl.counters.z, counts_z(5));  // the cycle did not finish
  EXPECT_NE(ctl.counters.x, counts_x(20));
}

// ------------------------------------------------------------ session ----

// The counters on row 7 of a snapshot.
std::string position(const ps::SessionResult& r, std::string_view snap) {
  const std::string g = ps::snap_grid(r.dir, snap);
  if (g.size() < 2400) return {};
  return g.substr(6 * 80 + 1, 9) + " " + g.substr(6 * 80 + 24, 9) + " " + g.substr(6 * 80 + 49, 9);
}

TEST(CycleSession, BlocksMakeTheirMovesOneByOne) {
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/kalniro/saprfrez");
  std::ofstream(root + "/kalniro/saprfrez/program.dat", std::ios::binary)
      << "N1G81X10Y0Z-10.4R2Q5F200\r\n"
         "N2X20\r\n"
         "N3G83X30V3R0Z-10Q5\r\n"
         "N4G80\r\n"
         "N5G0X0Y0Z0\r\n"
         "N6G74A4B0U10Z-5R1Q2\r\n"
         "N7G1Y5F300\r\n"
         "N8G64U20O10B5A2\r\n"
         "N9M2\r\n";
  std::string script = "sync\nkey F2\nkey Enter\nsync\nsnap b1\n";
  for (int b = 2; b <= 9; ++b) script += "key Space\nsync\nsnap b" + std::to_string(b) + "\n";
  script += "end\n";
  const auto r = ps::run_session("millcnc", script, root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const char* expected[9] = {
      "X  10.000 Y   0.000 Z   5.000", "X  20.000 Y   0.000 Z   5.000",
      "X  30.000 Y   0.000 Z   5.000", "X  30.000 Y   0.000 Z   5.000",
      "X   0.000 Y   0.000 Z   0.000", "X   0.000 Y   0.000 Z   2.000",
      "X   0.000 Y   5.000 Z   2.000", "X   0.000 Y   5.000 Z   2.000",
      "X   0.000 Y   5.000 Z   2.000",
  };
  for (int b = 1; b <= 9; ++b)
    EXPECT_EQ(position(r, "b" + std::to_string(b)), expected[b - 1]) << "after block " << b;
  EXPECT_EQ(ps::snap_grid(r.dir, "b9").substr(5 * 80 + 14, 16), std::string("Kонец программы!"_cp));
}

}  // namespace
