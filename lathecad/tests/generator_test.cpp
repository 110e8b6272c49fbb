// The turning generator's core: contours held in memory machined into the
// program work file, compared byte for byte with programs worked out by
// hand (X written as a diameter).  Roughing along Z and along X with and
// without the allowance layer, finishing and its retracts, a contour that
// turns back against the passes, and the runs that are refused.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "lathe_program.h"
#include "lathecad/gen.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace lathe::test {
namespace {

namespace pt = plat::testing;
using cad::ed;

// A contour from its records (kind, Z, X radius, R); the first is the start.
cad::ContourArray contour(std::initializer_list<cad::ContourRecord> records) {
  cad::ContourArray c;
  int k = 0;
  for (const cad::ContourRecord& r : records) c.set(++k, r);
  c.elements = static_cast<cad::i16>(k - 1);
  return c;
}

// The blocks as "G1Z0X40 G1Z-40X40 ...", numbers left out.
std::string blocks() {
  std::string out, line;
  const std::string text = program();
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find("\r\n", pos);
    line = text.substr(pos, end - pos);
    pos = end + 2;
    const std::size_t g = line.find_first_not_of("N0123456789");
    if (!out.empty()) out += ' ';
    out += line.substr(g);
  }
  return out;
}

class Generator : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_lathe_editor();
    pt::set_idle_limit(2000);
  }
  void TearDown() override { pt::set_idle_limit(100000); }
  static void numbers(int side, float allowance, float depth) {
    ed.offset.side = static_cast<cad::i16>(side);
    ed.num.allowance = allowance;
    ed.num.depth_per_pass = depth;
  }
  static bool run(int argument, const cad::ContourArray& c) {
    return write_turning(plan_turning(static_cast<std::int16_t>(argument), c));
  }
};

const cad::ContourArray kCone = contour({{0, 0, 10, 0}, {1, -40, 20, 0}});

TEST_F(Generator, OuterLongitudinalRoughingOfALineWithTheAllowanceLayer) {
  numbers(41, 1, 2);
  // The blocks go on from the work file's last block, N4.
  ASSERT_TRUE(plat::file_write_all(kProgram, "N4M3\r\n"));
  EXPECT_TRUE(run(2, kCone));
  EXPECT_EQ(blocks(),
            "M3 "
            // to the clearance X 21
            "G0Z0X42 "
            // the allowance layer at X 20
            "G1Z0X40 G1Z-40X40 G1Z-40X42 G0Z0X42 G1Z0X40 "
            // X 18, 16, 14, 12 and 10 end where the line reaches them
            "G1Z0X36 G1Z-32X36 G1Z-32X40 G0Z0X40 G1Z0X36 "
            "G1Z0X32 G1Z-24X32 G1Z-24X36 G0Z0X36 G1Z0X32 "
            "G1Z0X28 G1Z-16X28 G1Z-16X32 G0Z0X32 G1Z0X28 "
            "G1Z0X24 G1Z-8X24 G1Z-8X28 G0Z0X28 G1Z0X24 "
            "G1Z0X20 G1Z0X20 G1Z0X24 G0Z0X24 G1Z0X20 "
            // the span 10 is a multiple of 2: X 10 again
            "G1Z0X20 G1Z0X20 G1Z0X20 G0Z0X20 G1Z0X20");
  EXPECT_EQ(program().substr(6, 11), "N6G0Z0X42\r\n");
  EXPECT_EQ(ed.sprite.animation_delay_ms, 0.0f);
  EXPECT_FALSE(plat::file_is_open(2));
}

TEST_F(Generator, FinishingFollowsTheContourAndRetractsToTheClearance) {
  struct Case {
    int side, argument;
    const char* blocks;
  } cases[] = {
      // outer: forward, then X to the clearance at the last Z, then Z0
      {41, 3, "G0Z0X20 G1Z-40X40 G0Z-40X42 G0Z0X42"},
      // inner (clearance Xs - P9 = 9, Z0 = Ze): backward
      {42, 3, "G0Z-40X40 G1Z0X20 G0Z0X18 G0Z-40X18"},
  };
  for (const Case& c : cases) {
    SetUp();
    numbers(c.side, 1, 2);
    EXPECT_TRUE(run(c.argument, kCone));
    EXPECT_EQ(blocks(), c.blocks) << c.side;
  }
}

