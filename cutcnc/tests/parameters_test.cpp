// c:\stanok\parametr.dat: what the controller takes from it, and that a bad
// file is refused by name and never crashes.
#include "fixture.h"

namespace {

using namespace cutcnc;
using cutcnc::test_support::parameter_text;

class Parameters : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::init_headless("cutcnc");
    reset_state();
  }
  std::string read(std::string_view text) {
    plat::file_write_all(kParameterFile, text);
    return read_machine_parameters();
  }
};

TEST_F(Parameters, TheItemsTheControllerUses) {
  ASSERT_EQ(read("1 2 1 3 5 25 7 3000\n80.5 120.25 11 12 13 14 15 16 17 18 19 20 21\n"
                 "22 23 24 25 26 27 28\n"),
            "");
  const MachineConstants& k = ctl.constants;
  EXPECT_EQ(k.ij_incremental, 1);
  EXPECT_EQ(k.coord_divisor, 1000);
  EXPECT_EQ(k.quantum_ms, 25);
  EXPECT_EQ(k.fmax, 3000);
  EXPECT_FLOAT_EQ(k.counts_per_mm_x, 80.5f);
  EXPECT_FLOAT_EQ(k.counts_per_mm_y, 120.25f);
  EXPECT_FLOAT_EQ(k.item11, 11.0f);
  EXPECT_EQ(k.item20, 20);
}

TEST_F(Parameters, FmaxAbove4000RunsWith4000AndDecimalsGiveTheDivisor) {
  ASSERT_EQ(read(parameter_text(0, 2, 10, 5000)), "");
  EXPECT_EQ(ctl.constants.fmax, 4000);
  EXPECT_EQ(ctl.constants.coord_divisor, 100);
  ASSERT_EQ(read(parameter_text(0, 0)), "");
  EXPECT_EQ(ctl.constants.coord_divisor, 1);
}

TEST_F(Parameters, BadFilesAreRefusedByName) {
  struct Case {
    std::string text;
    std::string names;  // part of the message
  };
  const Case cases[] = {
      {parameter_text(0, 0, 10, 0), "8 (Fmax)"},
      {parameter_text(0, 0, 10, 4000, "0"), "9 ("},
      {parameter_text(0, 0, 0), "6 ("},
      {parameter_text(0, 5), "4 ("},
      {parameter_text(0, -1), "4 ("},
      {parameter_text(0, 0, 10, 99999), "8 ("},
      {"0 0 0 0 0 10 0 4000 100\r\n", "10 ("},
      {"", "1 ("},
  };
  for (const Case& c : cases) {
    const MachineConstants before = ctl.constants;
    const std::string m = read(c.text);
    EXPECT_NE(m.find(c.names), std::string::npos) << m;
    EXPECT_EQ(ctl.constants.fmax, before.fmax);
    EXPECT_EQ(ctl.constants.quantum_ms, before.quantum_ms);
  }
}

TEST_F(Parameters, AMissingFileIsNamed) {
  plat::file_delete(kParameterFile);
  const std::string m = read_machine_parameters();
  EXPECT_NE(m.find("parametr.dat"), std::string::npos);
}

TEST_F(Parameters, NoiseNeverCrashes) {
  std::string noise;
  std::uint32_t x = 12345;
  for (int n = 0; n < 200; ++n) {
    noise.clear();
    for (int i = 0; i < 300; ++i) {
      x = x * 1103515245u + 12345u;
      noise.push_back(static_cast<char>(x >> 24));
    }
    (void)read(noise);
    EXPECT_GT(ctl.constants.fmax, 0);
    EXPECT_GT(ctl.constants.quantum_ms, 0);
    EXPECT_GT(ctl.constants.counts_per_mm_x, 0.0f);
  }
}

}  // namespace
