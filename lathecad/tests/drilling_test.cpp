// The turning editor's drilling and thread blocks: the drilling text read
// by its letters, the peck plan and its moves, refused texts that write
// nothing, and the thread block made of the parameters whatever the
// operator edited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/editor.h"
#include "lathe_program.h"
#include "lathecad/gen.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace lathe::test {
namespace {

namespace pt = plat::testing;
using cad::ed;

class Drilling : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_lathe_editor();
    pt::set_idle_limit(2000);
    auto& p = ed.params.p;
    p[7] = "T1";
    p[10] = "W.3";
    p[12] = "R2";
    p[13] = "Z-30";
    p[14] = "V-5";
    p[15] = "Q5";
    p[16] = "P0.5";
    p[17] = "G33";
    p[18] = "K1.5";
  }
  void TearDown() override { pt::set_idle_limit(100000); }
  static std::string drilling_parameters() {
    const auto& p = ed.params.p;
    return p[12] + "|" + p[13] + "|" + p[14] + "|" + p[15] + "|" + p[16] + "|" + p[7];
  }
};

// "G0 Z3" for a move to Z 3 at X 0.
std::string moves_text(const std::vector<DrillMove>& moves) {
  std::string s;
  for (const DrillMove& m : moves) {
    s += std::string(m.word) + " Z" + cad::short_text(m.z);
    if (m.x != 0) s += " X" + cad::short_text(m.x);
    s += m.pause_after ? "; " : ", ";
  }
  return s;
}

TEST(PeckPlan, StepsFromRTowardsZAndTheRemainderInWholeMillimetres) {
  struct Case {
    float r, z, v;
    const char* moves;
  } cases[] = {
      {2, -30, -5,
       "G0 Z5 X10, G0 Z5, G0 Z3, G1 Z-3, G0 Z5; G0 Z-2, G1 Z-8, G0 Z5; G0 Z-7, G1 Z-13, G0 Z5; "
       "G0 Z-12, G1 Z-18, G0 Z5; G0 Z-17, G1 Z-23, G0 Z5; G0 Z-22, G1 Z-28, G0 Z5; "
       "G0 Z-27, G1 Z-30, G0 Z5; "},
      // |r0 - Z| = 32.5 is taken as 32 (halves to even): still ends at -30.
      {2, -30.5f, -5,
       "G0 Z5 X10, G0 Z5, G0 Z3, G1 Z-3, G0 Z5; G0 Z-2, G1 Z-8, G0 Z5; G0 Z-7, G1 Z-13, G0 Z5; "
       "G0 Z-12, G1 Z-18, G0 Z5; G0 Z-17, G1 Z-23, G0 Z5; G0 Z-22, G1 Z-28, G0 Z5; "
       "G0 Z-27, G1 Z-30, G0 Z5; "},
      // A positive V drills towards +Z; R is rounded to a whole millimetre.
      {1.6f, 12, 4,
       "G0 Z5 X10, G0 Z5, G0 Z1, G1 Z6, G0 Z5; G0 Z5, G1 Z10, G0 Z5; G0 Z9, G1 Z12, G0 Z5; "},
      // A depth that is a multiple of the step ends with a peck of 0.
      {0, -10, -5, "G0 Z5 X10, G0 Z5, G0 Z1, G1 Z-5, G0 Z5; G0 Z-4, G1 Z-10, G0 Z5; "
                   "G0 Z-9, G1 Z-10, G0 Z5; "},
  };
  for (const Case& c : cases) {
    PeckPlan plan;
    ASSERT_EQ(peck_plan(c.r, c.z, c.v, 5, 0.5f, plan), "") << c.z;
    EXPECT_EQ(moves_text(peck_moves(plan, 10)), c.moves) << c.r << " " << c.z << " " << c.v;
  }
}

TEST(PeckPlan, StepsThatWouldDivideByZeroAndEndlessDrillingsAreRefused) {
  PeckPlan plan;
  EXPECT_NE(peck_plan(2, -30, -0.4f, 5, 0, plan), "");  // CINT(0.4) = 0
  EXPECT_NE(peck_plan(2, -30, 0, 5, 0, plan), "");
  EXPECT_NE(peck_plan(2, -30, -0.5f, 5, 0, plan), "");  // CINT(0.5) = 0 too
  EXPECT_EQ(peck_plan(2, -30, -0.51f, 5, 0, plan), "");
  EXPECT_NE(peck_plan(2, -30000, -1, 5, 0, plan), "");  // 30002 pecks
  EXPECT_NE(peck_plan(40000, 0, -1, 5, 0, plan), "");   // R beyond CINT
}