TEST_F(Generator, InnerLongitudinalRoughingStepsOutwardsFromTheBore) {
  // A bore widening from X 10 at Z 0 to X 14 at Z -8: the passes at X 12
  // and 14 start at Z0 = Ze and end where the bore reaches them.
  numbers(42, 0, 2);
  EXPECT_TRUE(run(4, contour({{0, 0, 10, 0}, {1, -8, 14, 0}})));
  EXPECT_EQ(blocks(),
            "G0Z-8X20 "
            "G1Z-8X24 G1Z-4X24 G1Z-4X20 G0Z-8X20 G1Z-8X24 "
            "G1Z-8X28 G1Z-8X28 G1Z-8X24 G0Z-8X24 G1Z-8X28 "
            "G1Z-8X28 G1Z-8X28 G1Z-8X28 G0Z-8X28 G1Z-8X28 "
            // finishing backward, the retract at the clearance X 10
            "G0Z-8X28 G1Z0X20 G0Z0X20 G0Z-8X20");
}

TEST_F(Generator, TransverseRoughingStepsInZAndFinishesBackward) {
  // Outer, Z falling along the contour: from the axis at Z 0 to X 9 at Z -6.
  numbers(41, 1, 2);
  EXPECT_TRUE(run(10, contour({{0, 0, 0, 0}, {1, -6, 9, 0}})));
  EXPECT_EQ(blocks(),
            "G0Z0X20 "
            "G1Z-2X20 G1Z-2X6 G1Z0X6 G0Z0X20 G1Z-2X20 "
            "G1Z-4X20 G1Z-4X12 G1Z-2X12 G0Z-2X20 G1Z-4X20 "
            "G1Z-6X20 G1Z-6X18 G1Z-4X18 G0Z-4X20 G1Z-6X20 "
            "G1Z-6X20 G1Z-6X18 G1Z-6X18 G0Z-6X20 G1Z-6X20 "
            // outer transverse finishing runs backward; one retract
            "G0Z-6X18 G1Z0X0 G0Z0X20");
}

// A G2 arc from (Z 0, X 10) to (Z -7, X 17) of radius 8: its centre
// (-7.944097, 9.055903) in single precision, the passes at X 14, 11 and 10
// end where the arc reaches them (-1.655, -.184 and 0 when cut down).
TEST_F(Generator, RoughingAndFinishingOverAnArc) {
  numbers(41, 0, 3);
  EXPECT_TRUE(run(4, contour({{0, 0, 10, 0}, {2, -7, 17, 8}})));
  EXPECT_EQ(blocks(),
            "G0Z0X34 "
            "G1Z0X28 G1Z-1.655X28 G1Z-1.655X34 G0Z0X34 G1Z0X28 "
            "G1Z0X22 G1Z-.184X22 G1Z-.184X28 G0Z0X28 G1Z0X22 "
            "G1Z0X20 G1Z0X20 G1Z0X22 G0Z0X22 G1Z0X20 "
            // the centre cut down: K -7.945, I twice 9.055
            "G0Z0X20 G2Z-7X34K-7.945I18.11 G0Z-7X34 G0Z0X34");
}

// Transverse roughing over an arc of radius 10 from (Z 0, X 4) to (Z -6,
// X 12): the passes at Z -2, -4 and -6 end where the arc reaches them.  In
// single precision the G2 arc (centre (-9.928204, 2.803847)) reaches Z -6
// at X 11.999999, written cut down as X23.998; the G3 arc (centre (3.928203,
// 13.196152)) at X 12 itself.
TEST_F(Generator, TransverseRoughingOverAnArcInSinglePrecision) {
  struct Case {
    cad::i16 kind;
    const char* b2;  // the pass ends at Z -2, -4 and -6, as diameters
    const char* b4;
    const char* b6;
  } cases[] = {{2, "17.796", "21.714", "23.998"}, {3, "10.284", "14.202", "24"}};
  for (const Case& c : cases) {
    SetUp();
    numbers(41, 1, 2);
    EXPECT_TRUE(run(8, contour({{0, 0, 4, 0}, {c.kind, -6, 12, 10}})));
    const std::string b2 = c.b2, b4 = c.b4, b6 = c.b6;
    EXPECT_EQ(blocks(),
              "G0Z0X26 "
              "G1Z-2X26 G1Z-2X" + b2 + " G1Z0X" + b2 + " G0Z0X26 G1Z-2X26 "
              "G1Z-4X26 G1Z-4X" + b4 + " G1Z-2X" + b4 + " G0Z-2X26 G1Z-4X26 "
              "G1Z-6X26 G1Z-6X" + b6 + " G1Z-4X" + b6 + " G0Z-4X26 G1Z-6X26 "
              "G1Z-6X26 G1Z-6X" + b6 + " G1Z-6X" + b6 + " G0Z-6X26 G1Z-6X26")
        << "G" << c.kind;
  }
}

