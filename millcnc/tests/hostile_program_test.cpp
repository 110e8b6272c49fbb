// Part programs that no generator writes: every one is drawn and run to its
// end or to the block it refuses, with a message, in bounded time.
#include <gtest/gtest.h>

#include <string>

#include "plot_fixture.h"

using namespace millcnc;
using millcnc::test_support::cells;
namespace pt = plat::testing;
using namespace std::string_literals;

namespace {

struct HostileCase {
  const char* name;
  std::string text;
};

std::string repeated(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string calls_deeper_than_the_stack() {
  std::string out;
  for (int i = 1; i <= 40; ++i)
    out += "P" + std::to_string(i) + "\r\n%" + std::to_string(i) + "\r\n";
  return out + "M2\r\n";
}

const HostileCase kCases[] = {
    {"Empty", ""},
    {"EndOfTextMarksOnly", "\x1a\x1a\r\n"},
    {"NoLineEnd", "G1X10Y10F100" + std::string(5000, 'Y')},
    {"LineOf100KB", "G1X" + std::string(100000, '9') + "\r\nM2\r\n"},
    {"NulBytes", "G1\0X10\0\r\n\0\0\0M2"s},
    {"BytesAbove127", "\x80\x9f\xa0\xaf\xe0\xef\xf0\xff\r\nM2\r\n"},
    {"RepeatsDeeperThanTheStack", repeated("H2\r\n", 40) + "X1\r\n" + repeated("M20\r\n", 40) + "M2\r\n"},
    {"RepeatCountsNegativeNoneAndBeyondRange", "H-5\r\nX1\r\nM20\r\nH0\r\nM20\r\nH-99999999999\r\nX2\r\nM20\r\nM2\r\n"},
    {"EndsWithoutTheirStarts", "M20\r\nM29\r\nM20M29M20\r\nM2\r\n"},
    {"CallOfAMissingLabel", "P7\r\nM2\r\n"},
    {"CallOfItself", "%1\r\nP1\r\nM29\r\nM2\r\n"},
    {"CallsDeeperThanTheStack", calls_deeper_than_the_stack()},
    {"NumbersBeyondAnyRange",
     "G92X1E+39Y-1E+39Z99999999999\r\nG1X1F1E+39\r\nG91X8589934Y8589934\r\nX8589934\r\n"
     "E-1\r\nENaN\r\nT2147483648D-1E+39\r\nG41D1E+39X10\r\nM2\r\n"},
    {"CyclesWithAbsurdWords",
     "G81X1E+39Z-1E+39R1E+39F0\r\nG83Z-10R0Q0F100\r\nG85Z1e-30R-1E+39Q-1\r\n"
     "G89X99999999999A-1E+39V1E+39U0O0B-1\r\nG80\r\nM2\r\n"},
    {"ArcsWithAbsurdCentres",
     "G2X1I1e-30J0F100\r\nG3X0R-1E+39\r\nG2X8589Y0I5000J-8589R0.0001\r\nG3X0Y0I0J0\r\nM2\r\n"},
};

class HostileProgram : public millcnc::test_support::PlotTest,
                       public ::testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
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
  EXPECT_TRUE(ctl.flags.running == 0 || ctl.stop_code != 0);
  EXPECT_NE(plat::rtrim(cells(6, 15, 48)), "");
}

TEST_P(HostileProgram, IsInterpretedBlockByBlockToItsEnd) {
  ctl.flags.running = 1;
  int blocks = 0;
  while (ctl.flags.running && ctl.stop_code == 0 && blocks < 5000) {
    execute_block(0);
    ++blocks;
  }
  EXPECT_LT(blocks, 5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileProgram, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
