// The drilling dialogs in process, as far as they go by keys alone: the
// cycle block of arbitrary drilling and the drilling values it takes into
// the parameter table, cancelled dialogs, and the motion label of the
// manual path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/drilling.h"
#include "cad/editor.h"
#include "fresh_editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace cad {
namespace {

namespace pt = plat::testing;

class Drilling : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_editor();
    pt::set_idle_limit(2000);
    const std::vector<std::string> texts = {"G90", "G17", "G54", "M3",  "S1000", "F200", "T1",
                                            "D1",  "W0",  "L5",  "D10", "R2",    "Z-10", "V2",
                                            "Q20", "P0",  "M40", "L640"};
    std::string file;
    for (const std::string& t : texts) file += t + "\r\n";
    ASSERT_TRUE(plat::file_write_all(ed.files.parameters, file));
    parameter_table(0);
  }
  void TearDown() override { pt::set_idle_limit(100000); }
  static std::string program() {
    std::string bytes;
    plat::file_read_all(ed.files.program, bytes);
    return bytes;
  }
};

struct CycleCase {
  const char* name;
  int erase;          // Backspaces at the end of the offered text
  const char* typed;  // then typed, then Enter; nullptr: Esc in the field
  const char* program;
  const char* p12_to_p16;
};

TEST_F(Drilling, ArbitraryDrillingWritesTheCycleBlockAndTakesItsValues) {
  const CycleCase cases[] = {
      {"offered text", 0, "", "N0G83Z-10V2R2Q20P0G43D1T1\r\nN2G80G46\r\n",
       "R2 Z-10 V2 Q20 P0"},
      // " G83 Z-10 V2 R2 Q20 P0 G43 D1 T1" without "0 G43 D1 T1", then "5".
      {"edited pause", 11, "5", "N0G83Z-10V2R2Q20P5\r\nN2G80G46\r\n", "R2 Z-10 V2 Q20 P5"},
      {"Esc", 0, nullptr, "", "R2 Z-10 V2 Q20 P0"},
  };
  for (const CycleCase& c : cases) {
    SetUp();
    // At most 15 keys wait in the keyboard buffer.
    for (int i = 0; i < c.erase; ++i) pt::push_key('\b');
    if (c.typed != nullptr) {
      pt::push_text(c.typed);
      pt::push_key('\r');
    } else {
      pt::push_key('\x1b');
    }
    // Taken by the block writer's look at the keyboard after the cycle
    // block (Enter there would switch to step mode); then Esc ends the hole
    // positions.
    pt::push_key('x');
    pt::push_key('\x1b');
    arbitrary_drilling();
    EXPECT_EQ(program(), c.program) << c.name;
    const auto& p = ed.params.p;
    EXPECT_EQ(p[12] + " " + p[13] + " " + p[14] + " " + p[15] + " " + p[16], c.p12_to_p16)
        << c.name;
    EXPECT_FLOAT_EQ(ed.num.end_z, parameter_number(p[13])) << c.name;
  }
}

TEST_F(Drilling, TheCycleTextIsMadeOfTheDrillingParameters) {
  ed.params.p[13] = "Z-10";
  ed.params.p[14] = "V2";
  ed.params.p[12] = "R1";
  ed.params.p[15] = "Q3";
  ed.params.p[16] = "P0.5";
  EXPECT_EQ(cycle_text(), " G83 Z-10 V2 R1 Q3 P0.5 G43 D1 T1");
}

TEST_F(Drilling, TheManualPathLabelFollowsTheMotionKeys) {
  struct Case {
    const char* keys;
    const char* label;
  };
  const Case cases[] = {{"", "G01"}, {"0", "G00"}, {"01", "G01"}, {"0x2g", "G00"}, {"10", "G00"}};
  for (const Case& c : cases) {
    SetUp();
    pt::push_text(c.keys);
    pt::push_ext_key(72);  // an extended key is no motion key either
    pt::push_key('\x1b');
    manual_path(0);
    EXPECT_EQ(pt::row_text(28).substr(1, 3), c.label) << c.keys;
    EXPECT_EQ(program(), "") << c.keys;
    EXPECT_FALSE(plat::file_is_open(2));
  }
}

}  // namespace
}  // namespace cad