TEST_F(Generator, InnerFinishingRunsBackwardWithG2AndG3Exchanged) {
  numbers(42, 1, 3);
  EXPECT_TRUE(run(3, contour({{0, 0, 10, 0}, {1, -5, 10, 0}, {3, -12, 14, 6}, {1, -20, 14, 0}})));
  EXPECT_EQ(blocks(),
            "G0Z-20X28 G1Z-12X28 "
            // the G3 arc walked from its end: G2 about the same centre
            // (-6.295111, 15.858557)
            "G2Z-5X20K-6.296I31.716 "
            "G1Z0X20 G0Z0X18 G0Z-20X18");
}

// The segment cycle over a concave G3 arc of radius 20 on the chord from
// (Z 0, X 20) to (Z -20, X 20), 2.68 high: arcs 1 and 2 high (radii 50.5
// and 26), then the arc itself, each followed by the return to the start.
TEST_F(Generator, SegmentCycleCutsArcsOfGrowingHeight) {
  numbers(41, 1, 1);
  EXPECT_TRUE(run(5, contour({{0, 0, 20, 0}, {3, -20, 20, 20}, {1, -30, 30, 0}})));
  EXPECT_EQ(blocks(),
            "G0Z0X40 "
            "G3Z-20X40K-10I139 G0Z0X40 "
            "G3Z-20X40K-10I88 G0Z0X40 "
            "G3Z-20X40K-10I74.64 G0Z0X40");
  // An arc lower than one depth per pass writes nothing.
  SetUp();
  numbers(41, 1, 3);
  EXPECT_TRUE(run(11, contour({{0, 0, 20, 0}, {3, -20, 20, 20}})));
  EXPECT_EQ(program(), "");
}

// The block writer takes one look at the keyboard after every block: keys
// for the wait at the end of a failed run come after one key per block.
void keys_after_blocks(int blocks, char key) {
  for (int i = 0; i < blocks; ++i) pt::push_key('x');
  pt::push_key(key);
}

TEST_F(Generator, AnElementAgainstThePassesEndsTheRunAfterTheBlocksBeforeIt) {
  // Processed backward: the last element is cut (one pass), the first one
  // (X falling from 14 to 10 along the contour) stops the run, and no
  // finishing follows.
  numbers(41, 0, 10);
  ed.el.kind = 3;
  keys_after_blocks(6, ' ');
  const int hidden = pt::mouse_hide_count();
  EXPECT_FALSE(run(4, contour({{0, 0, 14, 0}, {1, -20, 10, 0}, {1, -40, 15, 0}})));
  EXPECT_EQ(blocks(),
            "G0Z0X30 "
            "G1Z0X20 G1Z-20X20 G1Z-20X30 G0Z0X30 G1Z0X20");
  EXPECT_NE(pt::row_text(29).find("Не верно! Конец должен находится ниже чем начало"),
            std::string::npos);
  EXPECT_FALSE(plat::key_waiting());
  EXPECT_EQ(ed.not_found, 1);
  EXPECT_EQ(ed.el.kind, 3);
  EXPECT_EQ(ed.sprite.animation_delay_ms, 0.0f);
  EXPECT_FALSE(plat::file_is_open(2));
  EXPECT_EQ(pt::mouse_hide_count(), hidden);
}

TEST_F(Generator, LevelElementsGetNoPassesAndTransverseChecksZ) {
  numbers(41, 0, 5);
  // A level element (X 10 from Z 0 to Z -10) gets no longitudinal pass.
  EXPECT_TRUE(run(2, contour({{0, 0, 10, 0}, {1, -10, 10, 0}, {1, -20, 15, 0}})));
  EXPECT_EQ(blocks(),
            "G0Z0X30 "
            "G1Z0X20 G1Z-10X20 G1Z-10X30 G0Z0X30 G1Z0X20 "
            "G1Z0X20 G1Z-10X20 G1Z-10X20 G0Z0X20 G1Z0X20");
  // Transverse roughing wants Z not to grow along an outer contour.
  SetUp();
  numbers(41, 0, 5);
  keys_after_blocks(1, ' ');
  EXPECT_FALSE(run(8, contour({{0, -10, 0, 0}, {1, 0, 10, 0}})));
  EXPECT_EQ(blocks(), "G0Z-10X20");
}

