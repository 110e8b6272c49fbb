// Part programs that no generator writes: every one is drawn and run to its
// end or to the block it refuses, with a message, in bounded time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lathe_fixture.h"
#include "plat/hostile_programs.h"

using namespace lathecnc;
using lathecnc::test_support::cells;
namespace pt = plat::testing;

namespace {

// The shapes every reader survives, and the words of this machine.
std::vector<pt::HostileProgram> cases() {
  std::vector<pt::HostileProgram> all = pt::hostile_programs('L');
  const std::vector<pt::HostileProgram> own = {
    {"NumbersBeyondAnyRange",
     "G92X1E+39Z-1E+39\r\nG1X1F1E+39\r\nG91X99999999999Z99999999999\r\nE-1\r\nENaN\r\n"
     "T2147483648\r\nS-1E+39\r\nG96Q1E+39\r\nG97S99999\r\nG95F1e-30\r\nM2\r\n"},
    {"CyclesWithAbsurdWords",
     "G33Z-10K1E+39\r\nG33Z-10K0\r\nG33Z1E+39K-1\r\nG71X1E+39Z-1E+39P0C0A1E+39\r\n"
     "G72X-1E+39Z1e-30P1E+39C-1E+39W32768\r\nG73X0Z0U0V0W-1B-32769\r\nG81Z-1E+39P0\r\n"
     "G83Z-10P1e-30C1e-30\r\nG82Z99999999999E1E+39\r\nM2\r\n"},
    {"ArcsWithAbsurdCentres",
     "G2Z1X1K1e-30I0F1\r\nG3Z0R-1E+39\r\nG2Z-10X10K-100000I-1000000\r\nG3Z0X0K0I0\r\n"
     "G3Z100X0R1000000\r\nM2\r\n"},
  };
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

class HostileProgram : public lathecnc::test_support::LatheTest,
                       public ::testing::WithParamInterface<pt::HostileProgram> {
 protected:
  void SetUp() override {
    LatheTest::SetUp();
    pt::set_idle_limit(2000);
    ASSERT_TRUE(plat::file_write_all(kWorkProgram, GetParam().text));
    main_loop_pass();
    ASSERT_EQ(ctl.flags.program_open, 1);
  }
  void TearDown() override { pt::set_idle_limit(100000); }
};

TEST_P(HostileProgram, IsDrawnToItsEndOrToTheBlockItRefuses) {
  for (int i = 0; i < 8; ++i) pt::push_key(' ');
  EXPECT_NO_THROW(press_soft_key(3));
  // A refused cycle stops the run at its block, which the next run reads
  // again: only the message tells.
  EXPECT_NE(plat::rtrim(cells(6, 15, 48)), "");
}

TEST_P(HostileProgram, IsInterpretedBlockByBlockToItsEnd) {
  ctl.flags.running = 1;
  int blocks = 0;
  while (ctl.flags.running && ctl.stop_code == 0 && blocks < 5000) {
    execute_block();
    ++blocks;
  }
  EXPECT_LT(blocks, 5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileProgram, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
