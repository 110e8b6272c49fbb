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

// Every item must be wholly a number, and nothing but blanks, line ends and
// a DOS end-of-file byte may follow the 28th: a mistyped item or a decimal
// comma is refused by its number instead of being read as something else
// and shifting the items after it.
TEST_F(Parameters, ItemsAreReadStrictly) {
  const std::string good = parameter_text(0, 0, 25);  // quantum 25, not the start value
  const std::string counts = "100, 100, ";  // items 9 and 10 begin line 2
  const std::size_t at = good.find(counts);
  ASSERT_NE(at, std::string::npos);
  const auto with_counts = [&](const std::string& items) {
    std::string text = good;
    return text.replace(at, counts.size(), items);
  };
  struct Case {
    const char* what;
    std::string text;
    const char* names;  // part of the message; "" for a good file
  };
  const Case cases[] = {
      {"letter O for zeros", with_counts("1OO, 100, "), "9 (не число)"},
      {"letter O in the second", with_counts("100, 1OO, "), "10 (не число)"},
      {"decimal comma", with_counts("100,5, 100, "), "29 (лишнее число)"},
      {"decimal comma, items on one line", "0 0 0 0 0 10 0 4000 100,5 100 0 0 0 0 0 0 0 0 0 0 "
                                           "0 0 0 0 0 0 0 0\r\n", "29 ("},
      {"an item too many", good + "0\r\n", "29 ("},
      {"text after the last item", good + "end\r\n", "29 ("},
      {"two commas", with_counts("100,, 100, "), "10 (не число)"},
      {"a sign alone", with_counts("-, 100, "), "9 (не число)"},
      {"two points", with_counts("100.5.1, 100, "), "9 (не число)"},
      {"hex", with_counts("&H64, 100, "), "9 (не число)"},
      {"an exponent without digits", with_counts("1E, 100, "), "9 (не число)"},
      {"a NUL byte", with_counts(std::string("100\0, 100, ", 11)), "9 (не число)"},
      // What a careful hand or editor may leave is still good.
      {"a DOS end-of-file byte at the end", good + "\x1a", ""},
      {"bytes after the end-of-file byte are not read", good + "\x1a" + "junk", ""},
      {"blanks and empty lines at the end", good + "  \r\n\r\n\t\n", ""},
      {"a comma after the last item", good.substr(0, good.size() - 2) + ",\r\n", ""},
      {"no line end at the end", good.substr(0, good.size() - 2), ""},
      {"signs, points and exponents", with_counts("+100.0, 1.00D+2, "), ""},
      {"blanks around a comma", with_counts("100 , 100 ,"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctl.constants = MachineConstants{};
    const std::string m = read(c.text);
    if (*c.names == '\0') {
      EXPECT_EQ(m, "");
      EXPECT_EQ(ctl.constants.quantum_ms, 25);
      EXPECT_FLOAT_EQ(ctl.constants.counts_per_mm_y, 100.0f);
    } else {
      EXPECT_NE(m.find(plat::from_utf8(c.names)), std::string::npos) << plat::to_utf8(m);
      EXPECT_EQ(ctl.constants.quantum_ms, MachineConstants{}.quantum_ms);  // nothing taken
    }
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