TEST_F(Generator, RefusedRunsWriteNothing) {
  struct Case {
    const char* name;
    int argument;
    float depth;
    cad::ContourArray c;
  } cases[] = {
      {"no depth per pass", 2, 0, kCone},
      {"no depth per pass, transverse", 10, 0, kCone},
      {"segment of a line", 5, 1, kCone},
      {"more than 10000 passes", 2, 0.0001f, kCone},
      {"a span beyond the numbers", 8, 1,
       contour({{0, 3e38f, 0, 0}, {1, -3e38f, 1, 0}})},
  };
  for (const Case& c : cases) {
    SetUp();
    numbers(41, 1, c.depth);
    pt::push_key(' ');
    EXPECT_FALSE(run(c.argument, c.c)) << c.name;
    EXPECT_FALSE(plat::key_waiting()) << c.name;
    EXPECT_EQ(program(), "") << c.name;
  }
  // Finishing needs no depth per pass.
  numbers(41, 1, 0);
  EXPECT_TRUE(run(3, kCone));
  EXPECT_EQ(blocks(), "G0Z0X20 G1Z-40X40 G0Z-40X42 G0Z0X42");
}

TEST_F(Generator, EmptyOrOddContoursNeverFail) {
  numbers(41, 1, 2);
  EXPECT_TRUE(run(4, contour({{0, 0, 10, 0}})));  // no element
  EXPECT_EQ(program(), "");
  // Unknown kinds are taken as lines, a point repeated has no span.
  EXPECT_TRUE(run(3, contour({{0, 0, 10, 0}, {7, -5, 10, 0}, {1, -5, 10, 0}})));
  EXPECT_EQ(blocks(), "G0Z0X20 G1Z-5X20 G1Z-5X20 G0Z-5X22 G0Z0X22");
  for (int argument : {0, 1, 6, 7, 12, -3}) EXPECT_TRUE(plan_turning(argument, kCone).moves.empty());
}

}  // namespace
}  // namespace lathe::test

namespace lathe::test {
namespace {

// The menu's first opening takes its state from P26..P28 and writes it
// back when it is shown; "Удалить программу" begins a new program.
TEST_F(Generator, TheMenuStartsFromP26ToP28AndMakesANewProgram) {
  struct Case {
    const char* p26;
    const char* p27;
    const char* p28;
    const char* state;  // P26|P27|P28 as written, then the marks
  } cases[] = {
      {"", "", "", " 2| 42| 251|251 32|251 32 32 32"},
      {"0", "41", "32", " 2| 42| 251|251 32|251 32 32 32"},
      {"3", "41", "32", " 3| 41| 32|32 251|32 251 32 32"},
      {"5", "42", "251", " 5| 42| 251|251 32|32 32 32 251"},
      {"4", "17", "0", " 4| 42| 32|32 251|32 32 251 32"},
  };
  for (const Case& c : cases) {
    SetUp();
    auto& p = ed.params.p;
    p[26] = c.p26;
    p[27] = c.p27;
    p[28] = c.p28;
    pt::mouse_move(450, 232);  // " Удалить программу"
    pt::mouse_buttons(1);
    machining_menu();
    const auto& m = ed.machining;
    EXPECT_EQ(p[26] + "|" + p[27] + "|" + p[28] + "|" + std::to_string(m.longitudinal_mark) +
                  " " + std::to_string(m.transverse_mark) + "|" +
                  std::to_string(m.kind_mark[0]) + " " + std::to_string(m.kind_mark[1]) + " " +
                  std::to_string(m.kind_mark[2]) + " " + std::to_string(m.kind_mark[3]),
              c.state)
        << c.p26 << " " << c.p27 << " " << c.p28;
    EXPECT_EQ(program(), "%\r\nN4G90G94M40M3S500F100\r\n");
  }
}

TEST_F(Generator, AClickBesideTheMenuLeavesItAndWritesNothing) {
  pt::mouse_move(100, 300);
  pt::mouse_buttons(1);
  machining_menu();
  EXPECT_EQ(ed.params.p[26], " 2");
  EXPECT_EQ(program(), "");
}

}  // namespace
}  // namespace lathe::test