TEST(DrillingText, ValuesAreEveryCharacterBetweenTheLetters) {
  struct Case {
    const char* text;
    const char* z, *v, *r, *q, *p, *t;
  } cases[] = {
      {" G83 Z-30 V-5 R2 Q5 P0.5 T1", "-30 ", "-5 ", "2 ", "5 ", "0.5", "1"},
      {" g83 z-30 v-5 r2 q5 p0.5 t1", "-30 ", "-5 ", "2 ", "5 ", "0.5", "1"},
      {"G83Z-1V1R0Q2P1T3", "-1", "1", "0", "2", "1", "3"},
      {" G83 Z-1 V1 R0 Q2 P1", "-1 ", "1 ", "0 ", "2 ", "1", ""},
      {" G83 Z-1 V1 R0 Q2 P1 G43 T12 x", "-1 ", "1 ", "0 ", "2 ", "1", "12"},
  };
  for (const Case& c : cases) {
    DrillingText d;
    ASSERT_TRUE(read_drilling_text(c.text, d)) << c.text;
    EXPECT_EQ(d.z + "|" + d.v + "|" + d.r + "|" + d.q + "|" + d.p + "|" + d.t,
              std::string(c.z) + "|" + c.v + "|" + c.r + "|" + c.q + "|" + c.p + "|" + c.t)
        << c.text;
  }
  for (const char* bad : {"", " 83 Z-1 V1 R0 Q2 P1", " G83 Z-1 R0 Q2 P1", " G83 Z-1 V1 R0 Q2",
                          " G83 Z-1 V1 Q2 P1 R0"}) {
    DrillingText d;
    EXPECT_FALSE(read_drilling_text(bad, d)) << bad;
  }
}

// The edit box gives the text back without its blanks
// ("G83Z-30V-5R2Q5P0.5T1"); the tests set the parameters that make the
// offered text and accept it with Enter.
void set_drilling(const char* r, const char* z, const char* v, const char* q, const char* p,
                  const char* t) {
  auto& par = ed.params.p;
  par[12] = r;
  par[13] = z;
  par[14] = v;
  par[15] = q;
  par[16] = p;
  par[7] = t;
}

TEST_F(Drilling, TheDialogStoresTheValuesInCapitalsAndWritesThePecks) {
  ed.el.x = 40;
  ed.el.y = 12.5f;
  set_drilling("r0", "z-8", "v-5", "q3", "p0", "t");
  pt::push_key('\r');
  drilling_dialog();
  EXPECT_EQ(drilling_parameters(), "R0|Z-8|V-5|Q3|P0|T");
  EXPECT_EQ(ed.num.end_z, -8.0f);
  EXPECT_EQ(ed.num.safe_z, 3.0f);
  // No work file yet: the blocks begin at the step (at N0 before, where
  // the lathe ends its run).
  EXPECT_EQ(program(),
            "N2G0Z3X25\r\nN4G0Z3X0\r\n"
            "N6G0Z1X0\r\nN8G1Z-5X0\r\nN10G0Z3X0\r\n"
            "N12G0Z-4X0\r\nN14G1Z-8X0\r\nN16G0Z3X0\r\n");
}

TEST_F(Drilling, TheOfferedTextConfirmedLeavesTheToolWordAsItWas) {
  pt::push_key('\r');
  drilling_dialog();
  EXPECT_EQ(drilling_parameters(), "R2|Z-30|V-5|Q5|P0.5|T1");
  EXPECT_EQ(ed.num.pause, 0.5f);
  // From the step, N2 (N0 before, where the lathe ends its run).
  EXPECT_EQ(program().substr(0, 20), "N2G0Z5X0\r\nN4G0Z5X0\r\n");
  EXPECT_EQ(ed.block.n, 2 * (3 + 3 * 7));
  // Without a tool word P7 keeps the letter alone.
  set_drilling("R0", "Z-2", "V-5", "Q3", "P0", "");
  pt::push_key('\r');
  drilling_dialog();
  EXPECT_EQ(drilling_parameters(), "R0|Z-2|V-5|Q3|P0|T");
}

TEST_F(Drilling, RefusedOrCancelledTextsStoreAndWriteNothing) {
  struct Case {
    const char* name;
    const char* v;  // P14
    const char* p;  // P16
    char key;       // ends the field
    bool message;
  } cases[] = {{"Esc", "V-5", "P0.5", '\x1b', false},
               {"no P", "V-5", "", '\r', true},
               {"step below 0.5", "V-.4", "P0.5", '\r', true},
               {"comma", "V-5", "P0,5", '\r', true}};
  for (const Case& c : cases) {
    SetUp();
    ed.params.p[14] = c.v;
    ed.params.p[16] = c.p;
    const std::string before = drilling_parameters();
    pt::push_key(c.key);
    if (c.message) pt::push_key(' ');
    drilling_dialog();
    EXPECT_FALSE(plat::key_waiting()) << c.name;
    EXPECT_EQ(drilling_parameters(), before) << c.name;
    EXPECT_EQ(program(), "") << c.name;
  }
}

TEST_F(Drilling, TheThreadBlockIsMadeOfTheParametersWithItsBlanks) {
  ed.params.p[13] = "Z-20";
  ed.params.p[14] = "U1.2";
  // The blocks go on from the work file's last block, N10.
  ASSERT_TRUE(plat::file_write_all(kProgram, "N10M3\r\n"));
  // Edited or not, the text only confirms.
  for (int i = 0; i < 10; ++i) pt::push_key('\b');
  pt::push_text("x");
  pt::push_key('\r');
  thread_dialog();
  pt::push_key('\r');
  thread_dialog();
  pt::push_key('\x1b');
  thread_dialog();
  EXPECT_EQ(program(),
            "N10M3\r\n"
            "N12 G33 Z-20K1.5 U1.2 W.3 A30 \r\n"
            "N14 G33 Z-20K1.5 U1.2 W.3 A30 \r\n");
}

}  // namespace
}  // namespace lathe::test
