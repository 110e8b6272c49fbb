// Part programs that no generator writes: every one is drawn and run to its
// end or to the block it refuses, with a message, in bounded time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/hostile_programs.h"
#include "plot_fixture.h"

using namespace millcnc;
using millcnc::test_support::cells;
namespace pt = plat::testing;

namespace {

// The shapes every reader survives, and the words of this machine.
std::vector<pt::HostileProgram> cases() {
  // The shared programs come first and this machine's own are appended below, so both sets go
  // through the same two tests.
  std::vector<pt::HostileProgram> all = pt::hostile_programs('P');
  const std::vector<pt::HostileProgram> own = {
    {"NumbersBeyondAnyRange",
     "G92X1E+39Y-1E+39Z99999999999\r\nG1X1F1E+39\r\nG91X8589934Y8589934\r\nX8589934\r\n"
     "E-1\r\nENaN\r\nT2147483648D-1E+39\r\nG41D1E+39X10\r\nM2\r\n"},
    {"CyclesWithAbsurdWords",
     "G81X1E+39Z-1E+39R1E+39F0\r\nG83Z-10R0Q0F100\r\nG85Z1e-30R-1E+39Q-1\r\n"
     "G89X99999999999A-1E+39V1E+39U0O0B-1\r\nG80\r\nM2\r\n"},
    {"ArcsWithAbsurdCentres",
     "G2X1I1e-30J0F100\r\nG3X0R-1E+39\r\nG2X8589Y0I5000J-8589R0.0001\r\nG3X0Y0I0J0\r\nM2\r\n"},
  };
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

class HostileProgram : public millcnc::test_support::PlotTest,
                       public ::testing::WithParamInterface<pt::HostileProgram> {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // The limit is set before any key or block is handled, so it already holds for the pass below
    // that opens the program.
    pt::set_idle_limit(2000);
    ASSERT_TRUE(plat::file_write_all(kWorkProgram, GetParam().text));
    main_loop_pass();
    ASSERT_EQ(ctl.flags.program_open, 1);
  }
  // The idle limit outlives the fixture object, so the larger value is put back for the tests that
  // run after this one.
  void TearDown() override { pt::set_idle_limit(100000); }
};

TEST_P(HostileProgram, IsDrawnToItsEndOrToTheBlockItRefuses) {
  // The spaces are queued before the drawing starts, because the test cannot press a key while
  // press_soft_key is still working.
  for (int i = 0; i < 8; ++i) pt::push_key(' ');
  EXPECT_NO_THROW(press_soft_key(3));
  EXPECT_TRUE(ctl.flags.running == 0 || ctl.stop_code != 0);
  EXPECT_NE(plat::rtrim(cells(6, 15, 48)), "");
}

TEST_P(HostileProgram, IsInterpretedBlockByBlockToItsEnd) {
  ctl.flags.running = 1;
  int blocks = 0;
  // The cap makes a program that loops for ever fail instead of hang: such a run leaves the count
  // at exactly 5000, which the check below rejects.
  while (ctl.flags.running && ctl.stop_code == 0 && blocks < 5000) {
    execute_block(0);
    ++blocks;
  }
  EXPECT_LT(blocks, 5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileProgram, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
